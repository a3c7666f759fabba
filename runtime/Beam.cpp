#include "runtime/Beam.h"

#include "platform/LocalStream.h"
#include "platform/StopEvent.h"

#include <QByteArray>
#include <QtEndian>

#include <algorithm>
#include <atomic>
#include <cstring>
#include <mutex>
#include <system_error>
#include <thread>

namespace orvik {

namespace {

constexpr int kNoPipeWaitMs = 300;
constexpr int kBusyWaitMs = 500;
constexpr int kReadWaitMs = 5000; // a pipe silent this long is closed and opened again
constexpr int kWriteWaitMs = 1000;

constexpr std::uint32_t kVideoFrame = 1;
constexpr std::uint32_t kVideoFrameToo = 3;
constexpr std::uint32_t kOtherData = 2;
constexpr std::uint32_t kOtherDataAcked = 4;

constexpr std::size_t kVideoHeaderSize = 133;
constexpr std::size_t kOtherHeaderSize = 28;
constexpr std::size_t kOtherAckedHeaderSize = 36;
constexpr std::size_t kFrameIdOffset = 117;
constexpr std::size_t kOtherIdOffset = 20;

constexpr std::uint32_t kI420 = 1;
constexpr std::uint32_t kNv12 = 2;

// Wider or higher frames are dropped, which also bounds what a claimed length can make us keep.
constexpr int kMaxSide = 8192;
// Payload bytes beyond what a frame can use are read in pieces of this size and dropped.
constexpr std::size_t kDiscardChunk = 64 * 1024;

template <typename T> T fieldAt(const std::uint8_t* header, std::size_t offset)
{
    return qFromLittleEndian<T>(header + offset);
}

struct VideoHeader {
    std::uint32_t zero;
    std::int32_t length;
    int width;
    int height;
    std::uint32_t format;
    std::uint64_t id;

    explicit VideoHeader(const std::uint8_t* h)
        : zero(fieldAt<std::uint32_t>(h, 0)), length(fieldAt<std::int32_t>(h, 4)), width(fieldAt<std::int32_t>(h, 8)),
          height(fieldAt<std::int32_t>(h, 12)), format(fieldAt<std::uint32_t>(h, 24)),
          id(fieldAt<std::uint64_t>(h, kFrameIdOffset))
    {
    }

    bool sizeInRange() const { return width > 0 && height > 0 && width <= kMaxSide && height <= kMaxSide; }
    // What an NV12 or I420 frame of this size takes; 0 for a size out of range.
    std::int64_t frameBytes() const { return sizeInRange() ? std::int64_t(width) * height * 3 / 2 : 0; }
    bool usable() const
    {
        return zero == 0 && sizeInRange() && length >= frameBytes() && width % 2 == 0 && height % 2 == 0 &&
               (format == kI420 || format == kNv12);
    }
};

// One record of an acknowledgement: its marker byte, then the id.
void putAckRecord(std::uint8_t* at, std::uint8_t marker, std::uint64_t id)
{
    at[0] = marker;
    qToLittleEndian(id, at + 1);
}

// NV12 keeps I420's luma and interleaves its two chroma planes, Cb first.
void i420ToNv12(const std::uint8_t* i420, std::size_t lumaBytes, std::uint8_t* nv12)
{
    std::memcpy(nv12, i420, lumaBytes);
    const std::size_t quarter = lumaBytes / 4;
    const std::uint8_t* cb = i420 + lumaBytes;
    const std::uint8_t* cr = cb + quarter;
    std::uint8_t* chroma = nv12 + lumaBytes;
    for (std::size_t i = 0; i < quarter; ++i) {
        chroma[2 * i] = cb[i];
        chroma[2 * i + 1] = cr[i];
    }
}

} // namespace

struct BeamReceiver::Impl {
    std::thread thread;
    platform::StopEvent stopEvent;
    QByteArray pipePath; // empty for a name that is never connected
    std::atomic<bool> connected{false};
    std::atomic<std::uint64_t> frames{0};

    mutable std::mutex mutex;
    std::vector<std::uint8_t> nv12;
    int width = 0;
    int height = 0;
    std::uint64_t seq = 0;

    void loop();
    void joinThread();

private:
    // Reused across messages and connections, so that steady streaming allocates nothing.
    struct Buffers {
        std::vector<std::uint8_t> video;   // the kept part of a frame's payload
        std::vector<std::uint8_t> discard; // payload bytes nobody keeps
        std::vector<std::uint8_t> staging; // the next frame to publish, in NV12
    };

