// The Auto-LUT road of a session as the user walks it: open the page, choose the set, mark the cards (reported by the
// view corner by corner), read the levels, run the fit, read the panel and take the result.

#include "app/Menu.h"
#include "app/autolut/ResultPanel.h"
#include "app/cardsets/LocSpin.h"
#include "app/view/Preview.h"
#include "kit/Widgets.h"
#include "support/Boxes.h"
#include "support/CardScene.h"
#include "support/SessionFixture.h"

#include <QApplication>
#include <QComboBox>
#include <QLabel>
#include <QPushButton>
#include <QTest>

namespace {

// Card corners in pixels of the 1920×1080 still, clockwise from top-left.
const tintrel::Quad kGrey = {tintrel::Pt{350, 250}, tintrel::Pt{900, 280}, tintrel::Pt{880, 630},
                             tintrel::Pt{360, 610}};
const tintrel::Quad kColour = {tintrel::Pt{1025, 325}, tintrel::Pt{1650, 300}, tintrel::Pt{1660, 575},
                               tintrel::Pt{1040, 590}};

// Fixture that puts one rendered still of the second card set into rows 0 and 1 and drives the
// Auto-LUT page through the menu and the view directly, without mouse drags.
class AutoLutRoad : public SessionFixture {
protected:
    void SetUp() override
    {
        SessionFixture::SetUp();
        orvik::g_lang = 1;
        // Sets with uid 0 get a fresh one from g_cardSetUid; a fitted row remembers its set by
        // this uid in autoCardSet, which the match test relies on.
        for (CardSet& s : g_cardSets)
            if (s.uid == 0)
                s.uid = ++g_cardSetUid;
        const CardSet& set = g_cardSets[1];
        const QImage still = scene::render(QSize(1920, 1080), 0.25, {{&set.cards[0], kGrey}, {&set.cards[1], kColour}},
                                           set.zoom, scene::tintedCamera);
        // Both rows show the same still so that row 1, once fitted, can serve as the match
        // reference for row 0.
        for (int r = 0; r < 2; ++r) {
            Row& row = menu().rows[r];
            row.source = still;
            row.display = still.convertToFormat(QImage::Format_RGB32);
        }
        // rebuild makes the menu pick up the new row pictures.
        menu().rebuild();
    }

    Menu& menu() { return *session->menu; }

    // choice is the index in the card set combo whose first item is "-", one above the index in
    // g_cardSets: choice 2 selects g_cardSets[1]. The page state is only checked after
    // processEvents.
    void openPage(int row, int choice)
    {
        menu().enterAuto(row);
        QApplication::processEvents();
        ASSERT_EQ(menu().autoRow, row);
        combo("-")->setCurrentIndex(choice);
        QApplication::processEvents();
        ASSERT_EQ(menu().cardSetChoice, choice);
    }

    // Finds a combo by its first item; a missing one records a non-fatal failure.
    QComboBox* combo(const QString& first)
    {
        for (QComboBox* c : menu().findChildren<QComboBox*>())
            if (c->count() > 0 && c->itemText(0) == first)
                return c;
        ADD_FAILURE() << "no combo starting with " << first.toStdString();
        return nullptr;
    }

    // The corners one by one, as the view reports them, starting at card corner `first` and going clockwise.
    void mark(int quad, const tintrel::Quad& corners, int first, int count = 4)
    {
        const QList<QPointF> clicks = scene::marked(corners, first);
        LutView& view = session->view;
        for (int i = 0; i < count; ++i) {
            // Bound corners lie at pixel centres.
            view.quads[quad].imageCorners[i] =
                QPointF(std::floor(clicks[i].x()) + 0.5, std::floor(clicks[i].y()) + 0.5);
            view.quads[quad].bound[i] = true;
            view.onQuadChanged(quad, i + 1);
        }
    }

    // Clearing one corner of a full quad reports 3 bound corners, taken from boundCount after the
    // change.
    void unbind(int quad, int corner)
    {
        session->view.quads[quad].bound[corner] = false;
        session->view.onQuadChanged(quad, session->view.boundCount(quad));
    }

    void markBoth()
    {
        mark(0, kGrey, 2); // the grey card from its bottom-right corner
        mark(1, kColour, 0);
    }

    QPushButton* panelButton(const QString& text)
    {
        for (QPushButton* b : session->resultPanel->findChildren<QPushButton*>())
            if (b->text() == text)
                return b;
        ADD_FAILURE() << "no panel button " << text.toStdString();
        return nullptr;
    }

