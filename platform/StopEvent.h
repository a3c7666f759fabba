#pragma once

#include <poll.h> // the events of waitFdOrStop

namespace platform {

// A manual-reset event that a reader thread can poll beside its own file descriptor: set() wakes every
// wait on fd() until reset(). It stands in for cancelling a blocking read from another thread.
class StopEvent {
public:
    StopEvent();
    ~StopEvent();
    StopEvent(const StopEvent&) = delete;
    StopEvent& operator=(const StopEvent&) = delete;

    void set();
    void reset();
    bool isSet() const;
    // Readable while the event is set; -1 when the event could not be made.
    int fd() const { return m_fd; }

private:
    int m_fd = -1;
};

// Waits until fd is ready for the given poll events or the event is set. Returns 1 when fd is ready, 0 on
// time-out, -1 when the event was set or polling failed. timeoutMs < 0 waits without limit.
int waitFdOrStop(int fd, short events, const StopEvent& stop, int timeoutMs);

} // namespace platform
