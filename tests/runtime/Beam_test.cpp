/*
 * Drives orvik::BeamReceiver from the far end of a Unix socket. Most cases make a BeamSender
 * listen in a temporary pipe folder, start the receiver on a name there, and check the bytes it
 * answers and the frame it publishes. The fixture points TINTREL_PIPE_DIR at that folder before
 * any receiver starts. The helpers build on each other: sendFrame checks one acknowledgement, sync
 * waits for a type-4 round trip, publish does both, and expectLatest reads what receiver.latest
 * reports. Frames are counted over one receiver's life, so sequence numbers in later steps of a
 * case follow from the earlier steps.
 */
#include "runtime/Beam.h"

#include "runtime/support/BeamSender.h"
#include "tests/support/EnvGuard.h"

#include <QDir>
#include <QFile>
#include <QTemporaryDir>
#include <gtest/gtest.h>

#include <chrono>
#include <fstream>
#include <memory>
#include <string>

#include <poll.h>
#include <sys/socket.h>
#include <sys/un.h>
#include <sys/wait.h>
#include <unistd.h>

namespace {

using testsupport::BeamSender;
using testsupport::Bytes;
using testsupport::VideoMessage;

// A frame whose bytes differ from place to place, so that a shifted or mixed-up copy shows.
Bytes pattern(std::size_t n, unsigned seed = 1)
{
    Bytes bytes(n);
    // Every byte depends on its index and the seed, so frames with different seeds differ and a
    // copy shifted by a few bytes fails the comparison. i * 7 alone would repeat every 256 bytes;
    // the i / 251 term moves the pattern on by one every 251 bytes, so blocks 256 bytes apart
    // still differ: with seed 1, index 0 gives 13 and index 256 gives 14.
    for (std::size_t i = 0; i < n; ++i)
        bytes[i] = std::uint8_t((i * 7 + i / 251 + seed * 13) & 0xFF);
    return bytes;
}

std::size_t frameBytes(int w, int h)
{
    // A luma plane of w * h bytes plus half that again for chroma: 1920 x 1080 gives 2073600 +
    // 1036800 = 3110400 bytes, 4 x 2 gives 12 and 5 x 2 gives 15.
    return std::size_t(w) * std::size_t(h) * 3 / 2;
}

VideoMessage frame(int w, int h, std::uint64_t id, std::uint32_t format = 2)
{
    // Only the fields the cases usually vary are set here; type, length and zero keep
    // VideoMessage's defaults, and cases that need other values override them after the call.
    VideoMessage m;
    m.width = w;
    m.height = h;
    m.id = id;
    m.format = format;
    return m;
}

// Peak resident memory of this process in KiB.
long peakKib()
{
    // VmHWM is the kernel's high-water mark of resident memory. std::stol skips the spaces after
    // the colon and stops at the kB unit, and -1 comes back when the line is missing.
    std::ifstream status("/proc/self/status");
    for (std::string line; std::getline(status, line);)
        if (line.rfind("VmHWM:", 0) == 0)
            return std::stol(line.substr(6));
    return -1;
}

// SetUp must finish before connectedSender or receiver.start, because the only link between the
// receiver and the temporary folder is TINTREL_PIPE_DIR.
class Beam : public ::testing::Test {
protected:
    void SetUp() override
    {
        // Without a usable temporary folder no socket can be made, so the case stops here instead
        // of failing later in every helper.
        ASSERT_TRUE(dir.isValid());
        qputenv("TINTREL_PIPE_DIR", QFile::encodeName(dir.path()));
    }

    // Full socket path for a name in the temporary folder, in the file system's encoding, so it is
    // the path the receiver reaches for the same name.
    QByteArray socketPath(const char* name) const { return QFile::encodeName(dir.path() + "/" + name); }

    // A sender listening under name, with the receiver started on it and connected.
    std::unique_ptr<BeamSender> connectedSender(const char* name = "cam1")
    {
        // The sender listens before the receiver starts, so the first connection attempt finds the
        // socket. EXPECT is used because ASSERT cannot return from a function that returns a
        // value.
        auto sender = std::make_unique<BeamSender>(socketPath(name));
        EXPECT_TRUE(sender->listening());
        receiver.start(name);
        EXPECT_TRUE(sender->accept());
        return sender;
    }

    // The receiver answers messages in order: once a type-4 message is answered, everything sent before it
    // has been handled.
    void sync(BeamSender& sender)
    {
        const std::uint64_t id = 4242;
        // Only a 9-byte acknowledgement with this id comes back. Because answers keep their order,
        // receiving it proves the receiver has dealt with every message written before.
        ASSERT_TRUE(sender.send(testsupport::otherMessage(4, 0, id, 0)));
        ASSERT_EQ(sender.receive(9), testsupport::otherAck(id));
    }

