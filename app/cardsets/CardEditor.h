#pragma once

#include "app/cardsets/CardSets.h"
#include "kit/Widgets.h"

#include <functional>

class CardPreview;
class QPushButton;
class QTableWidget;
class QTableWidgetItem;
class QHBoxLayout;
class QVBoxLayout;

// The floating editor of one card set: name and zoom, up to two cards with their size, the field table and
// a live drawing of the current card. It works on a copy; Save puts the copy into g_cardSets.
class CardEditor : public orvik::LightWindow {
public:
    // After Save stored the set, saved the file and hid the editor.
    std::function<void()> onSaved;

    CardSet set;         // the working copy
    int index = -1;      // index in g_cardSets of the set being edited; -1 a new set
    int currentCard = 0; // the card shown
    int currentField = -1;
    QTableWidget* table = nullptr;
    CardPreview* preview = nullptr;

    // Takes a copy of set `index` of g_cardSets to edit and builds the window; an index that names no set
    // starts a new set with one card, so the editor never holds a set without cards.
    void open(int index);
    // Builds every control again from the working copy.
    void rebuild();
    // Fills the field table from one card.
    void fillTable(const CardDef& card);
    // Takes one edited cell into the working copy and shows its stored value again.
    void readItem(QTableWidgetItem* item);

private:
    // The card shown, null when the set has none.
    CardDef* card();
    void rebuildLater();
    void showPreview();
    void addTabs(QHBoxLayout* row);
    void addBody(QVBoxLayout* layout);
    void addCard();
    void deleteCard(int card, const QString& label);
    void chooseClass(int row, const QString& colorClass);
    void moveField(int from, int to);
    void addField();
    void deleteField();
    void save();

    QPushButton* deleteFieldButton = nullptr;
};
