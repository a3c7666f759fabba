#pragma once

// The host's end of a live-frame pipe for tests and benchmarks: a listening local socket that speaks the
// frame protocol.

#include <QByteArray>

#include <cstddef>
#include <cstdint>
#include <vector>

namespace testsupport {

using Bytes = std::vector<std::uint8_t>;

// A video message (type 1 or 3): the 133-byte header, then the payload. length < 0 in a field is sent as is.
struct VideoMessage {
    std::uint32_t type = 1;
    std::uint32_t zero = 0;
    std::int32_t length = -1; // -1: the payload's size
    std::int32_t width = 0;
    std::int32_t height = 0;
    std::uint32_t format = 2;
    std::uint64_t id = 0;
};
Bytes videoMessage(const VideoMessage& m, const Bytes& payload);
// A message of other data: type 2 (28-byte header) or 4 (36 bytes), payload of the given size.
Bytes otherMessage(std::uint32_t type, std::int32_t length, std::uint64_t id, std::size_t payloadBytes);
// The acknowledgements the tool answers with.
Bytes videoAck(std::uint64_t id);
Bytes otherAck(std::uint64_t id);

class BeamSender {
public:
    // Listens at path (removed first when it exists).
    explicit BeamSender(const QByteArray& path);
    ~BeamSender();
    BeamSender(const BeamSender&) = delete;
    BeamSender& operator=(const BeamSender&) = delete;

    bool listening() const { return m_listen >= 0; }
    // Waits for the receiver to connect; drops an earlier connection.
    bool accept(int timeoutMs = 5000);
    bool send(const Bytes& bytes);
    bool send(const void* data, std::size_t n);
    // Exactly n bytes; empty when they do not come in time or the receiver closed first.
    Bytes receive(std::size_t n, int timeoutMs = 5000);
    // The receiver closed its end (end of stream) within the time.
    bool closedByPeer(int timeoutMs = 5000);
    void dropConnection();

private:
    QByteArray m_path;
    int m_listen = -1;
    int m_conn = -1;
};

} // namespace testsupport
