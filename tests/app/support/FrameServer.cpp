/*
 * Sends test frames over a local pipe and builds flat NV12 frames.
 */
#include "tests/app/support/FrameServer.h"

#include "platform/LocalStream.h"

FrameServer::FrameServer(const QString& pipeName) : m_sender(platform::pipeSocketPath(pipeName)) {}

bool FrameServer::send(const std::vector<std::uint8_t>& nv12, int width, int height)
{
    // The receiver is accepted once; later sends reuse the connection.
    m_connected = m_connected || m_sender.accept();
    testsupport::VideoMessage message;
    message.width = width;
    message.height = height;
    message.id = ++m_frameId;
    // A frame counts as delivered only when the reply equals the ack for its id; the ids start at
    // 1.
    return m_connected && m_sender.send(testsupport::videoMessage(message, nv12)) &&
           m_sender.receive(18) == testsupport::videoAck(message.id);
}

std::vector<std::uint8_t> flatNv12(int width, int height, std::uint8_t y, std::uint8_t cb, std::uint8_t cr)
{
    // NV12 is width times height luma bytes, then half as many interleaved Cb and Cr bytes: 4x2
    // gives 8 luma and 4 chroma bytes.
    std::vector<std::uint8_t> frame(std::size_t(width) * height * 3 / 2, y);
    for (std::size_t i = std::size_t(width) * height; i + 1 < frame.size(); i += 2) {
        frame[i] = cb;
        frame[i + 1] = cr;
    }
    return frame;
}
