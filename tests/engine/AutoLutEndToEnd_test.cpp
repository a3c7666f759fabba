// The whole engine road as the application runs it: a picture of a grey card and a colour card seen by a camera
// with a known fault, the cards measured, the levels found, the Auto-LUT fitted and the picture corrected.

#include "engine/AutoLut.h"
#include "tests/engine/support/RenderCard.h"

#include <gtest/gtest.h>

#include <cmath>
#include <numbers>

using namespace tintrel;
using namespace tintrel::test;

namespace {

// The final check compares the fitted hue rotation with this same value, within 1.5 degrees.
constexpr double kTurnDegrees = 12;

// The camera: chroma turned by 12 degrees and scaled by 0.8, then per-channel gain and gamma.
void camera(const double scene[3], double out[3])
{
    // Each channel gets its own gain below 1 and its own gamma, so each grey curve bends
    // differently and the fit must undo all three.
    const double gain[3] = {0.98, 0.9, 0.8};
    const double gamma[3] = {0.9, 1.0, 1.15};
    // Degrees to radians: 12 × π/180 ≈ 0.2094.
    const double a = kTurnDegrees * std::numbers::pi / 180;
    double ycc[3];
    rgbToYcc(scene, ycc);
    // cb and cr are copied first because ycc[1] is overwritten before ycc[2] is computed from the
    // old values.
    const double cb = ycc[1], cr = ycc[2];
    // A rotation by 12 degrees, then scaling by 0.8. For example, cb 0.1 and cr 0 become about
    // 0.0782 and 0.0166.
    ycc[1] = 0.8 * (cb * std::cos(a) - cr * std::sin(a));
    ycc[2] = 0.8 * (cb * std::sin(a) + cr * std::cos(a));
    yccToRgb(ycc, out);
    // The clamp comes before pow, so a negative value from yccToRgb never meets a fractional
    // exponent, which would give NaN.
    for (int ch = 0; ch < 3; ++ch)
        out[ch] = std::pow(std::clamp(out[ch] * gain[ch], 0.0, 1.0), gamma[ch]);
}

// colours[j] is the true scene colour of spec.fields[j]; draw and shownAt both rely on this index
// match.
struct SceneCard {
    CardSpec spec;
    std::vector<std::array<double, 3>> colours; // what each field really is
    Quad corners;                               // card corners 0..3 in the picture
};

// Fields sit on a 30-unit grid with sides of 26. For example, index 4 with 3 columns gets x = 45
// and y = 45, and shownAt samples around that point.
FieldSpec field(FieldKind kind, int pct, int index, int columns)
{
    FieldSpec f;
    f.kind = kind;
    f.pct = pct;
    f.name = std::to_string(index);
    f.x = 15 + 30 * (index % columns);
    f.y = 15 + 30 * (index / columns);
    f.w = f.h = 26;
    return f;
}

SceneCard greyCard()
{
    SceneCard c;
    // 3 columns × 2 rows at a 30-unit pitch fill the 90 × 60 card.
    c.spec.w = 90, c.spec.h = 60;
    const FieldKind kinds[6] = {FieldKind::White, FieldKind::Grey, FieldKind::Grey,
                                FieldKind::Grey,  FieldKind::Grey, FieldKind::Black};
    const int levels[6] = {97, 75, 50, 30, 15, 5};
    for (int i = 0; i < 6; ++i) {
        c.spec.fields.push_back(field(kinds[i], levels[i], i, 3));
        const double v = levels[i] / 100.0;
        c.colours.push_back({v, v, v});
    }
    // The corners are deliberately skewed, so the card is not axis-aligned in the picture.
    c.corners = {Pt{30, 40}, Pt{290, 25}, Pt{300, 215}, Pt{40, 235}};
    return c;
}

// Six bars of 60 % on a floor of 0.15, and two colours of their own.
SceneCard colourCard()
{
    SceneCard c;
    c.spec.w = 120, c.spec.h = 60;
    const FieldKind bars[6] = {FieldKind::Magenta, FieldKind::Red,  FieldKind::Yellow,
                               FieldKind::Green,   FieldKind::Cyan, FieldKind::Blue};
    const double full[6][3] = {{1, 0, 1}, {1, 0, 0}, {1, 1, 0}, {0, 1, 0}, {0, 1, 1}, {0, 0, 1}};
    for (int i = 0; i < 6; ++i) {
        c.spec.fields.push_back(field(bars[i], 60, i, 4));
        // A bar is 0.15 plus 0.6 per lit channel; Red, for instance, is {0.75, 0.15, 0.15}.
        c.colours.push_back({0.15 + 0.6 * full[i][0], 0.15 + 0.6 * full[i][1], 0.15 + 0.6 * full[i][2]});
    }
    const std::array<double, 3> own[2] = {{0.75, 0.55, 0.45}, {0.35, 0.5, 0.7}};
    for (int i = 0; i < 2; ++i) {
        // Indices 6 and 7 land in the second row, columns 2 and 3; their spec r, g and b give the
        // fit their targets.
        FieldSpec f = field(FieldKind::Rgb, 100, 6 + i, 4);
        f.r = own[i][0], f.g = own[i][1], f.b = own[i][2];
        c.spec.fields.push_back(f);
        c.colours.push_back(own[i]);
    }
    c.corners = {Pt{330, 50}, Pt{620, 70}, Pt{610, 260}, Pt{340, 230}};
    return c;
}

// Every true colour passes through the faulty camera before rendering, so the picture holds what
// the camera saw.
void draw(Picture& picture, const SceneCard& card)
{
    std::vector<Rgb16> seen;
    for (const auto& scene : card.colours) {
        double out[3];
        camera(scene.data(), out);
        seen.push_back(rgb16(out[0], out[1], out[2]));
    }
    renderCard(picture, card.spec, card.corners, seen);
}

// Min and max over the four corners; these boxes keep both cards out of the picture's level
// measurement.
SkipRect boundsOf(const Quad& q)
{
    SkipRect r{q[0].x, q[0].y, q[0].x, q[0].y};
    for (const Pt& p : q) {
        r.x0 = std::min(r.x0, p.x), r.y0 = std::min(r.y0, p.y);
        r.x1 = std::max(r.x1, p.x), r.y1 = std::max(r.y1, p.y);
    }
    return r;
}

// The mean of the 5 × 5 display pixels around a field's centre, 0..1.
std::array<double, 3> shownAt(const std::vector<std::uint32_t>& shown, int width, const SceneCard& card,
                              const FieldSpec& f)
{
    // Mapping the card's own rectangle onto its picture corners carries a field's card coordinates
    // into pixels.
    const Quad rect = {Pt{0, 0}, Pt{card.spec.w, 0}, Pt{card.spec.w, card.spec.h}, Pt{0, card.spec.h}};
    Homography h;
    EXPECT_TRUE(Homography::fromQuads(rect, card.corners, h));
    const Pt c = h.map({f.x, f.y});
    std::array<double, 3> sum = {0, 0, 0};
    for (int dy = -2; dy <= 2; ++dy) {
        for (int dx = -2; dx <= 2; ++dx) {
            // The packed pixel holds red in bits 16–23, green in 8–15 and blue in 0–7. Dividing
            // each of the 25 samples by 25 makes the sum the mean.
            const std::uint32_t px = shown[static_cast<int>(c.y + dy) * width + static_cast<int>(c.x + dx)];
            sum[0] += ((px >> 16) & 255) / 255.0 / 25;
            sum[1] += ((px >> 8) & 255) / 255.0 / 25;
            sum[2] += (px & 255) / 255.0 / 25;
        }
    }
    return sum;
}

TEST(AutoLutEndToEnd, FittedLutUndoesTheCamera)
{
    const SceneCard cards[2] = {greyCard(), colourCard()};
    // The grey card spans x 30..300 and the colour card x 330..620, so the two do not overlap on
    // the 0.2 grey background.
    Picture picture(640, 300, rgb16(0.2, 0.2, 0.2));
    for (const SceneCard& c : cards)
        draw(picture, c);

    // The user marks the grey card from its third corner and the colour card mirrored; the search finds both.
    CardMeasure measures[2];
    // The grey card is marked starting from its third corner, and the colour card mirrored.
    // measureCard must report exactly that orientation.
    const int marked[2] = {2, 5};
    for (int i = 0; i < 2; ++i) {
        measures[i] = measureCard(picture.view(), cards[i].spec, markedQuad(cards[i].corners, marked[i]), -1, 1);
        ASSERT_TRUE(measures[i].found) << "card " << i;
        EXPECT_EQ(measures[i].orient, marked[i]) << "card " << i;
        for (std::size_t j = 0; j < measures[i].fields.size(); ++j)
            ASSERT_TRUE(measures[i].fields[j].ok) << "card " << i << " field " << j;
    }
    const std::vector<const CardSpec*> specs = {&cards[0].spec, &cards[1].spec};
    const std::vector<const CardMeasure*> measured = {&measures[0], &measures[1]};
    // The picture's level is measured outside both card boxes, then passed with both cards to
    // measureLevels, whose lift, gain and factor feed the fit.
    const double pictureWhite =
        levelWithout(picture.view(), 99, {boundsOf(cards[0].corners), boundsOf(cards[1].corners)});
    const LevelResult levels = measureLevels(specs, measured, pictureWhite, 1);
    ASSERT_TRUE(levels.ok);

    FitInput in;
    in.cards = specs;
    in.measures = measured;
    in.lift = levels.lift;
    in.gain = levels.gain;
    in.factor = levels.factor;
    // With fullColour the fit is expected to detect the camera's 12-degree chroma turn.
    in.fullColour = true;
    const FitResult res = fitAutoLut(in);
    ASSERT_TRUE(res.ok) << res.reason;
    // 14 counted fields: the 6 grey fields plus the 8 colour fields.
    EXPECT_EQ(res.counted, 14);
    EXPECT_TRUE(res.clippedColours.empty());
    // RecordProperty writes these figures into Google Test's XML report.
    RecordProperty("meanDE0", std::to_string(res.meanDE0));
    RecordProperty("meanDE", std::to_string(res.meanDE));
    RecordProperty("maxDE", std::to_string(res.maxDE));
    RecordProperty("hueMean", std::to_string(res.hueMean));
    // A mean error above 5 shows the camera fault is large, and the fit must cut it by more than
    // tenfold.
    EXPECT_GT(res.meanDE0, 5);
    EXPECT_LT(res.meanDE, res.meanDE0 / 10);
    EXPECT_TRUE(res.hueRotated);
    EXPECT_NEAR(res.hueMean, kTurnDegrees, 1.5);

    std::vector<std::uint32_t> shown(static_cast<std::size_t>(picture.width) * picture.height, 0);
    // The corrected picture is written into `shown`, one packed pixel per position, which shownAt
    // then unpacks.
    applyLut(res.lut, picture.pixels.data(), picture.width * 4, shown.data(), picture.width, picture.width,
             picture.height);
    for (const SceneCard& card : cards) {
        for (std::size_t j = 0; j < card.spec.fields.size(); ++j) {
            const std::array<double, 3> got = shownAt(shown, picture.width, card, card.spec.fields[j]);
            // Each field's corrected colour must come within a ΔE2000 of 1 of its true scene
            // colour.
            const double dE = deltaE2000(got.data(), card.colours[j].data());
            EXPECT_LT(dE, 1.0) << card.spec.fields[j].name << " of the card " << card.spec.w;
        }
    }
}

} // namespace
