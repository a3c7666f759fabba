/*
 * Checks the core `Lut3D` operations. `usable` requires n ≥ 2 and exactly 3·n³ floats. `identity`
 * fills grid positions, and `sample` interpolates trilinearly after clamping each channel to its
 * domain. `adjustPixel` applies gain, gamma and saturation with clamping. `bake` builds a new
 * table by sampling a base, or the identity when the base is missing or unusable, and adjusting
 * each entry.
 */
#include "engine/LutCore.h"

#include <gtest/gtest.h>

#include <algorithm>
#include <array>
#include <cmath>
#include <random>

namespace {

using namespace tintrel;

using Rgb = std::array<float, 3>;

Rgb sampled(const Lut3D& lut, Rgb in)
{
    Rgb out{};
    lut.sample(in.data(), out.data());
    return out;
}

Rgb entry(const Lut3D& lut, int r, int g, int b)
{
    // Entries are stored red fastest, then green, then blue, three floats each.
    const float* e = &lut.data[3 * (r + lut.n * (g + lut.n * b))];
    return {e[0], e[1], e[2]};
}

TEST(LutCore, UsableOnlyWithAtLeastTwoPointsAndExactlyThreeNCubedFloats)
{
    struct Case {
        const char* name;
        int n;
        std::size_t floats;
        bool usable;
    } const cases[] = {
        {"2 points", 2, 24, true},
        {"one float short", 2, 23, false},
        {"one float too many", 2, 25, false},
        {"1 point", 1, 3, false},
        {"0 points", 0, 0, false},
        {"negative", -2, 0, false},
        {"3·n³ wraps to 0 in 64 bits", 1 << 22, 0, false},
    };
    // Sizes that are not positive, and sizes whose 3·n³ overflows, must not be reported usable
    // whatever the data size.
    for (const Case& c : cases) {
        Lut3D lut;
        lut.n = c.n;
        lut.data.assign(c.floats, 0.5f);
        EXPECT_EQ(lut.usable(), c.usable) << c.name;
    }
}

TEST(LutCore, IdentityHoldsGridPositionsAndIsEmptyBelowTwoPoints)
{
    for (const int n : {-1, 0, 1}) {
        const Lut3D lut = Lut3D::identity(n);
        EXPECT_TRUE(lut.data.empty()) << n;
        EXPECT_FALSE(lut.usable()) << n;
    }
    const Lut3D lut = Lut3D::identity(3);
    ASSERT_TRUE(lut.usable());
    // Grid index i of an n-point table holds i / (n - 1); with n = 3, index 1 is 0.5.
    EXPECT_EQ(entry(lut, 1, 0, 2), (Rgb{0.5f, 0.0f, 1.0f}));
    EXPECT_EQ(entry(lut, 2, 1, 0), (Rgb{1.0f, 0.5f, 0.0f}));
}

TEST(LutCore, SampleClampsToTheDomainAndMapsNaNToTheFirstPoint)
{
    Lut3D lut = Lut3D::identity(4);
    std::mt19937 rng(3);
    std::uniform_real_distribution<float> value(0.0f, 1.0f);
    for (float& v : lut.data)
        v = value(rng);
    // red 0.2..0.6, green empty (max = min), blue reversed (max < min)
    const float lo[3] = {0.2f, 0.5f, 0.8f}, hi[3] = {0.6f, 0.5f, 0.1f};
    std::copy_n(lo, 3, lut.domainMin);
    std::copy_n(hi, 3, lut.domainMax);
    struct Case {
        const char* name;
        Rgb in;
        int r; // expected grid point; green and blue always sample their first one
    } const cases[] = {
        {"below the domain", {0.1f, 0.9f, 0.0f}, 0},
        {"at its start", {0.2f, 0.0f, 1.0f}, 0},
        {"above the domain", {0.7f, 0.5f, 0.5f}, 3},
        {"at its end", {0.6f, 1.0f, 0.1f}, 3},
        {"NaN", {NAN, NAN, NAN}, 0},
        {"infinite", {INFINITY, -INFINITY, INFINITY}, 3},
    };
    // Only red has a usable domain: below or at 0.2 samples point 0, at or above 0.6 samples point
    // 3, and NaN also maps to point 0.
    for (const Case& c : cases) // the last point comes from a lerp with fraction 1
        for (int k = 0; k < 3; ++k)
            EXPECT_NEAR(sampled(lut, c.in)[k], entry(lut, c.r, 0, 0)[k], 1e-6f) << c.name << ", channel " << k;
}

TEST(LutCore, SampleIsTrilinearAndExactAtTheLastPoint)
{
    const Lut3D identity = Lut3D::identity(33);
    EXPECT_EQ(sampled(identity, {1, 1, 1}), (Rgb{1, 1, 1}));
    EXPECT_EQ(sampled(identity, {0, 0, 0}), (Rgb{0, 0, 0}));
    const Rgb mid = sampled(identity, {0.3f, 0.55f, 0.9f});
    EXPECT_NEAR(mid[0], 0.3f, 1e-6f);
    EXPECT_NEAR(mid[1], 0.55f, 1e-6f);
    EXPECT_NEAR(mid[2], 0.9f, 1e-6f);

    // Halfway between all eight corners of a 2-point table: their mean.
    Lut3D cube = Lut3D::identity(2);
    for (std::size_t i = 0; i < cube.data.size(); ++i)
        cube.data[i] = float(i);
    // Entry i holds float i, so the eight corners' red values are 0, 3, …, 21, whose mean is 10.5;
    // green and blue are one and two higher.
    EXPECT_EQ(sampled(cube, {0.5f, 0.5f, 0.5f}), (Rgb{10.5f, 11.5f, 12.5f}));
}

TEST(LutCore, AdjustPixelAppliesGainGammaAndSaturation)
{
    struct Case {
        const char* name;
        Adjust a;
        Rgb in, out;
    } const cases[] = {
        {"neutral", {}, {0.2f, 0.5f, 0.9f}, {0.2f, 0.5f, 0.9f}},
        {"gain 200 clamps at 1", {200, 0, 0}, {0.2f, 0.5f, 0.9f}, {0.4f, 1.0f, 1.0f}},
        {"gain 0 is black", {0, 0, 0}, {0.2f, 0.5f, 0.9f}, {0, 0, 0}},
        {"gamma -1 squares", {100, -1, 0}, {0.5f, 0.25f, 1.0f}, {0.25f, 0.0625f, 1.0f}},
        {"gamma 1 takes the root", {100, 1, 0}, {0.25f, 0.0625f, 1.0f}, {0.5f, 0.25f, 1.0f}},
        {"saturation -1 gives the luma", {100, 0, -1}, {1, 0, 0}, {0.299f, 0.299f, 0.299f}},
        {"saturation 1 doubles chroma", {100, 0, 1}, {0.6f, 0.4f, 0.4f}, {0.7402f, 0.3402f, 0.3402f}},
        {"saturation 9 clamps", {100, 0, 9}, {0.6f, 0.4f, 0.4f}, {1.0f, 0.0f, 0.0f}},
    };
    for (const Case& c : cases) {
        Rgb v = c.in;
        adjustPixel(v.data(), c.a);
        for (int k = 0; k < 3; ++k)
            EXPECT_NEAR(v[k], c.out[k], 1e-6f) << c.name << ", channel " << k;
    }
}

TEST(LutCore, BakeAdjustsTheBaseOrTheIdentity)
{
    Lut3D unusable = Lut3D::identity(3);
    unusable.data.pop_back();
    const Adjust warm{150, 0.2, 0.3};
    const Lut3D alone = bake(nullptr, warm, 9);
    // A base one float short is not usable, so baking with it must equal baking with no base.
    EXPECT_EQ(bake(&unusable, warm, 9).data, alone.data) << "an unusable base counts as none";
    // Each entry must equal `adjustPixel` applied to the matching identity grid point, compared
    // exactly.
    for (std::size_t i = 0; i < alone.data.size(); i += 3) {
        Rgb expected{Lut3D::identity(9).data[i], Lut3D::identity(9).data[i + 1], Lut3D::identity(9).data[i + 2]};
        adjustPixel(expected.data(), warm);
        ASSERT_EQ((Rgb{alone.data[i], alone.data[i + 1], alone.data[i + 2]}), expected) << "entry " << i / 3;
    }

    const Lut3D neutral = bake(nullptr, {}, 33);
    const Lut3D identity = Lut3D::identity(33);
    ASSERT_TRUE(neutral.usable());
    for (std::size_t i = 0; i < neutral.data.size(); ++i)
        ASSERT_NEAR(neutral.data[i], identity.data[i], 1e-6f) << "entry " << i / 3;
    for (const float v : bake(nullptr, {0, 0, 0}, 33).data)
        ASSERT_EQ(v, 0.0f);

    // The base's own domain applies inside its sample; the result's domain is 0..1.
    Lut3D base = Lut3D::identity(5);
    for (float& v : base.data)
        v = v * 0.5f + 0.25f;
    base.domainMin[0] = 0.5f;
    const Lut3D baked = bake(&base, {}, 5);
    EXPECT_EQ(baked.domainMin[0], 0.0f);
    // Grid red 0 lies below the base's red domain, so it takes the base's first point, 0.25; green
    // 1 gives 0.75 and blue 0.5 gives 0.5.
    EXPECT_EQ(entry(baked, 0, 4, 2), (Rgb{0.25f, 0.75f, 0.5f}));
    EXPECT_EQ(entry(baked, 4, 0, 0), (Rgb{0.75f, 0.25f, 0.25f}));
    // Red 0.75 is halfway through 0.5..1, so it samples base position 0.5 and gives 0.25 + 0.25 =
    // 0.5.
    EXPECT_NEAR(entry(baked, 3, 0, 0)[0], 0.5f, 1e-6f);
    // Baking to a single point gives an empty table.
    EXPECT_TRUE(bake(&base, {}, 1).data.empty());
}

} // namespace
