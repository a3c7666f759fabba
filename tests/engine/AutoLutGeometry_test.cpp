/*
 * Checks the quad geometry that places a card on a picture: a homography fitted from four card
 * corners to four picture corners, its inverse, the failures on degenerate input, and the eight
 * corner orderings given by orientCorner and orientQuad.
 */
#include "engine/AutoLut.h"

#include <gtest/gtest.h>

#include <cmath>

using namespace tintrel;

TEST(AutoLutGeometry, homographyMapsCornersAndBack)
{
    const Quad card = {Pt{0, 0}, Pt{250, 0}, Pt{250, 150}, Pt{0, 150}};
    // These corners form no parallelogram, so an affine map could not hit all four; only a full
    // projective fit passes the 1e-9 checks.
    const Quad picture = {Pt{14.5, 10.5}, Pt{178.5, 18.5}, Pt{170.5, 100.5}, Pt{20.5, 94.5}};
    Homography h, g;
    ASSERT_TRUE(Homography::fromQuads(card, picture, h));
    ASSERT_TRUE(h.inverse(g));
    for (int i = 0; i < 4; ++i) {
        const Pt p = h.map(card[i]);
        EXPECT_NEAR(p.x, picture[i].x, 1e-9) << "corner " << i;
        EXPECT_NEAR(p.y, picture[i].y, 1e-9) << "corner " << i;
        const Pt back = g.map(p);
        EXPECT_NEAR(back.x, card[i].x, 1e-9) << "corner " << i << " back";
        EXPECT_NEAR(back.y, card[i].y, 1e-9) << "corner " << i << " back";
    }
}

TEST(AutoLutGeometry, degenerateCases)
{
    const Quad point = {Pt{5, 5}, Pt{5, 5}, Pt{5, 5}, Pt{5, 5}};
    const Quad card = {Pt{0, 0}, Pt{1, 0}, Pt{1, 1}, Pt{0, 1}};
    Homography h;
    EXPECT_FALSE(Homography::fromQuads(card, point, h)) << "corners that coincide";

    Homography flat;
    // Setting h[8] to zero is enough for the origin to map to NaN in both coordinates, which
    // stands for a point at infinity.
    flat.h[8] = 0;
    const Pt p = flat.map({0, 0});
    EXPECT_TRUE(std::isnan(p.x) && std::isnan(p.y)) << "point at infinity";

    Homography zero;
    for (double& v : zero.h)
        v = 0;
    Homography out;
    EXPECT_FALSE(zero.inverse(out)) << "singular matrix";
}

TEST(AutoLutGeometry, orientations)
{
    EXPECT_EQ(orientCorner(5, 1), 0);
    EXPECT_EQ(orientCorner(1, 1), 2);
    // The corners differ only in x, so x alone tells which source corner landed in each slot.
    const Quad q = {Pt{1, 0}, Pt{2, 0}, Pt{3, 0}, Pt{4, 0}};
    for (int o = 0; o < 8; ++o) {
        const Quad r = orientQuad(q, o);
        // The low two bits pick the starting corner and bit 4 reverses the direction of travel;
        // orientation 5, for example, yields corners 1, 0, 3, 2.
        const bool mirrored = o & 4;
        EXPECT_EQ(r[0].x, q[o & 3].x) << "orientation " << o;
        EXPECT_EQ(r[1].x, q[(mirrored ? o - 1 : o + 1) & 3].x) << "orientation " << o;
        EXPECT_EQ(r[2].x, q[(o + 2) & 3].x) << "orientation " << o;
        EXPECT_EQ(r[3].x, q[(mirrored ? o + 1 : o - 1) & 3].x) << "orientation " << o;
        for (int i = 0; i < 4; ++i)
            EXPECT_EQ(r[i].x, q[orientCorner(o, i)].x) << "orientation " << o << " corner " << i;
    }
}
