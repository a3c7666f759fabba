#pragma once
// Opens the card-set editor the way the application does when the list asks to edit or create a set.

#include "app/cardsets/CardEditor.h"
#include "kit/Style.h"

#include <QScreen>

inline void openEditor(CardEditor& editor, int index, double scale = 1.0)
{
    editor.scale = scale;
    editor.open(index);
    editor.show();
}

// On a screen, at its size unit, as the application opens it for a camera menu there.
inline void openEditorOn(CardEditor& editor, int index, QScreen* screen)
{
    editor.setScreen(screen);
    openEditor(editor, index, orvik::U(screen));
}
