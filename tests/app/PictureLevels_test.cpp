/*
 * Tests how the auto-LUT choice of reference cards, skip rectangles and picture levels is made.
 * levelCards picks measured cards by correction mode and returns pointers into the caller's specs
 * and measures, which the fixture turns back into indices. cardSkipRects enlarges each marked card
 * and maps it from view to picture size. pictureLight reads the dark and white levels of a 64-bit
 * picture outside those rectangles, and proposedLevel rounds and clamps a level.
 */
#include "app/autolut/CardMeasuring.h"
#include "app/autolut/PictureLevels.h"
#include "support/Seed.h"

#include <gtest/gtest.h>

namespace {

// The seed set: card 0 holds only greys, card 1 colours.
class LevelCardsTest : public ::testing::Test {
protected:
    void SetUp() override
    {
        sets = seedSets();
        ASSERT_FALSE(sets.empty());
        specs = cardSpecsOf(sets[0]);
    }

    // The returned pointers must point into specs and measures, so subtracting the array starts
    // yields the card index, and card k's measure must be measures[k].
    std::vector<int> cardsOf(const LevelCards& l)
    {
        std::vector<int> out;
        EXPECT_EQ(l.cards.size(), l.measures.size());
        for (size_t k = 0; k < l.cards.size(); ++k) {
            const int c = int(l.cards[k] - specs.data());
            EXPECT_EQ(l.measures[k], &measures[c]) << "the measurement goes with its card";
            out.push_back(c);
        }
        return out;
    }

    std::vector<CardSet> sets;
    std::vector<tintrel::CardSpec> specs;
    std::array<tintrel::CardMeasure, 2> measures;
};

TEST_F(LevelCardsTest, MeasuredCardsOfTheModeEnterTheLevels)
{
    struct Case {
        const char* name;
        bool withSet;
        int correction;
        std::array<bool, 2> measured;
        size_t specCount;
        std::vector<int> cards;
    };
    // With correction 0 the grey card is preferred, and the colour card is used only when grey is
    // not measured. Correction 1 takes every measured card. Without a set, every measured card is
    // taken. A card index beyond specs is left out.
    const Case cases[] = {
        {"grey only: the grey card pushes the colour card out", true, 0, {true, true}, 2, {0}},
        {"grey only, colour card alone", true, 0, {false, true}, 2, {1}},
        {"full correction takes both", true, 1, {true, true}, 2, {0, 1}},
        {"nothing measured", true, 1, {false, false}, 2, {}},
        {"without a set every measured card", false, 0, {true, true}, 2, {0, 1}},
        {"a card beyond the converted set", true, 1, {true, true}, 1, {0}},
    };
    for (const Case& c : cases) {
        specs.resize(c.specCount);
        EXPECT_EQ(cardsOf(levelCards(c.withSet ? &sets[0] : nullptr, c.correction, c.measured, specs, measures)),
                  c.cards)
            << c.name;
        // The case shrank specs, so the full list is restored for the next case.
        specs = cardSpecsOf(sets[0]);
    }
}

TEST(CardSkipRects, EnlargesEachCardByAThirdAndScalesToThePicture)
{
    // The second quad has only two points and yields no rectangle, leaving two results.
    const QList<QList<QPointF>> quads = {
        {{100, 100}, {200, 110}, {190, 160}, {110, 150}},
        {{10, 20}, {40, 20}}, // not marked yet
        {{1900, 1000}, {1919.5, 1000}, {1919.5, 1079.5}, {1900, 1079.5}},
    };
    const std::vector<tintrel::SkipRect> rects = cardSkipRects(quads, QSize(1920, 1080), QSize(3840, 2160));
    ASSERT_EQ(rects.size(), 2u);
    // x 100..200, y 100..160: 100 wide and 60 high, then doubled.
    EXPECT_DOUBLE_EQ(rects[0].x0, (100 - 100 / 3.0) * 2);
    EXPECT_DOUBLE_EQ(rects[0].y0, 80 * 2);
    EXPECT_DOUBLE_EQ(rects[0].x1, (200 + 100 / 3.0) * 2);
    EXPECT_DOUBLE_EQ(rects[0].y1, 180 * 2);
    // Rectangles are not clipped to the picture.
    EXPECT_GT(rects[1].x1, 3840) << "a card at the edge reaches past the picture";
    // An empty view size gives no rectangles.
    EXPECT_TRUE(cardSkipRects(quads, QSize(), QSize(3840, 2160)).empty());
    EXPECT_TRUE(cardSkipRects({}, QSize(1920, 1080), QSize(3840, 2160)).empty());
}

// 200 x 100: the left half at 20 %, the right half at 60 %, and a bright card at 95 % in the top left.
QImage halves()
{
    QImage image(200, 100, QImage::Format_RGBX64);
    for (int y = 0; y < 100; ++y)
        for (int x = 0; x < 200; ++x) {
            // 13107 and 39321 of 65535 are 20 % and 60 %, and the card's 62259 below is 95 %.
            const int v = x < 100 ? 13107 : 39321;
            image.setPixelColor(x, y, QColor::fromRgba64(v, v, v));
        }
    for (int y = 10; y < 40; ++y)
        for (int x = 10; x < 40; ++x)
            image.setPixelColor(x, y, QColor::fromRgba64(62259, 62259, 62259));
    return image;
}

TEST(PictureLight, DarkLevelAndTheWhiteOutsideTheCards)
{
    const QImage picture = halves();
    const PictureLight all = pictureLight(picture, true, {});
    EXPECT_NEAR(all.black, 0.2, 0.002);
    EXPECT_NEAR(all.white, 0.95, 0.002) << "the card is the brightest part";
    // The skip rectangle covers the bright card, so the white level falls to the 60 % half.
    const PictureLight outside = pictureLight(picture, true, {{0, 0, 50, 50}});
    EXPECT_NEAR(outside.white, 0.6, 0.002);
    EXPECT_NEAR(outside.black, 0.2, 0.002) << "the dark level looks at the whole picture";
    const PictureLight noWhite = pictureLight(picture, false, {});
    EXPECT_NEAR(noWhite.black, 0.2, 0.002);
    EXPECT_EQ(noWhite.white, -1);
    // A null picture and an RGB32 copy of the same picture both give -1 for both levels.
    for (const QImage& other : {QImage(), picture.convertToFormat(QImage::Format_RGB32)}) {
        const PictureLight none = pictureLight(other, true, {});
        EXPECT_EQ(none.black, -1);
        EXPECT_EQ(none.white, -1);
    }
}

TEST(ProposedLevel, OneDecimalHalvesAwayFromZeroWithinRange)
{
    struct Case {
        double value, lo, hi, expected;
    };
    // Values are rounded to one decimal with halves away from zero, so 12.25 gives 12.3 and -12.25
    // gives -12.3. They are then clamped: -73 becomes -50, and 104.96 rounds to 105, which lies
    // within 50..200.
    const Case cases[] = {
        {12.34, -50, 50, 12.3}, {12.25, -50, 50, 12.3}, {-12.25, -50, 50, -12.3}, {-73, -50, 50, -50},
        {250.06, 50, 200, 200}, {37, 50, 200, 50},      {104.96, 50, 200, 105},   {-0.04, -50, 50, 0},
    };
    for (const Case& c : cases)
        EXPECT_DOUBLE_EQ(proposedLevel(c.value, c.lo, c.hi), c.expected) << c.value;
}

} // namespace
