/*
 * Tests the helpers that turn a card set into a fit's input. usedCards picks the measured cards
 * that the set has specs for. fitInputOf gathers pointers to those cards' specs and measures,
 * together with the page's mode, lift, gain and factor. addReferenceColours then fills one
 * reference colour per spec field from the other camera's measures, passed through that camera's
 * LUT. The fixture gives two cards synthetic measures taken from the first seed set.
 */
#include "app/autolut/CardMeasuring.h"
#include "app/autolut/FitRun.h"
#include "support/Seed.h"

#include <gtest/gtest.h>

namespace {

TEST(UsedCards, MeasuredCardsOfTheSetInOrder)
{
    // measured holds one flag per card, specs is how many card specs the set has, and used is the
    // expected list of card indices. For example, {false, true} with one spec gives {} because
    // card 1 lies beyond the set's only spec.
    struct Case {
        std::array<bool, 2> measured;
        size_t specs;
        std::vector<int> used;
    };
    const Case cases[] = {
        {{true, true}, 2, {0, 1}}, {{false, true}, 2, {1}}, {{true, false}, 2, {0}},
        {{true, true}, 1, {0}},    {{false, true}, 1, {}},  {{false, false}, 2, {}},
    };
    for (const Case& c : cases)
        EXPECT_EQ(usedCards(c.measured, c.specs), c.used) << c.measured[0] << c.measured[1] << " of " << c.specs;
}

class FitInputTest : public ::testing::Test {
protected:
    void SetUp() override
    {
        sets = seedSets();
        ASSERT_FALSE(sets.empty());
        // The setup indexes specs[0] and specs[1], so the first seed set must define at least two
        // cards.
        specs = cardSpecsOf(sets[0]);
        for (int c = 0; c < 2; ++c) {
            measures[c].found = true;
            for (size_t j = 0; j < specs[c].fields.size(); ++j) {
                tintrel::FieldMeasure f;
                f.ok = true;
                f.status = 0;
                // Channels rise with the field index j. Field 5, for example, has blue 0.3 + 0.05
                // = 0.35, which the reference test expects to come back halved.
                f.r = 0.1 + 0.03 * j, f.g = 0.2 + 0.02 * j, f.b = 0.3 + 0.01 * j;
                measures[c].fields.push_back(f);
            }
        }
    }

    std::vector<CardSet> sets;
    std::vector<tintrel::CardSpec> specs;
    std::array<tintrel::CardMeasure, 2> measures;
};

TEST_F(FitInputTest, UsedCardsWithTheirModeAndThePageChoices)
{
    const std::array<bool, 2> both = {true, true};
    // The arguments after the measures are the measured flags, the mode (0 here), lift 2.5, gain
    // 104 and factor 0.9. Mode 0 yields fullColour false and marks the second used card as
    // excluded.
    const tintrel::FitInput grey = fitInputOf(sets[0], specs, {0, 1}, measures, both, 0, 2.5, 104, 0.9);
    ASSERT_EQ(grey.cards.size(), 2u);
    EXPECT_EQ(grey.cards[1], &specs[1]);
    EXPECT_EQ(grey.measures[1], &measures[1]);
    EXPECT_EQ(grey.excluded, (std::vector<char>{0, 1})) << "grey only: the colour card is left out";
    EXPECT_FALSE(grey.fullColour);
    EXPECT_EQ(grey.zoom, 2);
    EXPECT_EQ(grey.lift, 2.5);
    EXPECT_EQ(grey.gain, 104);
    EXPECT_EQ(grey.factor, 0.9);
    // refs stays empty until addReferenceColours fills it.
    EXPECT_TRUE(grey.refs.empty());

    const tintrel::FitInput full = fitInputOf(sets[0], specs, {0, 1}, measures, both, 1, 0, 100, 1);
    EXPECT_EQ(full.excluded, (std::vector<char>{0, 0}));
    EXPECT_TRUE(full.fullColour);

    // With only card 1 used, every per-card list has one entry, and that entry is not excluded
    // even in mode 0.
    const tintrel::FitInput second = fitInputOf(sets[0], specs, {1}, measures, {false, true}, 0, 0, 100, 1);
    ASSERT_EQ(second.cards.size(), 1u);
    EXPECT_EQ(second.cards[0], &specs[1]) << "only card 1: it is the fit's first card";
    EXPECT_EQ(second.excluded, (std::vector<char>{0}));
}

TEST_F(FitInputTest, ReferenceColoursAreTheOtherCameraMeasurementThroughItsLut)
{
    // The other camera's LUT halves every channel.
    tintrel::Lut3D half = tintrel::Lut3D::identity(2);
    // The identity LUT with every entry halved maps each colour to half of itself. Field 0 of card
    // 0 (0.1, 0.2, …) therefore comes out as 0.05 and 0.10.
    for (float& v : half.data)
        v *= 0.5f;
    std::array<tintrel::CardMeasure, 2> theirs = measures;
    // Card 0's field 3 is marked unusable, and card 1 keeps only fields 0 to 3, so field 4 onward
    // has no measure at all.
    theirs[0].fields[3].ok = false;
    theirs[1].fields.resize(4); // measured with fewer fields
    tintrel::FitInput in = fitInputOf(sets[0], specs, {0, 1}, measures, {true, true}, 1, 0, 100, 1);
    addReferenceColours(in, {0, 1}, specs, half, theirs, {true, true});
    ASSERT_EQ(in.refs.size(), 2u);
    ASSERT_EQ(in.refOk.size(), 2u);
    for (int c = 0; c < 2; ++c) {
        // refs and refOk are sized to each spec's field count, whatever number of fields the other
        // camera measured.
        ASSERT_EQ(in.refs[c].size(), specs[c].fields.size());
        ASSERT_EQ(in.refOk[c].size(), specs[c].fields.size());
    }
    EXPECT_EQ(in.refOk[0][0], 1);
    EXPECT_NEAR(in.refs[0][0][0], 0.05, 1e-6);
    EXPECT_NEAR(in.refs[0][0][1], 0.10, 1e-6);
    EXPECT_NEAR(in.refs[0][5][2], (0.3 + 0.05) * 0.5, 1e-6);
    EXPECT_EQ(in.refOk[0][3], 0) << "a field they did not measure well";
    // A field without a usable measure gets refOk 0 and the colour {0, 0, 0}.
    EXPECT_EQ(in.refs[0][3], (std::array<double, 3>{0, 0, 0}));
    EXPECT_EQ(in.refOk[1][3], 1);
    EXPECT_EQ(in.refOk[1][4], 0) << "a field they have no measurement of";

    // Marking their card 0 as unmeasured clears every refOk of that card. The lists are rebuilt,
    // not appended to.
    addReferenceColours(in, {0, 1}, specs, half, theirs, {false, true});
    EXPECT_EQ(in.refs.size(), 2u) << "filled anew";
    EXPECT_EQ(std::count(in.refOk[0].begin(), in.refOk[0].end(), 1), 0) << "their card 0 was not measured";
    EXPECT_EQ(in.refOk[1][0], 1);

    // refs is indexed by position in the fit, so with used {1} its only entry belongs to card 1.
    addReferenceColours(in, {1}, specs, half, theirs, {true, true});
    ASSERT_EQ(in.refs.size(), 1u);
    EXPECT_EQ(in.refs[0].size(), specs[1].fields.size()) << "the fit's first card is card 1";
}

} // namespace
