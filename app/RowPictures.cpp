// Pictures and LUT files of a camera row, loaded from the grid's buttons. The file dialogs and readers come
// with the row-picture workflow; until then the buttons do nothing.
#include "app/Menu.h"

void Menu::loadImage(int) {}

void Menu::loadLut(int) {}
