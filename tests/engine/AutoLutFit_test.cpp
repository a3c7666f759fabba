/*
 * Tests fitAutoLut on hand-made measured cards rather than pictures. The cases cover straight
 * per-channel curves through white and black, an exact rebuild of the baked grey cube, and failure
 * reasons. They also cover knot pooling, rising and falling curves with reference colours,
 * excluded cards, outliers, chroma matrix or similarity fitting, colour weights with clipped
 * colours, zoom, and non-finite input. MeasuredCards and fitInput build each FitInput. sampleLut
 * reads the resulting cube at one point, and allFiniteInRange scans every entry.
 */
#include "engine/AutoLut.h"
#include "engine/AutoLutModel.h"
#include "tests/engine/support/FitCards.h"

#include <gtest/gtest.h>

#include <cmath>
#include <limits>

using namespace tintrel;
using namespace tintrel::test;

namespace {

// Used to poison a field mean, a reference colour and the lift, gain and factor in the non-finite
// cases.
const double kNaN = std::numeric_limits<double>::quiet_NaN();

// Lut3D::sample takes floats, so inputs and outputs pass through single precision; the 2e-6 and
// 1e-5 tolerances below allow for that.
void sampleLut(const Lut3D& lut, double r, double g, double b, double out[3])
{
    const float in[3] = {static_cast<float>(r), static_cast<float>(g), static_cast<float>(b)};
    float o[3];
    lut.sample(in, o);
    for (int ch = 0; ch < 3; ++ch)
        out[ch] = o[ch];
}

// Written as a negated range test so that NaN, which fails every comparison, also returns false;
// infinities fail the range as well.
bool allFiniteInRange(const Lut3D& lut)
{
    for (float v : lut.data) {
        if (!(v >= 0 && v <= 1))
            return false;
    }
    return true;
}

// White 97 and black 5 on each of two cards.
MeasuredCards whiteAndBlack()
{
    // Both cards carry the same two fields, so four fields are counted.
    const std::vector<MeasuredField> card = {{FieldKind::White, 97, 0.80, 0.81, 0.78},
                                             {FieldKind::Black, 5, 0.10, 0.12, 0.08}};
    return MeasuredCards({card, card});
}

TEST(AutoLutFit, WhiteAndBlackGiveAStraightCurvePerChannel)
{
    const MeasuredCards cards = whiteAndBlack();
    const double white[3] = {0.80, 0.81, 0.78};
    const double black[3] = {0.10, 0.12, 0.08};
    struct Case {
        const char* name;
        double factor;
        double lift, gain;
    };
    // Each case is {name, factor, lift, gain}. The third case checks that white and black still
    // land on their targets once lift and gain are applied.
    const Case cases[] = {{"factor 1", 1, 0, 100}, {"factor 0.5", 0.5, 0, 100}, {"lift and gain", 1, 5, 90}};
    for (const Case& c : cases) {
        FitInput in = fitInput(cards);
        in.factor = c.factor;
        in.lift = c.lift;
        in.gain = c.gain;
        const FitResult res = fitAutoLut(in);
        ASSERT_TRUE(res.ok) << c.name;
        ASSERT_EQ(res.lut.n, 33) << c.name;
        // Targets are pct/100 × factor, e.g. factor 0.5 gives white 0.485 and black 0.025.
        const double tw = 0.97 * c.factor, tb = 0.05 * c.factor;
        double out[3];
        sampleLut(res.lut, white[0], white[1], white[2], out);
        for (int ch = 0; ch < 3; ++ch)
            EXPECT_NEAR(out[ch], tw, 2e-6) << c.name << " white, channel " << ch;
        sampleLut(res.lut, black[0], black[1], black[2], out);
        for (int ch = 0; ch < 3; ++ch)
            EXPECT_NEAR(out[ch], tb, 2e-6) << c.name << " black, channel " << ch;
        // Two knots give a line that is extended past white. Worked example for green at factor
        // 0.5: the slope is (0.485−0.025)/(0.81−0.12) ≈ 0.6667, so input 1 gives 0.485 + 0.19 ×
        // 0.6667 ≈ 0.6117.
        if (c.factor == 0.5) { // the line goes on beyond white without bending
            sampleLut(res.lut, 1, 1, 1, out);
            for (int ch = 0; ch < 3; ++ch)
                EXPECT_NEAR(out[ch], tw + (1 - white[ch]) * (tw - tb) / (white[ch] - black[ch]), 2e-6) << c.name;
        }
        EXPECT_EQ(res.counted, 4) << c.name;
        EXPECT_TRUE(res.allPass) << c.name;
        EXPECT_LT(res.meanDE, 0.01) << c.name;
        EXPECT_GT(res.meanDE0, 1) << c.name;
        // With only neutral fields the reported chroma matrix stays the identity.
        EXPECT_EQ(std::vector<double>(res.matrix, res.matrix + 4), std::vector<double>({1, 0, 0, 1})) << c.name;
    }
}

// Every entry of a white-balance cube: the level map and grey curves through the fields' means, then the BT.709
// round trip, the clamp to 0..1 and single precision.
TEST(AutoLutFit, BakedEntriesFollowTheGreyModelExactly)
{
    const std::vector<MeasuredField> fields = {{FieldKind::Black, 5, 0.10, 0.12, 0.08},
                                               {FieldKind::Grey, 50, 0.45, 0.50, 0.42},
                                               {FieldKind::White, 97, 0.80, 0.81, 0.78}};
    const MeasuredCards cards({fields});
    FitInput in = fitInput(cards);
    in.lift = 2;
    in.gain = 98;
    in.factor = 0.9;
    const FitResult res = fitAutoLut(in);
    ASSERT_TRUE(res.ok);

    // Rebuilds the grey model independently. Each knot takes the level-mapped field mean as its
    // input and pct/100 × factor as its output, and each channel gets its own monotone curve.
    fit::Model model;
    model.lift = in.lift;
    model.gain = in.gain;
    for (int ch = 0; ch < 3; ++ch) {
        std::vector<fit::Knot> knots;
        for (const MeasuredField& f : fields) {
            const double mean[3] = {f.r, f.g, f.b};
            fit::addKnot(knots, {model.levelMap(mean[ch]), f.pct / 100.0 * in.factor, 1});
        }
        model.curves[ch] = fit::monotoneCurve(knots);
    }
    // The identity cube of size 33 supplies every entry's input colour, three floats per entry, in
    // the same order as the fitted data.
    const Lut3D grid = Lut3D::identity(33);
    ASSERT_EQ(res.lut.data.size(), grid.data.size());
    int differing = 0;
    for (std::size_t i = 0; i < grid.data.size(); i += 3) {
        const double v[3] = {grid.data[i], grid.data[i + 1], grid.data[i + 2]};
        double g[3];
        model.grey(v, g);
        // BT.709 luma, then Cb and Cr, then back to RGB. The result must equal the fitted entry
        // bit for bit after the clamp and the float cast, so the fit has to follow this same
        // arithmetic.
        const double y = 0.2126 * g[0] + 0.7152 * g[1] + 0.0722 * g[2];
        const double cb = (g[2] - y) / 1.8556, cr = (g[0] - y) / 1.5748;
        const double red = y + 1.5748 * cr, blue = y + 1.8556 * cb;
        const double rgb[3] = {red, (y - 0.2126 * red - 0.0722 * blue) / 0.7152, blue};
        for (int ch = 0; ch < 3; ++ch)
            differing += res.lut.data[i + ch] != static_cast<float>(std::clamp(rgb[ch], 0.0, 1.0));
    }
    EXPECT_EQ(differing, 0);
}

TEST(AutoLutFit, FailuresGiveTheirReasonAndKeepTheEarlyLists)
{
    struct Case {
        const char* name;
        MeasuredCards cards;
        bool refsWithoutAny;
        const char* reason;
        std::size_t unsure;
        std::size_t clipped;
    };
    // A TooFew field is not measured and yields no knot, so this card gives the "nothing" reason.
    MeasuredField few = grey(FieldKind::Grey, 50, 0.5);
    few.status = FieldMeasure::TooFew;
    const MeasuredCards notOk({{few}});
    // Two colour fields and no neutral one; the case expects one of them in the clipped list even
    // though the fit fails.
    const MeasuredCards colourOnly({{{FieldKind::Red, 75, 0.7, 0.005, 0.1}, {FieldKind::Blue, 75, 0.1, 0.2, 0.7}}});
    // Two whites at the same level 97 give one neutral level only; both fields are expected in the
    // unsure list.
    const MeasuredCards oneLevel({{grey(FieldKind::White, 97, 0.80)}, {grey(FieldKind::White, 97, 0.90)}});
    // Blue reads 0.4, 0.400004 and 0.400008, nearly flat, so the case expects blue to keep one
    // knot and the fit to fail with "neutral".
    const MeasuredCards blueFlat({{{FieldKind::Black, 5, 0.1, 0.1, 0.4},
                                   {FieldKind::Grey, 50, 0.5, 0.5, 0.400004},
                                   {FieldKind::White, 97, 0.9, 0.9, 0.400008}}});
    const MeasuredCards noCards({});
    const Case cases[] = {
        {"no field measured", notOk, false, "nothing", 0, 0},
        {"nothing at all", noCards, false, "nothing", 0, 0},
        {"colour fields only", colourOnly, false, "neutral", 0, 1},
        {"one neutral level", oneLevel, false, "neutral", 2, 0},
        {"blue keeps one knot", blueFlat, false, "neutral", 0, 0},
        {"reference colours for no field", whiteAndBlack(), true, "nothing", 0, 0},
    };
    for (const Case& c : cases) {
        FitInput in = fitInput(c.cards);
        // References are present for both cards, but refOk is 0 everywhere, so no field has a
        // usable reference.
        if (c.refsWithoutAny) {
            in.refs.assign(2, std::vector<std::array<double, 3>>(2, {0.5, 0.5, 0.5}));
            in.refOk.assign(2, std::vector<char>(2, 0));
        }
        const FitResult res = fitAutoLut(in);
        EXPECT_FALSE(res.ok) << c.name;
        EXPECT_EQ(res.reason, c.reason) << c.name;
        EXPECT_EQ(res.unsure.size(), c.unsure) << c.name;
        EXPECT_EQ(res.clippedColours.size(), c.clipped) << c.name;
        // On every failure the LUT is empty and no field is reported, while the unsure and clipped
        // lists are still filled.
        EXPECT_EQ(res.lut.n, 0) << c.name;
        EXPECT_TRUE(res.lut.data.empty()) << c.name;
        EXPECT_TRUE(res.fields.empty()) << c.name;
    }
}

TEST(AutoLutFit, KnotsPoolPerChannel)
{
    // Blue reads the same for grey 50 and white 97; red and green rise.
    const MeasuredCards c(
        {{grey(FieldKind::Black, 5, 0.1), grey(FieldKind::Grey, 50, 0.5), {FieldKind::White, 97, 0.9, 0.9, 0.500005}}});
    // Blue's grey 50 and white 97 readings differ by only 5e-6. Sampling between them at 0.5000025
    // is expected to give the mean of their targets, (0.5 + 0.97)/2 = 0.735, while red and green
    // map 0.5 exactly to 0.5.
    const FitResult res = fitAutoLut(fitInput(c));
    ASSERT_TRUE(res.ok);
    double out[3];
    sampleLut(res.lut, 0.5, 0.5, 0.5000025, out);
    EXPECT_NEAR(out[0], 0.5, 1e-5);
    EXPECT_NEAR(out[1], 0.5, 1e-5);
    EXPECT_NEAR(out[2], (0.5 + 0.97) / 2, 1e-4);
}

// Samples the grey axis and checks the curve rises up to `peak` and falls after it.
void expectRisesThenFalls(const Lut3D& lut, double peak, const char* name)
{
    // Starting at −1 lets the first sample pass any rise check.
    double previous[3] = {-1, -1, -1};
    for (int i = 0; i <= 100; ++i) {
        const double x = i / 100.0;
        double out[3];
        sampleLut(lut, x, x, x, out);
        for (int ch = 0; ch < 3; ++ch) {
            if (x <= peak)
                EXPECT_GE(out[ch], previous[ch] - 1e-6) << name << " at " << x << ", channel " << ch;
            else
                EXPECT_LE(out[ch], previous[ch] + 1e-6) << name << " at " << x << ", channel " << ch;
            previous[ch] = out[ch];
        }
    }
}

TEST(AutoLutFit, StepBrighterThanTheStepAbove)
{
    // Without reference colours the step is pooled with the one above, so the curve keeps rising.
    const MeasuredCards c({{grey(FieldKind::Grey, 20, 0.2), grey(FieldKind::Grey, 50, 0.6),
                            grey(FieldKind::Grey, 80, 0.55), grey(FieldKind::White, 97, 0.9)}});
    const FitResult pooled = fitAutoLut(fitInput(c));
    ASSERT_TRUE(pooled.ok);
    // A peak of 1 means the curve may not fall anywhere on 0..1.
    expectRisesThenFalls(pooled.lut, 1, "pooled");

    // With reference colours the linked camera may show grey 50 brighter than grey 80: a falling secant. The
    // tangent between the secants is 0, so the curve peaks at that knot and never overshoots it.
    const MeasuredCards r(
        {{grey(FieldKind::Grey, 20, 0.25), grey(FieldKind::Grey, 50, 0.5), grey(FieldKind::Grey, 80, 0.8)}});
    FitInput in = fitInput(r);
    // Measured 0.25, 0.5 and 0.8 get targets 0.2, 0.6 and 0.5, so the target falls between the
    // last two knots.
    in.refs = {{{0.2, 0.2, 0.2}, {0.6, 0.6, 0.6}, {0.5, 0.5, 0.5}}};
    in.refOk = {{1, 1, 1}};
    in.factor = 0.5; // ignored with reference colours
    const FitResult falling = fitAutoLut(in);
    ASSERT_TRUE(falling.ok);
    expectRisesThenFalls(falling.lut, 0.5, "falling secant");
    double out[3];
    // At the middle knot the output is that knot's reference, 0.6.
    sampleLut(falling.lut, 0.5, 0.5, 0.5, out);
    for (int ch = 0; ch < 3; ++ch)
        EXPECT_NEAR(out[ch], 0.6, 1e-6) << "peak, channel " << ch;
    for (const FieldReport& f : falling.fields) {
        EXPECT_TRUE(f.pass) << f.field;
        // With references, each field's target is its reference colour itself.
        EXPECT_EQ(f.targetRgb[0], in.refs[0][f.field][0]) << f.field;
    }
}

TEST(AutoLutFit, ExcludedCardGivesNoKnotsButItsColoursCountForFindings)
{
    const MeasuredCards c({{grey(FieldKind::White, 97, 0.9), grey(FieldKind::Black, 5, 0.1),
                            grey(FieldKind::Grey, 50, 0.50), grey(FieldKind::Grey, 50, 0.51)},
                           {grey(FieldKind::Grey, 50, 0.80), // an outlier, were the card in the fit
                            {FieldKind::Red, 75, 0.6, 0.005, 0.3}}});
    FitInput in = fitInput(c);
    // One flag per card: card 1 is excluded.
    in.excluded = {0, 1};
    const FitResult res = fitAutoLut(in);
    ASSERT_TRUE(res.ok);
    // No outlier is reported, because card 1's 0.80 grey never enters the fit.
    EXPECT_EQ(res.outliers, 0);
    ASSERT_EQ(res.clippedColours.size(), 1u);
    // The red field with green 0.005 on the excluded card is reported as card 1, field 1.
    EXPECT_EQ(res.clippedColours[0], std::make_pair(1, 1));
    // That red still counts for the hue finding; without the card, hueMean is 0.
    EXPECT_NE(res.hueMean, 0);

    in.cards.pop_back();
    in.measures.pop_back();
    const FitResult alone = fitAutoLut(in);
    ASSERT_TRUE(alone.ok);
    // An identical cube shows that the excluded card adds no knots.
    EXPECT_EQ(res.lut.data, alone.lut.data);
    EXPECT_EQ(alone.hueMean, 0);

    // Fields 4 and 5 belong to the excluded card: they are measured but not counted, leaving the 4
    // fields of card 0.
    ASSERT_EQ(res.fields.size(), 6u);
    for (int i = 4; i < 6; ++i) {
        EXPECT_TRUE(res.fields[i].measured) << i;
        EXPECT_FALSE(res.fields[i].counted) << i;
    }
    EXPECT_EQ(res.counted, 4);
}

TEST(AutoLutFit, OutlierIsLeftOutAndReported)
{
    // The 0.95 white disagrees with the other whites at 0.80 and 0.81.
    const MeasuredCards c({{grey(FieldKind::White, 97, 0.80), grey(FieldKind::Black, 5, 0.05)},
                           {grey(FieldKind::White, 97, 0.81), grey(FieldKind::White, 97, 0.95)}});
    const FitResult res = fitAutoLut(fitInput(c));
    ASSERT_TRUE(res.ok);
    EXPECT_EQ(res.outliers, 1);
    ASSERT_EQ(res.fields.size(), 4u);
    EXPECT_EQ(res.fields[3].status, 4);
    EXPECT_FALSE(res.fields[3].measured);
    double out[3];
    // Once the outlier is dropped, the remaining whites average 0.805, which maps to the white
    // target 0.97.
    sampleLut(res.lut, 0.805, 0.805, 0.805, out);
    EXPECT_NEAR(out[1], 0.97, 1e-5);
}

// White and black read exactly, then bars of 50 % whose chroma the camera put through its matrix.
std::vector<MeasuredField> barsThrough(const double cam[4], int count)
{
    const FieldKind kinds[6] = {FieldKind::Red,  FieldKind::Yellow, FieldKind::Green,
                                FieldKind::Cyan, FieldKind::Blue,   FieldKind::Magenta};
    // The grey scale is read exactly, so the chroma matrix alone must explain the bars.
    std::vector<MeasuredField> fields = {grey(FieldKind::White, 97, 0.97), grey(FieldKind::Black, 5, 0.05)};
    for (int i = 0; i < count; ++i) {
        double t[2];
        barChroma(kinds[i], t[0], t[1]);
        // Bars at 50 % take half the full chroma (t0, t1). The camera then gives (cam0·t0 +
        // cam1·t1, cam2·t0 + cam3·t1) at luma 0.45.
        t[0] *= 0.5, t[1] *= 0.5;
        fields.push_back(chromaField(kinds[i], 50, 0.45, cam[0] * t[0] + cam[1] * t[1], cam[2] * t[0] + cam[3] * t[1]));
    }
    return fields;
}

TEST(AutoLutFit, ChromaMatrixOrSimilarity)
{
    // The camera's chroma matrix; the fit should find its inverse when that is well-behaved.
    const double general[4] = {0.9, -0.1, 0.15, 1.1};
    const double mirrored[4] = {1, 0, 0, -1};
    struct Case {
        const char* name;
        const double* cam;
        int bars;
        bool similarity;
    };
    // One bar cannot fix a general matrix, and the mirrored wheel has determinant −1. In both
    // cases the test expects a similarity, with m0 = m3 and m1 = −m2.
    const Case cases[] = {
        {"general", general, 6, false},
        {"single bar", general, 1, true},
        {"mirrored wheel", mirrored, 6, true},
    };
    for (const Case& c : cases) {
        const MeasuredCards cards({barsThrough(c.cam, c.bars)});
        FitInput in = fitInput(cards);
        in.fullColour = true;
        const FitResult res = fitAutoLut(in);
        ASSERT_TRUE(res.ok) << c.name;
        const double* m = res.matrix;
        if (c.similarity) {
            EXPECT_EQ(m[0], m[3]) << c.name;
            EXPECT_EQ(m[1], -m[2]) << c.name;
            continue;
        }
        const double det = c.cam[0] * c.cam[3] - c.cam[1] * c.cam[2];
        // The 2×2 inverse; for the general case it is about {1.0945, 0.0995, −0.1493, 0.8955}.
        const double inverse[4] = {c.cam[3] / det, -c.cam[1] / det, -c.cam[2] / det, c.cam[0] / det};
        for (int i = 0; i < 4; ++i)
            EXPECT_NEAR(m[i], inverse[i], 1e-9) << c.name << " element " << i;
        EXPECT_TRUE(res.allPass) << c.name;
        // 8 counted fields: white, black and the six bars.
        EXPECT_EQ(res.counted, 8) << c.name;
    }
}

// A colour field measured with the chroma of its target turned by `turn` degrees, on an exact grey scale.
MeasuredField turnedBy(FieldKind kind, int pct, const double target[2], double turn)
{
    // acos(−1) is π, so this turns degrees into radians.
    const double c = std::cos(turn * std::acos(-1.0) / 180), s = std::sin(turn * std::acos(-1.0) / 180);
    return chromaField(kind, pct, 0.45, target[0] * c - target[1] * s, target[0] * s + target[1] * c);
}

TEST(AutoLutFit, ColourWeightsAndClippedColours)
{
    double red[2], green[2];
    barChroma(FieldKind::Red, red[0], red[1]);
    barChroma(FieldKind::Green, green[0], green[1]);
    // At zoom 2 the bars' targets carry half their chroma, so that the measured colours stay within 0..1.
    const double red80[2] = {red[0] * 0.4, red[1] * 0.4}, green81[2] = {green[0] * 0.405, green[1] * 0.405};
    const double own[3] = {0.6, 0.4, 0.3};
    double ownYcc[3];
    rgbToYcc(own, ownYcc);
    // The expected clipped list picks this field and `clipped`. So green 0.0099 counts but 0.01
    // does not, and a sixth value of 0.1001 counts but 0.1 does not.
    const MeasuredField darkRed = {FieldKind::Red, 75, 0.6, 0.0099, 0.2};
    const MeasuredField barelyDark = {FieldKind::Red, 75, 0.6, 0.01, 0.2};
    const MeasuredField clipped = {FieldKind::Red, 75, 0.6, 0.1, 0.2, 0.1001};
    const MeasuredField barelyClipped = {FieldKind::Red, 75, 0.6, 0.1, 0.2, 0.1};
    // Green is 0 here, yet the Uneven status keeps this field out of the clipped list.
    MeasuredField unevenDark = {FieldKind::Red, 75, 0.6, 0.0, 0.2};
    unevenDark.status = FieldMeasure::Uneven;
    MeasuredCards cards({{grey(FieldKind::White, 97, 0.97), grey(FieldKind::Black, 5, 0.05),
                          turnedBy(FieldKind::Red, 80, red80, 10),      // weight 2
                          turnedBy(FieldKind::Green, 81, green81, 4),   // weight 1
                          turnedBy(FieldKind::Rgb, 50, ownYcc + 1, 4)}, // weight 1 whatever its pct
                         {darkRed, barelyDark, clipped, barelyClipped, unevenDark}});
    // The Rgb field's target comes from the spec's r, g and b, set here after the cards are built.
    FieldSpec& ownSpec = cards.cards[0].fields[4];
    ownSpec.r = own[0], ownSpec.g = own[1], ownSpec.b = own[2];
    FitInput first = fitInput(cards);
    first.zoom = 2;
    // Dropping card 1 leaves the three turned colours to set the hue alone.
    first.cards.pop_back();
    first.measures.pop_back();
    const FitResult weighted = fitAutoLut(first);
    ASSERT_TRUE(weighted.ok);
    // Weights 2, 1 and 1 with turns 10, 4 and 4 give a mean of (20+4+4)/4 = 7 and a spread of
    // √((2·9+9+9)/4) = 3.
    EXPECT_NEAR(weighted.hueMean, (2 * 10 + 4 + 4) / 4.0, 1e-9);
    EXPECT_NEAR(weighted.hueStd, 3, 1e-9);

    const FitResult all = fitAutoLut(fitInput(cards));
    ASSERT_TRUE(all.ok);
    const std::vector<std::pair<int, int>> expected = {{1, 0}, {1, 2}};
    EXPECT_EQ(all.clippedColours, expected);
}

TEST(AutoLutFit, ZoomBelowOneCountsAsOne)
{
    const double turn[4] = {0.95, -0.2, 0.2, 0.95};
    const MeasuredCards cards({barsThrough(turn, 6)});
    FitInput in = fitInput(cards);
    in.fullColour = true;
    in.zoom = 1;
    const FitResult one = fitAutoLut(in);
    // Zoom 0 must give the same cube and the same satPct values as zoom 1.
    in.zoom = 0;
    const FitResult zero = fitAutoLut(in);
    ASSERT_TRUE(one.ok);
    EXPECT_EQ(one.lut.data, zero.lut.data);
    ASSERT_EQ(one.fields.size(), zero.fields.size());
    for (std::size_t i = 0; i < one.fields.size(); ++i)
        EXPECT_EQ(one.fields[i].satPct, zero.fields[i].satPct) << i;
}

TEST(AutoLutFit, NonFiniteInputNeverReachesTheLut)
{
    const double turn[4] = {0.95, -0.2, 0.2, 0.95};
    const MeasuredCards cleanCards({barsThrough(turn, 6)});
    FitInput clean = fitInput(cleanCards);
    clean.fullColour = true;
    const FitResult reference = fitAutoLut(clean);
    ASSERT_TRUE(reference.ok);

    struct Case {
        const char* name;
        int nanMeanField;  // -1: none
        bool nanReference; // on field 2
        bool infRgbTarget; // an extra Rgb field with an infinite colour
        double lift, gain, factor;
        int status; // of the field concerned
        bool sameLut;
    };
    // The NaN bar and the infinite Rgb target drop out, and the other bars fix the same matrix, so
    // the cube matches the clean run. The NaN lift, gain and factor case also expects the clean
    // cube, whose inputs are 0, 100 and 1. A NaN reference changes the targets, so that cube
    // differs.
    const Case cases[] = {
        {"NaN mean of a bar", 2, false, false, 0, 100, 1, 3, true}, // the other bars agree on the same matrix
        {"NaN reference colour", -1, true, false, 0, 100, 1, 5, false},
        {"infinite RGB target", -1, false, true, 0, 100, 1, 3, true},
        {"NaN lift, gain and factor", -1, false, false, kNaN, kNaN, kNaN, 0, true},
    };
    for (const Case& c : cases) {
        std::vector<MeasuredField> fields = barsThrough(turn, 6);
        if (c.infRgbTarget)
            fields.push_back({FieldKind::Rgb, 100, 0.5, 0.2, 0.3});
        MeasuredCards cards({fields});
        if (c.nanMeanField >= 0)
            cards.measures[0].fields[c.nanMeanField].g = kNaN;
        if (c.infRgbTarget)
            cards.cards[0].fields.back().r = std::numeric_limits<double>::infinity();
        FitInput in = fitInput(cards);
        in.fullColour = true;
        in.lift = c.lift;
        in.gain = c.gain;
        in.factor = c.factor;
        // 8 is the appended Rgb field after white, black and six bars; the level case looks at
        // field 0.
        const int concerned = c.infRgbTarget ? 8 : c.nanReference ? 2 : std::max(c.nanMeanField, 0);
        if (c.nanReference) { // reference colours equal to the card targets, but one of them NaN
            // References come from the clean fit's lutRgb, so every one but the NaN entry matches
            // that fit's per-field colours.
            const FitResult targets = fitAutoLut(clean);
            in.refs.assign(1, {});
            for (const FieldReport& f : targets.fields)
                in.refs[0].push_back({f.lutRgb[0], f.lutRgb[1], f.lutRgb[2]});
            in.refs[0][2][1] = kNaN;
            in.refOk.assign(1, std::vector<char>(in.refs[0].size(), 1));
        }
        const FitResult res = fitAutoLut(in);
        ASSERT_TRUE(res.ok) << c.name;
        EXPECT_TRUE(allFiniteInRange(res.lut)) << c.name;
        EXPECT_EQ(res.fields[concerned].status, c.status) << c.name;
        EXPECT_EQ(res.fields[concerned].measured, c.status == 0) << c.name;
        for (const FieldReport& f : res.fields)
            EXPECT_TRUE(std::isfinite(f.dE) && std::isfinite(f.lumaPct)) << c.name << " field " << f.field;
        EXPECT_EQ(res.lut.data == reference.lut.data, c.sameLut) << c.name;
    }
}

} // namespace