    // Sends a frame and expects its acknowledgement.
    void sendFrame(BeamSender& sender, const VideoMessage& m, const Bytes& payload)
    {
        ASSERT_TRUE(sender.send(testsupport::videoMessage(m, payload)));
        // A frame is acknowledged with 18 bytes, two 9-byte records carrying its id; the trailing
        // text names the frame when a loop fails.
        ASSERT_EQ(sender.receive(18), testsupport::videoAck(m.id)) << "frame " << m.id;
    }

    // Sends a frame and waits until the receiver has handled it.
    void publish(BeamSender& sender, const VideoMessage& m, const Bytes& payload)
    {
        sendFrame(sender, m, payload);
        // The round trip after the acknowledgement makes sure expectLatest sees this frame and not
        // an earlier state.
        sync(sender);
    }

    // Sends an NV12 frame and expects it published with the given sequence number.
    void expectPublished(BeamSender& sender, const VideoMessage& m, const Bytes& nv12, std::uint64_t seq)
    {
        publish(sender, m, nv12);
        expectLatest(nv12, m.width, m.height, seq);
    }

    // ASSERT on latest stops the comparison when there is no frame at all, since the size and byte
    // checks would be meaningless then.
    void expectLatest(const Bytes& nv12, int w, int h, std::uint64_t seq)
    {
        Bytes got;
        int gw = 0, gh = 0;
        std::uint64_t gs = 0;
        ASSERT_TRUE(receiver.latest(got, gw, gh, gs));
        EXPECT_EQ(gw, w);
        EXPECT_EQ(gh, h);
        EXPECT_EQ(gs, seq);
        EXPECT_TRUE(got == nv12) << "published bytes differ";
    }

    bool hasFrame() const
    {
        Bytes got;
        // Sentinel values that latest must leave alone when it reports no frame; any change shows
        // it wrote its outputs anyway.
        int w = -1, h = -1;
        std::uint64_t seq = 99;
        const bool has = receiver.latest(got, w, h, seq);
        EXPECT_TRUE(has || (w == -1 && h == -1 && seq == 99)) << "outputs touched without a frame";
        return has;
    }

