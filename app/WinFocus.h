#pragma once
// The foreground window: which program owns it, and taking it for one of ours.

#include <QString>
#include <QtGui/qwindowdefs.h>

#include <functional>

namespace tintrel {

// The executable file name of the process that owns the foreground window: on X11 the active window's,
// without X11 (offscreen, Wayland) none. Tests replace it to play another program taking the focus.
extern std::function<QString()> g_foregroundExe;

// True when that file name begins with prefix, without regard to case; false without a prefix or without a
// foreground window.
bool foregroundExeStartsWith(const QString& prefix);

// Raises the window and gives it the keyboard focus; whether it is the active window afterwards. Needs X11:
// false elsewhere, for a null handle and for one that is no window.
bool forceForeground(WId window);

} // namespace tintrel
