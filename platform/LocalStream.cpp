#include "platform/LocalStream.h"

#include "platform/RuntimeDir.h"

#include <QDir>
#include <QFile>

#include <algorithm>
#include <cerrno>
#include <cstring>

#include <sys/socket.h>
#include <sys/un.h>
#include <unistd.h>

namespace platform {

namespace {

// Larger reads only hold the socket longer between two looks at the stop event.
constexpr std::size_t kMaxTransfer = 16 * 1024 * 1024;

QString pipeDir()
{
    const QString own = qEnvironmentVariable("TINTREL_PIPE_DIR");
    if (!own.isEmpty() && QDir::isAbsolutePath(own))
        return QDir::cleanPath(own);
    return userRuntimeDir();
}

bool peerIsThisUser(int fd)
{
    ucred peer{};
    socklen_t size = sizeof peer;
    return ::getsockopt(fd, SOL_SOCKET, SO_PEERCRED, &peer, &size) == 0 && size == sizeof peer &&
           peer.uid == ::geteuid();
}

} // namespace

QByteArray pipeSocketPath(const QString& name)
{
    if (name.isEmpty() || name == "." || name == ".." || name.contains('/') || name.contains(QChar(0)))
        return {};
    const QString dir = pipeDir();
    if (dir.isEmpty())
        return {};
    const QByteArray path = QFile::encodeName(dir + "/" + name);
    return path.size() < int(sizeof(sockaddr_un::sun_path)) ? path : QByteArray();
}

LocalStream::~LocalStream()
{
    close();
}

LocalStream::Open LocalStream::open(const QByteArray& path)
{
    close();
    sockaddr_un address{};
    if (path.isEmpty() || path.size() >= int(sizeof address.sun_path))
        return Open::Missing;
    std::memcpy(address.sun_path, path.constData(), std::size_t(path.size()));
    address.sun_family = AF_UNIX;

    const int fd = ::socket(AF_UNIX, SOCK_STREAM | SOCK_NONBLOCK | SOCK_CLOEXEC, 0);
    if (fd < 0)
        return Open::Missing;
    int result;
    do {
        result = ::connect(fd, reinterpret_cast<const sockaddr*>(&address), sizeof address);
    } while (result != 0 && errno == EINTR);
    if (result != 0) {
        const bool busy = errno == EAGAIN;
        ::close(fd);
        return busy ? Open::Busy : Open::Missing;
    }
    // A socket another user placed in the folder is not the host's.
    if (!peerIsThisUser(fd)) {
        ::close(fd);
        return Open::Missing;
    }
    m_fd = fd;
    return Open::Connected;
}

void LocalStream::close()
{
    if (m_fd >= 0)
        ::close(m_fd);
    m_fd = -1;
}

bool LocalStream::read(void* data, std::size_t n, const StopEvent& stop, int timeoutMs)
{
    auto* at = static_cast<char*>(data);
    while (n > 0) {
        if (m_fd < 0 || waitFdOrStop(m_fd, POLLIN, stop, timeoutMs) != 1)
            return false;
        const ssize_t got = ::recv(m_fd, at, std::min(n, kMaxTransfer), 0);
        if (got == 0)
            return false;
        if (got < 0) {
            if (errno == EAGAIN || errno == EINTR)
                continue;
            return false;
        }
        at += got;
        n -= std::size_t(got);
    }
    return true;
}

bool LocalStream::write(const void* data, std::size_t n, const StopEvent& stop, int timeoutMs)
{
    const auto* at = static_cast<const char*>(data);
    while (n > 0) {
        if (m_fd < 0 || waitFdOrStop(m_fd, POLLOUT, stop, timeoutMs) != 1)
            return false;
        const ssize_t sent = ::send(m_fd, at, std::min(n, kMaxTransfer), MSG_NOSIGNAL);
        if (sent < 0) {
            if (errno == EAGAIN || errno == EINTR)
                continue;
            return false;
        }
        at += sent;
        n -= std::size_t(sent);
    }
    return true;
}

} // namespace platform
