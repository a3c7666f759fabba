/*
 * Tests platform::executablePath and executablePathOf: the own path, a copy started through
 * RunningCopy that is deleted or replaced while running, and a process that has ended.
 */
#include "platform/ExePath.h"
#include "tests/platform/support/RunningCopy.h"

#include <QCoreApplication>
#include <QDir>
#include <QFile>
#include <QFileInfo>
#include <QTemporaryDir>
#include <gtest/gtest.h>

namespace {

TEST(ExePath, OwnPathIsThisProgram)
{
    const QString path = platform::executablePath();
    EXPECT_EQ(QFileInfo(path).canonicalFilePath(),
              QFileInfo(QCoreApplication::applicationFilePath()).canonicalFilePath())
        << path.toStdString();
}

// A running binary that is deleted, or replaced by a new file of the same name, still gives the path it
// was started from (the kernel marks such a link " (deleted)").
TEST(ExePath, DeletedOrReplacedBinaryKeepsItsPath)
{
    QTemporaryDir dir;
    ASSERT_TRUE(dir.isValid());
    // Spaces and more than fifteen characters, so the expected path cannot be rebuilt from the
    // kernel's shortened process name.
    const QString path = dir.path() + "/bin/A tool with a name longer than fifteen";
    ASSERT_TRUE(QDir().mkpath(dir.path() + "/bin"));
    const struct {
        const char* what;
        bool replace;
    } cases[] = {{"deleted", false}, {"replaced", true}};
    for (const auto& c : cases) {
        testsupport::RunningCopy copy(path);
        ASSERT_NE(copy.pid(), 0) << c.what;
        EXPECT_EQ(platform::executablePathOf(copy.pid()), path) << c.what << ", before";
        // The file goes away while the copy still runs; in the replace case a new empty file takes
        // the same name, and the reported path must not change either way.
        ASSERT_TRUE(QFile::remove(path)) << c.what;
        if (c.replace) {
            QFile again(path);
            ASSERT_TRUE(again.open(QIODevice::WriteOnly)) << c.what;
        }
        EXPECT_EQ(platform::executablePathOf(copy.pid()), path) << c.what << ", after";
        copy.stop();
        QFile::remove(path);
    }
}

TEST(ExePath, EndedProcessHasNoPath)
{
    QTemporaryDir dir;
    testsupport::RunningCopy copy(dir.path() + "/short-lived");
    const qint64 pid = copy.pid();
    ASSERT_NE(pid, 0);
    copy.stop();
    // Once the copy is stopped the lookup must give an empty path.
    EXPECT_EQ(platform::executablePathOf(pid), QString());
}

} // namespace
