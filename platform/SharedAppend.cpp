/*
 * Opens files with POSIX O_APPEND so appends from separate processes land at the end. It also
 * compares device and inode to tell whether a path still names the open file.
 */
#include "platform/SharedAppend.h"

#include <QFile>

#include <fcntl.h>
#include <sys/stat.h>
#include <unistd.h>

namespace platform {

bool openSharedAppend(QFile& file, const QString& path)
{
    if (path.isEmpty())
        return false;
    // 0666 is narrowed by the umask, and O_CLOEXEC keeps child processes from inheriting the
    // descriptor.
    const int fd = ::open(QFile::encodeName(path).constData(), O_WRONLY | O_APPEND | O_CREAT | O_CLOEXEC, 0666);
    if (fd < 0)
        return false;
    // When QFile refuses the descriptor it has not taken it over, so it is closed here.
    if (!file.open(fd, QIODevice::WriteOnly | QIODevice::Append, QFileDevice::AutoCloseHandle)) {
        ::close(fd);
        return false;
    }
    return true;
}

bool isStillAt(const QFile& file, const QString& path)
{
    struct stat open {};
    struct stat named {};
    return file.isOpen() && ::fstat(file.handle(), &open) == 0 &&
           ::stat(QFile::encodeName(path).constData(), &named) == 0 && open.st_dev == named.st_dev &&
           open.st_ino == named.st_ino;
}

} // namespace platform
