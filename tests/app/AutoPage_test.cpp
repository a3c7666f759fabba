/*
 * Tests the automatic-correction page of Menu through its widgets. Each test writes Menu fields
 * directly (levels, lift, gain, picture black, card set choice, corner counts, correction), then
 * calls rebuild, updLevels or updateGo, and checks the bars, badges, warning lines, buttons and
 * fields that result. The fixture sets language 1 and seeds the card sets before every test, then
 * opens choice 2 on row 0. TearDown puts the language back to 0. Widgets are found by their
 * visible text, such as a combo's first item or a button's label, so every expected string depends
 * on the language chosen in SetUp.
 */
#include "app/Menu.h"
#include "app/autolut/LevelBar.h"
#include "app/cardsets/LocSpin.h"
#include "app/view/Preview.h"
#include "kit/Style.h"
#include "kit/Widgets.h"
#include "support/Seed.h"

#include <QApplication>
#include <QComboBox>
#include <QLabel>
#include <QLineEdit>
#include <QPushButton>
#include <QTest>

#include <gtest/gtest.h>

namespace {

class AutoPageTest : public ::testing::Test {
protected:
    void SetUp() override
    {
        // The language is set before useSeedSets and choose, so the rebuild that choose runs
        // already builds its texts in language 1.
        orvik::g_lang = 1;
        useSeedSets();
        // The page belongs to row 0; TargetListOffersRows relies on this, since refUsable(0) is
        // false for the row of the open page.
        menu.autoRow = 0;
        choose(2); // the English seed set
    }
    void TearDown() override { orvik::g_lang = 0; }

    // Choice 0 is the "-" entry with no set, and choice i stands for g_cardSets[i - 1]
    // (ChoosingASetResets shows index 1 giving g_cardSets[0].uid). The uid is cleared so rebuild
    // takes the set from the choice position; a leftover uid would make rebuild follow that set to
    // wherever it now lies.
    void choose(int choice)
    {
        menu.cardSetChoice = choice;
        menu.cardSetUid = 0;
        menu.rebuild();
    }

    // The page's combo whose first item reads `first`.
    QComboBox* combo(const QString& first)
    {
        // Returns the first combo whose item 0 matches. A miss adds a non-fatal failure and
        // returns nullptr, so the test goes on running.
        for (QComboBox* c : menu.findChildren<QComboBox*>())
            if (c->count() > 0 && c->itemText(0) == first)
                return c;
        ADD_FAILURE() << "no combo starting with " << first.toStdString();
        return nullptr;
    }

    QPushButton* button(const QString& text)
    {
        for (QPushButton* b : menu.findChildren<QPushButton*>())
            if (b->text() == text)
                return b;
        ADD_FAILURE() << "no button " << text.toStdString();
        return nullptr;
    }

    QStringList warnings() const
    {
        // A hidden label counts as no warnings at all; otherwise each line of the label is one
        // warning, which is what the cases' lines lists compare against.
        return menu.warnLabel->isHidden() ? QStringList() : menu.warnLabel->text().split('\n');
    }

    // Only ok, cardWhite and cardBlack are set; every other LevelResult member keeps its default
    // value.
    static tintrel::LevelResult okLevels(double white, double black)
    {
        tintrel::LevelResult l;
        l.ok = true;
        l.cardWhite = white;
        l.cardBlack = black;
        return l;
    }

