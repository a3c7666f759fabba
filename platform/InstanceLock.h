#pragma once

#include <QString>

namespace platform {

enum class LockResult {
    Held,        // this process holds the lock until it ends
    HeldByOther, // another process (or an earlier call of this one) holds it
    Unavailable, // no lock could be made; nothing is held
};

// Takes the lock "<name>.lock" in the per-user runtime folder. The lock lives as long as the process, so
// that a crash leaves nothing behind; a lock file that is not a plain file of this user is not used.
LockResult holdNamedLock(const QString& name);

} // namespace platform
