/*
 * Connects to a named local socket in a per-user folder and moves exact byte counts over it.
 * pipeSocketPath builds the address that open() connects to. open() stores the descriptor in m_fd
 * only after checking the peer's user. read() and write() both run through transfer(), which polls
 * the socket together with a stop event before each part; close() and the destructor give the
 * descriptor back.
 */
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

// A relative TINTREL_PIPE_DIR is ignored and the runtime folder is used instead.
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
    // SO_PEERCRED gives the peer's credentials; a reply of any other size counts as a different
    // user.
    return ::getsockopt(fd, SOL_SOCKET, SO_PEERCRED, &peer, &size) == 0 && size == sizeof peer &&
           peer.uid == ::geteuid();
}

// Moves n bytes through io(done, part), which returns what recv or send return, waiting for events before
// each part. Nothing moved (the end of the stream), an error, a time-out or the stop event fail.
template <typename Io> bool transfer(int fd, std::size_t n, short events, const StopEvent& stop, int timeoutMs, Io io)
{
    std::size_t done = 0;
    while (done < n) {
        // The wait comes before every part. Any result other than 1 from waitFdOrStop ends the
        // transfer, and a closed stream (fd -1) fails at once.
        if (fd < 0 || waitFdOrStop(fd, events, stop, timeoutMs) != 1)
            return false;
        const ssize_t moved = io(done, std::min(n - done, kMaxTransfer));
        // EAGAIN after a ready wait, or an interrupting signal, only leads to another wait.
        if (moved < 0 && (errno == EAGAIN || errno == EINTR))
            continue;
        if (moved <= 0)
            return false;
        done += std::size_t(moved);
    }
    return true;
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
    // The length must stay below sun_path's size so that the zeroed address keeps a terminating
    // zero byte.
    return path.size() < int(sizeof(sockaddr_un::sun_path)) ? path : QByteArray();
}

LocalStream::~LocalStream()
{
    close();
}

LocalStream::Open LocalStream::open(const QByteArray& path)
{
    // Any stream already open is closed first, so each call starts fresh.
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
        // On a non-blocking Unix socket, a full listen queue shows as EAGAIN instead of a wait.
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
    auto* bytes = static_cast<char*>(data);
    return transfer(m_fd, n, POLLIN, stop, timeoutMs,
                    [&](std::size_t done, std::size_t part) { return ::recv(m_fd, bytes + done, part, 0); });
}

bool LocalStream::write(const void* data, std::size_t n, const StopEvent& stop, int timeoutMs)
{
    const auto* bytes = static_cast<const char*>(data);
    return transfer(m_fd, n, POLLOUT, stop, timeoutMs,
                    [&](std::size_t done, std::size_t part) { return ::send(m_fd, bytes + done, part, MSG_NOSIGNAL); });
}

} // namespace platform
