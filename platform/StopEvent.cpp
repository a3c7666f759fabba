#include "platform/StopEvent.h"

#include <cerrno>
#include <cstdint>

#include <poll.h>
#include <sys/eventfd.h>
#include <unistd.h>

namespace platform {

StopEvent::StopEvent() : m_fd(::eventfd(0, EFD_CLOEXEC | EFD_NONBLOCK)) {}

StopEvent::~StopEvent()
{
    if (m_fd >= 0)
        ::close(m_fd);
}

void StopEvent::set()
{
    // The counter stays above zero until reset(), so every poll sees it readable.
    const std::uint64_t one = 1;
    while (m_fd >= 0 && ::write(m_fd, &one, sizeof one) < 0 && errno == EINTR) {
    }
}

void StopEvent::reset()
{
    std::uint64_t value = 0;
    while (m_fd >= 0 && ::read(m_fd, &value, sizeof value) < 0 && errno == EINTR) {
    }
}

bool StopEvent::isSet() const
{
    if (m_fd < 0)
        return false;
    pollfd p{m_fd, POLLIN, 0};
    return ::poll(&p, 1, 0) == 1 && (p.revents & POLLIN);
}

int waitFdOrStop(int fd, short events, const StopEvent& stop, int timeoutMs)
{
    pollfd p[2] = {{fd, events, 0}, {stop.fd(), POLLIN, 0}};
    for (;;) {
        const int n = ::poll(p, stop.fd() >= 0 ? 2 : 1, timeoutMs);
        if (n < 0 && errno == EINTR)
            continue;
        if (n < 0)
            return -1;
        if (n == 0)
            return 0;
        if (stop.fd() >= 0 && (p[1].revents & POLLIN))
            return -1;
        return 1; // ready, or hung up / in error: the next read or write tells which
    }
}

} // namespace platform
