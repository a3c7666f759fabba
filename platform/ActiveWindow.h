#pragma once

#include <QString>
#include <QtGlobal>

namespace platform {

// The executable file name of the process that owns the X11 desktop's active window: the root window's
// _NET_ACTIVE_WINDOW, that window's _NET_WM_PID, the process's executable. Empty without an X display, when
// no window is active, or when the window names no process whose executable can be read.
QString activeWindowExe();

// Raises an X11 window and gives it the input focus, and asks the window manager to activate it as a pager
// would (a request its focus-stealing prevention lets through). True when the window holds the input focus
// afterwards; at once when it already does. False without an X display or for an id that is no window.
bool activateWindow(quint32 window);

} // namespace platform
