/*
 * Holds the shared size level and language, and derives the screen unit and the clamped language
 * index from them.
 */
#include "kit/Style.h"

#include <QScreen>
#include <algorithm>

namespace orvik {

int g_level = 1;
int g_lang = 0;

double U(const QScreen* screen)
{
    const double base = screen ? screen->geometry().height() / 1080.0 : 1.0;
    return base * kLevels[g_level];
}

int langIndex()
{
    return std::clamp(g_lang, 0, 2);
}

} // namespace orvik
