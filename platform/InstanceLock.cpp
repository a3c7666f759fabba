/*
 * Takes an exclusive, per-user, per-name lock with flock on a file in the runtime folder. On
 * success the descriptor is deliberately never closed, so the lock lasts until the process ends.
 */
#include "platform/InstanceLock.h"

#include "platform/RuntimeDir.h"

#include <QFile>

#include <cerrno>
#include <fcntl.h>
#include <sys/file.h>
#include <sys/stat.h>
#include <unistd.h>

namespace platform {

LockResult holdNamedLock(const QString& name)
{
    const QString dir = userRuntimeDir();
    // A name holding "/" could reach outside the runtime folder, so it is refused.
    if (dir.isEmpty() || name.isEmpty() || name.contains(QLatin1Char('/')))
        return LockResult::Unavailable;
    const QByteArray path = QFile::encodeName(dir + QLatin1Char('/') + name + QStringLiteral(".lock"));
    const int fd = ::open(path.constData(), O_RDWR | O_CREAT | O_CLOEXEC | O_NOFOLLOW, 0600);
    if (fd < 0)
        return LockResult::Unavailable;
    struct stat st {};
    if (::fstat(fd, &st) != 0 || !S_ISREG(st.st_mode) || st.st_uid != ::geteuid()) {
        ::close(fd);
        return LockResult::Unavailable;
    }
    int rc;
    do
        rc = ::flock(fd, LOCK_EX | LOCK_NB);
    while (rc != 0 && errno == EINTR);
    if (rc != 0) {
        // With LOCK_NB, EWOULDBLOCK means another open descriptor holds the lock; any other error
        // gives Unavailable.
        const bool busy = errno == EWOULDBLOCK;
        ::close(fd);
        return busy ? LockResult::HeldByOther : LockResult::Unavailable;
    }
    // The descriptor stays open on purpose: closing it would give the lock away.
    return LockResult::Held;
}

} // namespace platform