    // Each returns false when the connection must be dropped.
    bool receiveMessage(platform::LocalStream& pipe, Buffers& buffers);
    bool receiveFrame(platform::LocalStream& pipe, Buffers& buffers);
    bool skipOtherData(platform::LocalStream& pipe, Buffers& buffers, std::size_t headerSize, bool acked);
    bool skip(platform::LocalStream& pipe, Buffers& buffers, std::int64_t bytes);
    void publish(const VideoHeader& header, Buffers& buffers);
};

void BeamReceiver::Impl::loop()
{
    Buffers buffers;
    buffers.discard.resize(kDiscardChunk);
    while (!stopEvent.isSet()) {
        platform::LocalStream pipe;
        switch (pipe.open(pipePath)) {
        case platform::LocalStream::Open::Missing:
            platform::waitFdOrStop(-1, 0, stopEvent, kNoPipeWaitMs);
            break;
        case platform::LocalStream::Open::Busy:
            platform::waitFdOrStop(-1, 0, stopEvent, kBusyWaitMs);
            break;
        case platform::LocalStream::Open::Connected:
            connected = true;
            while (receiveMessage(pipe, buffers)) {
            }
            connected = false;
            break;
        }
    }
    connected = false;
}

bool BeamReceiver::Impl::receiveMessage(platform::LocalStream& pipe, Buffers& buffers)
{
    std::uint8_t type[4];
    if (!pipe.read(type, sizeof type, stopEvent, kReadWaitMs))
        return false;
    switch (fieldAt<std::uint32_t>(type, 0)) {
    case kVideoFrame:
    case kVideoFrameToo:
        return receiveFrame(pipe, buffers);
    case kOtherData:
        return skipOtherData(pipe, buffers, kOtherHeaderSize, false);
    case kOtherDataAcked:
        return skipOtherData(pipe, buffers, kOtherAckedHeaderSize, true);
    default:
        return false;
    }
}

bool BeamReceiver::Impl::receiveFrame(platform::LocalStream& pipe, Buffers& buffers)
{
    std::uint8_t raw[kVideoHeaderSize];
    if (!pipe.read(raw, sizeof raw, stopEvent, kReadWaitMs))
        return false;
    const VideoHeader header(raw);
    if (header.length < 0)
        return false;
    if (header.length == 0)
        return true;

    // Only what a frame of the claimed size can use is kept; a larger claim costs no memory.
    const auto kept = std::size_t(std::min<std::int64_t>(header.length, header.frameBytes()));
    buffers.video.resize(kept);
    if (!pipe.read(buffers.video.data(), kept, stopEvent, kReadWaitMs) || !skip(pipe, buffers, header.length - kept))
        return false;

    // The sender waits for this before its next frame, so it goes out before the frame is looked at.
    std::uint8_t ack[18];
    putAckRecord(ack, 0, header.id);
    putAckRecord(ack + 9, 1, header.id);
    if (!pipe.write(ack, sizeof ack, stopEvent, kWriteWaitMs))
        return false;

    if (header.usable())
        publish(header, buffers);
    return true;
}

bool BeamReceiver::Impl::skipOtherData(platform::LocalStream& pipe, Buffers& buffers, std::size_t headerSize,
                                       bool acked)
{
    std::uint8_t header[kOtherAckedHeaderSize];
    if (!pipe.read(header, headerSize, stopEvent, kReadWaitMs))
        return false;
    const auto length = fieldAt<std::int32_t>(header, 0);
    if (length < 0 || !skip(pipe, buffers, length))
        return false;
    if (acked) {
        std::uint8_t ack[9];
        putAckRecord(ack, 0, fieldAt<std::uint64_t>(header, kOtherIdOffset));
        pipe.write(ack, sizeof ack, stopEvent, kWriteWaitMs); // a lost acknowledgement keeps the connection
    }
    return true;
}

bool BeamReceiver::Impl::skip(platform::LocalStream& pipe, Buffers& buffers, std::int64_t bytes)
{
    while (bytes > 0) {
        const auto part = std::size_t(std::min<std::int64_t>(bytes, std::int64_t(buffers.discard.size())));
        if (!pipe.read(buffers.discard.data(), part, stopEvent, kReadWaitMs))
            return false;
        bytes -= std::int64_t(part);
    }
    return true;
}

void BeamReceiver::Impl::publish(const VideoHeader& header, Buffers& buffers)
{
    const auto bytes = std::size_t(header.frameBytes());
    buffers.staging.resize(bytes);
    if (header.format == kNv12)
        std::memcpy(buffers.staging.data(), buffers.video.data(), bytes);
    else
        i420ToNv12(buffers.video.data(), std::size_t(header.width) * std::size_t(header.height),
                   buffers.staging.data());
    {
        // The old frame becomes the next staging buffer: nothing is copied under the lock.
        std::lock_guard lock(mutex);
        nv12.swap(buffers.staging);
        width = header.width;
        height = header.height;
        ++seq;
    }
    ++frames;
}

void BeamReceiver::Impl::joinThread()
{
    if (!thread.joinable())
        return;
    stopEvent.set();
    thread.join();
}

BeamReceiver::BeamReceiver() : m_impl(std::make_unique<Impl>()) {}

BeamReceiver::~BeamReceiver()
{
    m_impl->joinThread();
}

void BeamReceiver::start(const QString& pipeName)
{
    Impl& d = *m_impl;
    d.joinThread();
    d.pipePath = platform::pipeSocketPath(pipeName);
    d.frames = 0;
    {
        std::lock_guard lock(d.mutex);
        d.nv12.clear();
        d.width = 0;
        d.height = 0;
        d.seq = 0;
    }
    // Without its stop event the thread could never be ended.
    if (d.stopEvent.fd() < 0)
        return;
    d.stopEvent.reset();
    try {
        d.thread = std::thread([&d] { d.loop(); });
    } catch (const std::system_error&) {
        // no thread to be had: the receiver stays idle
    }
}

void BeamReceiver::stop()
{
    m_impl->joinThread();
}

bool BeamReceiver::running() const
{
    return m_impl->thread.joinable();
}

bool BeamReceiver::connected() const
{
    return m_impl->connected;
}

std::uint64_t BeamReceiver::frames() const
{
    return m_impl->frames;
}

bool BeamReceiver::latest(std::vector<std::uint8_t>& nv12, int& width, int& height, std::uint64_t& seq) const
{
    const Impl& d = *m_impl;
    std::lock_guard lock(d.mutex);
    if (d.seq == 0)
        return false;
    nv12.assign(d.nv12.begin(), d.nv12.end());
    width = d.width;
    height = d.height;
    seq = d.seq;
    return true;
}

} // namespace orvik
