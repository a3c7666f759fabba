#pragma once
// Kestrane's end of one camera's live-frame pipe, for tests: sends NV12 frames to the receiver that
// connects to the named pipe.

#include "runtime/support/BeamSender.h"

#include <QString>

#include <cstdint>
#include <vector>

class FrameServer {
public:
    explicit FrameServer(const QString& pipeName);

    bool listening() const { return m_sender.listening(); }
    // Sends one frame and waits until the receiver acknowledged it (it publishes the frame right after).
    bool send(const std::vector<std::uint8_t>& nv12, int width, int height);

private:
    testsupport::BeamSender m_sender;
    bool m_connected = false;
    std::uint64_t m_frameId = 0;
};

// A frame of one colour: luma y, chroma cb and cr everywhere.
std::vector<std::uint8_t> flatNv12(int width, int height, std::uint8_t y, std::uint8_t cb = 128, std::uint8_t cr = 128);
