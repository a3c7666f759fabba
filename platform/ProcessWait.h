#pragma once

#include <QtGlobal>

namespace platform {

// Waits until the process pid has ended (a zombie counts as ended), at most timeoutMs. True when it ended
// in time or there is no such process; 0 and numbers beyond the system's largest pid are no process.
bool waitForProcessEnd(quint32 pid, int timeoutMs);

} // namespace platform
