/*
 * Checks measureCard. It takes a picture, a card layout and four marked corners and fits the card
 * in one given orientation or searches all eight. It then reads each field's mean colour,
 * unevenness, clipping and status, and scores the fit as a cost. Support helpers render the card
 * into a Picture and reorder its corners with markedQuad, so each expected value comes from the
 * colours actually drawn. Cases cover the orientation search, degenerate inputs, the per-field
 * status rules and the separate terms that add up to the cost.
 */
#include "engine/AutoLut.h"
#include "tests/engine/support/RenderCard.h"

#include <gtest/gtest.h>

#include <cmath>
#include <limits>

using namespace tintrel;
using namespace tintrel::test;

namespace {

// Builds a field of the given kind and percent level, centred at card position (x, y), with size w
// × h.
FieldSpec field(FieldKind kind, int pct, double x, double y, double w, double h)
{
    FieldSpec f;
    f.kind = kind;
    f.pct = pct;
    f.x = x, f.y = y, f.w = w, f.h = h;
    return f;
}

// A 5 x 5 card: a neutral ramp along the top row, colour bars and own colours below, a grey in the middle.
CardSpec colourCard(std::vector<Rgb16>& drawn)
{
    // drawn gets one expected colour per field, in the same order as card.fields; the tests rely
    // on that order to pair m.fields[i] with drawn[i].
    CardSpec card;
    card.w = 250, card.h = 150;
    const FieldKind bars[] = {FieldKind::Magenta, FieldKind::Red,  FieldKind::Yellow,
                              FieldKind::Green,   FieldKind::Cyan, FieldKind::Blue};
    const double own[][3] = {{0.8, 0.4, 0.2}, {0.3, 0.5, 0.7}, {0.6, 0.6, 0.6}};
    const int ramp[] = {90, 70, 50, 30, 5};
    int bar = 0, ownIndex = 0;
    for (int row = 0; row < 5; ++row) {
        for (int col = 0; col < 5; ++col) {
            // Field centres sit 50 units apart across and 30 down, and each field is 40 × 24,
            // leaving gaps of 10 and 6 units; the first field is centred at (25, 15).
            FieldSpec f = field(FieldKind::Grey, 75, 25 + 50 * col, 15 + 30 * row, 40, 24);
            if (row == 0) {
                // The top row runs white 90 %, greys at 70, 50 and 30, and black 5 %, each drawn
                // as a neutral at its percent.
                f.kind = col == 0 ? FieldKind::White : col == 4 ? FieldKind::Black : FieldKind::Grey;
                f.pct = ramp[col];
                const double v = f.pct / 100.0;
                drawn.push_back(rgb16(v, v, v));
            } else if ((row == 2 && col == 2) || (row + col) % 7 == 3) {
                const double* c = own[(row == 2 && col == 2) ? 2 : ownIndex++ % 2];
                f.kind = FieldKind::Rgb;
                f.r = c[0], f.g = c[1], f.b = c[2];
                drawn.push_back(rgb16(c[0], c[1], c[2]));
            } else {
                f.kind = bars[bar++ % 6];
                // Three quarters of the full bar on a 0.1 floor: the chroma of a 75 % bar.
                const double full[6][3] = {{1, 0, 1}, {1, 0, 0}, {1, 1, 0}, {0, 1, 0}, {0, 1, 1}, {0, 0, 1}};
                // This index assumes Magenta through Blue are consecutive in FieldKind, in the
                // same order as bars and full.
                const double* c = full[static_cast<int>(f.kind) - static_cast<int>(FieldKind::Magenta)];
                drawn.push_back(rgb16(c[0] * 0.75 + 0.1, c[1] * 0.75 + 0.1, c[2] * 0.75 + 0.1));
            }
            f.name = std::to_string(row) + "/" + std::to_string(col);
            card.fields.push_back(f);
        }
    }
    return card;
}

// A tilted quadrilateral, not a parallelogram, lying inside the 192 × 108 picture.
const Quad kCardCorners = {Pt{14, 10}, Pt{178, 18}, Pt{170, 100}, Pt{20, 94}};

} // namespace

