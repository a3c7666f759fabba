#include "platform/InstanceLock.h"

#include <QDir>
#include <QFile>
#include <QProcess>
#include <QTemporaryDir>
#include <gtest/gtest.h>

namespace {

// Whether another process can take the lock file at once (util-linux flock, non-blocking).
bool otherProcessCanLock(const QString& path)
{
    return QProcess::execute("flock", {"-n", path, "true"}) == 0;
}

// Each case locks in a runtime folder of its own (the program's home is private anyway).
class InstanceLockTest : public ::testing::Test {
protected:
    void SetUp() override
    {
        ASSERT_TRUE(m_dir.isValid());
        QFile::setPermissions(m_dir.path(), QFile::ReadOwner | QFile::WriteOwner | QFile::ExeOwner);
        qputenv("XDG_RUNTIME_DIR", m_dir.path().toLocal8Bit());
    }

    QTemporaryDir m_dir;
};

TEST_F(InstanceLockTest, HeldForTheProcessAndRefusedToEveryOtherTaker)
{
    const QString path = m_dir.path() + "/Orvik.Test.0123456789abcdef.lock";
    EXPECT_TRUE(otherProcessCanLock(path));
    EXPECT_EQ(platform::holdNamedLock("Orvik.Test.0123456789abcdef"), platform::LockResult::Held);
    EXPECT_TRUE(QFile::exists(path));
    EXPECT_FALSE(otherProcessCanLock(path));
    EXPECT_EQ(platform::holdNamedLock("Orvik.Test.0123456789abcdef"), platform::LockResult::HeldByOther);
    // Another name is another lock.
    EXPECT_EQ(platform::holdNamedLock("Orvik.Test.fedcba9876543210"), platform::LockResult::Held);
}

TEST_F(InstanceLockTest, ALockHeldByAnotherProcessIsReported)
{
    const QString path = m_dir.path() + "/Orvik.Busy.lock";
    QProcess holder;
    // The holder says so once it has the lock.
    holder.start("flock", {"-n", path, "sh", "-c", "echo held; exec sleep 600"});
    ASSERT_TRUE(holder.waitForReadyRead());
    EXPECT_EQ(platform::holdNamedLock("Orvik.Busy"), platform::LockResult::HeldByOther);
    holder.kill();
    holder.waitForFinished();
}

TEST_F(InstanceLockTest, NoLockWithoutAPlainFileOfOurOwn)
{
    QFile::link(m_dir.path() + "/elsewhere", m_dir.path() + "/Planted.lock");
    QDir(m_dir.path()).mkdir("Folder.lock");
    const struct {
        const char* name;
    } cases[] = {{"Planted"}, {"Folder"}, {"a/b"}, {""}};
    for (const auto& c : cases)
        EXPECT_EQ(platform::holdNamedLock(c.name), platform::LockResult::Unavailable) << c.name;
    EXPECT_FALSE(QFile::exists(m_dir.path() + "/elsewhere"));
}

} // namespace
