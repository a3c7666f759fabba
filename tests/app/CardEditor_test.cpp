/*
 * Tests CardEditor, the dialog that edits one card set: its name, zoom, card tabs with add and
 * delete, a table of fields per card, and a preview of the current card. The openEditor helpers
 * open it on a g_cardSets index, or -1 for a new set. All edits change only editor.set; Save
 * writes it into g_cardSets and the data file and calls onSaved, while Cancel leaves both
 * untouched. In the table, column 0 is the name, 1 the class combo, 2 the level, 3 the RGB colour
 * and 4 to 7 x, y, w and h. Cells are edited by double-click and typing, as a user does.
 */
#include "app/cardsets/CardEditor.h"
#include "app/cardsets/CardPreview.h"
#include "app/cardsets/CardSetFile.h"
#include "app/cardsets/LocSpin.h"
#include "kit/IconButton.h"
#include "kit/Style.h"
#include "support/Boxes.h"
#include "support/Buttons.h"
#include "support/CutOff.h"
#include "support/DataFolder.h"
#include "support/GermanNumbers.h"
#include "support/OpenEditor.h"
#include "support/Seed.h"

#include <QApplication>
#include <QComboBox>
#include <QHeaderView>
#include <QLabel>
#include <QLineEdit>
#include <QPushButton>
#include <QScreen>
#include <QTableWidget>
#include <QTest>
#include <QWheelEvent>

#include <gtest/gtest.h>

namespace {

class CardEditorTest : public ::testing::Test {
protected:
    void SetUp() override
    {
        // Language 1 and fresh seed sets for each test; onSaved only counts, so tests can check
        // how often Save went through.
        orvik::g_lang = 1;
        useSeedSets();
        editor.onSaved = [this] { ++saved; };
    }
    void TearDown() override
    {
        orvik::g_lang = 0;
        // The size level is reset too, because EveryTextFits changes it.
        orvik::g_level = 1;
    }

    QPushButton* button(const QString& text) { return buttonIn(editor, text); }

    std::vector<orvik::IconButton*> iconButtons(const QString& tip)
    {
        std::vector<orvik::IconButton*> out;
        for (orvik::IconButton* b : editor.findChildren<orvik::IconButton*>())
            if (b->toolTip() == tip)
                out.push_back(b);
        return out;
    }

    // The title label is found by its object name "title", not by its text.
    QString title() { return editor.findChild<QLabel*>(QStringLiteral("title"))->text(); }

    QString cell(int row, int column) { return editor.table->item(row, column)->text(); }

    // Types into a cell the way a user does: double-click it, replace the text, and (when `enter`) press Return.
    QLineEdit* typeInto(int row, int column, const QString& text, bool enter = true)
    {
        // The first click makes the cell current, and the double-click then opens the QLineEdit
        // editor inside the viewport. With enter false the editor stays open uncommitted, as
        // SaveCommitsACellStillBeingEdited needs. Returns nullptr after a non-fatal failure when
        // no editor opened.
        QTableWidget* t = editor.table;
        const QRect r = t->visualItemRect(t->item(row, column));
        QTest::mouseClick(t->viewport(), Qt::LeftButton, {}, r.center());
        QTest::mouseDClick(t->viewport(), Qt::LeftButton, {}, r.center());
        auto* edit = t->viewport()->findChild<QLineEdit*>();
        if (!edit) {
            ADD_FAILURE() << "no editor opened in " << row << "," << column;
            return nullptr;
        }
        edit->selectAll();
        QTest::keyClicks(edit, text);
        if (enter) {
            QTest::keyClick(edit, Qt::Key_Return);
            QCoreApplication::processEvents(); // the delegate commits on the next turn
        }
        return edit;
    }

    // Reads editor.set, the copy being edited, not g_cardSets.
    const CardDef& card() { return editor.set.cards[size_t(editor.currentCard)]; }

