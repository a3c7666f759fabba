/*
 * Drives a whole Session through its fixture as the operator does, and checks what shows: the
 * built-in card sets, the question about unsaved LUT rows on each way of closing, the floating
 * windows hidden and restored with the view, where the card-set list and editor open, the language
 * switch and the card buttons. SetUp puts the language at 1 and rebuilds the menu before each
 * test, so the English texts compared below are the ones the menu shows. placeOn moves the view to
 * the monitor of a given height, and the geometry tests call it first. Boxes answers each message
 * box that opens while it lives and records what it said.
 */
#include "app/Menu.h"
#include "app/Session.h"
#include "app/autolut/ResultPanel.h"
#include "app/cardsets/CardEditor.h"
#include "app/cardsets/CardSets.h"
#include "app/cardsets/CardSetsWindow.h"
#include "app/support/Boxes.h"
#include "app/support/SessionFixture.h"
#include "kit/IconButton.h"
#include "kit/SettingsPanel.h"
#include "kit/Style.h"

#include <QApplication>
#include <QComboBox>
#include <QFile>
#include <QLabel>
#include <QListWidget>
#include <QScreen>
#include <QTest>
#include <gtest/gtest.h>

namespace {

class SessionTest : public SessionFixture {
protected:
    void SetUp() override
    {
        SessionFixture::SetUp();
        // Set before the rebuild, so the menu is built with language 1's texts; the language test
        // later expects 2 after its switch.
        orvik::g_lang = 1;
        session->menu->rebuild();
    }

