#include "platform/FileMove.h"

#include <QFile>
#include <QFileInfo>

#include <cerrno>
#include <cstdio>
#include <fcntl.h>
#include <sys/stat.h>
#include <unistd.h>
#include <vector>

namespace platform {

namespace {

constexpr size_t kCopyBlock = 1048576;

// Flushes a file or folder to disk; a failure only means the write-through is weaker.
void syncPath(const QByteArray& path, int flags)
{
    const int fd = ::open(path.constData(), flags | O_CLOEXEC);
    if (fd < 0)
        return;
    ::fsync(fd);
    ::close(fd);
}

void syncFolderOf(const QString& path)
{
    syncPath(QFile::encodeName(QFileInfo(path).absolutePath()), O_RDONLY | O_DIRECTORY);
}

bool writeAll(int fd, const char* data, size_t size)
{
    while (size > 0) {
        const ssize_t n = ::write(fd, data, size);
        if (n < 0 && errno == EINTR)
            continue;
        if (n <= 0)
            return false;
        data += n;
        size -= size_t(n);
    }
    return true;
}

// Copies the size bytes of in into out and syncs them to disk. A full disk shows here, in a write, in the size or
// in the sync, and not only after the source is gone.
bool copyData(int in, int out, off_t size)
{
    std::vector<char> buffer(kCopyBlock);
    off_t copied = 0;
    for (;;) {
        const ssize_t n = ::read(in, buffer.data(), buffer.size());
        if (n < 0 && errno == EINTR)
            continue;
        if (n < 0)
            return false;
        if (n == 0)
            break;
        if (!writeAll(out, buffer.data(), size_t(n)))
            return false;
        copied += n;
    }
    struct stat written {};
    return copied == size && ::fstat(out, &written) == 0 && written.st_size == size && ::fsync(out) == 0;
}

// The regular file from opened for reading; -1 for anything else, which is never opened (a FIFO would block, a
// device could act on it).
int openRegular(const QByteArray& from, struct stat& info)
{
    if (::stat(from.constData(), &info) != 0 || !S_ISREG(info.st_mode))
        return -1;
    const int fd = ::open(from.constData(), O_RDONLY | O_CLOEXEC | O_NOCTTY | O_NONBLOCK);
    // Checked again on the open file: from may have been replaced in between.
    if (fd >= 0 && (::fstat(fd, &info) != 0 || !S_ISREG(info.st_mode))) {
        ::close(fd);
        return -1;
    }
    return fd;
}

// Copies source into a new file at target and removes source once the copy is whole on disk; on any failure the
// copy is removed and source stays.
bool copyThenRemove(const QByteArray& source, const QByteArray& target)
{
    struct stat info {};
    const int in = openRegular(source, info);
    if (in < 0)
        return false;
    const int out = ::open(target.constData(), O_WRONLY | O_CREAT | O_EXCL | O_CLOEXEC, info.st_mode & 0777);
    if (out < 0) {
        ::close(in);
        return false;
    }
    // The permissions as a rename keeps them, past the umask; a file system without them (FAT) costs no data.
    ::fchmod(out, info.st_mode & 0777);
    const bool copied = copyData(in, out, info.st_size);
    // close() can report a write that failed late (on a network file system, for one).
    const bool closed = ::close(out) == 0;
    ::close(in);
    if (copied && closed) {
        syncFolderOf(QFile::decodeName(target));
        if (::unlink(source.constData()) == 0)
            return true;
    }
    ::unlink(target.constData());
    return false;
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
    syncFolderOf(to);
    return true;
}

bool moveWithoutReplacing(const QString& from, const QString& to)
{
    const QByteArray source = QFile::encodeName(from);
    const QByteArray target = QFile::encodeName(to);
    if (::renameat2(AT_FDCWD, source.constData(), AT_FDCWD, target.constData(), RENAME_NOREPLACE) == 0)
        return true;
    // Another file system, or one that cannot rename without replacing: the checked copy.
    return (errno == EXDEV || errno == EINVAL) && copyThenRemove(source, target);
}

} // namespace platform