    QStringList panelTexts()
    {
        QStringList texts;
        for (QLabel* l : session->resultPanel->findChildren<QLabel*>())
            texts << l->text();
        return texts;
    }
};

TEST_F(AutoLutRoad, MarkingBothCardsMeasuresThemAndProposesLevels)
{
    openPage(0, 2);
    int edits = 0;
    menu().onLevelsEdited = [&] { ++edits; };
    // Three of the grey card's four corners: the label counts them and nothing is measured yet.
    mark(0, kGrey, 2, 3);
    EXPECT_EQ(menu().cornerLabels[0]->text(), "3/4 corners");
    EXPECT_FALSE(session->cardMeasured[0]);
    // The full quad measures the card; badFields holds one zero byte per grey-card field, so no
    // field is flagged.
    mark(0, kGrey, 2);
    EXPECT_TRUE(session->cardMeasured[0]);
    EXPECT_EQ(session->view.orient[0], 2) << "marked from the bottom-right corner";
    EXPECT_EQ(session->view.badFields[0], QByteArray(int(g_cardSets[1].cards[0].fields.size()), 0));
    EXPECT_EQ(menu().cornerLabels[0]->text(), "");
    EXPECT_FALSE(menu().cornerBadges[0]->isHidden());
    // The correction combo is still at its first item, grey only, so the grey card alone enables
    // the run.
    EXPECT_TRUE(menu().goButton->isEnabled()) << "grey only: the grey card is enough";
    ASSERT_TRUE(menu().levels.ok);
    // Levels computed from the marking call onLevelsEdited and fill the spins without counting as
    // typed by hand.
    EXPECT_GT(edits, 0);
    EXPECT_FALSE(menu().levelsByHand);
    EXPECT_EQ(menu().liftSpin->value(), menu().lift);
    EXPECT_EQ(menu().gainSpin->value(), menu().gain);
    // The expected white is the Rec. 709 weighted sum of 0.94, 1 and 0.86, times 0.97: about
    // 0.948.
    EXPECT_NEAR(menu().levels.cardWhite, 0.97 * (0.2126 * 0.94 + 0.7152 + 0.0722 * 0.86), 0.003)
        << "as the camera sees it";
    EXPECT_GE(menu().pictureBlack, 0);

    mark(1, kColour, 0);
    EXPECT_TRUE(session->cardMeasured[1]);
    EXPECT_EQ(session->view.orient[1], 0);
    EXPECT_EQ(menu().cornerCount, (std::array<int, 2>{4, 4}));
}

TEST_F(AutoLutRoad, ACornerMovedOffClearsTheMeasurement)
{
    openPage(0, 2);
    markBoth();
    // Unbinding corner 2 of the grey card undoes its measurement: orientation back to 0, bad
    // fields emptied, badge hidden.
    unbind(0, 2);
    EXPECT_FALSE(session->cardMeasured[0]);
    EXPECT_EQ(session->view.orient[0], 0);
    EXPECT_TRUE(session->view.badFields[0].isEmpty());
    EXPECT_EQ(menu().cornerLabels[0]->text(), "3/4 corners");
    EXPECT_TRUE(menu().cornerBadges[0]->isHidden());
    EXPECT_TRUE(menu().levels.ok) << "the colour card still gives levels";
}

TEST_F(AutoLutRoad, LevelsTypedByHandStayWhenTheMarkingChanges)
{
    openPage(0, 2);
    mark(0, kGrey, 2);
    // A value typed into a spin sets levelsByHand, and the levels recomputed by the next marking
    // then leave the gain at 111.
    menu().gainSpin->setValue(111);
    EXPECT_TRUE(menu().levelsByHand);
    mark(1, kColour, 0);
    EXPECT_EQ(menu().gain, 111);
    EXPECT_EQ(menu().gainSpin->value(), 111);
}

TEST_F(AutoLutRoad, RunShowsTheResultAndUseResultTakesTheLut)
{
    openPage(0, 2);
    // Index 1, after "White balance + greyscale only", selects the full correction.
    combo("White balance + greyscale only")->setCurrentIndex(1);
    markBoth();
    ASSERT_TRUE(menu().goButton->isEnabled());
    QTest::mouseClick(menu().goButton, Qt::LeftButton);
    ResultPanel& panel = *session->resultPanel;
    ASSERT_TRUE(panel.isVisible());
    EXPECT_TRUE(session->fitReady);
    // fitGeneration counts runs; this is the first.
    EXPECT_EQ(session->fitGeneration, 1);
    const QStringList texts = panelTexts();
    EXPECT_TRUE(texts.contains("Card \"Grey card\": corner assignment detected as rotated by 180°."))
        << texts.join("\n").toStdString();
    EXPECT_TRUE(
        std::any_of(texts.begin(), texts.end(), [](const QString& t) { return t.startsWith("Match: about "); }));
    const Row& row = menu().rows[0];
    // The row remembers what the fit was made from: its image key, the card set uid and which
    // cards were used.
    EXPECT_EQ(row.autoKey, rowImageKey(row));
    EXPECT_EQ(row.autoCardSet, g_cardSets[1].uid);
    EXPECT_EQ(row.autoCardFlags, (std::array<bool, 2>{true, true}));

    QTest::mouseClick(panelButton("Use result"), Qt::LeftButton);
    EXPECT_FALSE(panel.isVisible());
    EXPECT_TRUE(row.lut.usable());
    EXPECT_TRUE(row.autoLut);
    EXPECT_TRUE(row.changed);
    // The taken LUT comes from no file, so lutPath is cleared and the row counts as changed.
    EXPECT_TRUE(row.lutPath.isEmpty());
    EXPECT_FALSE(session->fitReady);
    // Leaving the page happens on a later event, so autoRow is only -1 after processEvents.
    QApplication::processEvents();
    EXPECT_EQ(menu().autoRow, -1);
}

TEST_F(AutoLutRoad, BackKeepsThePageAndMarkingDropsTheResult)
{
    openPage(0, 2);
    markBoth();
    QTest::mouseClick(menu().goButton, Qt::LeftButton);
    ASSERT_TRUE(session->resultPanel->isVisible());
    // Back drops the fit but stays on the page of row 0.
    QTest::mouseClick(panelButton("Back to the selection"), Qt::LeftButton);
    EXPECT_FALSE(session->fitReady);
    QApplication::processEvents();
    EXPECT_EQ(menu().autoRow, 0);

    QTest::mouseClick(menu().goButton, Qt::LeftButton);
    ASSERT_TRUE(session->resultPanel->isVisible());
    // Unbinding a corner after a rerun hides the panel and drops that fit too.
    unbind(1, 0);
    EXPECT_FALSE(session->resultPanel->isVisible());
    EXPECT_FALSE(session->fitReady);
}

TEST_F(AutoLutRoad, UseWithoutAFitLeavesTheRowAsItWas)
{
    Row& row = menu().rows[0];
    row.lut = tintrel::Lut3D::identity(5);
    row.lutPath = "/luts/cam.cube";
    openPage(0, 2);
    // While the page is open the row's own LUT is taken away.
    EXPECT_FALSE(row.lut.usable()) << "the page starts without the row's LUT";
    // Use with no fit restores the old LUT, size 5, and its path, and leaves the row unchanged.
    session->resultPanel->onUse();
    QApplication::processEvents();
    EXPECT_EQ(menu().autoRow, -1);
    EXPECT_EQ(row.lut.n, 5) << "nothing was fitted, so the LUT comes back";
    EXPECT_EQ(row.lutPath, "/luts/cam.cube");
    EXPECT_FALSE(row.changed);
}

TEST_F(AutoLutRoad, ARunWithoutMeasurementsSaysSoAndChangesNothing)
{
    openPage(0, 2);
    // Setting correction directly starts the run without the Go button's enabling; runAutoLut has
    // to refuse on its own.
    menu().correction = 1; // the button is bypassed: the run checks for itself
    Boxes boxes;
    session->runAutoLut();
    // Exactly one warning box, and no result, panel or autoKey.
    ASSERT_EQ(boxes.seen.size(), 1u);
    EXPECT_EQ(boxes.seen[0].title, "Auto-LUT");
    EXPECT_EQ(boxes.seen[0].text, "No measurements available. Please mark the cards in the picture.");
    EXPECT_EQ(boxes.seen[0].icon, QMessageBox::Warning);
    EXPECT_FALSE(session->fitReady);
    EXPECT_FALSE(session->resultPanel->isVisible());
    EXPECT_TRUE(menu().rows[0].autoKey.isEmpty());
}

TEST_F(AutoLutRoad, ARotated3840WideStillIsMeasuredAtFullResolution)
{
    // What the camera delivers upside down, at full resolution; the row shows it turned and scaled to 1920.
    const CardSet& set = g_cardSets[1];
    const auto twice = [](const tintrel::Quad& q) {
        tintrel::Quad out;
        for (int i = 0; i < 4; ++i)
            out[i] = {q[i].x * 2, q[i].y * 2};
        return out;
    };
    const QImage upright =
        scene::render(QSize(3840, 2160), 0.25, {{&set.cards[0], twice(kGrey)}, {&set.cards[1], twice(kColour)}},
                      set.zoom, scene::tintedCamera);
    const QString file = temp.filePath("still.png");
    // Mirroring in both directions is a 180° turn; with row.rotated set, the page loads the file
    // at full size and turns it back, so pixel (0,0) matches the upright render.
    ASSERT_TRUE(upright.mirrored(true, true).save(file));
    Row& row = menu().rows[0];
    row.picturePath = file;
    row.rotated = true;
    // The row holds only a 1920×1080 copy, yet the measurement must come from the 3840-wide file.
    row.source = upright.scaled(1920, 1080, Qt::IgnoreAspectRatio, Qt::SmoothTransformation);
    row.display = row.source.convertToFormat(QImage::Format_RGB32);

    openPage(0, 2);
    ASSERT_EQ(session->measureImage.size(), QSize(3840, 2160));
    EXPECT_EQ(session->measureImage.pixelColor(0, 0), upright.pixelColor(0, 0));
    markBoth();
    ASSERT_TRUE(session->cardMeasured[0]);
    ASSERT_TRUE(session->cardMeasured[1]);
    EXPECT_EQ(session->view.orient[0], 2);
    const std::vector<scene::Rgb> truth = scene::fieldColours(set.cards[0], set.zoom);
    // The red of each grey-card field must lie within 0.001 of what tintedCamera makes of the true
    // colour.
    for (size_t j = 0; j < truth.size(); ++j) {
        const scene::Rgb seen = scene::tintedCamera(truth[j]);
        EXPECT_NEAR(session->cardMeasures[0].fields[j].r, seen[0], 0.001) << j;
    }

    // Another card set on the open page keeps the loaded picture; leaving the page drops it.
    combo("-")->setCurrentIndex(1);
    QApplication::processEvents();
    EXPECT_FALSE(session->measureImage.isNull());
    // exitAuto(true) drops measureImage once the events have run.
    menu().exitAuto(true);
    QApplication::processEvents();
    EXPECT_TRUE(session->measureImage.isNull());
}

TEST_F(AutoLutRoad, MatchToARowFittedWithTheSameSet)
{
    // Row 1 is fitted and taken first so that row 0 has a reference row fitted with the same set.
    openPage(1, 2);
    markBoth();
    QTest::mouseClick(menu().goButton, Qt::LeftButton);
    QTest::mouseClick(panelButton("Use result"), Qt::LeftButton);
    QApplication::processEvents();

    openPage(0, 2);
    // The target combo starts with "Card"; its second item names row 1 as "Camera 2", and choosing
    // it sets refRow to 1.
    QComboBox* target = combo("Card");
    ASSERT_EQ(target->count(), 2);
    EXPECT_EQ(target->itemText(1), "match to Camera 2");
    target->setCurrentIndex(1);
    EXPECT_EQ(menu().refRow, 1);
    markBoth();
    QTest::mouseClick(menu().goButton, Qt::LeftButton);
    EXPECT_TRUE(
        panelTexts().contains("Target: match to Camera 2 – as Camera 2 shows the same card with its LUT (limit ΔE 2)."))
        << panelTexts().join("\n").toStdString();
    QTest::mouseClick(panelButton("Back to the selection"), Qt::LeftButton);

    // Another set at the place the fitted one had: that row measured other cards.
    std::swap(g_cardSets[1], g_cardSets[2]);
    // After the swap, clearing cardSetUid and rebuilding leaves the choice at 2, which now names
    // the other set.
    menu().cardSetUid = 0;
    menu().rebuild();
    EXPECT_EQ(menu().cardSetChoice, 2);
    // Row 1 was fitted with a different set, so it is no reference: the target combo holds only
    // "Card" and refRow falls back to -1.
    EXPECT_FALSE(menu().refUsable(1));
    EXPECT_EQ(combo("Card")->count(), 1);
    EXPECT_EQ(menu().refRow, -1);
    combo("-")->setCurrentIndex(3); // the fitted set, at its new place
    QApplication::processEvents();
    // With the set row 1 was fitted with chosen again, row 1 is a reference once more.
    EXPECT_TRUE(menu().refUsable(1));
}

} // namespace