    // The tool on the monitor with this many lines, as the runtime shows it.
    void placeOn(int height)
    {
        const QList<QScreen*> screens = QGuiApplication::screens();
        // Every screen of this height is tried; with none, the view stays where it was and the
        // assertion below fails the test.
        for (int i = 0; i < screens.size(); ++i)
            if (screens[i]->geometry().height() == height)
                session->shell.placeOnScreen(i);
        ASSERT_EQ(session->view.geometry().height(), height);
    }
};

TEST_F(SessionTest, WithoutACardSetFileTheBuiltInSetsAreUsed)
{
    // Three built-in sets are expected because the fixture's temporary data folder holds no
    // CardSets.json.
    ASSERT_EQ(g_cardSets.size(), 3u);
    EXPECT_EQ(g_cardSets[1].name, "datacolor® Spyder Checkr Video - en");
    EXPECT_FALSE(QFile::exists(temp.path() + "/LUTs/CardSets.json")) << "the built-in sets are saved only on change";
}

TEST_F(SessionTest, EveryClosePathAsksOnceAboutUnsavedRows)
{
    Menu& menu = *session->menu;
    // Rows 0 and 2 are marked, so the question names them in row order as "Camera 1, Camera 3",
    // joined by a comma.
    menu.rows[0].changed = true;
    menu.rows[2].changed = true;
    Boxes yes(true);
    menu.closeButton->click();
    ASSERT_EQ(yes.seen.size(), 1u);
    EXPECT_EQ(yes.seen[0].text, "The LUT changes of Camera 1, Camera 3 have not been saved. Close anyway?");
    EXPECT_TRUE(yes.seen[0].hasParent);
    // The view's close and the end of the channel that follow the quit pass without asking again.
    placeOn(1080);
    // After the quit, the view's close and the host channel's end both return true and add no box,
    // so the count stays at one.
    EXPECT_TRUE(session->view.close());
    EXPECT_TRUE(runtime.onHostClosed());
    EXPECT_EQ(yes.seen.size(), 1u);
}

TEST_F(SessionTest, AnsweringNoKeepsTheProgramAndAsksAgain)
{
    session->menu->rows[1].changed = true;
    placeOn(1080);
    // Without an argument, Boxes presses Escape, which answers No; the view's close and the
    // channel's end each ask once, hence two boxes.
    Boxes no;
    EXPECT_FALSE(session->view.close());
    EXPECT_TRUE(session->view.isVisible());
    EXPECT_FALSE(runtime.onHostClosed());
    EXPECT_EQ(no.seen.size(), 2u);
}

TEST_F(SessionTest, MinimisingHidesTheFloatingWindowsAndRestoringBringsBackTheMenu)
{
    placeOn(1080);
    Session& s = *session;
    s.menu->settingsButton->click();
    s.toggleCardSets();
    s.editCardSet(0);
    s.resultPanel->show();
    ASSERT_TRUE(s.panel->isVisible() && s.cardSetsWindow->isVisible() && s.cardEditor->isVisible());

    // Minimising hides the menu and, with it, the settings panel, the card-set list, the editor
    // and the result panel.
    s.view.setWindowState(Qt::WindowMinimized);
    EXPECT_TRUE(QTest::qWaitFor([&] { return !s.menu->isVisible(); }));
    EXPECT_FALSE(s.panel->isVisible() || s.cardSetsWindow->isVisible() || s.cardEditor->isVisible());
    EXPECT_FALSE(s.resultPanel->isVisible()) << "a stay-on-top window would float over the other programs";

    // Restoring brings back only the menu; the floating windows stay hidden until they are opened
    // again.
    s.view.setWindowState(Qt::WindowFullScreen);
    EXPECT_TRUE(QTest::qWaitFor([&] { return s.menu->isVisible(); }));
    EXPECT_FALSE(s.panel->isVisible() || s.cardSetsWindow->isVisible() || s.cardEditor->isVisible() ||
                 s.resultPanel->isVisible());
}

TEST_F(SessionTest, CardSetListOpensBesideTheMenuInsideTheView)
{
    for (const int height : {1080, 2160}) {
        placeOn(height);
        Session& s = *session;
        const QRect view = s.view.geometry();
        // The gap is 10 times orvik::U of the menu's screen, so it can differ between the
        // 1080-line and 2160-line monitors.
        const int gap = int(10 * orvik::U(s.menu->screen()));
        CardSetsWindow& list = *s.cardSetsWindow;

        s.menu->onCardSets();
        ASSERT_TRUE(list.isVisible());
        QRect m = s.menu->frameGeometry();
        // Where the menu starts there is room on its left: the list's x is the menu frame's left,
        // minus the list's width, minus the gap.
        EXPECT_EQ(list.x(), m.left() - list.width() - gap) << height << " lines: left of the menu";
        EXPECT_EQ(list.y(), m.top());
        EXPECT_EQ(list.screen(), s.menu->screen());
        s.menu->onCardSets();
        EXPECT_FALSE(list.isVisible()) << "the button hides an open list";

        // A menu at the view's left edge gets the list on its right.
        s.menu->placeAt(view.topLeft() + QPoint(0, 100));
        s.menu->onCardSets();
        m = s.menu->frameGeometry();
        EXPECT_EQ(list.x(), m.right() + gap) << height << " lines: right of the menu";
        EXPECT_TRUE(view.contains(list.frameGeometry())) << height;
        // Hides the list again, so the next height starts with it closed.
        s.menu->onCardSets();
    }
}

TEST_F(SessionTest, LanguageChangeReopensTheOpenListAtItsRow)
{
    placeOn(1080);
    Session& s = *session;
    s.toggleCardSets();
    // Row 2 is chosen before the switch; after index 2 of the language box, g_lang and the
    // runtime's language are both 2, and the list is still open at row 2.
    s.cardSetsWindow->list->setCurrentRow(2);
    s.panel->languageBox->setCurrentIndex(2);
    EXPECT_EQ(orvik::g_lang, 2);
    EXPECT_EQ(runtime.lang, 2);
    EXPECT_EQ(s.menu->title(), "Édition de LUT");
    ASSERT_TRUE(s.cardSetsWindow->isVisible());
    EXPECT_EQ(s.cardSetsWindow->list->currentRow(), 2);
    QStringList labels;
    for (QLabel* l : s.cardSetsWindow->findChildren<QLabel*>())
        labels << l->text();
    EXPECT_TRUE(labels.contains("Jeux de chartes couleur")) << labels.join(" | ").toStdString();
}

TEST_F(SessionTest, EditorOpensACopyOrANewSetCentredOnTheView)
{
    placeOn(2160);
    Session& s = *session;
    // Set 1 loses its uid, so opening it takes a fresh one as a new set does, while set 0 keeps
    // its own.
    g_cardSets[1].uid = 0;
    struct Case {
        int index;
        int editorIndex;
        QString name;
        int cards;
    } const cases[] = {
        {-1, -1, "New card set", 1}, {7, -1, "New card set", 1}, // an index that names no set opens a new one
        {3, -1, "New card set", 1},  {0, 0, g_cardSets[0].name, 2}, {1, 1, g_cardSets[1].name, 2},
    };
    // Only indexes 0 to 2 name a set; -1, 7 and 3 open a new set with one card, "Card 1", at zoom
    // 1.
    for (const Case& c : cases) {
        const int uidBefore = g_cardSetUid;
        s.cardSetsWindow->onEdit(c.index);
        CardEditor& e = *s.cardEditor;
        EXPECT_EQ(e.index, c.editorIndex) << c.index;
        EXPECT_EQ(e.set.name, c.name) << c.index;
        ASSERT_EQ(int(e.set.cards.size()), c.cards) << c.index;
        if (c.editorIndex < 0) {
            EXPECT_EQ(e.set.cards[0].name, "Card 1");
            EXPECT_EQ(e.set.zoom, 1);
        }
        // A new set, or one whose uid is 0, takes g_cardSetUid plus one: with g_cardSetUid at 5,
        // the editor's set gets uid 6.
        const bool freshUid = c.editorIndex < 0 || g_cardSets[c.editorIndex].uid == 0;
        EXPECT_EQ(e.set.uid, freshUid ? uidBefore + 1 : g_cardSets[c.editorIndex].uid) << c.index;
        EXPECT_EQ(e.currentCard, 0);
        EXPECT_EQ(e.currentField, -1);
        EXPECT_TRUE(e.isVisible());
        EXPECT_EQ(e.scale, orvik::U(s.menu->screen()));
        const QPoint centre = s.view.geometry().center();
        // Centred: the editor's top left is the view's centre minus half the editor's width and
        // height.
        EXPECT_EQ(e.pos(), centre - QPoint(e.width() / 2, e.height() / 2)) << c.index;
    }
}

TEST_F(SessionTest, CardButtonsChooseTheQuadBeingMarked)
{
    // true starts marking quad 1; false stops marking, and current follows the second argument.
    session->menu->onCardButton(true, 1);
    EXPECT_TRUE(session->view.marking);
    EXPECT_EQ(session->view.current, 1);
    session->menu->onCardButton(false, 0);
    EXPECT_FALSE(session->view.marking);
    EXPECT_EQ(session->view.current, 0);
}

} // namespace
