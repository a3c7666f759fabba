/*
 * Tests for the card-set list window, which shows the global g_cardSets with each set's card
 * count. The fixture fills four sets, A to D, holding 1, 2, 0 and 2 cards. It records each index
 * handed to onEdit and counts onChanged calls, then opens the window at size unit 1.0. Each test
 * acts on the list widget, its buttons or its model, then checks three things against each other:
 * the shown texts, the order in g_cardSets and what readCardSets finds in the DataFolder. Some
 * tests refill through fill() or rebuild on a screen to check selection, scrolling and how the
 * window sizes itself.
 */
#include "app/cardsets/CardSetsWindow.h"
#include "kit/Style.h"
#include "support/Boxes.h"
#include "support/Buttons.h"
#include "support/CutOff.h"
#include "support/DataFolder.h"
#include "support/Seed.h"

#include <QListWidget>
#include <QPushButton>
#include <QScreen>
#include <QScrollBar>
#include <QTest>

#include <gtest/gtest.h>

namespace {

// Each set takes a fresh uid from the pre-incremented global counter, so no two sets built here
// share one. The cards are named C1 to Cn, and cards = 0 leaves the card list empty.
CardSet setWithCards(const QString& name, int cards)
{
    CardSet s;
    s.name = name;
    s.uid = ++g_cardSetUid;
    for (int i = 0; i < cards; ++i)
        s.cards.push_back(newCard(QStringLiteral("C%1").arg(i + 1)));
    return s;
}

// Reads the order of g_cardSets itself, which deletes and reorders change; shown() reads the list
// widget instead.
QStringList names()
{
    QStringList out;
    for (const CardSet& s : g_cardSets)
        out << s.name;
    return out;
}

class CardSetsWindowTest : public ::testing::Test {
protected:
    void SetUp() override
    {
        // Language 1 yields the English texts expected below, such as "(1 card)". g_lang is
        // global, so TearDown puts it back to 0.
        orvik::g_lang = 1;
        // Set C holds no cards, so the plural form for zero is exercised too.
        g_cardSets = {setWithCards("A", 1), setWithCards("B", 2), setWithCards("C", 0), setWithCards("D", 2)};
        window.onEdit = [this](int i) { edits.push_back(i); };
        window.onChanged = [this] { ++changes; };
        window.open(1.0);
        window.show();
    }
    void TearDown() override { orvik::g_lang = 0; }

    QStringList shown() const
    {
        QStringList out;
        // Texts as displayed, with the two spaces and the card count after each name.
        for (int i = 0; i < window.list->count(); ++i)
            out << window.list->item(i)->text();
        return out;
    }

    // Buttons are found by their text, so this relies on the fixture's language 1.
    QPushButton* button(const QString& text) { return buttonIn(window, text); }

    // Built again while hidden, on a screen at its size unit, as the application does at each showing.
    void openOn(QScreen* screen)
    {
        window.hide();
        window.setScreen(screen);
        window.open(orvik::U(screen));
        window.show();
        // Lets pending layout and resize events run before any size is measured.
        QCoreApplication::processEvents();
    }

    // The data of each item equals its row.
    bool dataMatchesRows() const
    {
        // Each item's UserRole holds an index into g_cardSets; after a fill it equals the item's
        // row.
        for (int i = 0; i < window.list->count(); ++i)
            if (window.list->item(i)->data(Qt::UserRole).toInt() != i)
                return false;
        return true;
    }

