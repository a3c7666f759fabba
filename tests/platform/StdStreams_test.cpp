/*
 * Tests how the standard streams are prepared and written. Closed stdin and stdout are reopened on
 * /dev/null and reported as -1, and SIGPIPE is ignored. writeFully waits out a full non-blocking
 * pipe, and readOrStop returns data, -1 on a stop, or 0 at end of file. Tests that change
 * descriptors or signal handling run in a forked child, so the test process keeps its own.
 */
#include "platform/StdStreams.h"

#include <gtest/gtest.h>

#include <csignal>
#include <string>
#include <thread>

#include <fcntl.h>
#include <sys/stat.h>
#include <sys/wait.h>
#include <unistd.h>

namespace {

// Runs body in a child process (the standard streams and signal dispositions are the process's own) and
// returns its exit code; a child ended by a signal gives 128 + the signal.
template <typename Body> int inChild(Body body)
{
    const pid_t pid = ::fork();
    if (pid == 0)
        ::_exit(body());
    int status = 0;
    ::waitpid(pid, &status, 0);
    return WIFEXITED(status) ? WEXITSTATUS(status) : 128 + WTERMSIG(status);
}

bool isDevNull(int fd)
{
    struct stat open {};
    struct stat null {};
    // Compares the device numbers, so any descriptor open on the /dev/null character device
    // counts.
    return ::fstat(fd, &open) == 0 && ::stat("/dev/null", &null) == 0 && S_ISCHR(open.st_mode) &&
           open.st_rdev == null.st_rdev;
}

TEST(StdStreams, ClosedStreamsAreReopenedOnDevNullAndMarkedUnusable)
{
    const int code = inChild([] {
        ::close(STDIN_FILENO);
        ::close(STDOUT_FILENO);
        platform::prepareStandardStreams();
        if (platform::standardInput() != -1 || platform::standardOutput() != -1)
            return 1;
        if (!isDevNull(STDIN_FILENO) || !isDevNull(STDOUT_FILENO))
            return 2;
        // open returns the lowest free descriptor, so a result above stderr shows that 0 and 1
        // were filled again.
        const int next = ::open("/dev/null", O_RDONLY);
        if (next <= STDERR_FILENO)
            return 3;
        struct sigaction pipe {};
        ::sigaction(SIGPIPE, nullptr, &pipe);
        // With SIGPIPE ignored, a write to a gone reader returns an error instead of ending the
        // process.
        return pipe.sa_handler == SIG_IGN ? 0 : 4;
    });
    EXPECT_EQ(code, 0);
}

TEST(StdStreams, OpenStreamsStayAsTheyAre)
{
    const int code = inChild([] {
        platform::prepareStandardStreams();
        return platform::standardInput() == STDIN_FILENO && platform::standardOutput() == STDOUT_FILENO ? 0 : 1;
    });
    EXPECT_EQ(code, 0);
}

TEST(StdStreams, WriteFullyWaitsWhileANonBlockingPipeIsFull)
{
    int fds[2];
    ASSERT_EQ(::pipe(fds), 0);
    ::fcntl(fds[1], F_SETFL, ::fcntl(fds[1], F_GETFL) | O_NONBLOCK);
    // 1 MiB, far more than a pipe holds at once. The repeating pattern of 23 letters makes lost or
    // reordered chunks show up.
    std::string sent(1 << 20, '\0');
    for (std::size_t i = 0; i < sent.size(); ++i)
        sent[i] = static_cast<char>('a' + i % 23);

    std::string received;
    std::thread reader([&] {
        char block[4096];
        for (ssize_t n; (n = ::read(fds[0], block, sizeof block)) > 0;)
            received.append(block, static_cast<std::size_t>(n));
    });
    // The reader thread drains the pipe meanwhile. Closing the write end afterwards makes its read
    // return 0, so it stops.
    EXPECT_TRUE(platform::writeFully(fds[1], sent.data(), sent.size()));
    ::close(fds[1]);
    reader.join();
    ::close(fds[0]);
    EXPECT_TRUE(received == sent) << "received " << received.size() << " of " << sent.size() << " bytes";
}

TEST(StdStreams, WritingToAGoneReaderFailsWithoutEndingTheProcess)
{
    const int code = inChild([] {
        platform::prepareStandardStreams();
        int fds[2];
        if (::pipe(fds) != 0)
            return 1;
        ::close(fds[0]);
        // The reader end is closed, so the write must fail; a reported success gives 2.
        return platform::writeFully(fds[1], "line\n", 5) ? 2 : 0;
    });
    EXPECT_EQ(code, 0);
}

TEST(StdStreams, ReadOrStopReadsThenSeesTheEndOrTheStop)
{
    int fds[2];
    ASSERT_EQ(::pipe(fds), 0);
    platform::StopEvent stop;
    char block[16];
    ASSERT_EQ(::write(fds[1], "abc", 3), 3);
    // Data is already waiting, so the read returns it without a stop.
    EXPECT_EQ(platform::readOrStop(fds[0], block, sizeof block, stop), 3);

    std::thread setter([&stop] { stop.set(); });
    // The pipe is empty, so the read waits until the other thread sets the stop.
    EXPECT_EQ(platform::readOrStop(fds[0], block, sizeof block, stop), -1) << "a stop cancels the waiting read";
    setter.join();
    // Without the reset the next read would see the stop at once.
    stop.reset();

    ::close(fds[1]);
    // With the write end closed, the read sees end of file.
    EXPECT_EQ(platform::readOrStop(fds[0], block, sizeof block, stop), 0);
    ::close(fds[0]);
}

} // namespace
