/*
 * Tests StopEvent with waitFdOrStop. The wait returns 0 on a timeout, -1 when the stop is set, and
 * 1 when the descriptor is ready. Once set, the stop stays set until reset() is called.
 */
#include "platform/StopEvent.h"

#include <gtest/gtest.h>

#include <chrono>
#include <thread>

#include <unistd.h>

namespace {

struct Pipe {
    int fds[2] = {-1, -1};
    Pipe() { EXPECT_EQ(::pipe(fds), 0); }
    ~Pipe()
    {
        ::close(fds[0]);
        ::close(fds[1]);
    }
};

TEST(StopEvent, SetWakesAWaitAndStaysSetUntilReset)
{
    platform::StopEvent stop;
    ASSERT_GE(stop.fd(), 0);
    Pipe pipe;
    // A timeout of 0 with an empty pipe returns 0 at once.
    EXPECT_EQ(platform::waitFdOrStop(pipe.fds[0], POLLIN, stop, 0), 0);

    std::thread setter([&stop] { stop.set(); });
    EXPECT_EQ(platform::waitFdOrStop(pipe.fds[0], POLLIN, stop, -1), -1);
    setter.join();
    EXPECT_TRUE(stop.isSet());
    EXPECT_EQ(platform::waitFdOrStop(pipe.fds[0], POLLIN, stop, -1), -1) << "manual reset: still set";

    stop.reset();
    EXPECT_FALSE(stop.isSet());
    ASSERT_EQ(::write(pipe.fds[1], "x", 1), 1);
    // After the reset, a byte in the pipe makes the wait return 1.
    EXPECT_EQ(platform::waitFdOrStop(pipe.fds[0], POLLIN, stop, -1), 1);
}

} // namespace
