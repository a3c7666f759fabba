#include "platform/FileMove.h"

#include <QFile>
#include <QFileInfo>

#include <cstdio>
#include <fcntl.h>
#include <unistd.h>

namespace platform {

namespace {

// Flushes a file or folder to disk; a failure only means the write-through is weaker.
void syncPath(const QByteArray& path, int flags)
{
    const int fd = ::open(path.constData(), flags | O_CLOEXEC);
    if (fd < 0)
        return;
    ::fsync(fd);
    ::close(fd);
}

} // namespace

bool moveReplacing(const QString& from, const QString& to)
{
    const QByteArray source = QFile::encodeName(from);
    const QByteArray target = QFile::encodeName(to);
    // Only a regular file's data is flushed: opening a FIFO or a device could block or act on it.
    if (QFileInfo(from).isFile())
        syncPath(source, O_RDONLY | O_NOFOLLOW | O_NONBLOCK);
    if (::rename(source.constData(), target.constData()) != 0)
        return false;
    syncPath(QFile::encodeName(QFileInfo(to).absolutePath()), O_RDONLY | O_DIRECTORY);
    return true;
}

} // namespace platform
