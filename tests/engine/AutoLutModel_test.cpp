/*
 * Checks the fitting pieces behind the automatic LUT. These are the pooling of knots into a rising
 * sequence and the tangents of the monotone curve through them. They also cover Model's grey path,
 * which is a level map followed by one curve per channel, linear past the ends. The rest are the
 * fit of a 2 × 2 chroma matrix, per-hue corrections and their blend by hue distance, and baking
 * the neutral Model into an identity LUT. Every expected value follows by hand from the numbers in
 * its case.
 */
#include "engine/AutoLut.h"
#include "engine/AutoLutModel.h"

#include <gtest/gtest.h>

#include <algorithm>
#include <cmath>
#include <vector>

using namespace tintrel::fit;

namespace {

TEST(AutoLutModel, KnotsPoolWhileTheyDoNotLieRightOfTheKnotBefore)
{
    struct Case {
        const char* name;
        std::vector<Knot> added;
        std::vector<Knot> expected;
    };
    const Case cases[] = {
        {"rising", {{0.1, 0.1, 1}, {0.5, 0.5, 1}, {0.9, 0.9, 1}}, {{0.1, 0.1, 1}, {0.5, 0.5, 1}, {0.9, 0.9, 1}}},
        {"within 1e-5", {{0.1, 0.1, 1}, {0.5, 0.5, 1}, {0.500008, 0.7, 1}}, {{0.1, 0.1, 1}, {0.500004, 0.6, 2}}},
        {"just beyond 1e-5", {{0.5, 0.5, 1}, {0.50002, 0.7, 1}}, {{0.5, 0.5, 1}, {0.50002, 0.7, 1}}},
        {"brighter than the step above", {{0.1, 0.1, 1}, {0.5, 0.5, 1}, {0.3, 0.7, 1}}, {{0.1, 0.1, 1}, {0.4, 0.6, 2}}},
        {"cascading", {{0.5, 0.1, 1}, {0.3, 0.2, 1}, {0.1, 0.6, 1}}, {{0.3, 0.3, 3}}},
        {"weighted", {{0.2, 0.1, 3}, {0.2, 0.5, 1}}, {{0.2, 0.2, 4}}},
    };
    // addKnot pools a new knot into the last one while the new x is no more than 1e-5 to its
    // right. The pooled knot takes the weighted means of x and y and the summed weight, and
    // pooling repeats backwards. In "cascading", (0.5, 0.1) and (0.3, 0.2) pool to (0.4, 0.15, 2),
    // which then pools with (0.1, 0.6) to give (0.3, 0.3, 3).
    for (const Case& c : cases) {
        std::vector<Knot> knots;
        for (const Knot& k : c.added)
            addKnot(knots, k);
        ASSERT_EQ(knots.size(), c.expected.size()) << c.name;
        for (std::size_t i = 0; i < knots.size(); ++i) {
            EXPECT_NEAR(knots[i].x, c.expected[i].x, 1e-12) << c.name << " knot " << i;
            EXPECT_NEAR(knots[i].y, c.expected[i].y, 1e-12) << c.name << " knot " << i;
            EXPECT_EQ(knots[i].w, c.expected[i].w) << c.name << " knot " << i;
        }
    }
}

TEST(AutoLutModel, TangentsFollowFritschCarlson)
{
    struct Case {
        const char* name;
        std::vector<Knot> knots;
        std::vector<double> ms;
    };
    const double r26 = std::sqrt(26.0);
    const Case cases[] = {
        {"two knots take the secant", {{0.1, 0.05, 1}, {0.8, 0.96, 1}}, {1.3, 1.3}},
        {"same-sign secants average", {{0, 0, 1}, {0.5, 0.25, 1}, {1, 1, 1}}, {0.5, 1, 1.5}},
        {"falling secant next to a rising one", {{0.1, 0.1, 1}, {0.5, 0.6, 1}, {0.9, 0.4, 1}}, {1.25, 0, -0.5}},
        {"flat interval", {{0, 0, 1}, {0.5, 0.5, 1}, {1, 0.5, 1}}, {1, 0, 0}},
        {"steep step limited to radius 3", {{0, 0, 1}, {0.1, 0.1, 1}, {0.2, 1, 1}}, {3 / r26, 15 / r26, 9}},
    };
    // End tangents take their neighbouring secant. An inner tangent is the mean of two secants of
    // the same sign, and 0 where the signs differ or one secant is flat. In "steep step" the
    // secants are 1 and 9, and the first interval's tangent ratios (1, 5) lie outside radius 3.
    // They scale by 3/√26 to (3/√26, 15/√26), while the last tangent stays 9.
    for (const Case& c : cases) {
        const Curve curve = monotoneCurve(c.knots);
        ASSERT_EQ(curve.ms.size(), c.ms.size()) << c.name;
        for (std::size_t i = 0; i < c.ms.size(); ++i)
            EXPECT_NEAR(curve.ms[i], c.ms[i], 1e-12) << c.name << " tangent " << i;
    }
}

// Only reference colours can make the targets fall; the curve must then stay monotone on each interval.
TEST(AutoLutModel, FallingSecantKeepsEachIntervalMonotone)
{
    Model model;
    // The secants are 1.25 up and 0.5 down, so the middle tangent is 0 and each cubic piece must
    // stay between its two knot values.
    model.curves[0] = monotoneCurve({{0.1, 0.1, 1}, {0.5, 0.6, 1}, {0.9, 0.4, 1}});
    double previous = -1;
    // Inputs step by 0.01 from 0.1 to 0.9 on channel 0 only. The output must rise up to 0.5, fall
    // after it, and never pass the peak of 0.6.
    for (int i = 0; i <= 80; ++i) {
        const double in[3] = {0.1 + i * 0.01, 0, 0};
        double out[3];
        model.grey(in, out);
        if (in[0] <= 0.5)
            EXPECT_GE(out[0], previous - 1e-15) << "rising interval at " << in[0];
        else
            EXPECT_LE(out[0], previous + 1e-15) << "falling interval at " << in[0];
        EXPECT_LE(out[0], 0.6 + 1e-15) << "no overshoot at " << in[0];
        previous = out[0];
    }
}

TEST(AutoLutModel, GreyAppliesTheLevelMapThenTheCurveWithLinearEnds)
{
    Model model;
    model.lift = 10;
    model.gain = 90; // v = 0.1 + 0.8 x
    // Channel 0's secant is (0.9 − 0.1) / (0.6 − 0.2) = 2, and it also serves as the slope past
    // each end. Channel 1 is one knot of slope 1, so it shifts v by 0.7 − 0.5. Channel 2 has no
    // knots and passes v through.
    model.curves[0] = monotoneCurve({{0.2, 0.1, 1}, {0.6, 0.9, 1}});
    model.curves[1].xs = {0.5};
    model.curves[1].ys = {0.7};
    model.curves[1].ms = {1};
    struct Case {
        double x;
        double expected[3];
    };
    const Case cases[] = {
        {0.0, {0.1 + (0.1 - 0.2) * 2, 0.7 - 0.5 + 0.1, 0.1}},
        {0.25, {0.1 + (0.3 - 0.2) * 2, 0.7 - 0.5 + 0.3, 0.3}},
        {1.0, {0.9 + (0.9 - 0.6) * 2, 0.7 - 0.5 + 0.9, 0.9}},
    };
    for (const Case& c : cases) {
        const double in[3] = {c.x, c.x, c.x};
        double out[3];
        model.grey(in, out);
        for (int ch = 0; ch < 3; ++ch)
            EXPECT_NEAR(out[ch], c.expected[ch], 1e-12) << "x " << c.x << " channel " << ch;
    }
}

TEST(AutoLutModel, MatrixIsFittedOnlyWhenWellBehaved)
{
    const double bars[4][2] = {{0.3, 0.1}, {-0.2, 0.25}, {-0.1, -0.3}, {0.25, -0.15}};
    // Builds entries whose targets are exactly mt applied to the first count bar chromas, each
    // with weight w.
    auto through = [&](const double mt[4], int count, double w = 1) {
        std::vector<ColourEntry> entries;
        for (int i = 0; i < count; ++i) {
            ColourEntry e;
            e.m[0] = bars[i][0];
            e.m[1] = bars[i][1];
            e.t[0] = mt[0] * e.m[0] + mt[1] * e.m[1];
            e.t[1] = mt[2] * e.m[0] + mt[3] * e.m[1];
            e.w = w;
            entries.push_back(e);
        }
        return entries;
    };
    // The least-squares similarity for entries on a matrix, its length kept within 0.25..4.
    auto similarityOf = [](const std::vector<ColourEntry>& entries) {
        double norm = 0, dot = 0, cross = 0;
        for (const ColourEntry& e : entries) {
            norm += e.m[0] * e.m[0] + e.m[1] * e.m[1];
            dot += e.m[0] * e.t[0] + e.m[1] * e.t[1];
            cross += e.m[0] * e.t[1] - e.m[1] * e.t[0];
        }
        // s1 and s2 are the least-squares cosine and sine parts. Scaling both by bounded / l keeps
        // the angle and clamps only the length.
        double s1 = dot / norm, s2 = cross / norm;
        const double l = std::hypot(s1, s2);
        const double bounded = std::clamp(l, 0.25, 4.0);
        s1 = s1 / l * bounded;
        s2 = s2 / l * bounded;
        return std::vector<double>{s1, -s2, s2, s1};
    };
    auto similarity = [&](const double mt[4], int count) { return similarityOf(through(mt, count)); };
    const double general[4] = {1.2, 0.1, -0.05, 0.9};
    const double mirror[4] = {1, 0, 0, -1};
    const double stretched[4] = {3, 0, 0, 0.5};
    const double huge[4] = {10, 0, 0, 10};
    const double tiny[4] = {0.1, 0, 0, 0.1};
    const double small[4] = {0.2, 0, 0, 0.2};
    const double large[4] = {5, 0, 0, 5};
    std::vector<ColourEntry> onALine = through(general, 3);
    for (ColourEntry& e : onALine)
        e.m[1] = 2 * e.m[0]; // S is singular; the targets stay where they were
    struct Case {
        const char* name;
        std::vector<ColourEntry> entries;
        std::vector<double> expected;
    };
    // The general matrix is kept only when it behaves. A single entry, a mirroring, or singular
    // values more than 4 apart in ratio fall back to the similarity; stretched has 3 over 0.5,
    // which is 6. A singular S does the same. A singular value outside 0.25..4 gives the clamped
    // similarity.
    const Case cases[] = {
        {"general matrix", through(general, 4), {1.2, 0.1, -0.05, 0.9}},
        {"single entry takes the similarity", through(general, 1), similarity(general, 1)},
        {"mirrored wheel takes the similarity", through(mirror, 4), similarity(mirror, 4)},
        {"condition above 4 takes the similarity", through(stretched, 4), similarity(stretched, 4)},
        {"similarity limited to 4", through(huge, 1), {4, 0, 0, 4}},
        {"similarity limited to 0.25", through(tiny, 1), {0.25, 0, 0, 0.25}},
        {"smallest singular value below 0.25", through(small, 4), {0.25, 0, 0, 0.25}},
        {"largest singular value above 4", through(large, 4), {4, 0, 0, 4}},
        {"measured chroma on one line", onALine, similarityOf(onALine)},
        {"no chroma keeps the identity", {ColourEntry{}}, {1, 0, 0, 1}},
        {"no entries keep the identity", {}, {1, 0, 0, 1}},
    };
    for (const Case& c : cases) {
        // The sevens show that fitMatrix writes all four elements in every case, the identity
        // results included.
        double m[4] = {7, 7, 7, 7};
        fitMatrix(c.entries, m);
        for (int i = 0; i < 4; ++i)
            EXPECT_NEAR(m[i], c.expected[i], 1e-12) << c.name << " element " << i;
    }
}

TEST(AutoLutModel, HueCorrectionsAreClampedAndSkipSmallChroma)
{
    struct Case {
        const char* name;
        double m[2];
        double t[2];
        std::size_t count;
        double dHue;
        double dLogSat;
    };
    const double r = 0.2;
    const Case cases[] = {
        {"small turn", {r, 0}, {r * std::cos(0.1), r * std::sin(0.1)}, 1, 0.1, 0},
        {"turn clamped to 30 degrees", {r, 0}, {0, r}, 1, 0.5235987755982988, 0},
        {"turn across the negative axis", {-r, 0.001}, {-r, -0.001}, 1, 2 * std::atan2(0.001, r), 0},
        {"scale clamped to 2", {0.01, 0}, {0.05, 0}, 1, 0, 0.6931471805599453},
        {"scale clamped to 1/2", {0.05, 0}, {0.01, 0}, 1, 0, -0.6931471805599453},
        {"measured chroma too small", {0.0009, 0}, {0.2, 0}, 0, 0, 0},
        {"target chroma too small", {0.2, 0}, {0, 0.0009}, 0, 0, 0},
    };
    const double identity[4] = {1, 0, 0, 1};
    for (const Case& c : cases) {
        ColourEntry e;
        e.m[0] = c.m[0], e.m[1] = c.m[1], e.t[0] = c.t[0], e.t[1] = c.t[1], e.w = 2;
        // With the identity matrix, each entry that has enough chroma yields one correction at its
        // measured hue. dHue is the turn from m to t, wrapped and clamped to ±30°, and dLogSat is
        // the log ratio of their chroma lengths, clamped to ±log 2. A chroma of 0.0009 on either
        // side yields none.
        const std::vector<HueCorrection> k = hueCorrections({e}, identity);
        ASSERT_EQ(k.size(), c.count) << c.name;
        if (k.empty())
            continue;
        EXPECT_NEAR(k[0].hue, std::atan2(c.m[1], c.m[0]), 1e-12) << c.name;
        EXPECT_NEAR(k[0].dHue, c.dHue, 1e-12) << c.name;
        EXPECT_NEAR(k[0].dLogSat, c.dLogSat, 1e-12) << c.name;
        EXPECT_EQ(k[0].w, 2) << c.name;
    }
}

// Each correction weighs w·exp(−u²/2) with u its hue distance over 20 degrees; the prior leans towards no change.
TEST(AutoLutModel, CorrectionsBlendByHueDistance)
{
    const double pi = std::acos(-1.0);
    const double deg = pi / 180;
    const double e = std::exp(-0.5); // one width away
    struct Case {
        const char* name;
        std::vector<HueCorrection> corrections;
        double prior;
        double hue;      // of the input chroma
        double turn;     // expected rotation
        double logScale; // expected log of the chroma scale
    };
    const HueCorrection atZero = {0.0, 0.2, 0.3, 1};
    const HueCorrection at170 = {170 * deg, -0.1, 0.0, 2};
    // Worked weights: on its own hue the weight is 1, so the turn is 0.2 / 1.05. Opposite, it is
    // e^−40.5, which is 0 within tolerance. With no prior, even a far correction is applied in
    // full. Hues −170° and 170° count as 20° apart.
    const Case cases[] = {
        {"on its own hue", {atZero}, 0.05, 0, 0.2 / 1.05, 0.3 / 1.05},
        {"20 degrees away", {atZero}, 0.05, 20 * deg, 0.2 * e / (0.05 + e), 0.3 * e / (0.05 + e)},
        {"20 degrees the other way", {atZero}, 0.05, -20 * deg, 0.2 * e / (0.05 + e), 0.3 * e / (0.05 + e)},
        {"opposite hue", {atZero}, 0.05, pi, 0, 0},
        {"without prior", {atZero}, 0, 40 * deg, 0.2, 0.3},
        {"across the negative axis", {at170}, 0.1, -170 * deg, -0.1 * 2 * e / (0.1 + 2 * e), 0},
        {"two blended",
         {atZero, at170},
         0.1,
         0,
         (0.2 + -0.1 * 2 * std::exp(-40.5)) / (0.1 + 1 + 2 * std::exp(-40.5)),
         0.3 / (0.1 + 1 + 2 * std::exp(-40.5))},
    };
    for (const Case& c : cases) {
        Model model;
        model.corrections = c.corrections;
        model.prior = c.prior;
        // The input has luma 0.5 and chroma 0.1 at the tested hue. It goes to RGB for apply and
        // back to YCC, so the turn and the chroma scale can be read off directly.
        const double ycc[3] = {0.5, 0.1 * std::cos(c.hue), 0.1 * std::sin(c.hue)};
        double rgb[3], out[3], back[3];
        tintrel::yccToRgb(ycc, rgb);
        model.apply(rgb, out);
        tintrel::rgbToYcc(out, back);
        EXPECT_NEAR(wrapAngle(std::atan2(back[2], back[1]) - c.hue), c.turn, 1e-9) << c.name;
        EXPECT_NEAR(std::log(std::hypot(back[1], back[2]) / 0.1), c.logScale, 1e-9) << c.name;
        EXPECT_NEAR(back[0], 0.5, 1e-12) << c.name << ": the luma stays";
    }
}

TEST(AutoLutModel, BakeOfTheNeutralModelIsTheIdentity)
{
    // The default Model must bake to the 33-point identity within 1e-6. data holds three values
    // per grid entry, so the message reports i / 3.
    const tintrel::Lut3D lut = bakeModel(Model{});
    const tintrel::Lut3D identity = tintrel::Lut3D::identity(33);
    ASSERT_EQ(lut.n, 33);
    ASSERT_EQ(lut.data.size(), identity.data.size());
    for (std::size_t i = 0; i < lut.data.size(); ++i)
        ASSERT_NEAR(lut.data[i], identity.data[i], 1e-6) << "entry " << i / 3;
}

} // namespace
