#include "platform/ProcessArgs.h"

#include <QByteArray>

#include <cerrno>
#include <fcntl.h>
#include <unistd.h>

namespace platform {

QStringList processArguments()
{
    const int fd = ::open("/proc/self/cmdline", O_RDONLY | O_CLOEXEC);
    if (fd < 0)
        return {};
    QByteArray bytes;
    char block[4096];
    for (;;) {
        const ssize_t n = ::read(fd, block, sizeof block);
        if (n < 0 && errno == EINTR)
            continue;
        if (n <= 0) {
            ::close(fd);
            if (n < 0)
                return {};
            break;
        }
        bytes.append(block, n);
    }
    // Each argument ends with a zero byte; an empty argument is an empty run between two of them.
    QStringList args;
    qsizetype start = 0;
    for (qsizetype end = bytes.indexOf('\0'); end >= 0; end = bytes.indexOf('\0', start)) {
        args << QString::fromLocal8Bit(bytes.constData() + start, end - start);
        start = end + 1;
    }
    return args;
}

} // namespace platform
