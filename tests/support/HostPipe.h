#pragma once
// Kestrane's side of standard input: a pipe put onto descriptor 0 before the runtime opens its channel. The
// channel sees the end of input only when the test closes it (or the pipe goes).

#include <QByteArray>
#include <fcntl.h>
#include <gtest/gtest.h>
#include <unistd.h>

class HostPipe {
public:
    HostPipe()
    {
        int fds[2];
        if (::pipe2(fds, O_CLOEXEC) != 0)
            return;
        ::dup2(fds[0], 0);
        ::close(fds[0]);
        m_fd = fds[1];
    }
    ~HostPipe() { close(); }
    HostPipe(const HostPipe&) = delete;
    HostPipe& operator=(const HostPipe&) = delete;
    void send(const QByteArray& line) { ASSERT_EQ(::write(m_fd, line.constData(), line.size()), line.size()); }
    void close()
    {
        if (m_fd >= 0)
            ::close(m_fd);
        m_fd = -1;
    }

private:
    int m_fd = -1;
};
