#include "platform/ProcessWait.h"

#include <QDeadlineTimer>
#include <QFile>
#include <QThread>

#include <cerrno>
#include <charconv>
#include <csignal>
#include <poll.h>
#include <sys/syscall.h>
#include <unistd.h>

namespace platform {

namespace {

// The kernel's largest pid; its upper limit when the setting cannot be read.
quint32 maxPid()
{
    QFile file(QStringLiteral("/proc/sys/kernel/pid_max"));
    quint32 value = 4194304;
    if (file.open(QIODevice::ReadOnly)) {
        const QByteArray text = file.readAll().trimmed();
        std::from_chars(text.constData(), text.constData() + text.size(), value);
    }
    return value;
}

bool isZombie(quint32 pid)
{
    QFile file(QStringLiteral("/proc/%1/stat").arg(pid));
    if (!file.open(QIODevice::ReadOnly))
        return true; // gone since the signal check
    const QByteArray stat = file.readAll();
    const qsizetype close = stat.lastIndexOf(')');
    return close >= 0 && stat.mid(close + 1).trimmed().startsWith('Z');
}

bool isAlive(quint32 pid)
{
    if (::kill(pid_t(pid), 0) != 0 && errno != EPERM)
        return false;
    return !isZombie(pid);
}

// Without pidfd (older kernels): look again every 20 ms.
bool pollUntilEnded(quint32 pid, QDeadlineTimer deadline)
{
    while (isAlive(pid)) {
        if (deadline.hasExpired())
            return false;
        QThread::msleep(20);
    }
    return true;
}

} // namespace

bool waitForProcessEnd(quint32 pid, int timeoutMs)
{
    // kill() with 0 or a negative number would address a whole process group.
    if (pid == 0 || pid > maxPid())
        return true;
    const QDeadlineTimer deadline(timeoutMs);
    const int fd = int(::syscall(SYS_pidfd_open, pid_t(pid), 0));
    if (fd < 0)
        return errno == ESRCH || pollUntilEnded(pid, deadline);
    pollfd p{fd, POLLIN, 0};
    int ready;
    do {
        ready = ::poll(&p, 1, int(deadline.remainingTime()));
    } while (ready < 0 && errno == EINTR);
    ::close(fd);
    return ready > 0;
}

} // namespace platform
