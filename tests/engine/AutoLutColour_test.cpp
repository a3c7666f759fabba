/*
 * Checks the colour helpers behind the auto LUT: CIEDE2000 distance between Lab colours and
 * between RGB colours, RGB to Lab conversion, the chroma each bar kind and each target carries,
 * the rules for neutral fields and their target level, and the RGB to YCbCr round trip. Most tests
 * are tables of named cases, and distances are checked in both argument orders.
 */
#include "engine/AutoLut.h"
#include "engine/AutoLutInternal.h"

#include <gtest/gtest.h>

#include <cmath>

using namespace tintrel;

namespace {

// Two Lab colours and their published difference, given to four decimals.
struct LabPair {
    double lab1[3];
    double lab2[3];
    double dE;
};

// The CIEDE2000 test pairs of Sharma, Wu and Dalal (2005).
const LabPair kSharma[] = {
    {{50.0000, 2.6772, -79.7751}, {50.0000, 0.0000, -82.7485}, 2.0425},
    {{50.0000, 3.1571, -77.2803}, {50.0000, 0.0000, -82.7485}, 2.8615},
    {{50.0000, 2.8361, -74.0200}, {50.0000, 0.0000, -82.7485}, 3.4412},
    {{50.0000, -1.3802, -84.2814}, {50.0000, 0.0000, -82.7485}, 1.0000},
    {{50.0000, -1.1848, -84.8006}, {50.0000, 0.0000, -82.7485}, 1.0000},
    {{50.0000, -0.9009, -85.5211}, {50.0000, 0.0000, -82.7485}, 1.0000},
    {{50.0000, 0.0000, 0.0000}, {50.0000, -1.0000, 2.0000}, 2.3669},
    {{50.0000, -1.0000, 2.0000}, {50.0000, 0.0000, 0.0000}, 2.3669},
    {{50.0000, 2.4900, -0.0010}, {50.0000, -2.4900, 0.0009}, 7.1792},
    {{50.0000, 2.4900, -0.0010}, {50.0000, -2.4900, 0.0010}, 7.1792},
    {{50.0000, 2.4900, -0.0010}, {50.0000, -2.4900, 0.0011}, 7.2195},
    {{50.0000, 2.4900, -0.0010}, {50.0000, -2.4900, 0.0012}, 7.2195},
    {{50.0000, -0.0010, 2.4900}, {50.0000, 0.0009, -2.4900}, 4.8045},
    {{50.0000, -0.0010, 2.4900}, {50.0000, 0.0010, -2.4900}, 4.8045},
    {{50.0000, -0.0010, 2.4900}, {50.0000, 0.0011, -2.4900}, 4.7461},
    {{50.0000, 2.5000, 0.0000}, {50.0000, 0.0000, -2.5000}, 4.3065},
    {{50.0000, 2.5000, 0.0000}, {73.0000, 25.0000, -18.0000}, 27.1492},
    {{50.0000, 2.5000, 0.0000}, {61.0000, -5.0000, 29.0000}, 22.8977},
    {{50.0000, 2.5000, 0.0000}, {56.0000, -27.0000, -3.0000}, 31.9030},
    {{50.0000, 2.5000, 0.0000}, {58.0000, 24.0000, 15.0000}, 19.4535},
    {{50.0000, 2.5000, 0.0000}, {50.0000, 3.1736, 0.5854}, 1.0000},
    {{50.0000, 2.5000, 0.0000}, {50.0000, 3.2972, 0.0000}, 1.0000},
    {{50.0000, 2.5000, 0.0000}, {50.0000, 1.8634, 0.5757}, 1.0000},
    {{50.0000, 2.5000, 0.0000}, {50.0000, 3.2592, 0.3350}, 1.0000},
    {{60.2574, -34.0099, 36.2677}, {60.4626, -34.1751, 39.4387}, 1.2644},
    {{63.0109, -31.0961, -5.8663}, {62.8187, -29.7946, -4.0864}, 1.2630},
    {{61.2901, 3.7196, -5.3901}, {61.4292, 2.2480, -4.9620}, 1.8731},
    {{35.0831, -44.1164, 3.7933}, {35.0232, -40.0716, 1.5901}, 1.8645},
    {{22.7233, 20.0904, -46.6940}, {23.0331, 14.9730, -42.5619}, 2.0373},
    {{36.4612, 47.8580, 18.3852}, {36.2715, 50.5065, 21.2231}, 1.4146},
    {{90.8027, -2.0831, 1.4410}, {91.1528, -1.6435, 0.0447}, 1.4441},
    {{90.9257, -0.5406, -0.9208}, {88.6381, -0.8985, -0.7239}, 1.5381},
    {{6.7747, -0.2908, -2.4247}, {5.8714, -0.0985, -2.2286}, 0.6377},
    {{2.0776, 0.0795, -1.1350}, {0.9033, -0.0636, -0.5514}, 0.9082},
};

} // namespace

