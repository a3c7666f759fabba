/*
 * Checks levelWithout and darkLevel. Both read a picture's luma into bins over 1023 and return the
 * bin at a given percent. levelWithout also leaves out skip rectangles, and both return -1 when
 * nothing is left to count.
 */
#include "engine/AutoLut.h"
#include "tests/engine/support/RenderCard.h"

#include <gtest/gtest.h>

#include <functional>
#include <limits>

using namespace tintrel;
using namespace tintrel::test;

TEST(AutoLutLevels, levelWithout)
{
    const double inf = std::numeric_limits<double>::infinity();
    const double nan = std::numeric_limits<double>::quiet_NaN();
    // 32768 lands in bin 512, since 32768 / 65535 × 1023 is about 511.5, so values round to the
    // nearest bin.
    const Rgb16 mid = {32768, 32768, 32768};
    const auto uniform = [&](Picture& p) { p.fillRect(0, 0, p.width, p.height, mid); };
    const auto topLeftOnly = [&](Picture& p) { p.set(0, 0, mid); };
    // Left half reads 0.25 luma, right half 0.75.
    const auto halves = [](Picture& p) {
        p.fillRect(0, 0, p.width / 2, p.height, rgb16(0.25, 0.25, 0.25));
        p.fillRect(p.width / 2, 0, p.width, p.height, rgb16(0.75, 0.75, 0.75));
    };
    // Greys of 0.25 and 0.75 land in bins 256 and 767 by the same rounding.
    const double quarter = 256 / 1023.0, threeQuarters = 767 / 1023.0;
    const auto fill = [](Rgb16 c) { return [c](Picture& p) { p.fillRect(0, 0, p.width, p.height, c); }; };

    struct Case {
        const char* name;
        int width, height;
        std::function<void(Picture&)> paint;
        double percent;
        std::vector<SkipRect> rects;
        double level;
    };
    // The halves case switches bins between 49 % and 50 %, so percent p picks the first bin whose
    // running share of samples exceeds p %. At 0 % that is the lowest occupied bin, yet minus
    // infinity gives 0, not that bin.
    const Case cases[] = {
        {"uniform at 0 %", 16, 12, uniform, 0, {}, 512 / 1023.0},
        {"uniform at 50 %", 16, 12, uniform, 50, {}, 512 / 1023.0},
        {"uniform at 99 %", 16, 12, uniform, 99, {}, 512 / 1023.0},
        {"100 % is always 1", 16, 12, uniform, 100, {}, 1},
        {"3 x 3 samples only the top-left pixel", 3, 3, topLeftOnly, 0, {}, 512 / 1023.0},
        {"BT.709 weight of red", 8, 8, fill({65535, 0, 0}), 50, {}, 217 / 1023.0},
        {"BT.709 weight of green", 8, 8, fill({0, 65535, 0}), 50, {}, 732 / 1023.0},
        {"BT.709 weight of blue", 8, 8, fill({0, 0, 65535}), 50, {}, 74 / 1023.0},
        {"lowest occupied bin at 0 %", 16, 12, halves, 0, {}, quarter},
        {"just below the upper half", 16, 12, halves, 49, {}, quarter},
        {"the upper half", 16, 12, halves, 50, {}, threeQuarters},
        {"dark half left out", 16, 12, halves, 0, {{0, 0, 8, 12}}, threeQuarters},
        {"column 4 lies outside [0, 4)", 16, 12, halves, 0, {{0, 0, 4, 12}}, quarter},
        {"everything left out", 16, 12, uniform, 50, {{0, 0, 16, 12}}, -1},
        {"empty picture", 0, 0, uniform, 50, {}, -1},
        {"percent not a number", 16, 12, uniform, nan, {}, -1},
        {"infinite percent", 16, 12, uniform, inf, {}, 1},
        {"minus infinite percent", 16, 12, halves, -inf, {}, 0},
    };
    for (const Case& c : cases) {
        Picture picture(c.width, c.height);
        c.paint(picture);
        EXPECT_DOUBLE_EQ(levelWithout(picture.view(), c.percent, c.rects), c.level) << c.name;
        // darkLevel takes no rectangles, so it is compared only where a case skips nothing, and
        // there it must agree with levelWithout.
        if (c.rects.empty()) {
            EXPECT_DOUBLE_EQ(darkLevel(picture.view(), c.percent), c.level) << c.name << " as dark level";
        }
    }
}