    DataFolder data;
    CardEditor editor;
    int saved = 0;
};

TEST_F(CardEditorTest, ANewSetStartsWithOneDefaultCardAndIsAppendedOnSave)
{
    // A new set takes the next uid, counter + 1, and one default card equal to newCard("Card 1"),
    // whose two fields fill the table. With a single card there is no delete tab, and Delete field
    // stays disabled until a field is selected.
    const size_t count = g_cardSets.size();
    const int uid = g_cardSetUid;
    openEditor(editor, -1);
    EXPECT_EQ(title(), QStringLiteral("Create card set"));
    EXPECT_EQ(editor.findChild<QLineEdit*>()->text(), QStringLiteral("New card set"));
    EXPECT_EQ(editor.findChild<QComboBox*>()->currentText(), QStringLiteral("1×"));
    EXPECT_EQ(editor.set.uid, uid + 1);
    ASSERT_EQ(editor.set.cards.size(), 1u);
    EXPECT_EQ(editor.set.cards[0], newCard(QStringLiteral("Card 1")));
    EXPECT_EQ(editor.table->rowCount(), 2);
    EXPECT_EQ(cell(0, 0), QStringLiteral("White 97"));
    EXPECT_EQ(cell(1, 4), QStringLiteral("108.0"));
    EXPECT_EQ(iconButtons("Add card").size(), 1u);
    EXPECT_TRUE(iconButtons("Delete card").empty());
    EXPECT_FALSE(button("Delete field")->isEnabled());

    // Save appends the new set, hides the dialog, calls onSaved once and writes the data file,
    // which is read back here through readCardSets.
    QTest::mouseClick(button("Save"), Qt::LeftButton);
    ASSERT_EQ(g_cardSets.size(), count + 1);
    EXPECT_EQ(g_cardSets.back(), editor.set);
    EXPECT_FALSE(editor.isVisible());
    EXPECT_EQ(saved, 1);
    const auto stored = readCardSets(data.read());
    ASSERT_TRUE(stored);
    EXPECT_EQ(stored->back().name, QStringLiteral("New card set"));
}

TEST_F(CardEditorTest, OpeningAndSavingWithoutEditsKeepsEveryStoredValue)
{
    // These values are ones typing could not produce, such as zoom 3, height 0, width 1234.5, the
    // unknown class "Lila" and level 150 (typing 150 stores 100). They must come back unchanged.
    // The set at index 2 is given the same name, so the set must be replaced by its index and not
    // by its name.
    CardSet odd = g_cardSets[0];
    odd.zoom = 3;
    odd.cards[0].w = 87.25;
    odd.cards[0].h = 0;
    odd.cards[1].w = 1234.5;
    odd.cards[1].fields[0].color = QStringLiteral("Lila");
    odd.cards[1].fields[1].pct = 150;
    g_cardSets[1] = odd;
    g_cardSets[1].uid = ++g_cardSetUid;
    g_cardSets[2].name = g_cardSets[1].name; // another set of the same name
    const std::vector<CardSet> before = g_cardSets;
    openEditor(editor, 1);
    EXPECT_EQ(title(), QStringLiteral("Edit card set"));
    QTest::mouseClick(button("Save"), Qt::LeftButton);
    EXPECT_EQ(g_cardSets, before) << "replaced in place, nothing changed";
    EXPECT_EQ(saved, 1);
    // The second card shown and saved again.
    openEditor(editor, 1);
    QTest::mouseClick(button(odd.cards[1].name), Qt::LeftButton);
    QCoreApplication::processEvents();
    EXPECT_EQ(editor.currentCard, 1);
    QTest::mouseClick(button("Save"), Qt::LeftButton);
    EXPECT_EQ(g_cardSets, before);
}

TEST_F(CardEditorTest, CardTabsAddAndDeleteCardsAndKeepThePreviewOnALiveCard)
{
    openEditor(editor, -1);
    // Adding can move the cards in memory, so preview->card must already point at the new element
    // before the next repaint reads it. With two cards the Add tab disappears and each card gets a
    // delete tab.
    QTest::mouseClick(iconButtons("Add card")[0], Qt::LeftButton);
    ASSERT_EQ(editor.set.cards.size(), 2u);
    EXPECT_EQ(editor.preview->card, &editor.set.cards[1]) << "pointed again before the rebuild";
    editor.preview->repaint();
    QCoreApplication::processEvents();
    EXPECT_EQ(editor.currentCard, 1);
    EXPECT_EQ(editor.set.cards[1].name, QStringLiteral("Card 2"));
    EXPECT_TRUE(iconButtons("Add card").empty());
    EXPECT_EQ(iconButtons("Delete card").size(), 2u);
    EXPECT_TRUE(button("Card 2")->isChecked());

    {
        // Boxes answers the confirmation box with no (false) or yes (true) and records what it
        // saw. With no, both cards stay.
        Boxes no(false);
        QTest::mouseClick(iconButtons("Delete card")[0], Qt::LeftButton);
        ASSERT_EQ(no.seen.size(), 1u);
        EXPECT_EQ(no.seen[0].title, QStringLiteral("Delete card"));
        EXPECT_EQ(no.seen[0].text, QStringLiteral("Do you really want to delete card \"Card 1\"?"));
        EXPECT_EQ(editor.set.cards.size(), 2u);
    }
    Boxes yes(true);
    QTest::mouseClick(iconButtons("Delete card")[0], Qt::LeftButton);
    ASSERT_EQ(editor.set.cards.size(), 1u);
    EXPECT_EQ(editor.set.cards[0].name, QStringLiteral("Card 2"));
    EXPECT_EQ(editor.preview->card, &editor.set.cards[0]) << "pointed again before the rebuild";
    editor.preview->repaint();
    QCoreApplication::processEvents();
    EXPECT_EQ(editor.currentCard, 0);
    EXPECT_EQ(iconButtons("Add card").size(), 1u);
    EXPECT_TRUE(iconButtons("Delete card").empty());
}

TEST_F(CardEditorTest, ASetWithoutCardsOrAWrongCurrentCardStillBuilds)
{
    // An index with no set behind it opens a new set with index -1.
    openEditor(editor, 99); // no such set: a new one with one card
    EXPECT_EQ(editor.index, -1);
    ASSERT_EQ(editor.set.cards.size(), 1u);

    // An empty set builds with a null preview card and no rows, Add field disabled; repainting
    // then must still work. The Add tab creates one card with its two default fields.
    editor.set = CardSet{};
    editor.rebuild();
    EXPECT_EQ(editor.preview->card, nullptr);
    EXPECT_EQ(editor.table->rowCount(), 0);
    EXPECT_FALSE(button("Add field")->isEnabled());
    editor.preview->repaint();
    QTest::mouseClick(iconButtons("Add card")[0], Qt::LeftButton);
    QCoreApplication::processEvents();
    ASSERT_EQ(editor.set.cards.size(), 1u);
    EXPECT_EQ(editor.table->rowCount(), 2);

    editor.set = g_cardSets[0];
    // A currentCard beyond the last card is moved back to 0 by rebuild.
    editor.currentCard = 5;
    editor.rebuild();
    EXPECT_EQ(editor.currentCard, 0);
    EXPECT_EQ(editor.preview->card, &editor.set.cards[0]);
}

TEST_F(CardEditorTest, TypedCellsStoreNumbersAndShowRejectedEntriesAsBefore)
{
    // In language 0 numbers are shown with a comma, in language 1 with a point, and both
    // separators are accepted as input. Rejected text (letters, nan, 1e400, a width of 0, a
    // negative height) keeps the old value and shows it again. Levels are held to 0..100 and
    // rounded, so 49.5 becomes 50 and 1e300 becomes 100. Widths are shown with one decimal, so
    // 3.25 reads "3,3".
    GermanNumbers german;
    ASSERT_TRUE(german.active());
    struct Case {
        int lang;
        int column;
        const char* typed;
        double stored; // in the field's member of that column
        const char* shown;
    } const cases[] = {
        {0, 4, "12,5", 12.5, "12,5"},   {0, 4, "12.5", 12.5, "12,5"}, {1, 4, "12,5", 12.5, "12.5"},
        {1, 5, " 12.5 ", 12.5, "12.5"}, {1, 4, "abc", 4, "4.0"},      {1, 6, "0", 7.9, "7.9"},
        {1, 7, "-2", 12, "12.0"},       {0, 6, "3,25", 3.25, "3,3"},  {1, 2, "150", 100, "100"},
        {1, 2, "-3", 0, "0"},           {1, 2, "49.5", 50, "50"},     {1, 2, "1e300", 100, "100"},
        {1, 2, "nan", 97, "97"},        {1, 4, "1e400", 4, "4.0"},
    };
    for (const Case& c : cases) {
        // Each case starts from fresh seed sets and reopens the editor, so the stored value of one
        // case is not the old value of the next.
        orvik::g_lang = c.lang;
        g_cardSets = seedSets();
        openEditor(editor, 0);
        ASSERT_TRUE(typeInto(0, c.column, QString::fromLatin1(c.typed))) << c.typed;
        const CardField& f = card().fields[0];
        // Maps a column to its member; columns 0, 1 and 3 hold no number and stay 0.
        const double values[] = {0, 0, double(f.pct), 0, f.x, f.y, f.w, f.h};
        EXPECT_EQ(values[c.column], c.stored) << c.typed << " in column " << c.column;
        EXPECT_EQ(cell(0, c.column), QString::fromLatin1(c.shown)) << c.typed << " in column " << c.column;
    }
}

TEST_F(CardEditorTest, SwitchingAFieldToRgbMakesTheColourEditableInsteadOfTheLevel)
{
    openEditor(editor, 0);
    // Items show the translated class while their data holds the stored key, so "Grau" displays as
    // "Grey" and "RGB" is found with findData. Switching to RGB makes the level cell "–" and
    // read-only and the colour cell editable.
    auto* classes = qobject_cast<QComboBox*>(editor.table->cellWidget(2, 1));
    ASSERT_TRUE(classes);
    EXPECT_EQ(classes->currentText(), QStringLiteral("Grey"));
    EXPECT_EQ(classes->count(), 10);
    classes->setCurrentIndex(classes->findData(QStringLiteral("RGB")));
    EXPECT_EQ(card().fields[2].color, QStringLiteral("RGB"));
    EXPECT_EQ(cell(2, 2), QStringLiteral("–"));
    EXPECT_FALSE(editor.table->item(2, 2)->flags() & Qt::ItemIsEditable);
    EXPECT_EQ(cell(2, 3), QStringLiteral("#808080"));
    EXPECT_TRUE(editor.table->item(2, 3)->flags() & Qt::ItemIsEditable);
    // A valid colour is stored and shown in lowercase. Text that is not a colour leaves the stored
    // colour and the cell as they were, and the preview follows the stored colour.
    typeInto(2, 3, QStringLiteral("#FF8000"));
    EXPECT_EQ(card().fields[2].rgb, QColor(255, 128, 0));
    EXPECT_EQ(cell(2, 3), QStringLiteral("#ff8000"));
    typeInto(2, 3, QStringLiteral("no colour"));
    EXPECT_EQ(card().fields[2].rgb, QColor(255, 128, 0));
    EXPECT_EQ(cell(2, 3), QStringLiteral("#ff8000"));
    EXPECT_EQ(fieldPreviewColor(card().fields[2]), QColor(255, 128, 0));

    // A class that is not one of the ten keeps its text as an extra item.
    g_cardSets[0].cards[0].fields[0].color = QStringLiteral("Lila");
    openEditor(editor, 0);
    classes = qobject_cast<QComboBox*>(editor.table->cellWidget(0, 1));
    EXPECT_EQ(classes->count(), 11);
    EXPECT_EQ(classes->currentText(), QStringLiteral("Lila"));
}

TEST_F(CardEditorTest, TheWheelOverAClassBoxScrollsTheTableAndLeavesTheClass)
{
    openEditor(editor, 0);
    auto* classes = qobject_cast<QComboBox*>(editor.table->cellWidget(2, 1));
    ASSERT_TRUE(classes);
    const QPoint at = classes->rect().center();
    // A downward wheel turn over the combo leaves the class unchanged and is not accepted, so it
    // passes on to the table.
    QWheelEvent wheel(QPointF(at), QPointF(classes->mapToGlobal(at)), QPoint(), QPoint(0, -120), Qt::NoButton,
                      Qt::NoModifier, Qt::NoScrollPhase, false);
    QApplication::sendEvent(classes, &wheel);
    EXPECT_EQ(card().fields[2].color, QStringLiteral("Grau"));
    EXPECT_EQ(classes->currentText(), QStringLiteral("Grey"));
    EXPECT_FALSE(wheel.isAccepted()) << "the turn goes on to the table, which scrolls";
}

TEST_F(CardEditorTest, DraggingARowHeaderMovesTheField)
{
    openEditor(editor, 0);
    const QString fourth = card().fields[3].name;
    const QString first = card().fields[0].name;
    // Moving header section 3 to the top reorders the card's fields at once and makes the moved
    // field current. On the next turn the table is rebuilt in data order, with the header's visual
    // order reset to identity and row 0 and the preview following the moved field.
    editor.table->verticalHeader()->moveSection(3, 0);
    EXPECT_EQ(card().fields[0].name, fourth);
    EXPECT_EQ(card().fields[1].name, first);
    EXPECT_EQ(editor.currentField, 0);
    QCoreApplication::processEvents();
    EXPECT_EQ(cell(0, 0), fourth);
    EXPECT_EQ(cell(1, 0), first);
    for (int i = 0; i < editor.table->rowCount(); ++i)
        ASSERT_EQ(editor.table->verticalHeader()->visualIndex(i), i) << "the header shows rows in order";
    EXPECT_TRUE(editor.table->item(0, 0)->isSelected());
    EXPECT_EQ(editor.preview->currentField, 0);
}

TEST_F(CardEditorTest, AddAndDeleteFields)
{
    openEditor(editor, -1);
    // A new field is named after its position ("Field 3"), is grey, sits at (60,30) with size
    // 10×10 and becomes current. Deleting the selected first field leaves no current field, which
    // disables Delete field again.
    QTest::mouseClick(button("Add field"), Qt::LeftButton);
    ASSERT_EQ(card().fields.size(), 3u);
    const CardField& added = card().fields[2];
    EXPECT_EQ(added.name, QStringLiteral("Field 3"));
    EXPECT_EQ(added.color, QStringLiteral("Grau"));
    EXPECT_EQ(QPointF(added.x, added.y), QPointF(60, 30));
    EXPECT_EQ(QSizeF(added.w, added.h), QSizeF(10, 10));
    EXPECT_EQ(editor.currentField, 2);
    EXPECT_EQ(editor.table->rowCount(), 3);
    EXPECT_TRUE(button("Delete field")->isEnabled());
    const QRect first = editor.table->visualItemRect(editor.table->item(0, 0));
    QTest::mouseClick(editor.table->viewport(), Qt::LeftButton, {}, first.center());
    EXPECT_EQ(editor.currentField, 0);
    QTest::mouseClick(button("Delete field"), Qt::LeftButton);
    ASSERT_EQ(card().fields.size(), 2u);
    EXPECT_EQ(card().fields[0].name, QStringLiteral("Black 5"));
    EXPECT_EQ(editor.currentField, -1);
    EXPECT_FALSE(button("Delete field")->isEnabled());
}

TEST_F(CardEditorTest, SaveCommitsACellStillBeingEdited)
{
    openEditor(editor, 0);
    // The window is made active so the open cell editor keeps focus. Save must commit that pending
    // edit before copying, which is why 33.5 reaches both g_cardSets and the file while the card
    // still showed 35.6 before.
    QApplication::setActiveWindow(&editor);
    ASSERT_TRUE(QTest::qWaitForWindowActive(&editor));
    QLineEdit* edit = typeInto(4, 4, QStringLiteral("33.5"), false);
    ASSERT_TRUE(edit);
    EXPECT_EQ(card().fields[4].x, 35.6) << "not yet taken";
    QTest::mouseClick(button("Save"), Qt::LeftButton);
    EXPECT_EQ(g_cardSets[0].cards[0].fields[4].x, 33.5);
    EXPECT_EQ(readCardSets(data.read())->at(0).cards[0].fields[4].x, 33.5);
}

TEST_F(CardEditorTest, EditsOfNameZoomAndCardSizeReachTheSetOnlyOnSave)
{
    GermanNumbers german;
    openEditor(editor, 0);
    const std::vector<CardSet> before = g_cardSets;
    // Name, zoom index 0 (shown as zoom 1) and the first LocSpin, the card width, change
    // editor.set and the preview at once. Cancel then hides the dialog without touching
    // g_cardSets, leaves the data file empty and calls onSaved zero times.
    auto* name = editor.findChildren<QLineEdit*>()[0];
    name->selectAll();
    QTest::keyClicks(name, QStringLiteral("Mine"));
    editor.findChild<QComboBox*>()->setCurrentIndex(0);
    auto spins = editor.findChildren<LocSpin*>();
    ASSERT_EQ(spins.size(), 2);
    spins[0]->findChild<QLineEdit*>()->selectAll();
    QTest::keyClicks(spins[0], QStringLiteral("90,5"));
    QTest::mouseClick(button("Cancel"), Qt::LeftButton);
    EXPECT_FALSE(editor.isVisible());
    EXPECT_EQ(g_cardSets, before);
    EXPECT_TRUE(data.read().isEmpty());
    EXPECT_EQ(saved, 0);
    EXPECT_EQ(editor.set.name, QStringLiteral("Mine"));
    EXPECT_EQ(editor.set.zoom, 1);
    EXPECT_EQ(editor.set.cards[0].w, 90.5);
    EXPECT_EQ(editor.preview->card->w, 90.5);
}

TEST_F(CardEditorTest, Screenshots)
{
    // Each language opens seed set lang on card 1 with field 4 selected and saves a screenshot to
    // the build directory. Buttons and unwrapped labels must be at least as wide as their size
    // hints, and column 0 wider than every field name.
    for (int lang = 0; lang < 3; ++lang) {
        orvik::g_lang = lang;
        g_cardSets = seedSets();
        openEditor(editor, lang);
        editor.currentField = 4;
        editor.currentCard = 1;
        editor.rebuild();
        const QString file = QStringLiteral(TINTREL_BINARY_DIR "/cardsets-editor-%1.png").arg(lang);
        EXPECT_TRUE(editor.grab().save(file)) << file.toStdString();
        for (QPushButton* b : editor.findChildren<QPushButton*>())
            EXPECT_GE(b->width(), b->sizeHint().width()) << b->text().toStdString();
        const QFontMetrics metrics(editor.table->font());
        for (int row = 0; row < editor.table->rowCount(); ++row)
            EXPECT_GT(editor.table->columnWidth(0), metrics.horizontalAdvance(cell(row, 0)))
                << cell(row, 0).toStdString() << " in language " << lang;
        for (QLabel* l : editor.findChildren<QLabel*>())
            if (!l->wordWrap()) {
                EXPECT_GE(l->width(), l->sizeHint().width()) << l->text().toStdString();
            }
    }
}

TEST_F(CardEditorTest, EveryTextFitsInEachLanguageOnBothScreensAtEveryMenuSize)
{
    for (int lang = 0; lang < 3; ++lang)
        for (QScreen* screen : QGuiApplication::screens())
            for (int level = 0; level < 3; ++level) {
                orvik::g_lang = lang;
                orvik::g_level = level;
                useSeedSets();
                // Built while hidden, as every opening but the first is, then the colour card's tab is clicked.
                editor.hide();
                openEditorOn(editor, lang, screen);
                for (int shown = 0; shown < 2; ++shown) {
                    if (shown == 1)
                        QTest::mouseClick(button(editor.set.cards[1].name), Qt::LeftButton);
                    QCoreApplication::processEvents();
                    const std::string where = "language " + std::to_string(lang) + ", " +
                                              std::to_string(screen->geometry().height()) + " lines, level " +
                                              std::to_string(level) + ", card " + std::to_string(editor.currentCard);
                    ASSERT_EQ(editor.currentCard, shown) << where;
                    EXPECT_EQ(editor.size(), editor.sizeHint()) << "the window fits its content, " << where;
                    for (const std::string& cut : cutOff(editor))
                        ADD_FAILURE() << cut << ", " << where;
                }
            }
}

} // namespace