    // Declared before window, so it is constructed first and destroyed after it. read() stays
    // empty until the window saves.
    DataFolder data;
    CardSetsWindow window;
    // Add reports -1; Edit and double click report the row of the set.
    std::vector<int> edits;
    int changes = 0;
};

TEST_F(CardSetsWindowTest, ListsEachSetWithItsCardCount)
{
    EXPECT_EQ(shown(), QStringList({"A  (1 card)", "B  (2 cards)", "C  (0 cards)", "D  (2 cards)"}));
    EXPECT_TRUE(dataMatchesRows());
    EXPECT_EQ(window.list->currentRow(), 0);
    EXPECT_TRUE(window.list->item(0)->isSelected());
    // 320 is the minimum at unit 1.0; a later test scales it by the screen's unit.
    EXPECT_GE(window.list->minimumWidth(), 320);
    orvik::g_lang = 0;
    // Opening again rebuilds the texts in language 0: one card reads "Karte", two read "Karten".
    window.open(1.0);
    EXPECT_EQ(window.list->item(0)->text(), QStringLiteral("A  (1 Karte)"));
    EXPECT_EQ(window.list->item(1)->text(), QStringLiteral("B  (2 Karten)"));
}

TEST_F(CardSetsWindowTest, ASetNameIsShownAsItIsEvenWithPlaceholders)
{
    g_cardSets[0].name = QStringLiteral("Grau %1 %2");
    window.fill(0);
    // The expected text keeps %1 and %2 literally, so the name is not used as a format string for
    // the count.
    EXPECT_EQ(window.list->item(0)->text(), QStringLiteral("Grau %1 %2  (1 card)"));
}

TEST_F(CardSetsWindowTest, AddEditAndDoubleClickAskToEdit)
{
    QTest::mouseClick(button("Add"), Qt::LeftButton);
    window.list->setCurrentRow(2);
    QTest::mouseClick(button("Edit"), Qt::LeftButton);
    const QRect third = window.list->visualItemRect(window.list->item(3));
    QTest::mouseClick(window.list->viewport(), Qt::LeftButton, {}, third.center());
    QTest::mouseDClick(window.list->viewport(), Qt::LeftButton, {}, third.center());
    // The single click before the double click only selects, so exactly three requests arrive: -1
    // from Add, 2 from Edit and 3 from the double click.
    EXPECT_EQ(edits, (std::vector<int>{-1, 2, 3}));
}

TEST_F(CardSetsWindowTest, DeleteAsksAndSelectsTheSetBefore)
{
    // The cases run in sequence on the list left by the previous case. Row 0 answered No keeps all
    // four sets. Deleting C at row 2 selects B at row 1, the set before it. Deleting D at row 1 of
    // B and D leaves B at row 0, and emptying the list selects -1.
    struct Case {
        int row;
        bool yes;
        QStringList left;
        int selected;
    } const cases[] = {
        {0, false, {"A", "B", "C", "D"}, 0},
        {2, true, {"A", "B", "D"}, 1},
        {0, true, {"B", "D"}, 0},
        {1, true, {"B"}, 0},
        {0, true, {}, -1},
    };
    int saves = 0;
    for (const Case& c : cases) {
        window.list->setCurrentRow(c.row);
        // The question is built before the click, because a Yes removes the set whose name it
        // quotes.
        const QString question = QStringLiteral("Delete card set \"%1\"?").arg(g_cardSets[size_t(c.row)].name);
        // Answers the message box shown during its lifetime with c.yes and records its icon,
        // title, text and parent.
        Boxes boxes(c.yes);
        QTest::mouseClick(button("Delete"), Qt::LeftButton);
        ASSERT_EQ(boxes.seen.size(), 1u) << c.row;
        EXPECT_EQ(boxes.seen[0].icon, QMessageBox::Question);
        EXPECT_EQ(boxes.seen[0].title, QStringLiteral("Delete card set"));
        EXPECT_EQ(boxes.seen[0].text, question);
        EXPECT_TRUE(boxes.seen[0].hasParent);
        EXPECT_EQ(names(), c.left) << c.row;
        EXPECT_EQ(window.list->count(), c.left.size());
        EXPECT_EQ(window.list->currentRow(), c.selected) << c.row;
        EXPECT_EQ(window.list->selectedItems().size(), c.selected < 0 ? 0 : 1);
        EXPECT_TRUE(dataMatchesRows());
        // Only a Yes deletes, saves and calls onChanged. After the first case, which answers No,
        // saves is 0 and readCardSets finds nothing stored.
        saves += c.yes ? 1 : 0;
        EXPECT_EQ(changes, saves);
        const auto stored = readCardSets(data.read());
        EXPECT_EQ(stored.has_value(), saves > 0) << "No saves nothing";
        if (stored) {
            EXPECT_EQ(int(stored->size()), c.left.size());
        }
    }
    // The list is empty now, so Delete shows no box and Edit reports no row.
    Boxes boxes(true);
    QTest::mouseClick(button("Delete"), Qt::LeftButton);
    QTest::mouseClick(button("Edit"), Qt::LeftButton);
    EXPECT_TRUE(boxes.seen.empty()) << "nothing to delete in an empty list";
    EXPECT_TRUE(edits.empty());
}

TEST_F(CardSetsWindowTest, DraggingASetToTheTopReordersAndSavesTheSets)
{
    window.list->setCurrentRow(2);
    // moveRow on the model stands for a drag: moving C from row 2 to row 0 gives C, A, B, D, one
    // onChanged call and a save with C first.
    ASSERT_TRUE(window.list->model()->moveRow(QModelIndex(), 2, QModelIndex(), 0));
    EXPECT_EQ(names(), QStringList({"C", "A", "B", "D"}));
    EXPECT_EQ(changes, 1);
    const auto stored = readCardSets(data.read());
    ASSERT_TRUE(stored);
    EXPECT_EQ((*stored)[0].name, QStringLiteral("C"));
    // The relabelled texts are checked only after pending events have run.
    QCoreApplication::processEvents();
    EXPECT_EQ(shown(), QStringList({"C  (0 cards)", "A  (1 card)", "B  (2 cards)", "D  (2 cards)"}));
    EXPECT_TRUE(dataMatchesRows());
    // The selection follows the moved set C to row 0, and selectedRow tracks it.
    EXPECT_EQ(window.list->currentRow(), 0);
    EXPECT_EQ(window.selectedRow, 0);
}

TEST_F(CardSetsWindowTest, AReorderThatWouldLoseASetOnlyRefillsTheList)
{
    // With item 1 also naming set 0, the moved order would list set 0 twice and drop set 1. The
    // window keeps g_cardSets as they were, saves nothing and rebuilds the list.
    window.list->item(1)->setData(Qt::UserRole, 0); // two items name the first set
    const std::vector<CardSet> before = g_cardSets;
    ASSERT_TRUE(window.list->model()->moveRow(QModelIndex(), 3, QModelIndex(), 0));
    EXPECT_EQ(g_cardSets, before);
    EXPECT_EQ(changes, 0);
    EXPECT_TRUE(data.read().isEmpty()) << "nothing saved";
    QCoreApplication::processEvents();
    EXPECT_EQ(shown(), QStringList({"A  (1 card)", "B  (2 cards)", "C  (0 cards)", "D  (2 cards)"}));
    EXPECT_TRUE(dataMatchesRows());
}

TEST_F(CardSetsWindowTest, AnEmptiedSelectionComesBackOnTheNextTurn)
{
    const QRect second = window.list->visualItemRect(window.list->item(1));
    QTest::mouseClick(window.list->viewport(), Qt::LeftButton, {}, second.center());
    EXPECT_EQ(window.selectedRow, 1);
    // Clearing leaves nothing selected until events run; after that, row 1, the last clicked, is
    // selected again.
    window.list->clearSelection();
    EXPECT_TRUE(window.list->selectedItems().isEmpty());
    QCoreApplication::processEvents();
    ASSERT_EQ(window.list->selectedItems().size(), 1);
    EXPECT_EQ(window.list->row(window.list->selectedItems().first()), 1);
}

TEST_F(CardSetsWindowTest, ARefillShowsANewlyAddedSet)
{
    g_cardSets.push_back(setWithCards("E", 1));
    // fill(4) selects the new fifth row and scrolls it into the viewport.
    window.fill(4);
    ASSERT_EQ(window.list->count(), 5);
    EXPECT_EQ(window.list->currentRow(), 4);
    EXPECT_TRUE(window.list->visualItemRect(window.list->item(4)).isValid()) << "the view knows the new row";
    EXPECT_FALSE(
        window.list->visualItemRect(window.list->item(4)).intersected(window.list->viewport()->rect()).isEmpty());
    // Out-of-range rows are clamped: -3 selects row 0, and 99 selects the last row, 4.
    window.fill(-3);
    EXPECT_EQ(window.list->currentRow(), 0);
    window.fill(99);
    EXPECT_EQ(window.selectedRow, 4);
}

TEST_F(CardSetsWindowTest, TheBuiltInSetsShowWholeInEachLanguageOnBothScreens)
{
    // The built-in sets are checked in languages 0 to 2 on every screen. In each case the names
    // fit the viewport without a horizontal scroll bar, the list is at least 320 times the
    // screen's unit wide and the window equals its size hint.
    useSeedSets();
    for (int lang = 0; lang < 3; ++lang)
        for (QScreen* screen : QGuiApplication::screens()) {
            orvik::g_lang = lang;
            openOn(screen);
            const std::string where =
                "language " + std::to_string(lang) + ", " + std::to_string(screen->geometry().height()) + " lines";
            const QListWidget* list = window.list;
            EXPECT_LE(list->sizeHintForColumn(0), list->viewport()->width()) << where;
            EXPECT_FALSE(list->horizontalScrollBar()->isVisible()) << where;
            EXPECT_GE(list->width(), int(320 * orvik::U(screen))) << where;
            EXPECT_EQ(window.size(), window.sizeHint()) << "the window fits its content, " << where;
            for (const std::string& cut : cutOff(window))
                ADD_FAILURE() << cut << ", " << where;
        }
}

TEST_F(CardSetsWindowTest, TheWindowFollowsItsWidestNameUpToHalfTheScreen)
{
    QScreen* screen = QGuiApplication::primaryScreen();
    // More sets than the list has room for: the vertical scroll bar stands beside the names.
    for (int i = 0; i < 30; ++i)
        g_cardSets.push_back(setWithCards(QStringLiteral("datacolor® Spyder Checkr Video %1").arg(i), 2));
    openOn(screen);
    const QListWidget* list = window.list;
    EXPECT_TRUE(list->verticalScrollBar()->isVisible());
    EXPECT_FALSE(list->horizontalScrollBar()->isVisible());
    // The width for the ordinary names, compared again after the long name is deleted.
    const int width = window.width();

    // A refill, as after the editor saved a set, fits the window to a name too long for half the screen...
    g_cardSets[0].name = QString(300, QLatin1Char('W'));
    window.fill(0);
    QCoreApplication::processEvents();
    EXPECT_EQ(window.width(), screen->geometry().width() / 2);
    EXPECT_TRUE(list->horizontalScrollBar()->isVisible()) << "the rest of the name is reached by scrolling";
    EXPECT_EQ(window.size(), window.sizeHint());

    // ... and to the names left when that set is deleted.
    Boxes yes(true);
    // fill(0) left row 0 current, so Delete removes the long-named set and the window shrinks
    // back.
    QTest::mouseClick(button("Delete"), Qt::LeftButton);
    QCoreApplication::processEvents();
    EXPECT_EQ(window.width(), width);
    EXPECT_FALSE(list->horizontalScrollBar()->isVisible());
}

TEST_F(CardSetsWindowTest, Screenshots)
{
    for (int lang = 0; lang < 3; ++lang) {
        orvik::g_lang = lang;
        window.open(1.0);
        // One image per language, cardsets-list-0.png to -2.png, in the build directory. Every
        // button must be at least as wide as its size hint, so no label is clipped.
        const QString file = QStringLiteral(TINTREL_BINARY_DIR "/cardsets-list-%1.png").arg(lang);
        EXPECT_TRUE(window.grab().save(file)) << file.toStdString();
        for (QPushButton* b : window.findChildren<QPushButton*>())
            EXPECT_GE(b->width(), b->sizeHint().width()) << b->text().toStdString();
    }
}

} // namespace
