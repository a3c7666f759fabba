#pragma once

// A small file system of its own for a test, where writes really fail once it is full. Header-only, like
// RunningCopy.h. Mounting needs root: where that is not permitted, refusal() says why and the test skips.
#include <QByteArray>
#include <QDir>
#include <QFile>
#include <QString>
#include <QTemporaryDir>

#include <cerrno>
#include <cstring>
#include <gtest/gtest.h>
#include <sys/mount.h>

namespace testsupport {

class SmallDisk {
public:
    // Mounts a tmpfs of kib KiB on dir, which is created when missing.
    SmallDisk(const QString& dir, int kib) : m_dir(QFile::encodeName(dir))
    {
        QDir().mkpath(dir);
        const QByteArray options = "size=" + QByteArray::number(kib) + "k";
        if (::mount("tmpfs", m_dir.constData(), "tmpfs", MS_NOSUID | MS_NODEV, options.constData()) != 0)
            m_error = errno;
    }
    ~SmallDisk()
    {
        // Detached, so that a file still open somewhere does not keep the test's folder busy.
        if (m_error == 0)
            ::umount2(m_dir.constData(), MNT_DETACH);
    }
    SmallDisk(const SmallDisk&) = delete;
    SmallDisk& operator=(const SmallDisk&) = delete;

    // Why the test skips: mounting is not permitted here. Empty otherwise.
    QString refusal() const
    {
        return m_error == EPERM || m_error == EACCES
                   ? QStringLiteral("mounting a tmpfs is not permitted here: ") + error()
                   : QString();
    }
    bool mounted() const { return m_error == 0; }
    QString error() const { return QString::fromLocal8Bit(std::strerror(m_error)); }

    // Writes the file at path (on the disk) until no further byte fits. True when the disk ended up full.
    static bool fill(const QString& path)
    {
        QFile f(path);
        if (!f.open(QIODevice::WriteOnly | QIODevice::Unbuffered))
            return false;
        const QByteArray block(4096, 'f');
        while (f.write(block) == block.size()) {
        }
        return f.write("f", 1) != 1;
    }

private:
    QByteArray m_dir;
    int m_error = 0;
};

// For a test's SetUp: skips the test where mounting is not permitted, fails it where the mount failed otherwise.
inline void skipUnlessMounted(const SmallDisk& disk)
{
    if (!disk.refusal().isEmpty())
        GTEST_SKIP() << disk.refusal().toStdString();
    ASSERT_TRUE(disk.mounted()) << disk.error().toStdString();
}

// A test with a small disk of its own at diskDir, inside its temporary folder.
class SmallDiskTest : public ::testing::Test {
protected:
    void SetUp() override
    {
        ASSERT_TRUE(m_dir.isValid());
        skipUnlessMounted(m_disk);
    }

    QTemporaryDir m_dir;
    const QString m_diskDir = m_dir.path() + "/disk";
    SmallDisk m_disk{m_diskDir, 64};
};

} // namespace testsupport
