#pragma once
// Opens the card-set editor the way the application does when the list asks to edit or create a set.

#include "app/cardsets/CardEditor.h"
#include "app/cardsets/CardSets.h"
#include "kit/Localize.h"

inline void openEditor(CardEditor& editor, int index, double scale = 1.0)
{
    editor.scale = scale;
    editor.index = index;
    if (index >= 0 && index < int(g_cardSets.size())) {
        editor.set = g_cardSets[size_t(index)];
    } else {
        editor.set = CardSet();
        if (index < 0) {
            editor.set.name = orvik::L("New card set");
            editor.set.cards = {newCard(orvik::L("Card %1").arg(1))};
        }
    }
    if (editor.set.uid == 0)
        editor.set.uid = ++g_cardSetUid;
    editor.currentCard = 0;
    editor.currentField = -1;
    editor.rebuild();
    editor.show();
}
