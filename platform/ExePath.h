#pragma once

#include <QString>
#include <QtGlobal>

namespace platform {

// Full path of the running executable, read from the kernel: usable before any Qt object exists.
// A binary that was deleted or replaced while running still gives the path it was started from.
QString executablePath();

// The same for another process; empty when it has no executable (a kernel thread), has ended,
// or belongs to another user.
QString executablePathOf(qint64 pid);

} // namespace platform