TEST(AutoLutColour, deltaE2000MatchesPublishedPairsInBothOrders)
{
    // Counts from 1 so a failure names the pair by its place in the table.
    int pair = 1;
    for (const LabPair& p : kSharma) {
        // The tolerance of 1e-4 matches the four decimals of the table, and swapping the arguments
        // must give the same value.
        EXPECT_NEAR(deltaE2000Lab(p.lab1, p.lab2), p.dE, 1e-4) << "pair " << pair;
        EXPECT_NEAR(deltaE2000Lab(p.lab2, p.lab1), p.dE, 1e-4) << "pair " << pair << " reversed";
        ++pair;
    }
}

TEST(AutoLutColour, deltaE2000OfRgbColours)
{
    struct Case {
        const char* name;
        double a[3];
        double b[3];
        double dE;
    };
    // deltaE2000 takes RGB: black against white gives exactly 100, and channels outside 0..1 are
    // clamped first, so a grey of 1.2 equals white and negative channels equal black.
    const Case cases[] = {
        {"same colour", {0.3, 0.6, 0.2}, {0.3, 0.6, 0.2}, 0},
        {"black and white", {0, 0, 0}, {1, 1, 1}, 100},
        {"clamped above white", {1.2, 1.2, 1.2}, {1, 1, 1}, 0},
        {"clamped below black", {-0.5, 0, -1}, {0, 0, 0}, 0},
    };
    for (const Case& c : cases) {
        EXPECT_NEAR(deltaE2000(c.a, c.b), c.dE, 1e-5) << c.name;
        EXPECT_NEAR(deltaE2000(c.b, c.a), c.dE, 1e-5) << c.name << " reversed";
    }
}

TEST(AutoLutColour, whiteConvertsToLabWhite)
{
    const double white[3] = {1, 1, 1};
    double lab[3];
    rgbToLab(white, lab);
    // L of white comes out as 100.0000039 rather than 100, and the 1e-6 tolerance pins that value;
    // a and b stay within 2e-5 of zero.
    EXPECT_NEAR(lab[0], 100.0000039, 1e-6);
    EXPECT_LT(std::abs(lab[1]), 0.00002);
    EXPECT_LT(std::abs(lab[2]), 0.00002);
}

TEST(AutoLutColour, labOfPrimariesAndDarkGrey)
{
    struct Case {
        const char* name;
        double rgb[3];
        double lab[3];
    };
    // The primaries as published for sRGB under D65; the dark grey takes the linear parts of both curves.
    const Case cases[] = {
        {"red", {1, 0, 0}, {53.240794, 80.092460, 67.203197}},
        {"green", {0, 1, 0}, {87.734722, -86.182716, 83.179321}},
        {"blue", {0, 0, 1}, {32.297011, 79.187520, -107.860162}},
        {"orange", {0.8, 0.4, 0.2}, {54.639995, 36.906408, 46.123355}},
        {"dark grey", {0.02, 0.02, 0.02}, {1.398292, -0.0000006, 0.0000002}},
    };
    for (const Case& c : cases) {
        double lab[3];
        rgbToLab(c.rgb, lab);
        for (int i = 0; i < 3; ++i)
            EXPECT_NEAR(lab[i], c.lab[i], 2e-6) << c.name << " component " << i;
    }
}

TEST(AutoLutColour, barChromaOfEveryKind)
{
    struct Case {
        FieldKind kind;
        double cb, cr;
    };
    // The values match Rec. 709 colour difference: red's cb is -0.2126 / 1.8556 = -0.114572 with
    // cr 0.5, and blue's cr is -0.0722 / 1.5748 = -0.045847. Magenta, red plus blue, has cb 0.5 -
    // 0.114572 = 0.385428 and cr 0.5 - 0.045847 = 0.454153; green, cyan and yellow are the
    // negatives of magenta, red and blue.
    const Case cases[] = {
        {FieldKind::White, 0, 0},
        {FieldKind::Black, 0, 0},
        {FieldKind::Grey, 0, 0},
        {FieldKind::Magenta, 0.385428, 0.454153},
        {FieldKind::Red, -0.114572, 0.5},
        {FieldKind::Yellow, -0.5, 0.045847},
        {FieldKind::Green, -0.385428, -0.454153},
        {FieldKind::Cyan, 0.114572, -0.5},
        {FieldKind::Blue, 0.5, -0.045847},
        {FieldKind::Rgb, 0, 0},
    };
    for (const Case& c : cases) {
        // Both start at 1, so the neutral kinds show that the function writes 0 rather than
        // leaving them.
        double cb = 1, cr = 1;
        barChroma(c.kind, cb, cr);
        EXPECT_NEAR(cb, c.cb, 1e-6) << "kind " << static_cast<int>(c.kind);
        EXPECT_NEAR(cr, c.cr, 1e-6) << "kind " << static_cast<int>(c.kind);
    }
}