TEST(AutoLutMeasure, findsTheCardFromEveryCornerAndDirection)
{
    std::vector<Rgb16> drawn;
    const CardSpec card = colourCard(drawn);
    Picture picture(192, 108, rgb16(0.2, 0.2, 0.2));
    renderCard(picture, card, kCardCorners, drawn);

    // The low two bits of o set the marked start corner and bit 4 mirrors the direction; searching
    // with -1, measureCard must recover exactly o.
    for (int o = 0; o < 8; ++o) {
        const std::string name = "start " + std::to_string(o & 3) + (o & 4 ? " mirrored" : "");
        const CardMeasure m = measureCard(picture.view(), card, markedQuad(kCardCorners, o), -1, 1);
        ASSERT_TRUE(m.found) << name;
        EXPECT_EQ(m.orient, o) << name;
        EXPECT_LT(m.cost, 0.01) << name;
        ASSERT_EQ(m.fields.size(), card.fields.size()) << name;
        for (std::size_t i = 0; i < drawn.size(); ++i) {
            const FieldMeasure& f = m.fields[i];
            EXPECT_TRUE(f.ok) << name << " field " << card.fields[i].name;
            // At least 16 pixels per field, with exact colours and no unevenness or clipping,
            // shows that each field's sample stayed inside its own painted area.
            EXPECT_GE(f.count, 16) << name << " field " << card.fields[i].name;
            EXPECT_NEAR(f.r, drawn[i][0] / 65535.0, 1e-12) << name << " field " << card.fields[i].name;
            EXPECT_NEAR(f.g, drawn[i][1] / 65535.0, 1e-12) << name << " field " << card.fields[i].name;
            EXPECT_NEAR(f.b, drawn[i][2] / 65535.0, 1e-12) << name << " field " << card.fields[i].name;
            EXPECT_NEAR(f.uneven, 0, 1e-12) << name << " field " << card.fields[i].name;
            EXPECT_EQ(f.clip, 0) << name << " field " << card.fields[i].name;
        }
    }
}

TEST(AutoLutMeasure, orientationArgument)
{
    std::vector<Rgb16> drawn;
    const CardSpec card = colourCard(drawn);
    Picture picture(192, 108);
    renderCard(picture, card, kCardCorners, drawn);
    const Quad marked = markedQuad(kCardCorners, 3);

    struct Case {
        const char* name;
        int orientation;
        int orient;
    };
    // -1 searches; a given orientation is kept even when it fits badly, and 9 wraps to 1.
    const Case cases[] = {{"search", -1, 3}, {"given", 3, 3}, {"wrong one given", 6, 6}, {"9 is 1", 9, 1}};
    for (const Case& c : cases) {
        const CardMeasure m = measureCard(picture.view(), card, marked, c.orientation, 1);
        EXPECT_TRUE(m.found) << c.name;
        EXPECT_EQ(m.orient, c.orient) << c.name;
    }
}

TEST(AutoLutMeasure, nothingToMeasure)
{
    Picture picture(40, 30, rgb16(0.5, 0.5, 0.5));
    CardSpec card;
    card.w = 40, card.h = 30;
    card.fields.push_back(field(FieldKind::Grey, 50, 20, 15, 16, 12));
    const Quad quad = {Pt{0, 0}, Pt{40, 0}, Pt{40, 30}, Pt{0, 30}};
    const Quad point = {Pt{5, 5}, Pt{5, 5}, Pt{5, 5}, Pt{5, 5}};
    const double nan = std::numeric_limits<double>::quiet_NaN();
    const Quad lost = {Pt{0, 0}, Pt{40, 0}, Pt{nan, 30}, Pt{0, 30}};
    CardSpec flat = card;
    flat.h = 0;
    CardSpec endless = card;
    endless.w = HUGE_VAL;
    Image16 none = picture.view();
    // A view with null bits stands for a missing picture.
    none.bits = nullptr;

    struct Case {
        const char* name;
        Image16 img;
        const CardSpec* card;
        Quad quad;
    };
    const Case cases[] = {
        {"no picture", none, &card, quad},
        {"card without height", picture.view(), &flat, quad},
        {"card infinitely wide", picture.view(), &endless, quad},
        {"corners that coincide", picture.view(), &card, point},
        {"corner not a number", picture.view(), &card, lost},
    };
    // Every invalid input must leave an empty result: not found, no fields and zero cost.
    for (const Case& c : cases) {
        const CardMeasure m = measureCard(c.img, *c.card, c.quad, -1, 1);
        EXPECT_FALSE(m.found) << c.name;
        EXPECT_TRUE(m.fields.empty()) << c.name;
        EXPECT_EQ(m.cost, 0) << c.name;
    }
}

TEST(AutoLutMeasure, cardWithoutFieldsCostsNothing)
{
    Picture picture(40, 30);
    CardSpec card;
    card.w = 40, card.h = 30;
    const Quad quad = {Pt{2, 2}, Pt{38, 3}, Pt{37, 28}, Pt{3, 27}};
    const CardMeasure m = measureCard(picture.view(), card, quad, -1, 1);
    // With no fields every orientation costs 0, and the search keeps orientation 0.
    EXPECT_TRUE(m.found);
    EXPECT_EQ(m.orient, 0);
    EXPECT_EQ(m.cost, 0);
    EXPECT_TRUE(m.fields.empty());
}

