#pragma once

#include "platform/StopEvent.h"

#include <QByteArray>
#include <QString>

#include <cstddef>

namespace platform {

// The socket of a pipe the host names: its folder (TINTREL_PIPE_DIR when set to an absolute path, else
// userRuntimeDir()) + "/" + name, encoded for the file system. Empty for a name that could leave the folder
// or name nothing (empty, ".", "..", holding "/" or NUL) and for a path longer than a socket address holds.
QByteArray pipeSocketPath(const QString& name);

// The client end of a local stream socket whose peer runs as this user. Non-blocking: every wait is a poll
// on the socket and a stop event, so another thread can end any read or write at once.
class LocalStream {
public:
    enum class Open { Connected, Missing, Busy };

    LocalStream() = default;
    ~LocalStream();
    LocalStream(const LocalStream&) = delete;
    LocalStream& operator=(const LocalStream&) = delete;

    // Missing: nothing listens at path (or it is no socket, or another user's). Busy: the listener's
    // queue is full.
    Open open(const QByteArray& path);
    void close();

    // Exactly n bytes, waiting at most timeoutMs for each part. False on end of stream, error, time-out
    // or stop; the stream is then out of step and must be closed.
    bool read(void* data, std::size_t n, const StopEvent& stop, int timeoutMs);
    bool write(const void* data, std::size_t n, const StopEvent& stop, int timeoutMs);

private:
    int m_fd = -1;
};

} // namespace platform
