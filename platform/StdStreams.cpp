/*
 * Protects descriptors 0 to 2 and does blocking-safe I/O on them. The preparation fills closed
 * slots with /dev/null and keeps a bitmask that standardInput and standardOutput read afterwards.
 * writeFully waits on a full non-blocking descriptor, and readOrStop waits on a StopEvent too.
 */
#include "platform/StdStreams.h"

#include <atomic>
#include <cerrno>
#include <csignal>

#include <fcntl.h>
#include <poll.h>
#include <unistd.h>

namespace platform {

namespace {

// Bit n set: descriptor n was closed at start. -1 until prepareStandardStreams has run.
std::atomic<int> g_closedAtStart{-1};

bool isOpen(int fd)
{
    // Only EBADF proves the number is free; any other fcntl error still counts as open.
    return ::fcntl(fd, F_GETFD) != -1 || errno != EBADF;
}

int usable(int fd)
{
    const int closed = g_closedAtStart.load();
    if (closed < 0)
        return isOpen(fd) ? fd : -1;
    // Example: closed = 0b010 means stdout was closed at start, so standardOutput gives -1
    // although /dev/null now holds descriptor 1.
    return (closed & (1 << fd)) ? -1 : fd;
}

} // namespace

void prepareStandardStreams()
{
    struct sigaction ignore {};
    ignore.sa_handler = SIG_IGN;
    ::sigaction(SIGPIPE, &ignore, nullptr);

    int closed = 0;
    for (int fd = 0; fd <= 2; ++fd) {
        if (isOpen(fd))
            continue;
        closed |= 1 << fd;
        // open takes the lowest free number: fd itself, since the lower ones are open by now.
        ::open("/dev/null", O_RDWR);
    }
    g_closedAtStart.store(closed);
}

int standardInput()
{
    return usable(STDIN_FILENO);
}

int standardOutput()
{
    return usable(STDOUT_FILENO);
}

bool writeFully(int fd, const char* data, std::size_t size)
{
    while (size > 0) {
        const ssize_t n = ::write(fd, data, size);
        if (n > 0) {
            data += n;
            size -= static_cast<std::size_t>(n);
        } else if (n < 0 && (errno == EAGAIN || errno == EWOULDBLOCK)) {
            pollfd p{fd, POLLOUT, 0};
            // Waits without limit for writability and restarts only on EINTR. Any other poll error
            // leaves the loop, and the next write reports the failure.
            while (::poll(&p, 1, -1) < 0 && errno == EINTR) {
            }
        } else if (n == 0 || errno != EINTR) {
            return false;
        }
    }
    return true;
}

long readOrStop(int fd, char* data, std::size_t size, const StopEvent& stop)
{
    for (;;) {
        if (waitFdOrStop(fd, POLLIN, stop, -1) < 0)
            return -1;
        const ssize_t n = ::read(fd, data, size);
        if (n >= 0)
            return static_cast<long>(n);
        // EAGAIN after a ready poll sends the loop back to waiting instead of failing.
        if (errno != EINTR && errno != EAGAIN && errno != EWOULDBLOCK)
            return -1;
    }
}

} // namespace platform
