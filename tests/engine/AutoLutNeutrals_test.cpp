/*
 * Checks checkNeutrals, which compares neutral fields of the same level across measured cards. It
 * flags outliers in a table indexed by card and then field, and lists as unsure the (card, field)
 * spots where no majority decides. MeasuredCards builds the card specs and measures from plain
 * field lists. The second test covers null, not-found and missing entries.
 */
#include "engine/AutoLut.h"
#include "tests/engine/support/MeasuredCards.h"

#include <gtest/gtest.h>

#include <utility>

using namespace tintrel;
using namespace tintrel::test;

namespace {

using Spot = std::pair<int, int>; // card, field

// Marking the field uneven makes it no longer ok, so it must drop out of the comparison.
MeasuredField notOk(MeasuredField f)
{
    f.status = FieldMeasure::Uneven;
    return f;
}

} // namespace

TEST(AutoLutNeutrals, checkNeutrals)
{
    const auto white = [](double v) { return grey(FieldKind::White, 97, v); };
    const auto dark = [](double v) { return grey(FieldKind::Grey, 20, v); };
    struct Case {
        const char* name;
        std::vector<std::vector<MeasuredField>> cards;
        std::vector<Spot> outliers;
        std::vector<Spot> unsure;
    };
    // A lone field or two close ones raise nothing. Two apart, or three spread with no majority,
    // are listed as unsure. A majority of three marks the odd field out. When two pairs split, the
    // brighter pair wins at white 97 and the darker pair wins at grey 20.
    const Case cases[] = {
        {"one field alone", {{white(0.5)}}, {}, {}},
        {"two that agree", {{white(0.80)}, {white(0.84)}}, {}, {}},
        {"two that disagree", {{white(0.80)}, {white(0.90)}}, {}, {{0, 0}, {1, 0}}},
        {"three with a majority", {{white(0.80)}, {white(0.81)}, {white(0.95)}}, {{2, 0}}, {}},
        {"four, the brighter pair wins at a high level",
         {{white(0.80), white(0.81)}, {white(0.95), white(0.96)}},
         {{0, 0}, {0, 1}},
         {}},
        {"four, the darker pair wins at a low level",
         {{dark(0.10), dark(0.11)}, {dark(0.25), dark(0.26)}},
         {{1, 0}, {1, 1}},
         {}},
        {"three without a majority", {{white(0.1)}, {white(0.3)}, {white(0.5)}}, {}, {{0, 0}, {1, 0}}},
        {"fields not ok and colours take no part",
         {{white(0.80), notOk(white(0.95))}, {white(0.90), grey(FieldKind::Red, 97, 0.3)}},
         {},
         {{0, 0}, {1, 0}}},
        {"grey 50 and an own grey of 0.5 share a level",
         {{white(0.80), grey(FieldKind::Grey, 50, 0.4)}, {white(0.81), grey(FieldKind::Rgb, 10, 0.6)}},
         {},
         {{0, 1}, {1, 1}}},
    };
    for (const Case& c : cases) {
        const MeasuredCards mc(c.cards);
        // outlier must have one row per card and one flag per field, even for cards that take no
        // part.
        const NeutralCheck check = checkNeutrals(mc.cardPointers(), mc.measurePointers());
        ASSERT_EQ(check.outlier.size(), c.cards.size()) << c.name;
        std::vector<Spot> outliers;
        for (std::size_t i = 0; i < check.outlier.size(); ++i) {
            ASSERT_EQ(check.outlier[i].size(), c.cards[i].size()) << c.name;
            for (std::size_t j = 0; j < check.outlier[i].size(); ++j)
                if (check.outlier[i][j])
                    outliers.emplace_back(static_cast<int>(i), static_cast<int>(j));
        }
        EXPECT_EQ(outliers, c.outliers) << c.name;
        EXPECT_EQ(check.unsure, c.unsure) << c.name;
    }
}

TEST(AutoLutNeutrals, checkNeutralsSkipsMissingCardsAndMeasures)
{
    const MeasuredCards mc({{grey(FieldKind::White, 97, 0.80)}, {grey(FieldKind::White, 97, 0.95)}});
    std::vector<const CardSpec*> cards = mc.cardPointers();
    std::vector<const CardMeasure*> measures = mc.measurePointers();
    CardMeasure notFound = mc.measures[1];
    notFound.found = false;

    // With a null card and measure appended, the two disagreeing whites stay unsure and the null
    // card gets an empty outlier row.
    cards.push_back(nullptr);
    measures.push_back(nullptr);
    NeutralCheck check = checkNeutrals(cards, measures);
    EXPECT_EQ(check.unsure.size(), 2u) << "null card and measure at the end";
    ASSERT_EQ(check.outlier.size(), 3u);
    EXPECT_TRUE(check.outlier[2].empty());

    // A not-found measure drops card 1's white and leaves card 0's white alone, so nothing is
    // unsure.
    measures[1] = &notFound;
    check = checkNeutrals(cards, measures);
    EXPECT_TRUE(check.unsure.empty()) << "measure not found";

    // With one measure for three cards only card 0 counts, yet outlier still keeps a row for every
    // card.
    measures.resize(1);
    check = checkNeutrals(cards, measures);
    EXPECT_TRUE(check.unsure.empty()) << "fewer measures than cards";
    EXPECT_EQ(check.outlier.size(), 3u) << "fewer measures than cards";
}
