#pragma once

#include <QString>

namespace platform {

// The per-user folder for sockets and locks: $XDG_RUNTIME_DIR when it is set to an absolute folder, else a
// folder "tintrel-<uid>" of mode 0700 in the temporary folder, made when missing and used only when it is a
// real folder owned by this user that nobody else may enter. Empty when no such folder can be had.
QString userRuntimeDir();

} // namespace platform
