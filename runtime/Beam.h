#pragma once

#include <QImage>
#include <QString>

#include <cstdint>
#include <memory>
#include <vector>

namespace orvik {

// The tool's end of a live-frame pipe of the host: a thread connects to the pipe, acknowledges every
// frame and keeps only the newest one, in NV12. The owner polls latest(); nothing runs on its thread.
class BeamReceiver {
public:
    BeamReceiver();
    ~BeamReceiver();
    BeamReceiver(const BeamReceiver&) = delete;
    BeamReceiver& operator=(const BeamReceiver&) = delete;

    // Ends a running thread, forgets the published frame and connects to the pipe the host named.
    void start(const QString& pipeName);
    // Ends the thread at once; the published frame stays readable.
    void stop();
    bool running() const;
    bool connected() const;
    // Frames published since the last start.
    std::uint64_t frames() const;
    // The newest frame (width·height·3/2 bytes of NV12) and its sequence number, counted from 1 after start.
    // False, leaving the outputs alone, while none has arrived since start.
    bool latest(std::vector<std::uint8_t>& nv12, int& width, int& height, std::uint64_t& seq) const;

    struct Impl;

private:
    std::unique_ptr<Impl> m_impl;
};

// One NV12 frame (BT.709, video range) as a display picture of width/step × height/step pixels, each the
// source pixel at (x·step, y·step); a step below 1 counts as 1. A null picture for an odd or empty size or a
// frame shorter than width·height·3/2 bytes.
QImage nv12ToRgb32(const std::vector<std::uint8_t>& frame, int width, int height, int step);

// The mean of several NV12 frames as a 16-bit RGBX picture, rounded once at the end. Frames shorter than
// width·height·3/2 bytes are left out; a null picture when none is left or the size is odd or empty.
QImage nv12AverageRgbx64(const std::vector<std::vector<std::uint8_t>>& frames, int width, int height);

} // namespace orvik
