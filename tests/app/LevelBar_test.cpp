#include "app/autolut/LevelBar.h"
#include "kit/support/Pixels.h"

#include <gtest/gtest.h>

namespace {

using pixels::near;
using pixels::text;

// At unit 2 the bar is 240 x 36: the trough runs from x 1 to 239, the mark line is 3.6 pixels wide.
QImage paint(double value, double mark, bool alarm)
{
    LevelBar bar(2.0);
    bar.setAttribute(Qt::WA_TranslucentBackground); // only what the bar paints
    bar.value = value;
    bar.mark = mark;
    bar.alarm = alarm;
    return pixels::shot(bar);
}

TEST(LevelBar, IsSizedInScreenUnits)
{
    EXPECT_EQ(LevelBar(1.0).size(), QSize(120, 18));
    EXPECT_EQ(LevelBar(0.75).size(), QSize(90, 13));
}

TEST(LevelBar, FillColourTellsClippedOnTargetOrOff)
{
    const QColor red(220, 38, 38), green(22, 163, 74), amber(234, 179, 8);
    struct Case {
        const char* name;
        double value, mark;
        bool alarm;
        QColor fill;
    };
    const Case cases[] = {
        {"on the mark", 60, 60, false, green},
        {"one below the mark", 59, 60, false, green},
        {"off by 1.5", 58.5, 60, false, amber},
        {"clipped though on the mark", 60, 60, true, red},
        {"above 100 fills to the end", 130, 97, false, amber},
    };
    for (const Case& c : cases) {
        const QImage shot = paint(c.value, c.mark, c.alarm);
        EXPECT_TRUE(near(shot.pixelColor(30, 18), c.fill)) << c.name << ": " << text(shot.pixelColor(30, 18));
        // Beyond the level the trough shows: white at alpha 45 over nothing (x 220 is clear of every mark).
        if (c.value < 80) {
            EXPECT_TRUE(near(shot.pixelColor(220, 18), QColor(255, 255, 255, 45))) << c.name;
        } else {
            EXPECT_TRUE(near(shot.pixelColor(236, 18), c.fill)) << c.name << " fills the whole trough";
        }
        EXPECT_EQ(shot.pixelColor(30, 3).alpha(), 0) << c.name << ": above the trough nothing is painted";
    }
}

TEST(LevelBar, MarkIsAWhiteLineAcrossTheWholeHeight)
{
    // Mark 50: x = 1 + 0.5 * 238 = 120, so pixels 119 and 120 lie wholly under the line.
    const QImage shot = paint(20, 50, false);
    for (const int y : {1, 18, 34}) {
        EXPECT_TRUE(near(shot.pixelColor(119, y), Qt::white)) << y << ": " << text(shot.pixelColor(119, y));
        EXPECT_TRUE(near(shot.pixelColor(120, y), Qt::white)) << y;
    }
    EXPECT_FALSE(near(shot.pixelColor(126, 18), Qt::white));
}

TEST(LevelBar, NothingFilledAtZeroOrBelow)
{
    for (const double v : {0.0, -12.0}) {
        const QImage shot = paint(v, 5, false);
        EXPECT_TRUE(near(shot.pixelColor(60, 18), QColor(255, 255, 255, 45))) << v;
    }
}

} // namespace