    Menu menu;
};

TEST_F(AutoPageTest, WarningsTellWhatIsWrongWithTheLevels)
{
    // pictureBlack -1 means no black measured in the rest of the picture (see "black too bright,
    // no picture"). sharePartner -1 means no linked camera, while 1 names row 1, "Camera 2". Lift
    // and gain are in percent, and levels are fractions shown as percent: 0.7 becomes "70.0 %".
    struct Case {
        const char* name;
        tintrel::LevelResult levels;
        double lift, gain, pictureBlack;
        int sharePartner;
        QStringList lines;
    };
    // White at 1.0 with whiteClipped yields only the overexposed line, not a darker-card or
    // underexposed line as well.
    tintrel::LevelResult clipped = okLevels(1.0, 0.05);
    clipped.whiteClipped = true;
    // cardWhite 0.75 lies below the 80 % limit, but because the picture reaches 0.9 only the
    // darker-card line appears. The copy with pictureWhite 0.75 adds the underexposed line, which
    // names the picture's 75.0 % instead of the card's white.
    tintrel::LevelResult darker = okLevels(0.75, 0.05);
    darker.pictureWhite = 0.9, darker.whiteRatio = 0.95;
    tintrel::LevelResult dim = darker;
    dim.pictureWhite = 0.75;
    tintrel::LevelResult shared = okLevels(0.9, 0.05);
    shared.pictureWhite = 0.9, shared.factor = 0.9;
    // Cast values appear as whole percents, so 0.05, -0.02 and 0.1 read "R 5 G -2 B 10 %".
    tintrel::LevelResult cast = okLevels(0.9, 0.05);
    cast.blackCast = true, cast.cast[0] = 0.05, cast.cast[1] = -0.02, cast.cast[2] = 0.1;
    const Case cases[] = {
        {"on target", okLevels(0.97, 0.05), 0, 100, 0.02, -1, {}},
        {"overexposed",
         clipped,
         0,
         100,
         -1,
         -1,
         {"Overexposed: white is at the limit (100 %) – discard the picture and retake it darker."}},
        {"card darker than the picture, white below 80 % not mentioned",
         darker,
         0,
         100,
         -1,
         -1,
         {"Card darker than the picture (white 75.0 %, picture up to 90.0 %) – brightness calculated from the "
          "picture."}},
        {"and the picture itself dim",
         dim,
         0,
         100,
         -1,
         -1,
         {"Card darker than the picture (white 75.0 %, picture up to 75.0 %) – brightness calculated from the "
          "picture.",
          "Underexposed: the brightest parts of the picture only reach 75.0 % (at least about 80 %)."}},
        {"underexposed",
         okLevels(0.7, 0.05),
         0,
         100,
         -1,
         -1,
         {"Underexposed: white only 70.0 % (at least about 80 %)."}},
        {"shared brightness",
         shared,
         0,
         100,
         -1,
         1,
         {"Brightness shared with the linked camera Camera 2 (factor 90 %)."}},
        {"coloured veil",
         cast,
         0,
         100,
         -1,
         -1,
         {"The grey steps of the card become more coloured towards dark (R 5 G -2 B 10 %) – probably something "
          "coloured is reflected on the card (screen, desktop background, coloured wall)."}},
        {"reflection on the card black",
         okLevels(0.9, 0.15),
         0,
         100,
         0.02,
         -1,
         {"Black of the card 15.0 %, in the rest of the picture down to 2.0 % – probably reflection or stray light on "
          "the card. Tilt the card down a little."}},
        {"black too bright in a bright picture",
         okLevels(0.9, 0.25),
         0,
         100,
         0.2,
         -1,
         {"Black too bright: 25.0 % (at most about 20 %)."}},
        {"black too bright, no picture",
         okLevels(0.9, 0.25),
         0,
         100,
         -1,
         -1,
         {"Black too bright: 25.0 % (at most about 20 %)."}},
        {"dark card black", okLevels(0.9, 0.09), 0, 100, 0.0, -1, {}},
        {"white clipped by the gain", okLevels(0.9, 0.05), 0, 120, -1, -1, {"White clipped – reduce gain."}},
        {"black clipped by the lift", okLevels(0.9, 0.08), -9.35, 100, -1, -1, {"Black clipped – increase lift."}},
    };
    // The Menu is reused across cases, but each case writes all five inputs, so none of them
    // carries over from the case before.
    for (const Case& c : cases) {
        menu.levels = c.levels;
        menu.lift = c.lift;
        menu.gain = c.gain;
        menu.pictureBlack = c.pictureBlack;
        menu.sharePartner = c.sharePartner;
        menu.updLevels();
        EXPECT_EQ(warnings(), c.lines) << c.name;
    }
}

TEST_F(AutoPageTest, BarsAndBadgesShowWhereCardBlackAndWhiteLand)
{
    // The expected values fit out = lift + (gain − lift) × card level. With black 0.08, lift -9.35
    // and gain 100 that gives -9.35 + 109.35 × 0.08 ≈ -0.60, which is below the mark of 5, so the
    // bar turns red and the badge stays unchecked.
    menu.levels = okLevels(0.9, 0.08);
    menu.lift = -9.35;
    menu.gain = 100;
    menu.updLevels();
    EXPECT_NEAR(menu.liftBar->value, -0.6, 0.01);
    EXPECT_EQ(menu.liftBar->mark, 5);
    EXPECT_TRUE(menu.liftBar->alarm) << "the lift bar is red";
    EXPECT_FALSE(menu.liftBadge->checked);

    // Black 0 lands exactly on the lift of 5 and white on 5 + (gain − 5) × 0.9 = 5 + 92 = 97, so
    // both values sit on their marks and both badges are checked.
    menu.levels = okLevels(0.9, 0.0);
    menu.lift = 5;
    menu.gain = 5 + 92 / 0.9; // white lands on 97
    menu.updLevels();
    EXPECT_NEAR(menu.gainBar->value, 97, 1e-9);
    EXPECT_EQ(menu.gainBar->mark, 97);
    EXPECT_FALSE(menu.gainBar->alarm);
    EXPECT_TRUE(menu.gainBadge->checked);
    EXPECT_TRUE(menu.liftBadge->checked);

    // A default LevelResult zeroes the lift bar's value, keeps the marks at 5 and 97, unchecks the
    // badges and hides the warnings.
    menu.levels = tintrel::LevelResult();
    menu.updLevels();
    EXPECT_EQ(menu.liftBar->value, 0);
    EXPECT_EQ(menu.liftBar->mark, 5);
    EXPECT_EQ(menu.gainBar->mark, 97);
    EXPECT_FALSE(menu.gainBadge->checked);
    EXPECT_TRUE(menu.warnLabel->isHidden());
}

TEST_F(AutoPageTest, ANewWarningRefitsTheMenu)
{
    // The menu must be shown so that heights are real widget geometry. The processEvents calls let
    // the layout resize before the heights are read.
    menu.show();
    ASSERT_TRUE(QTest::qWaitForWindowExposed(&menu));
    const int before = menu.height();
    // White 0.7 and black 0.25 produce two warning lines (underexposed and black too bright). The
    // label must get its full heightForWidth so the wrapped text is not cut off, and clearing the
    // levels must restore exactly the earlier height.
    menu.levels = okLevels(0.7, 0.25);
    menu.updLevels();
    QApplication::processEvents();
    const int with = menu.height();
    EXPECT_GT(with, before);
    EXPECT_EQ(menu.warnLabel->height(), menu.warnLabel->heightForWidth(menu.warnLabel->width()));
    menu.levels = tintrel::LevelResult();
    menu.updLevels();
    QApplication::processEvents();
    EXPECT_EQ(menu.height(), before);
    menu.hide();
}

TEST_F(AutoPageTest, GoButtonWaitsForTheCardsTheCorrectionNeeds)
{
    // greys holds a card whose fields are all grey at 50 (only one grey level) and a card with two
    // RGB fields at 128 and 255 grey. empty holds no cards at all. Appended after the seed sets,
    // they are picked as choices 4 and 5.
    CardSet greys;
    greys.name = "greys";
    greys.uid = ++g_cardSetUid;
    CardDef flat = newCard("flat");
    for (CardField& f : flat.fields)
        f.color = "Grau", f.pct = 50;
    CardDef rgb = newCard("rgb");
    rgb.fields[0].color = rgb.fields[1].color = "RGB";
    rgb.fields[0].rgb = QColor(128, 128, 128);
    rgb.fields[1].rgb = QColor(255, 255, 255);
    greys.cards = {flat, rgb};
    CardSet empty;
    empty.name = "empty";
    empty.uid = ++g_cardSetUid;
    g_cardSets.push_back(greys);
    g_cardSets.push_back(empty);
    // corners holds the counts for card 0 and card 1, where 4 marks a card completely. Correction
    // 0 only needs one card with at least two grey levels; correction 1 needs every card of the
    // set. A set without cards therefore passes with correction 1 but not with correction 0.
    struct Case {
        const char* name;
        int choice, correction;
        std::array<int, 2> corners;
        bool enabled;
    };
    const Case cases[] = {
        {"no set, grey only", 0, 0, {4, 4}, false},
        {"no set, full", 0, 1, {4, 4}, false},
        {"grey card marked", 2, 0, {4, 0}, true},
        {"colour card marked: it holds white, grey and black", 2, 0, {0, 4}, true},
        {"three corners", 2, 0, {3, 3}, false},
        {"full needs both cards", 2, 1, {4, 3}, false},
        {"full with both cards", 2, 1, {4, 5}, true},
        {"one grey level only", 4, 0, {4, 0}, false},
        {"RGB greys at 50 and 100", 4, 0, {0, 4}, true},
        {"a set without cards, full", 5, 1, {0, 0}, true},
        {"a set without cards, grey only", 5, 0, {0, 0}, false},
    };
    for (const Case& c : cases) {
        // The correction is set before choose, and cornerCount after it; updateGo then reads both
        // without another rebuild. The tooltip depends only on the correction, whether or not the
        // button is enabled.
        menu.correction = c.correction;
        choose(c.choice);
        menu.cornerCount = c.corners;
        menu.updateGo();
        EXPECT_EQ(menu.goButton->isEnabled(), c.enabled) << c.name;
        EXPECT_EQ(menu.goButton->toolTip(),
                  c.correction == 1 ? "Only possible once all cards of the set are marked"
                                    : "Only possible once a card with at least two grey levels is marked (if the grey "
                                      "card is marked, the colour card is only measured)")
            << c.name;
    }
}

TEST_F(AutoPageTest, NoSetOneDisabledCardButton)
{
    // Without a set the page offers one disabled "Card" button, and only the first corner label
    // exists.
    choose(0);
    QPushButton* card = button("Card");
    ASSERT_NE(card, nullptr);
    EXPECT_FALSE(card->isEnabled());
    EXPECT_EQ(menu.cornerLabels[0]->text(), "0/4 corners");
    EXPECT_EQ(menu.cornerLabels[1], nullptr);
}

TEST_F(AutoPageTest, CardButtonsMarkOneCardAtATime)
{
    // onCardButton is called on every click, including the click that deselects, which passes card
    // -1. A second click on the current card clears currentCard, and choosing another card
    // unchecks the first.
    std::vector<std::pair<bool, int>> calls;
    menu.onCardButton = [&](bool chosen, int card) { calls.push_back({chosen, card}); };
    QPushButton* grey = button("Grey card");
    QPushButton* colour = button("Colour card");
    ASSERT_TRUE(grey && colour);
    QTest::mouseClick(grey, Qt::LeftButton);
    EXPECT_EQ(menu.currentCard, 0);
    QTest::mouseClick(colour, Qt::LeftButton);
    EXPECT_EQ(menu.currentCard, 1);
    EXPECT_FALSE(grey->isChecked());
    QTest::mouseClick(colour, Qt::LeftButton);
    EXPECT_EQ(menu.currentCard, -1);
    EXPECT_EQ(calls, (std::vector<std::pair<bool, int>>{{true, 0}, {true, 1}, {true, -1}}));
}

TEST_F(AutoPageTest, CornerCountsShowUntilTheCardIsMarked)
{
    // An incomplete card shows its count and hides its badge, while a card at 4 corners shows an
    // empty label and a checked badge instead.
    menu.cornerCount = {3, 4};
    menu.rebuild();
    EXPECT_EQ(menu.cornerLabels[0]->text(), "3/4 corners");
    EXPECT_TRUE(menu.cornerBadges[0]->isHidden());
    EXPECT_EQ(menu.cornerLabels[1]->text(), "");
    EXPECT_FALSE(menu.cornerBadges[1]->isHidden());
    EXPECT_TRUE(menu.cornerBadges[1]->checked);
}

TEST_F(AutoPageTest, TypedLevelsCountAsByHandBuildingDoesNot)
{
    // rebuild copies lift and gain into the spins without counting that as an edit. Only the typed
    // value calls onLevelsEdited and sets levelsByHand. The comma in "104,5" is taken as a decimal
    // point even in language 1.
    int edits = 0;
    menu.onLevelsEdited = [&] { ++edits; };
    menu.lift = 3.5;
    menu.gain = 110;
    menu.rebuild();
    EXPECT_EQ(menu.liftSpin->value(), 3.5);
    EXPECT_EQ(menu.gainSpin->value(), 110);
    EXPECT_EQ(edits, 0);
    EXPECT_FALSE(menu.levelsByHand);
    menu.show();
    ASSERT_TRUE(QTest::qWaitForWindowExposed(&menu));
    menu.gainSpin->findChild<QLineEdit*>()->selectAll();
    QTest::keyClicks(menu.gainSpin, "104,5");
    QTest::keyClick(menu.gainSpin, Qt::Key_Return);
    menu.hide();
    EXPECT_EQ(menu.gain, 104.5);
    EXPECT_TRUE(menu.levelsByHand);
    EXPECT_GT(edits, 0);
}

TEST_F(AutoPageTest, ChoosingASetResetsThePageOnTheNextTurn)
{
    // A choice made in the combo resets lift, levelsByHand and cornerCount right away and keeps
    // the correction. The page itself is rebuilt on the next event-loop turn, which is why
    // onPageChanged only fires after processEvents; after that the buttons belong to the newly
    // chosen set.
    int pages = 0;
    menu.onPageChanged = [&] { ++pages; };
    menu.lift = 4;
    menu.levelsByHand = true;
    menu.cornerCount = {4, 2};
    menu.correction = 1;
    QComboBox* sets = combo("-");
    sets->setCurrentIndex(1);
    EXPECT_EQ(menu.cardSetChoice, 1);
    EXPECT_EQ(menu.cardSetUid, g_cardSets[0].uid);
    EXPECT_EQ(menu.lift, 0);
    EXPECT_FALSE(menu.levelsByHand);
    EXPECT_EQ(menu.cornerCount, (std::array<int, 2>{0, 0}));
    EXPECT_EQ(menu.correction, 1) << "the correction stays";
    EXPECT_EQ(pages, 0) << "the rebuild waits for the next turn";
    QApplication::processEvents();
    EXPECT_EQ(pages, 1);
    EXPECT_EQ(button("Grau-Karte") != nullptr, true);
}

TEST_F(AutoPageTest, ChosenSetFollowsItsPlaceAndADeletedSetClearsThePage)
{
    // The chosen set is tracked by its uid. After the swap it sits at g_cardSets[0], so choice 2
    // becomes choice 1. Once it is erased, the page falls back to choice 0 and clears uid, lift
    // and corner counts.
    ASSERT_EQ(menu.cardSetChoice, 2);
    std::swap(g_cardSets[0], g_cardSets[1]);
    menu.rebuild();
    EXPECT_EQ(menu.cardSetChoice, 1) << "moved to the top, still chosen";
    EXPECT_EQ(combo("-")->currentText(), "datacolor® Spyder Checkr Video - en");

    menu.lift = 7;
    menu.cornerCount = {4, 4};
    g_cardSets.erase(g_cardSets.begin());
    menu.rebuild();
    EXPECT_EQ(menu.cardSetChoice, 0);
    EXPECT_EQ(menu.cardSetUid, 0);
    EXPECT_EQ(combo("-")->currentIndex(), 0);
    EXPECT_EQ(menu.lift, 0);
    EXPECT_EQ(menu.cornerCount, (std::array<int, 2>{0, 0}));
}

TEST_F(AutoPageTest, TargetListOffersRowsFittedWithTheSetOnTheirPicture)
{
    // Row 1 is made to look fitted to the chosen set: a picture, the key of that picture, the
    // set's uid, and as many measured fields as card 0 of the set has.
    Row& other = menu.rows[1];
    other.source = QImage(8, 8, QImage::Format_RGBX64);
    other.autoKey = rowImageKey(other);
    other.autoCardSet = menu.cardSetUid;
    other.autoCardFlags = {true, false};
    other.autoMeasures[0].fields.resize(g_cardSets[1].cards[0].fields.size());
    menu.rebuild();
    EXPECT_TRUE(menu.refUsable(1));
    EXPECT_FALSE(menu.refUsable(0)) << "not the row of the open page";
    // The target combo's first item is "Card", and each usable row adds a "match to" entry after
    // it; picking entry 1 stores row 1 as refRow.
    QComboBox* target = combo("Card");
    ASSERT_EQ(target->count(), 2);
    EXPECT_EQ(target->itemText(1), "match to Camera 2");
    EXPECT_TRUE(target->isEnabled());
    target->setCurrentIndex(1);
    EXPECT_EQ(menu.refRow, 1);

    std::swap(g_cardSets[1], g_cardSets[2]);
    menu.rebuild();
    EXPECT_TRUE(menu.refUsable(1)) << "the list was reordered: the same set";
    EXPECT_EQ(menu.refRow, 1);

    // The set's card has one field fewer than row 1 measured, so the row is no longer usable,
    // refRow drops to -1 and the target combo is disabled.
    g_cardSets[2].cards[0].fields.pop_back();
    menu.rebuild();
    EXPECT_FALSE(menu.refUsable(1)) << "the set's card changed its fields";
    EXPECT_EQ(menu.refRow, -1);
    EXPECT_FALSE(combo("Card")->isEnabled());

    // After reseeding, autoCardSet is taken again from the new uid. A fresh image of the same size
    // and format no longer matches autoKey, and a null image is refused as well.
    useSeedSets();
    choose(2);
    other.autoCardSet = menu.cardSetUid;
    EXPECT_TRUE(menu.refUsable(1));
    other.source = QImage(8, 8, QImage::Format_RGBX64);
    EXPECT_FALSE(menu.refUsable(1)) << "a new picture";
    other.source = QImage();
    EXPECT_FALSE(menu.refUsable(1));
}

TEST_F(AutoPageTest, ScreenshotsInEveryLanguageShowEveryTextWhole)
{
    // The same Menu is refilled for each language with a state that shows warnings, a partly
    // marked card and non-default lift and gain. A screenshot is saved into the build directory,
    // then each visible unwrapped label and each combo is checked to be at least as wide as its
    // text needs.
    for (int lang = 0; lang < 3; ++lang) {
        orvik::g_lang = lang;
        menu.cornerCount = {4, 2};
        menu.levels = okLevels(0.72, 0.23);
        menu.levels.pictureWhite = 0.9, menu.levels.whiteRatio = 0.8;
        menu.pictureBlack = 0.03;
        menu.lift = 2.5;
        menu.gain = 112;
        menu.rebuild();
        menu.show();
        ASSERT_TRUE(QTest::qWaitForWindowExposed(&menu));
        QApplication::processEvents();
        const QString file = QStringLiteral(TINTREL_BINARY_DIR "/autolut-page-%1.png").arg(lang);
        EXPECT_TRUE(menu.grab().save(file));
        for (QLabel* l : menu.findChildren<QLabel*>())
            if (!l->wordWrap() && l->isVisible()) {
                EXPECT_GE(l->width(), l->sizeHint().width()) << l->text().toStdString() << " in " << lang;
            }
        for (QComboBox* c : menu.findChildren<QComboBox*>())
            EXPECT_GE(c->width(), c->minimumSizeHint().width()) << c->currentText().toStdString() << " in " << lang;
        EXPECT_FALSE(menu.warnLabel->isHidden());
        menu.hide();
    }
}

} // namespace
