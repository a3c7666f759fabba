/*
 * Tests that writeWhole lets a QSaveFile replace its target only when every byte reached the disk.
 * Each case writes "old" to a target on a 64 KiB tmpfs and may fill the disk first. It then saves
 * and checks the content, the error string, and that no temporary file is left over.
 */
#include "platform/SaveFile.h"
#include "tests/platform/support/SmallDisk.h"

#include <QDir>
#include <QFile>
#include <QSaveFile>
#include <QTemporaryDir>
#include <gtest/gtest.h>

namespace {

QByteArray read(const QString& path)
{
    QFile f(path);
    return f.open(QIODevice::ReadOnly) ? f.readAll() : QByteArray("<missing>");
}

// The file to replace lies on a small file system of its own, where writes really fail once it is full.
using SaveFileTest = testsupport::SmallDiskTest;

TEST_F(SaveFileTest, ReplacesTheFileOnlyWithEveryByte)
{
    // 300 bytes stay in the write buffer, so on a full disk the failure shows only when the buffer
    // is flushed. 40000 bytes fail during writing, and 100000 bytes overrun the 64 KiB disk even
    // when it starts empty.
    const struct {
        const char* what;
        int size;
        bool fillFirst;
        bool saved;
    } cases[] = {
        {"a small file that fits", 300, false, true},
        {"a small file on a full disk, which stays in the write buffer", 300, true, false},
        {"a file larger than the write buffer on a full disk", 40000, true, false},
        {"a file larger than the disk", 100000, false, false},
    };
    for (const auto& c : cases) {
        const QString path = m_diskDir + "/settings.json";
        {
            QFile old(path);
            ASSERT_TRUE(old.open(QIODevice::WriteOnly));
            ASSERT_EQ(old.write("old"), 3);
        }
        // The disk is filled after "old" is written, so the old content is already stored.
        if (c.fillFirst) {
            ASSERT_TRUE(testsupport::SmallDisk::fill(m_diskDir + "/fill")) << c.what;
        }

        const QByteArray bytes(c.size, 'n');
        QSaveFile file(path);
        ASSERT_TRUE(file.open(QIODevice::WriteOnly)) << c.what;
        EXPECT_EQ(platform::writeWhole(file, bytes), c.saved) << c.what;
        // After a failed save the target still reads "old", not a partly written copy.
        EXPECT_EQ(read(path), c.saved ? bytes : QByteArray("old")) << c.what;
        if (!c.saved) {
            EXPECT_FALSE(file.errorString().isEmpty()) << c.what;
        }

        // The filler is removed before the listing, so any file left apart from the target can
        // only come from the save. It also frees the disk for the next case.
        QFile::remove(m_diskDir + "/fill");
        // Only the file itself: no half-written save file is left behind.
        EXPECT_EQ(QDir(m_diskDir).entryList(QDir::Files | QDir::Hidden), QStringList{"settings.json"}) << c.what;
        // The next case writes its own "old" file again.
        QFile::remove(path);
    }
}

} // namespace
