#pragma once
// Opens the card-set editor the way the application does when the list asks to edit or create a set.

#include "app/cardsets/CardEditor.h"

inline void openEditor(CardEditor& editor, int index, double scale = 1.0)
{
    editor.scale = scale;
    editor.open(index);
    editor.show();
}
