/*
 * Tests platform::waitForProcessEnd with sleep children: it waits for a running process, gives
 * false at the time limit, and gives true at once when no process matches.
 */
#include "platform/ProcessWait.h"

#include <QElapsedTimer>
#include <QProcess>
#include <gtest/gtest.h>

namespace {

TEST(ProcessWait, WaitsUntilTheProcessEnds)
{
    QProcess sleeper;
    sleeper.start("sleep", {"1"});
    ASSERT_TRUE(sleeper.waitForStarted());
    QElapsedTimer clock;
    clock.start();
    EXPECT_TRUE(platform::waitForProcessEnd(quint32(sleeper.processId()), 15000));
    // 900 rather than 1000 leaves room for the time between starting sleep and starting the clock.
    EXPECT_GE(clock.elapsed(), 900);
    sleeper.waitForFinished();
}

TEST(ProcessWait, GivesUpAtTheTimeLimit)
{
    QProcess sleeper;
    sleeper.start("sleep", {"600"});
    ASSERT_TRUE(sleeper.waitForStarted());
    EXPECT_FALSE(platform::waitForProcessEnd(quint32(sleeper.processId()), 50));
    sleeper.kill();
    sleeper.waitForFinished();
}

// None of these may wait: 0 and numbers beyond the largest pid would address process groups through kill().
TEST(ProcessWait, NoProcessIsNotWaitedFor)
{
    QProcess ended;
    ended.start("true");
    ASSERT_TRUE(ended.waitForStarted());
    // The pid is read before the process is reaped, because processId gives 0 once it is no longer
    // running.
    const quint32 endedPid = quint32(ended.processId());
    ASSERT_TRUE(ended.waitForFinished());
    for (const quint32 pid : {endedPid, 0u, 4294967295u, 2147483648u}) {
        QElapsedTimer clock;
        clock.start();
        EXPECT_TRUE(platform::waitForProcessEnd(pid, 15000)) << pid;
        EXPECT_LT(clock.elapsed(), 5000) << pid;
    }
}

} // namespace
