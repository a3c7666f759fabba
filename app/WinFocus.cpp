#include "app/WinFocus.h"

#include "platform/ActiveWindow.h"

#include <QGuiApplication>

namespace tintrel {

namespace {

// Other desktops give a program no way to learn or take the active window.
bool onX11()
{
    return QGuiApplication::platformName() == QLatin1String("xcb");
}

} // namespace

std::function<QString()> g_foregroundExe = [] { return onX11() ? platform::activeWindowExe() : QString(); };

bool foregroundExeStartsWith(const QString& prefix)
{
    if (prefix.isEmpty() || !g_foregroundExe)
        return false;
    const QString exe = g_foregroundExe();
    return exe.mid(exe.lastIndexOf('/') + 1).startsWith(prefix, Qt::CaseInsensitive);
}

bool forceForeground(WId window)
{
    return window != 0 && onX11() && platform::activateWindow(quint32(window));
}

} // namespace tintrel
