/*
 * Tests platform::moveReplacing and moveWithoutReplacing within one folder and, through
 * SmallDiskTest, onto a separate small file system where the move has to copy. Cases check which
 * file survives a refused move, that FIFOs are never opened, and that a failed copy leaves the
 * source whole and no partial target.
 */
#include "platform/FileMove.h"
#include "tests/platform/support/SmallDisk.h"
#include "tests/platform/support/SpecialFiles.h"

#include <QDir>
#include <QFile>
#include <QTemporaryDir>
#include <gtest/gtest.h>

namespace {

// An ASSERT in a void helper returns only from the helper; the calling test goes on.
void write(const QString& path, const QByteArray& bytes)
{
    QFile f(path);
    ASSERT_TRUE(f.open(QIODevice::WriteOnly));
    f.write(bytes);
}

QByteArray read(const QString& path)
{
    QFile f(path);
    // A missing or unreadable file reads as the marker "<missing>", which no file written here
    // holds.
    return f.open(QIODevice::ReadOnly) ? f.readAll() : QByteArray("<missing>");
}

TEST(FileMove, ReplacesAnExistingFile)
{
    QTemporaryDir dir;
    const QString a = dir.path() + "/a";
    const QString b = dir.path() + "/b";
    write(a, "new");
    write(b, "old");
    ASSERT_TRUE(platform::moveReplacing(a, b));
    EXPECT_FALSE(QFile::exists(a));
    EXPECT_EQ(read(b), "new");
    // Into a free name as well.
    ASSERT_TRUE(platform::moveReplacing(b, dir.path() + "/c"));
    EXPECT_EQ(read(dir.path() + "/c"), "new");
}

TEST(FileMove, FailsAndKeepsBothWhereItCannotReplace)
{
    QTemporaryDir dir;
    const QString a = dir.path() + "/a";
    write(a, "new");
    // The subfolder makes "full" a non-empty folder, which a file cannot replace.
    QDir().mkpath(dir.path() + "/full/inside");
    const struct {
        const char* what;
        QString from;
        QString to;
    } cases[] = {
        {"a folder holding files", a, dir.path() + "/full"},
        {"a missing folder", a, dir.path() + "/missing/a"},
        {"a missing source", dir.path() + "/none", dir.path() + "/b"},
    };
    for (const auto& c : cases) {
        EXPECT_FALSE(platform::moveReplacing(c.from, c.to)) << c.what;
        EXPECT_EQ(read(a), "new") << c.what;
    }
    EXPECT_TRUE(QFileInfo(dir.path() + "/full/inside").isDir());
}

// A FIFO is moved by name; its data is never flushed, as opening it would wait for a writer.
TEST(FileMove, MovesAFifoWithoutOpeningIt)
{
    QTemporaryDir dir;
    ASSERT_TRUE(testsupport::makeFifo(dir.path() + "/pipe"));
    ASSERT_TRUE(platform::moveReplacing(dir.path() + "/pipe", dir.path() + "/moved"));
    EXPECT_TRUE(QFileInfo(dir.path() + "/moved").exists());
}

TEST(FileMove, MovesWithoutReplacing)
{
    QTemporaryDir dir;
    const QString a = dir.path() + "/a";
    const QString b = dir.path() + "/b";
    write(a, "new");
    write(b, "old");
    EXPECT_FALSE(platform::moveWithoutReplacing(a, b));
    EXPECT_EQ(read(a), "new");
    EXPECT_EQ(read(b), "old");
    ASSERT_TRUE(platform::moveWithoutReplacing(a, dir.path() + "/c"));
    EXPECT_FALSE(QFile::exists(a));
    EXPECT_EQ(read(dir.path() + "/c"), "new");
    EXPECT_FALSE(platform::moveWithoutReplacing(dir.path() + "/none", dir.path() + "/d"));
    EXPECT_FALSE(platform::moveWithoutReplacing(b, dir.path() + "/missing/b"));
    EXPECT_EQ(read(b), "old");
}

// Bytes that differ from block to block, so that a copy cut short or shifted shows.
QByteArray pattern(int size)
{
    QByteArray bytes(size, Qt::Uninitialized);
    for (int i = 0; i < size; ++i)
        bytes[i] = char(i * 7 + i / 251);
    return bytes;
}

// The target on a small file system of its own: the move cannot rename in place and copies.
using FileMoveAcrossTest = testsupport::SmallDiskTest;

TEST_F(FileMoveAcrossTest, RemovesTheSourceOnlyOnceTheCopyIsWhole)
{
    const struct {
        const char* what;
        int size;
        bool fillFirst;
        bool moved;
    } cases[] = {
        {"a small file", 9642, false, true},
        {"larger than the space left", 100000, false, false},
        {"on a full disk", 9642, true, false},
        {"an empty file on a full disk", 0, true, true},
    };
    const QString from = m_dir.path() + "/a.cube";
    const QString to = m_diskDir + "/a.cube";
    // These include bits a umask commonly clears on creation, so equal permissions after the move
    // show that the copy carried them over.
    const QFile::Permissions permissions = QFile::ReadOwner | QFile::WriteOwner | QFile::ExeOwner | QFile::ReadGroup |
                                           QFile::WriteGroup | QFile::WriteOther; // past the umask
    for (const auto& c : cases) {
        // Each case starts with no filler and no target, so what a previous case left on the small
        // disk cannot decide this one.
        QFile::remove(m_diskDir + "/filler");
        QFile::remove(to);
        write(from, pattern(c.size));
        QFile::setPermissions(from, permissions);
        const QFile::Permissions before = QFile::permissions(from);
        // With the disk filled even a small file cannot be copied, while the empty file needs no
        // data and is expected to move.
        if (c.fillFirst) {
            ASSERT_TRUE(testsupport::SmallDisk::fill(m_diskDir + "/filler")) << c.what;
        }
        EXPECT_EQ(platform::moveWithoutReplacing(from, to), c.moved) << c.what;
        if (c.moved) {
            EXPECT_FALSE(QFile::exists(from)) << c.what;
            // Comparing the whole contents catches a copy cut short by the full disk.
            EXPECT_TRUE(read(to) == pattern(c.size)) << c.what;
            EXPECT_EQ(QFile::permissions(to), before) << c.what;
        } else {
            EXPECT_TRUE(read(from) == pattern(c.size)) << c.what << ": the source as it was";
            EXPECT_FALSE(QFile::exists(to)) << c.what << ": no partial copy";
        }
    }
}

TEST_F(FileMoveAcrossTest, NeverReplacesAndNeverOpensASpecialFile)
{
    const QString a = m_dir.path() + "/a";
    write(a, "new");
    write(m_diskDir + "/a", "old");
    EXPECT_FALSE(platform::moveWithoutReplacing(a, m_diskDir + "/a"));
    EXPECT_EQ(read(a), "new");
    EXPECT_EQ(read(m_diskDir + "/a"), "old");
    // Opening the FIFO would wait for a writer.
    ASSERT_TRUE(testsupport::makeFifo(m_dir.path() + "/pipe"));
    // On the other file system the FIFO cannot just be renamed, so the move must fail and leave
    // the FIFO where it was.
    EXPECT_FALSE(platform::moveWithoutReplacing(m_dir.path() + "/pipe", m_diskDir + "/pipe"));
    EXPECT_TRUE(QFileInfo(m_dir.path() + "/pipe").exists());
    EXPECT_FALSE(QFileInfo(m_diskDir + "/pipe").exists());
}

} // namespace