TEST(AutoLutColour, chromaOfBarsAndTargets)
{
    struct Case {
        const char* name;
        FieldKind kind;
        int pct;
        int zoom;
        double cb, cr;
    };
    const double redCb = -0.11457, redCr = 0.5;
    // A bar's target chroma is its full chroma times pct / 100, divided by zoom, with a zoom of 0
    // or below counting as 1: red at 75 with zoom 2 gives cb -0.11457 * 0.75 / 2 = -0.04296. The
    // tolerance of 5e-6 covers redCb being rounded to five decimals.
    const Case cases[] = {
        {"full red bar", FieldKind::Red, 100, 1, redCb, redCr},
        {"full blue bar", FieldKind::Blue, 100, 1, 0.5, -0.04585},
        {"red at 75 % for zoom 2", FieldKind::Red, 75, 2, redCb * 0.75 / 2, redCr * 0.75 / 2},
        {"zoom 0 counts as 1", FieldKind::Red, 100, 0, redCb, redCr},
        {"negative zoom counts as 1", FieldKind::Red, 100, -3, redCb, redCr},
        {"grey has none", FieldKind::Grey, 100, 1, 0, 0},
        {"white has none", FieldKind::White, 100, 1, 0, 0},
    };
    for (const Case& c : cases) {
        FieldSpec f;
        f.kind = c.kind;
        f.pct = c.pct;
        double cb, cr;
        targetChroma(f, c.zoom, cb, cr);
        EXPECT_NEAR(cb, c.cb, 5e-6) << c.name;
        EXPECT_NEAR(cr, c.cr, 5e-6) << c.name;
    }

    // A field of kind Rgb takes its chroma straight from rgbToYcc of its own colour: pct 10 and
    // zoom 2 are ignored, and EXPECT_EQ demands identical doubles.
    FieldSpec own;
    own.kind = FieldKind::Rgb;
    own.pct = 10;
    own.r = 0.8, own.g = 0.3, own.b = 0.1;
    const double rgb[3] = {0.8, 0.3, 0.1};
    double ycc[3], cb, cr;
    rgbToYcc(rgb, ycc);
    targetChroma(own, 2, cb, cr);
    EXPECT_EQ(cb, ycc[1]) << "own colour, neither pct nor zoom";
    EXPECT_EQ(cr, ycc[2]) << "own colour, neither pct nor zoom";
}

TEST(AutoLutColour, neutralRules)
{
    struct Case {
        const char* name;
        FieldKind kind;
        int pct;
        double r, g, b;
        bool neutral;
        double target;
    };
    // White and black targets follow pct clamped to 0..1, so 120 gives 1 and -5 gives 0. An Rgb
    // field stays neutral when its channels differ by 5e-7 but not by 0.001, and its target comes
    // from its colour (0.4 for the near-grey one), not from pct 50. Magenta with equal channels is
    // still not neutral.
    const Case cases[] = {
        {"white 97", FieldKind::White, 97, 0.5, 0.5, 0.5, true, 0.97},
        {"white 120", FieldKind::White, 120, 0.5, 0.5, 0.5, true, 1},
        {"black -5", FieldKind::Black, -5, 0.5, 0.5, 0.5, true, 0},
        {"rgb nearly grey", FieldKind::Rgb, 50, 0.4, 0.4, 0.4000005, true, 0.4},
        {"rgb tinted", FieldKind::Rgb, 50, 0.5, 0.5, 0.501, false, 0.5},
        {"magenta with grey colour", FieldKind::Magenta, 50, 0.5, 0.5, 0.5, false, 0.5},
    };
    for (const Case& c : cases) {
        FieldSpec f;
        f.kind = c.kind;
        f.pct = c.pct;
        f.r = c.r, f.g = c.g, f.b = c.b;
        EXPECT_EQ(isNeutral(f), c.neutral) << c.name;
        EXPECT_DOUBLE_EQ(neutralTarget(f), c.target) << c.name;
    }
}

TEST(AutoLutColour, yccRoundTrip)
{
    // The last colour lies outside 0..1 in two channels, so the round trip must hold without
    // clamping.
    const double colours[][3] = {{0, 0, 0}, {1, 1, 1}, {1, 0, 0}, {0.2, 0.7, 0.4}, {0.9, 0.1, 0.95}, {1.2, -0.1, 0.5}};
    for (const auto& c : colours) {
        double ycc[3], back[3];
        rgbToYcc(c, ycc);
        yccToRgb(ycc, back);
        double inPlace[3] = {c[0], c[1], c[2]};
        // Input and output alias here, and the result must equal the separate call bit for bit, so
        // no component written may change one still to be read.
        rgbToYcc(inPlace, inPlace);
        for (int ch = 0; ch < 3; ++ch)
            EXPECT_EQ(inPlace[ch], ycc[ch]) << c[0] << "," << c[1] << "," << c[2] << " in place, component " << ch;
        yccToRgb(inPlace, inPlace);
        for (int ch = 0; ch < 3; ++ch) {
            // Back to RGB within 1e-12 of the start, including the 1.2 and -0.1 channels.
            EXPECT_NEAR(back[ch], c[ch], 1e-12) << c[0] << "," << c[1] << "," << c[2] << " channel " << ch;
            EXPECT_EQ(inPlace[ch], back[ch]) << c[0] << "," << c[1] << "," << c[2] << " in place, channel " << ch;
        }
    }
}
