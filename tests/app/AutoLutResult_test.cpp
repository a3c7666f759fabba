// The Auto-LUT road below the camera menu: the seed set's two cards in a 3840-wide still, marked on the 1920-wide
// display picture, measured, levelled and fitted, and the result shown in the panel.

#include "app/autolut/CardMeasuring.h"
#include "app/autolut/FitRun.h"
#include "app/autolut/PictureLevels.h"
#include "app/autolut/ResultPanel.h"
#include "app/autolut/ResultTexts.h"
#include "engine/AutoLut.h"
#include "kit/Style.h"
#include "support/CardScene.h"
#include "support/Seed.h"

#include <QGridLayout>
#include <QLabel>

#include <gtest/gtest.h>

namespace {

// Fixture for the road below the menu: SetUp renders the first seed set's grey and colour cards
// into a 3840×2160 still through scene::tintedCamera and measures each card from its quad, and
// run() then levels, fits and builds the texts as a page run does.
class AutoLutResult : public ::testing::Test {
protected:
    void SetUp() override
    {
        sets = seedSets();
        ASSERT_FALSE(sets.empty());
        const CardSet& set = sets[0];
        picture = scene::render(QSize(3840, 2160), 0.25, {{&set.cards[0], grey}, {&set.cards[1], colour}}, set.zoom,
                                scene::tintedCamera);
        specs = cardSpecsOf(set);
        // The grey card from its bottom-right corner, the colour card from its top-left one, both clockwise.
        quads = {scene::marked(grey, 2, 0.5), scene::marked(colour, 0, 0.5)};
        for (int c = 0; c < 2; ++c) {
            // The quads are in 1920×1080 display coordinates, so measureMarked gets the display
            // size next to the full picture; measured[c] records whether the card was found, and
            // run() passes those flags to levelCards and usedCards.
            measures[c] = measureMarked(picture, display, specs[c], quads[c], set.zoom);
            measured[c] = measures[c].found;
        }
    }
    // Tests set the global g_lang to 1 or to each of 0..2; putting it back keeps that out of later
    // tests.
    void TearDown() override { orvik::g_lang = 0; }

    // Levels, fit and texts as a run on the Auto-LUT page makes them.
    void run(int correction)
    {
        const CardSet& set = sets[0];
        const LevelCards cards = levelCards(&set, correction, measured, specs, measures);
        // Levels come before the fit because the fit takes lift, gain and factor from them; the
        // picture light is read with rectangles from the marked quads, mapped from display to
        // picture size.
        const PictureLight light = pictureLight(picture, true, cardSkipRects(quads, display, picture.size()));
        levels = tintrel::measureLevels(cards.cards, cards.measures, light.white, 1);
        ASSERT_TRUE(levels.ok);
        // The proposed lift is bounded to -50..50 and the gain to 50..200 before the fit uses
        // them.
        const double lift = proposedLevel(levels.lift, -50, 50);
        const double gain = proposedLevel(levels.gain, 50, 200);
        const std::vector<int> used = usedCards(measured, specs.size());
        fit = tintrel::fitAutoLut(
            fitInputOf(set, specs, used, measures, measured, correction, lift, gain, levels.factor));
        ASSERT_TRUE(fit.ok) << fit.reason;
        facts.set = &set;
        facts.specs = &specs;
        facts.usedCards = used;
        // The orientations go into the facts so the summary can name a card marked from another
        // corner.
        facts.orients = {measures[0].orient, measures[1].orient};
        facts.factor = levels.factor;
        facts.fullColour = correction == 1;
        facts.lift = lift;
        facts.gain = gain;
        facts.levels = levels;
        // summaryLines reads the table, so the table is built first.
        table = resultTable(fit, facts);
        lines = summaryLines(fit, table, facts);
    }

    std::vector<CardSet> sets;
    // Corners in pixels of the 3840-wide still, clockwise from top-left.
    const tintrel::Quad grey = {tintrel::Pt{700, 500}, tintrel::Pt{1800, 560}, tintrel::Pt{1760, 1260},
                                tintrel::Pt{720, 1220}};
    const tintrel::Quad colour = {tintrel::Pt{2050, 650}, tintrel::Pt{3300, 600}, tintrel::Pt{3320, 1150},
                                  tintrel::Pt{2080, 1180}};
    const QSize display{1920, 1080};
    QImage picture;
    std::vector<tintrel::CardSpec> specs;
    QList<QList<QPointF>> quads;
    std::array<tintrel::CardMeasure, 2> measures;
    std::array<bool, 2> measured{};
    tintrel::LevelResult levels;
    tintrel::FitResult fit;
    RunFacts facts;
    ResultTable table;
    QStringList lines;
};

TEST_F(AutoLutResult, BothCardsFoundTheGreyCardTurned)
{
    ASSERT_TRUE(measured[0]);
    ASSERT_TRUE(measured[1]);
    EXPECT_EQ(measures[0].orient, 2) << "marked from the bottom-right corner";
    EXPECT_EQ(measures[1].orient, 0);
}

TEST_F(AutoLutResult, FullCorrectionRatesEveryFieldAndNamesTheTurnedCard)
{
    orvik::g_lang = 1;
    run(1);
    // One row per field of both cards, with no card left out.
    EXPECT_EQ(table.rows.size(), int(specs[0].fields.size() + specs[1].fields.size()));
    EXPECT_TRUE(table.notUsed.isEmpty()) << table.notUsed.join(", ").toStdString();
    EXPECT_GT(table.overall, 90);
    EXPECT_LT(fit.meanDE, fit.meanDE0);
    EXPECT_TRUE(lines.contains(QStringLiteral("Card \"Grau-Karte\": corner assignment detected as rotated by 180°.")))
        << lines.join("\n").toStdString();
    // Full correction adds no "Correction:" line; the grey-only run in the next test does.
    EXPECT_FALSE(lines.join("\n").contains(QStringLiteral("Correction:")));
}

TEST_F(AutoLutResult, GreyOnlyGreysTheColourCard)
{
    orvik::g_lang = 1;
    run(0);
    const int greyFields = int(specs[0].fields.size());
    // Rows after the grey card's fields belong to the colour card; state -1 marks them measured
    // but not rated.
    for (int i = greyFields; i < table.rows.size(); ++i)
        EXPECT_EQ(table.rows[i].state, -1) << table.rows[i].name.toStdString() << ": measured, but not rated";
    EXPECT_TRUE(lines.join("\n").contains(QStringLiteral("Correction: white balance + greyscale only")));
}

TEST_F(AutoLutResult, ScreenshotsOfTheResultInEveryLanguage)
{
    for (int lang = 0; lang < 3; ++lang) {
        orvik::g_lang = lang;
        run(1);
        ResultPanel panel;
        panel.build(1.0, table.rows, table.overall, table.headline, lines);
        const QString file = QStringLiteral(TINTREL_BINARY_DIR "/autolut-seed-result-%1.png").arg(lang);
        EXPECT_TRUE(panel.grab().save(file)) << file.toStdString();
        EXPECT_EQ(panel.findChildren<QGridLayout*>().size(), 3) << "40 rows in three blocks";
        // A non-wrapping label narrower than its size hint would cut its text; each language must
        // fit, and the panel must stay within a 1920×1080 screen.
        for (QLabel* l : panel.findChildren<QLabel*>())
            if (!l->wordWrap()) {
                EXPECT_GE(l->width(), l->sizeHint().width()) << l->text().toStdString();
            }
        EXPECT_LE(panel.width(), 1920);
        EXPECT_LE(panel.height(), 1080);
    }
}

} // namespace