TEST(AutoLutMeasure, whiteAndBlackReadBackwardsCostTwenty)
{
    CardSpec card;
    card.w = 100, card.h = 40;
    card.fields = {field(FieldKind::White, 90, 25, 20, 40, 30), field(FieldKind::Black, 5, 75, 20, 40, 30)};
    Picture picture(120, 60);
    const Quad corners = {Pt{10, 10}, Pt{110, 10}, Pt{110, 50}, Pt{10, 50}};
    renderCard(picture, card, corners, {rgb16(0.9, 0.9, 0.9), rgb16(0.05, 0.05, 0.05)});

    const CardMeasure right = measureCard(picture.view(), card, corners, -1, 1);
    EXPECT_EQ(right.orient, 0);
    EXPECT_LT(right.cost, 1e-3);
    // Orientation 5 swaps corners 0 and 1 and corners 2 and 3, mirroring left to right. The white
    // field is then read where black was painted and the reverse, and that swap must cost 20.
    const CardMeasure mirrored = measureCard(picture.view(), card, corners, 5, 1);
    EXPECT_NEAR(mirrored.cost, 20, 1e-9);
}

// One field on a card mapped one card unit to one pixel onto a 40 x 30 picture of 0.5 grey.
TEST(AutoLutMeasure, fieldStatus)
{
    struct Paint {
        int x0, x1; // columns painted
        Rgb16 colour;
    };
    struct Case {
        const char* name;
        double x, y, w, h;
        Paint paint;
        // Status 0 is ok, 1 means too few pixels or an empty quadrant, 2 means the halves are
        // uneven, and 3 means the field lies outside the picture or is not a number.
        int status;
        // The counts fit the pixels whose centres lie in the middle half of the field in each
        // direction. 16 × 12 gives 8 × 6 = 48. 8.04 × 4.04 at (12.5, 11.5) gives 5 × 3 = 15, one
        // short of the 16 needed for status 0.
        int count;
        // A channel at 65400 counts as clipped and 65399 does not; with all 48 pixels painted,
        // clip reaches 1 while the status stays 0.
        double clip;
        // With the field's left half at 0.5 and its right half at 0.6, uneven is their 0.1
        // difference, r averages 0.55 and the status becomes 2.
        double uneven;
    };
    const Rgb16 grey = rgb16(0.5, 0.5, 0.5);
    const Case cases[] = {
        {"inside", 20, 15, 16, 12, {0, 0, grey}, 0, 48, 0, 0},
        {"crosses the left edge", 3.99, 15, 16, 12, {0, 0, grey}, 3, 0, 0, 0},
        {"crosses the bottom edge", 20, 27.01, 16, 12, {0, 0, grey}, 3, 0, 0, 0},
        {"centre not a number", std::nan(""), 15, 16, 12, {0, 0, grey}, 3, 0, 0, 0},
        {"infinitely wide", 20, 15, HUGE_VAL, 12, {0, 0, grey}, 3, 0, 0, 0},
        {"15 pixels", 12.5, 11.5, 8.04, 4.04, {0, 0, grey}, 1, 15, 0, 0},
        {"16 pixels", 12, 12, 8.04, 8.04, {0, 0, grey}, 0, 16, 0, 0},
        {"one half only, two quadrants empty", 20, 11.5, 40.08, 1.2, {0, 0, grey}, 1, 20, 0, 0},
        {"uneven halves", 20, 15, 16, 12, {20, 40, rgb16(0.6, 0.6, 0.6)}, 2, 48, 0, 0.1},
        {"65400 clips", 20, 15, 16, 12, {0, 40, {60000, 65400, 60000}}, 0, 48, 1, 0},
        {"65399 does not", 20, 15, 16, 12, {0, 40, {60000, 65399, 60000}}, 0, 48, 0, 0},
    };
    const Quad quad = {Pt{0, 0}, Pt{40, 0}, Pt{40, 30}, Pt{0, 30}};
    // The middle half also decides the edge cases. A centre x of 3.99 puts its left end at -0.01,
    // and a centre y of 27.01 puts its bottom at 30.01, both just outside the 40 × 30 picture.
    for (const Case& c : cases) {
        Picture picture(40, 30, grey);
        picture.fillRect(c.paint.x0, 0, c.paint.x1, 30, c.paint.colour);
        CardSpec card;
        card.w = 40, card.h = 30;
        card.fields.push_back(field(FieldKind::Grey, 50, c.x, c.y, c.w, c.h));
        const CardMeasure m = measureCard(picture.view(), card, quad, 0, 1);
        ASSERT_EQ(m.fields.size(), 1u) << c.name;
        const FieldMeasure& f = m.fields[0];
        EXPECT_EQ(f.status, c.status) << c.name;
        EXPECT_EQ(f.ok, c.status == 0) << c.name;
        EXPECT_EQ(f.count, c.count) << c.name;
        EXPECT_DOUBLE_EQ(f.clip, c.clip) << c.name;
        if (c.status == 0 || c.status == 2) {
            EXPECT_NEAR(f.uneven, c.uneven, 1e-4) << c.name;
        } else {
            // Fields with status 1 or 3 report zero colour and zero unevenness.
            EXPECT_TRUE(f.r == 0 && f.g == 0 && f.b == 0 && f.uneven == 0) << c.name;
        }
        if (c.status == 2) {
            EXPECT_NEAR(f.r, 0.55, 1e-4) << c.name;
        }
    }
}

