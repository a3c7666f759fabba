/*
 * Builds little-endian frame-protocol messages and acknowledgements as byte vectors, and plays the
 * host end of a local stream socket. The constructor binds and listens, and accept takes one
 * connection at a time. send, receive and closedByPeer all use that connection, so accept must
 * succeed before they are called. Every wait goes through poll with a timeout, and calls
 * interrupted by a signal are retried.
 */
#include "runtime/support/BeamSender.h"

#include <QtEndian>

#include <algorithm>
#include <cerrno>
#include <cstring>

#include <poll.h>
#include <sys/socket.h>
#include <sys/un.h>
#include <unistd.h>

namespace testsupport {

namespace {

template <typename T> void put(Bytes& bytes, std::size_t offset, T value)
{
    // Writes sizeof(T) bytes at offset; the caller must size bytes so they fit.
    qToLittleEndian(value, bytes.data() + offset);
}

bool waitFor(int fd, short events, int timeoutMs)
{
    pollfd p{fd, events, 0};
    int n;
    do {
        n = ::poll(&p, 1, timeoutMs);
    } while (n < 0 && errno == EINTR);
    // This is true for any reported event, hang-up and error included, and each retry after a
    // signal starts the full timeout again.
    return n == 1;
}

} // namespace

Bytes videoMessage(const VideoMessage& m, const Bytes& payload)
{
    // The 4-byte type plus 133 header bytes put the payload at offset 137, and header bytes that
    // are not set stay zero.
    constexpr std::size_t kHead = 4 + 133;
    Bytes bytes(kHead + payload.size());
    put(bytes, 0, m.type);
    put(bytes, 4, m.zero);
    // With the default -1, a 10-byte payload is sent with length 10.
    put(bytes, 8, m.length == -1 ? std::int32_t(payload.size()) : m.length);
    put(bytes, 12, m.width);
    put(bytes, 16, m.height);
    put(bytes, 28, m.format);
    put(bytes, 4 + 117, m.id);
    std::copy(payload.begin(), payload.end(), bytes.begin() + kHead);
    return bytes;
}

Bytes otherMessage(std::uint32_t type, std::int32_t length, std::uint64_t id, std::size_t payloadBytes)
{
    // Type 4 gets a 40-byte header and any other type 32; the header is zeroed below, while the
    // payload keeps the 0xAB filler.
    Bytes bytes(4 + (type == 4 ? 36 : 28) + payloadBytes, 0xAB);
    std::fill(bytes.begin(), bytes.end() - std::ptrdiff_t(payloadBytes), 0);
    put(bytes, 0, type);
    put(bytes, 4, length);
    put(bytes, 4 + 20, id);
    return bytes;
}

Bytes videoAck(std::uint64_t id)
{
    Bytes bytes(18, 0);
    put(bytes, 1, id);
    bytes[9] = 1;
    put(bytes, 10, id);
    return bytes;
}

Bytes otherAck(std::uint64_t id)
{
    Bytes bytes(9, 0);
    put(bytes, 1, id);
    return bytes;
}

BeamSender::BeamSender(const QByteArray& path) : m_path(path)
{
    sockaddr_un address{};
    // sun_path must keep room for a terminating zero, which the zero-initialised address supplies;
    // on failure listening() is false.
    if (path.isEmpty() || std::size_t(path.size()) >= sizeof address.sun_path)
        return;
    address.sun_family = AF_UNIX;
    std::memcpy(address.sun_path, path.constData(), std::size_t(path.size()));
    ::unlink(path.constData());
    m_listen = ::socket(AF_UNIX, SOCK_STREAM | SOCK_CLOEXEC, 0);
    if (m_listen >= 0 &&
        (::bind(m_listen, reinterpret_cast<sockaddr*>(&address), sizeof address) != 0 || ::listen(m_listen, 4) != 0)) {
        ::close(m_listen);
        m_listen = -1;
    }
}

BeamSender::~BeamSender()
{
    dropConnection();
    if (m_listen >= 0) {
        ::close(m_listen);
        ::unlink(m_path.constData());
    }
}

bool BeamSender::accept(int timeoutMs)
{
    dropConnection();
    if (m_listen < 0 || !waitFor(m_listen, POLLIN, timeoutMs))
        return false;
    m_conn = ::accept4(m_listen, nullptr, nullptr, SOCK_CLOEXEC);
    return m_conn >= 0;
}

bool BeamSender::send(const Bytes& bytes)
{
    return send(bytes.data(), bytes.size());
}

bool BeamSender::send(const void* data, std::size_t n)
{
    const auto* at = static_cast<const std::uint8_t*>(data);
    while (n > 0) {
        // MSG_NOSIGNAL makes a write to a closed receiver fail the call instead of raising
        // SIGPIPE, which would end the test program.
        const ssize_t sent = ::send(m_conn, at, n, MSG_NOSIGNAL);
        if (sent < 0 && errno == EINTR)
            continue;
        if (sent <= 0)
            return false;
        at += sent;
        n -= std::size_t(sent);
    }
    return true;
}

Bytes BeamSender::receive(std::size_t n, int timeoutMs)
{
    Bytes bytes(n);
    std::size_t got = 0;
    while (got < n) {
        // Each wait gets the whole timeout, so the total can exceed timeoutMs; bytes already read
        // are dropped on failure.
        if (!waitFor(m_conn, POLLIN, timeoutMs))
            return {};
        const ssize_t r = ::recv(m_conn, bytes.data() + got, n - got, 0);
        if (r < 0 && errno == EINTR)
            continue;
        if (r <= 0)
            return {};
        got += std::size_t(r);
    }
    return bytes;
}

bool BeamSender::closedByPeer(int timeoutMs)
{
    // A close with our bytes still unread shows as a reset rather than an end of stream.
    std::uint8_t byte;
    // If data arrives instead, one byte of it is consumed and the result is false.
    return waitFor(m_conn, POLLIN, timeoutMs) && ::recv(m_conn, &byte, 1, 0) <= 0;
}

void BeamSender::dropConnection()
{
    if (m_conn >= 0)
        ::close(m_conn);
    m_conn = -1;
}

} // namespace testsupport
