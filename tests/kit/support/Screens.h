#pragma once
// The test program's screens by their number of lines.

#include <QGuiApplication>
#include <QScreen>

namespace screens {

// The screen of the given height, or null when the test setup has none.
inline const QScreen* ofHeight(int height)
{
    for (const QScreen* s : QGuiApplication::screens())
        if (s->geometry().height() == height)
            return s;
    return nullptr;
}

} // namespace screens