    // Members are built in declaration order and destroyed in reverse, so the receiver is
    // destroyed before the temporary folder holding its sockets is removed.
    testsupport::EnvGuard pipeDir{"TINTREL_PIPE_DIR"};
    QTemporaryDir dir;
    // One receiver per case; cases start, stop and restart it under different names.
    orvik::BeamReceiver receiver;
};

TEST_F(Beam, FrameIsAcknowledgedWithItsIdTwiceAndPublished)
{
    const auto sender = connectedSender();
    EXPECT_TRUE(receiver.running());

    const Bytes nv12 = pattern(frameBytes(1920, 1080));
    // Checks frameBytes itself: 1920 * 1080 * 3 / 2.
    ASSERT_EQ(nv12.size(), 3110400u);
    ASSERT_TRUE(sender->send(testsupport::videoMessage(frame(1920, 1080, 0x1122334455667788), nv12)));
    // Two 9-byte records, the first starting with 0 and the second with 1, each followed by the id
    // least significant byte first.
    const Bytes expected = {0, 0x88, 0x77, 0x66, 0x55, 0x44, 0x33, 0x22, 0x11,
                            1, 0x88, 0x77, 0x66, 0x55, 0x44, 0x33, 0x22, 0x11};
    EXPECT_EQ(sender->receive(18), expected);
    // frames() and latest are read only after the round trip, so they reflect this frame.
    sync(*sender);

    EXPECT_TRUE(receiver.connected());
    EXPECT_EQ(receiver.frames(), 1u);
    // The first frame a receiver publishes gets sequence number 1.
    expectLatest(nv12, 1920, 1080, 1);
}

TEST_F(Beam, I420IsPublishedWithTheChromaPlanesInterleavedCbFirst)
{
    const auto sender = connectedSender();

    // Types 1 and 3 with format 1 carry I420. The second pass publishes on the same receiver, so
    // its sequence number is 2.
    for (const int type : {1, 3}) {
        const int w = 1920, h = 1080;
        const std::size_t luma = std::size_t(w) * h;
        const Bytes i420 = pattern(frameBytes(w, h), unsigned(type));
        // Expected NV12 is the luma plane as is, then one plane of Cb,Cr pairs. For 1920 x 1080,
        // luma is 2073600 bytes and each chroma plane is 518400, so Cr starts at 2073600 + 518400
        // in the I420 input.
        Bytes nv12(i420.begin(), i420.begin() + std::ptrdiff_t(luma));
        for (std::size_t i = 0; i < luma / 4; ++i) {
            nv12.push_back(i420[luma + i]);            // Cb
            nv12.push_back(i420[luma + luma / 4 + i]); // Cr
        }
        VideoMessage m = frame(w, h, 10u + unsigned(type), 1);
        m.type = std::uint32_t(type);
        publish(*sender, m, i420);
        expectLatest(nv12, w, h, type == 1 ? 1 : 2);
    }
}

TEST_F(Beam, BadFramesAreAcknowledgedAndDroppedAndTheConnectionStays)
{
    const auto sender = connectedSender();

    struct Case {
        const char* what;
        VideoMessage m;
        std::size_t payload;
    };
    // Each case has exactly one fault, so the frame is rejected only for the named reason.
    VideoMessage nonZero = frame(4, 2, 6);
    nonZero.zero = 1;
    // Payload sizes match the header except in the short case, which sends 11 of the 12 bytes 4 x
    // 2 needs. The odd-width case gets its full 15 bytes, and 8194 is even and just over the 8192
    // limit.
    const Case cases[] = {
        {"odd width", frame(5, 2, 1), 15},
        {"width 0", frame(0, 2, 2), 12},
        {"negative height", frame(4, -2, 3), 12},
        {"short payload", frame(4, 2, 4), 11},
        {"format 3", frame(4, 2, 5, 3), 12},
        {"first field not 0", nonZero, 12},
        {"wider than 8192", frame(8194, 2, 7), frameBytes(8194, 2)},
        {"higher than 8192", frame(2, 8194, 8), frameBytes(2, 8194)},
    };
    // sendFrame requires an acknowledgement even for a rejected frame; each rejected frame must be
    // answered and then dropped.
    for (const Case& c : cases) {
        SCOPED_TRACE(c.what);
        sendFrame(*sender, c.m, pattern(c.payload));
    }
    // The good frame's payload is 1000 bytes longer than 4 x 2 needs; only the first 12 bytes are
    // published.
    const Bytes longer = pattern(frameBytes(4, 2) + 1000); // extra bytes are ignored
    const Bytes good(longer.begin(), longer.begin() + std::ptrdiff_t(frameBytes(4, 2)));
    publish(*sender, frame(4, 2, 9), longer);
    // Only the good frame counts, so it is frame 1 despite the eight rejected frames before it.
    EXPECT_EQ(receiver.frames(), 1u);
    expectLatest(good, 4, 2, 1);
}

TEST_F(Beam, EmptyFramesAndOtherDataAreSkipped)
{
    const auto sender = connectedSender();

    // An empty frame and type 2 get no answer: the first bytes back are the type-4 acknowledgement.
    VideoMessage empty = frame(1920, 1080, 5);
    // A zero length claims no payload, so nothing follows the header.
    empty.length = 0;
    ASSERT_TRUE(sender->send(testsupport::videoMessage(empty, {})));
    ASSERT_TRUE(sender->send(testsupport::otherMessage(2, 100, 6, 100)));
    // If the empty frame or the type-2 message had been answered, their bytes would arrive first
    // and this comparison would fail.
    ASSERT_TRUE(sender->send(testsupport::otherMessage(4, 3000, 77, 3000)));
    EXPECT_EQ(sender->receive(9), testsupport::otherAck(77));
    EXPECT_EQ(receiver.frames(), 0u);
    // hasFrame also checks that latest leaves its outputs untouched.
    EXPECT_FALSE(hasFrame());

    const Bytes good = pattern(frameBytes(2, 2));
    // The connection still works after the skipped messages, and the first real frame is number 1.
    expectPublished(*sender, frame(2, 2, 8), good, 1);
}

TEST_F(Beam, ProtocolErrorsCloseTheConnectionAndTheReceiverReconnects)
{
    const auto sender = connectedSender();
    const Bytes first = pattern(frameBytes(2, 2));
    // The published frame that every reconnection below must keep.
    sendFrame(*sender, frame(2, 2, 1), first);

    VideoMessage negative = frame(2, 2, 2);
    // A negative length in the header. cut claims 6 bytes, but only 1 follows before the sender
    // drops the connection.
    negative.length = -6;
    VideoMessage cut = frame(2, 2, 4);
    cut.length = 6;
    struct Case {
        const char* what;
        Bytes bytes;
        bool senderCloses;
    } const cases[] = {
        {"unknown type", {9, 0, 0, 0}, false},
        {"negative frame length", testsupport::videoMessage(negative, {}), false},
        {"negative type-2 length", testsupport::otherMessage(2, -1, 0, 0), false},
        {"negative type-4 length", testsupport::otherMessage(4, -100, 3, 0), false},
        {"sender gone mid-frame", testsupport::videoMessage(cut, {1}), true},
    };
    // The receiver closes after each bad message; for the cut frame the sender closes instead.
    // Either way, the same listening sender accepts the receiver's next connection.
    for (const Case& c : cases) {
        SCOPED_TRACE(c.what);
        ASSERT_TRUE(sender->send(c.bytes));
        if (c.senderCloses)
            sender->dropConnection();
        else
            EXPECT_TRUE(sender->closedByPeer());
        ASSERT_TRUE(sender->accept());
        sync(*sender); // the new connection works
        // Reconnecting keeps the last frame and its sequence number.
        expectLatest(first, 2, 2, 1);
    }
    const Bytes second = pattern(frameBytes(2, 2), 2);
    // Sequence numbers continue across reconnections: the next frame is 2, not 1.
    expectPublished(*sender, frame(2, 2, 5), second, 2);
}

TEST_F(Beam, SilenceOfFiveSecondsReopensThePipeAndKeepsTheFrame)
{
    const auto sender = connectedSender();
    const Bytes nv12 = pattern(frameBytes(6, 4));
    sendFrame(*sender, frame(6, 4, 1), nv12);

    const auto before = std::chrono::steady_clock::now();
    // Nothing is sent after the frame, so the receiver closes the idle connection by itself.
    // Waiting up to 8000 ms leaves room for the five seconds, and the lower bound of 4900 ms shows
    // it did not close early.
    EXPECT_TRUE(sender->closedByPeer(8000));
    EXPECT_GE(std::chrono::steady_clock::now() - before, std::chrono::milliseconds(4900));
    ASSERT_TRUE(sender->accept());
    sync(*sender);
    // Reopening the pipe does not drop the published frame.
    expectLatest(nv12, 6, 4, 1);
}

TEST_F(Beam, StartWithANewNameEndsTheOldConnectionAndClearsTheFrame)
{
    // Both senders listen before the receiver starts, so each name already has a socket when the
    // receiver turns to it.
    BeamSender first(socketPath("cam1"));
    BeamSender second(socketPath("cam2"));
    receiver.start("cam1");
    ASSERT_TRUE(first.accept());
    publish(first, frame(2, 2, 1), pattern(12));
    EXPECT_EQ(receiver.frames(), 1u);

    // Switching names closes the connection on cam1 and resets both the count and the frame, while
    // the receiver keeps running.
    receiver.start("cam2");
    EXPECT_TRUE(receiver.running());
    EXPECT_EQ(receiver.frames(), 0u);
    EXPECT_FALSE(hasFrame());
    EXPECT_TRUE(first.closedByPeer());

    ASSERT_TRUE(second.accept());
    const Bytes nv12 = pattern(frameBytes(4, 4), 3);
    // The new connection counts from 1 again.
    expectPublished(second, frame(4, 4, 2), nv12, 1);
}

TEST_F(Beam, AHugeClaimCostsNoMemoryAndStopEndsAWaitingReadAtOnce)
{
    const auto sender = connectedSender();
    const Bytes nv12 = pattern(frameBytes(2, 2));
    sendFrame(*sender, frame(2, 2, 1), nv12);

    VideoMessage huge = frame(1920, 1080, 2);
    // The header claims 0x7FFFFFFF bytes, just under 2 GiB, but only 16 MiB are sent, so the
    // receiver cannot finish the frame and keeps waiting.
    huge.length = 0x7FFFFFFF;
    const long peakBefore = peakKib();
    ASSERT_TRUE(sender->send(testsupport::videoMessage(huge, pattern(16 << 20))));
    // Once the send is through, the receiver has read nearly all of it; it waits for the rest.
    EXPECT_TRUE(sender->receive(1, 300).empty());
    // An unfinished frame gets no answer, hence the empty 300 ms receive above. Peak resident
    // memory must grow by less than 256 MiB, counted in KiB, so the receiver did not reserve room
    // for the claimed length.
    EXPECT_LT(peakKib() - peakBefore, 256 * 1024) << "KiB";
    EXPECT_TRUE(receiver.connected());

    const auto before = std::chrono::steady_clock::now();
    // stop must end the read still waiting for the rest of the frame within a second, and close
    // the connection.
    receiver.stop();
    EXPECT_LT(std::chrono::steady_clock::now() - before, std::chrono::milliseconds(1000));
    EXPECT_FALSE(receiver.running());
    EXPECT_FALSE(receiver.connected());
    EXPECT_TRUE(sender->closedByPeer());
    // The earlier complete frame survives stop.
    expectLatest(nv12, 2, 2, 1);
}

TEST_F(Beam, NoPipeYetIsRetriedUntilOneAppears)
{
    // Started before any socket exists; the receiver keeps trying and connects once the sender
    // below listens.
    receiver.start("late");
    EXPECT_FALSE(receiver.connected());
    BeamSender sender(socketPath("late"));
    ASSERT_TRUE(sender.accept());
    sync(sender);
    EXPECT_TRUE(receiver.connected());
}

// The tests run as root: a child that became another user listens, and the receiver must not talk to it.
TEST_F(Beam, AListenerOfAnotherUserIsRefused)
{
    if (::geteuid() != 0)
        GTEST_SKIP() << "needs root to listen as another user";
    // 0x7777 sets every read, write and execute flag of QFileDevice::Permissions, so the child
    // running under another user id can create its socket in the folder.
    ASSERT_TRUE(QFile::setPermissions(dir.path(), QFileDevice::Permissions(0x7777)));
    const QByteArray path = socketPath("foreign");
    // A valid 2 x 2 frame of 6 bytes; an acknowledgement to it would mean the receiver accepted
    // the foreign listener.
    const Bytes offer = testsupport::videoMessage(frame(2, 2, 1), Bytes(6, 16));
    // The child writes 'L' into this pipe once it listens, then one verdict byte.
    int report[2];
    ASSERT_EQ(::pipe(report), 0);

    const pid_t child = ::fork();
    ASSERT_GE(child, 0);
    if (child == 0) {
        // Only plain system calls from here on.
        char verdict = 'E';
        // The zeroed address leaves a null byte after the copied path.
        sockaddr_un address{};
        address.sun_family = AF_UNIX;
        std::memcpy(address.sun_path, path.constData(), std::size_t(path.size()));
        const int fd = ::socket(AF_UNIX, SOCK_STREAM, 0);
        // The group is changed first, since once the user id is dropped the process can no longer
        // change its group.
        if (::setgid(65534) == 0 && ::setuid(65534) == 0 && fd >= 0 &&
            ::bind(fd, reinterpret_cast<sockaddr*>(&address), sizeof address) == 0 && ::listen(fd, 4) == 0) {
            if (::write(report[1], "L", 1) != 1)
                ::_exit(1);
            pollfd p{fd, POLLIN, 0};
            verdict = 'T';
            if (::poll(&p, 1, 5000) == 1) {
                const int conn = ::accept(fd, nullptr, nullptr);
                ::send(conn, offer.data(), offer.size(), MSG_NOSIGNAL);
                char byte;
                pollfd c{conn, POLLIN, 0};
                // 'E' remains if switching ids or setting up the socket failed. 'T' means no
                // connection or no answer within 5 s, 'R' that the receiver closed without
                // replying, and 'A' that it answered.
                verdict = ::poll(&c, 1, 5000) != 1 ? 'T' : ::recv(conn, &byte, 1, 0) <= 0 ? 'R' : 'A';
            }
        }
        ::_exit(::write(report[1], &verdict, 1) == 1 ? 0 : 1);
    }
    ::close(report[1]);
    // Blocks until the child reports. With the parent's write end closed above, the read returns 0
    // instead of hanging if the child exits without writing.
    char listening = 0;
    ASSERT_EQ(::read(report[0], &listening, 1), 1);
    ASSERT_EQ(listening, 'L');

    // Started only after the foreign socket exists, so the first attempt meets the other user's
    // listener.
    receiver.start("foreign");
    char verdict = 0;
    // The receiver must have connected and then closed without answering the offered frame, which
    // gives 'R'.
    EXPECT_EQ(::read(report[0], &verdict, 1), 1);
    EXPECT_EQ(verdict, 'R') << "A: acknowledged, T: no connection or no answer";
    EXPECT_FALSE(receiver.connected());
    EXPECT_EQ(receiver.frames(), 0u);
    receiver.stop();
    ::close(report[0]);
    // Waiting reaps the child; its socket file stays after it exits, so it is removed here.
    int status = 0;
    ::waitpid(child, &status, 0);
    ::unlink(path.constData());
}

} // namespace
