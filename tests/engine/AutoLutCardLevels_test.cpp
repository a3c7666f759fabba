/*
 * Checks measureLevels, which turns the fields measured on one or more cards into card white and
 * black levels, their targets, a lift and gain in percent, and flags for a clipped white and a
 * tinted black. Each case builds its cards with MeasuredCards, passes the card and measure
 * pointers with a picture white and a factor, and compares every field of the LevelResult. The
 * second test varies only what decides the black cast and checks the colour it reports.
 */
#include "engine/AutoLut.h"
#include "tests/engine/support/MeasuredCards.h"

#include <gtest/gtest.h>

using namespace tintrel;
using namespace tintrel::test;

namespace {

// Copy of a field with its clip value and status replaced; the status stays Measured unless one is
// given, as in the Uneven case.
MeasuredField with(MeasuredField f, double clip, int status = FieldMeasure::Measured)
{
    f.clip = clip;
    f.status = status;
    return f;
}

// Copy with its pixel count replaced, for the case where a field of 15 pixels must take no part.
MeasuredField withCount(MeasuredField f, int count)
{
    f.count = count;
    return f;
}

// A field whose channels differ: grey()'s field for this kind and pct, with 0 as its third
// argument, then the given r, g and b.
MeasuredField tinted(FieldKind kind, int pct, double r, double g, double b)
{
    MeasuredField f = grey(kind, pct, 0);
    f.r = r, f.g = g, f.b = b;
    return f;
}

} // namespace