// Fields in one row on a card mapped one card unit to one pixel, each painted in one colour.
TEST(AutoLutMeasure, costTerms)
{
    struct Painted {
        FieldKind kind;
        int pct;
        Rgb16 colour;
        bool acrossEdge = false; // placed across the picture's right edge
    };
    struct Case {
        const char* name;
        std::vector<Painted> fields;
        double cost;
    };
    // Centred at x 118, this field's middle half reaches past x 120, so it fails whatever its
    // colour.
    const Painted outside = {FieldKind::Grey, 50, {0, 0, 0}, true};
    const Rgb16 grey = {32768, 32768, 32768};
    // One failed field of two costs 2.5 and one of three costs 5/3, so a failure adds five times
    // the share of fields that failed.
    const Case cases[] = {
        {"one field of two fails", {{FieldKind::Grey, 50, grey}, outside}, 2.5},
        // Two neutrals of one level, 2621 apart in blue: each lies half that chroma from their mean.
        {"chroma spread of the neutrals",
         {{FieldKind::Grey, 50, grey}, {FieldKind::Grey, 50, {32768, 32768, 35389}}},
         0.5020209408993014},
        {"misfit to the grey line",
         {{FieldKind::Grey, 20, rgb16(0.2, 0.2, 0.2)},
          {FieldKind::Grey, 50, rgb16(0.4, 0.4, 0.4)},
          {FieldKind::Grey, 80, rgb16(0.8, 0.8, 0.8)}},
         0.9428090415820634},
        {"blue bar without chroma",
         {{FieldKind::Red, 100, {65535, 0, 0}}, {FieldKind::Blue, 100, grey}},
         3.497502862752092},
        {"one colour field alone has no colour term", {{FieldKind::Blue, 100, grey}}, 0},
        {"colour chroma is taken around the neutral mean",
         {{FieldKind::Grey, 50, rgb16(0.4, 0.4, 0.6)},
          {FieldKind::Red, 60, rgb16(0.6, 0, 0.2)},
          {FieldKind::Blue, 60, rgb16(0, 0, 0.8)}},
         0},
        {"terms add up",
         {{FieldKind::Red, 100, {65535, 0, 0}}, {FieldKind::Blue, 100, grey}, outside},
         5.0 / 3 + 3.497502862752092},
    };
    // A colour field alone adds no colour term. Colour fields that carry the same cast as the
    // neutral also cost 0, since their chroma is taken around the neutral mean.
    for (const Case& c : cases) {
        CardSpec card;
        card.w = 120, card.h = 40;
        Picture picture(120, 40, grey);
        for (std::size_t i = 0; i < c.fields.size(); ++i) {
            const Painted& p = c.fields[i];
            // Fields sit 20 units apart from x 10, and each is painted exactly over its 16 × 24
            // area on the grey ground.
            const int x = p.acrossEdge ? 118 : 10 + 20 * static_cast<int>(i);
            card.fields.push_back(field(p.kind, p.pct, x, 20, 16, 24));
            picture.fillRect(x - 8, 8, x + 8, 32, p.colour);
        }
        const Quad quad = {Pt{0, 0}, Pt{120, 0}, Pt{120, 40}, Pt{0, 40}};
        const CardMeasure m = measureCard(picture.view(), card, quad, 0, 1);
        ASSERT_TRUE(m.found) << c.name;
        EXPECT_NEAR(m.cost, c.cost, 1e-9) << c.name;
    }
}
