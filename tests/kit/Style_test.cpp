/*
 * Checks the style helpers in kit/Style.h: the screen unit U from a screen's height and the menu
 * level, number and time formatting per language, and shortName on file paths. Each case sets
 * g_level or g_lang directly, and the fixture restores both afterwards.
 */
#include "kit/Locale.h"
#include "kit/Style.h"
#include "support/Screens.h"

#include <gtest/gtest.h>

#include <cmath>

namespace {

// Restores the two globals after each case.
class StyleTest : public ::testing::Test {
protected:
    void TearDown() override
    {
        orvik::g_level = 1;
        orvik::g_lang = 0;
    }
};

TEST_F(StyleTest, ScreenUnitFollowsScreenHeightAndLevel)
{
    struct Case {
        int screenHeight; // 0: no screen
        int level;
        double unit;
    } const cases[] = {{0, 1, 0.75}, {0, 2, 1.0}, {1080, 2, 1.0}, {1080, 0, 0.6}, {2160, 1, 1.5}, {2160, 0, 1.2}};
    // From the cases: Small, Medium and Large give 0.6, 0.75 and 1.0 at 1080 lines, a 2160-line
    // screen doubles them (1.2, 1.5), and no screen at all is treated like 1080 lines.
    for (const Case& c : cases) {
        const QScreen* screen = c.screenHeight ? screens::ofHeight(c.screenHeight) : nullptr;
        ASSERT_TRUE(c.screenHeight == 0 || screen) << "no test screen of " << c.screenHeight << " lines";
        orvik::g_level = c.level;
        EXPECT_DOUBLE_EQ(orvik::U(screen), c.unit) << c.screenHeight << " lines, level " << c.level;
    }
}

TEST_F(StyleTest, NumbersAndTimesFollowTheLanguageWithoutGroupSeparators)
{
    struct Case {
        int lang;
        double value;
        int decimals;
        const char* num;
        double seconds;
        const char* time;
    } const cases[] = {
        {1, 1234.5, 1, "1234.5", 75.5, "01:15.500"},  {0, 1234.5, 1, "1234,5", 75.5, "01:15,500"},
        {2, 0.75, 2, "0,75", -2.25, "-00:02,250"},    {1, 0.75, 2, "0.75", -2.25, "-00:02.250"},
        {7, 0.5, 1, "0,5", 6000, "100:00,000"},       {-1, 2.0, 0, "2", 0.0005, "00:00,001"},
        {1, 1e6, 0, "1000000", 59.9996, "01:00.000"}, {1, 0, 0, "0", std::nan(""), "00:00.000"},
        {1, 0, 0, "0", 1e300, "16666666666:40.000"}, // capped at 1e15 ms, never past the integer range
    };
    // Only index 1 uses a decimal point; 0, 2 and the out-of-range 7 and -1 use a comma. Times
    // round to the millisecond, so 59.9996 s carries into 01:00.000, minutes are not wrapped at 60
    // (6000 s is 100:00), and NaN shows as zero.
    for (const Case& c : cases) {
        orvik::g_lang = c.lang;
        EXPECT_EQ(orvik::fmtNum(c.value, c.decimals), QString::fromUtf8(c.num)) << c.value << " in lang " << c.lang;
        EXPECT_EQ(orvik::fmtTime(c.seconds), QString::fromUtf8(c.time)) << c.seconds << " s in lang " << c.lang;
    }
}

TEST_F(StyleTest, ShortNameIsTheFileNameWithoutItsLastExtension)
{
    // An empty path gives a dash; only the last extension is cut, so cam1.look.cube keeps
    // cam1.look.
    EXPECT_EQ(orvik::shortName(""), "-");
    EXPECT_EQ(orvik::shortName("C:/LUTs/A.cube"), "A");
    EXPECT_EQ(orvik::shortName("/data/cam1.look.cube"), "cam1.look");
    EXPECT_EQ(orvik::shortName("noext"), "noext");
}

} // namespace