TEST(AutoLutCardLevels, measureLevels)
{
    const MeasuredField white80 = grey(FieldKind::White, 97, 0.80);
    const MeasuredField black10 = grey(FieldKind::Black, 5, 0.10);
    struct Expect {
        bool ok;
        double cardWhite, cardBlack, targetWhite, targetBlack, lift, gain;
        bool whiteClipped;
        double whiteRatio, factor;
        // In the black cast case cardBlack is 0.052756, which is 0.2126 * 0.10 + 0.7152 * 0.04 +
        // 0.0722 * 0.04, and the lift and gain follow from that level.
        bool blackCast;
    };
    struct Case {
        const char* name;
        // One vector per card. In the outlier case cardWhite is 0.805, the mean of the 0.80 and
        // 0.81 whites of two cards; the 0.95 white with clip 0.5 enters neither the mean nor
        // whiteClipped.
        std::vector<std::vector<MeasuredField>> cards;
        // -1 where none is given; with it, the first case's factor of 0.5 comes back as 1.
        double pictureWhite;
        double factor;
        Expect e;
    };
    // Target spread 0.97 - 0.05 = 0.92 over card spread 0.80 - 0.10 = 0.70.
    const double m = 0.92 / 0.70;
    // Each expected lift and gain follows s = (targetWhite - targetBlack) / (cardWhite -
    // cardBlack), lift = 100 * (targetBlack - cardBlack * s), gain = 100 * s + lift; white 0.8 and
    // black 0.1 give s = 1.3142857, lift -8.142857, gain 123.285714. A card white of 0.6 under a
    // picture white of 0.8 gives whiteRatio 0.75, which scales both targets and caps the factor; a
    // factor of 0.02 comes back as 0.05. When not ok, lift is 0 and gain 100.
    const Case cases[] = {
        {"lift and gain",
         {{white80, black10}},
         -1,
         0.5,
         {true, 0.8, 0.1, 0.97, 0.05, -8.142857, 123.285714, false, 1, 1, false}},
        {"nothing measured", {{}}, 0.8, 1, {false, 0, 0, 0.97, 0.05, 0, 100, false, 1, 1, false}},
        {"picture brighter than the card",
         {{grey(FieldKind::White, 97, 0.6), black10}},
         0.8,
         1,
         {true, 0.6, 0.1, 0.97 * 0.75, 0.05 * 0.75, 100 * (0.0375 - 0.1 * 1.3800), 100 * (1.38 + 0.0375 - 0.138), false,
          0.75, 0.75, false}},
        {"factor limited to 0.05",
         {{grey(FieldKind::White, 97, 0.6), black10}},
         0.8,
         0.02,
         {true, 0.6, 0.1, 0.97 * 0.05, 0.05 * 0.05, 100 * (0.0025 - 0.1 * 0.092), 100 * (0.092 + 0.0025 - 0.0092),
          false, 0.75, 0.05, false}},
        {"greys stand in for white and black",
         {{grey(FieldKind::Grey, 70, 0.6), grey(FieldKind::Grey, 20, 0.2), grey(FieldKind::Grey, 40, 0.35)}},
         -1,
         1,
         {true, 0.6, 0.2, 0.7, 0.2, 100 * (0.2 - 0.2 * 1.25), 100 * (1.25 + 0.2 - 0.25), false, 1, 1, false}},
        {"white outlier neither counts nor clips",
         {{white80, black10}, {grey(FieldKind::White, 97, 0.81)}, {with(grey(FieldKind::White, 97, 0.95), 0.5)}},
         -1,
         1,
         {true, 0.805, 0.1, 0.97, 0.05, 100 * (0.05 - 0.1 * 0.92 / 0.705),
          100 * (0.92 / 0.705 + 0.05 - 0.1 * 0.92 / 0.705), false, 1, 1, false}},
        {"uneven white only tests clipping",
         {{white80, black10, with(grey(FieldKind::White, 97, 0.5), 0.3, FieldMeasure::Uneven)}},
         -1,
         1,
         {true, 0.8, 0.1, 0.97, 0.05, -100 * (0.1 * m - 0.05), 100 * (m + 0.05 - 0.1 * m), true, 1, 1, false}},
        {"bright white clips",
         {{grey(FieldKind::White, 97, 0.995), black10}},
         -1,
         1,
         {true, 0.995, 0.1, 0.97, 0.05, 100 * (0.05 - 0.1 * 0.92 / 0.895),
          100 * (0.92 / 0.895 + 0.05 - 0.1 * 0.92 / 0.895), true, 1, 1, false}},
        {"a field of 15 pixels takes no part",
         {{white80, black10, withCount(grey(FieldKind::Black, 5, 0.3), 15)}},
         -1,
         1,
         {true, 0.8, 0.1, 0.97, 0.05, -8.142857, 123.285714, false, 1, 1, false}},
        {"an own grey stands in for black",
         {{white80, grey(FieldKind::Rgb, 10, 0.4)}},
         -1,
         1,
         {true, 0.8, 0.4, 0.97, 0.5, 3, 120.5, false, 1, 1, false}},
        {"white and black too close",
         {{grey(FieldKind::White, 97, 0.30), grey(FieldKind::Black, 5, 0.29)}},
         -1,
         1,
         {false, 0.30, 0.29, 0.97, 0.05, 0, 100, false, 1, 1, false}},
        {"black cast",
         {{white80, tinted(FieldKind::Black, 5, 0.10, 0.04, 0.04)}},
         -1,
         1,
         {true, 0.8, 0.052756, 0.97, 0.05, 100 * (0.05 - 0.052756 * 0.92 / 0.747244),
          100 * (0.92 / 0.747244 + 0.05 - 0.052756 * 0.92 / 0.747244), false, 1, 1, true}},
    };
    for (const Case& c : cases) {
        const MeasuredCards mc(c.cards);
        const LevelResult r = measureLevels(mc.cardPointers(), mc.measurePointers(), c.pictureWhite, c.factor);
        EXPECT_EQ(r.ok, c.e.ok) << c.name;
        EXPECT_NEAR(r.cardWhite, c.e.cardWhite, 1e-6) << c.name;
        EXPECT_NEAR(r.cardBlack, c.e.cardBlack, 1e-6) << c.name;
        EXPECT_NEAR(r.targetWhite, c.e.targetWhite, 1e-6) << c.name;
        EXPECT_NEAR(r.targetBlack, c.e.targetBlack, 1e-6) << c.name;
        // Looser than the levels, since some expected values are rounded to six decimals before
        // being scaled by 100.
        EXPECT_NEAR(r.lift, c.e.lift, 1e-3) << c.name;
        EXPECT_NEAR(r.gain, c.e.gain, 1e-3) << c.name;
        EXPECT_EQ(r.whiteClipped, c.e.whiteClipped) << c.name;
        EXPECT_NEAR(r.whiteRatio, c.e.whiteRatio, 1e-9) << c.name;
        EXPECT_NEAR(r.factor, c.e.factor, 1e-9) << c.name;
        EXPECT_EQ(r.blackCast, c.e.blackCast) << c.name;
        // Parses as (ok || first card not empty) ? pictureWhite : -1, because ?: binds looser than
        // ||; only the nothing-measured case, with an empty card, expects -1 although it passes
        // 0.8.
        EXPECT_EQ(r.pictureWhite, c.e.ok || c.cards[0].size() ? c.pictureWhite : -1) << c.name;
    }
}

TEST(AutoLutCardLevels, blackCast)
{
    const MeasuredField white = grey(FieldKind::White, 97, 0.8);
    struct Case {
        const char* name;
        std::vector<MeasuredField> fields;
        bool cast;
    };
    // With the same luma weights: 0.30, 0.24, 0.24 has a spread of 0.06, under a quarter of its
    // luma 0.2527, while 0.31 gives 0.07 against a quarter of 0.2548; the 0.02, 0.01, 0.01 step
    // has a luma near 0.012; and a white of 0.3 lies only 0.247 above the black's luma of 0.0528.
    const Case cases[] = {
        {"tinted black", {white, tinted(FieldKind::Black, 5, 0.10, 0.04, 0.04)}, true},
        {"a step below a luma of 0.04 is passed over",
         {white, tinted(FieldKind::Black, 5, 0.10, 0.04, 0.04), tinted(FieldKind::Grey, 3, 0.02, 0.01, 0.01)},
         true},
        {"spread below 0.05", {white, tinted(FieldKind::Black, 5, 0.08, 0.04, 0.04)}, false},
        {"spread below a quarter of the luma", {white, tinted(FieldKind::Grey, 25, 0.30, 0.24, 0.24)}, false},
        {"spread of a quarter of the luma", {white, tinted(FieldKind::Grey, 25, 0.31, 0.24, 0.24)}, true},
        {"brightest less than 0.3 above",
         {grey(FieldKind::White, 97, 0.3), tinted(FieldKind::Black, 5, 0.10, 0.04, 0.04)},
         false},
        {"brightest tinted as well",
         {tinted(FieldKind::White, 97, 0.85, 0.75, 0.75), tinted(FieldKind::Black, 5, 0.10, 0.04, 0.04)},
         false},
        {"a single step", {tinted(FieldKind::Black, 5, 0.10, 0.04, 0.04)}, false},
    };
    for (const Case& c : cases) {
        const MeasuredCards mc({c.fields});
        const LevelResult r = measureLevels(mc.cardPointers(), mc.measurePointers(), -1, 1);
        EXPECT_EQ(r.blackCast, c.cast) << c.name;
        if (c.cast) {
            // The first dark step at or above 0.04 is the tinted one in every case that casts.
            const MeasuredField& dark = c.fields[1];
            // The cast is that field's own r, g and b, compared exactly rather than within a
            // tolerance.
            EXPECT_EQ(r.cast[0], dark.r) << c.name;
            EXPECT_EQ(r.cast[1], dark.g) << c.name;
            EXPECT_EQ(r.cast[2], dark.b) << c.name;
        } else {
            EXPECT_TRUE(r.cast[0] == 0 && r.cast[1] == 0 && r.cast[2] == 0) << c.name;
        }
    }
}
