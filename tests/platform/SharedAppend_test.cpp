/*
 * Tests a file opened so that several writers append to it, and isStillAt, which tells whether an
 * open file is still the file found at a path. Files live in the test home folder and are removed
 * first, so each test starts without them.
 */
#include "platform/SharedAppend.h"
#include "tests/support/TestMain.h"

#include <QDir>
#include <QFile>
#include <gtest/gtest.h>

namespace {

QByteArray readAll(const QString& path)
{
    QFile f(path);
    return f.open(QIODevice::ReadOnly) ? f.readAll() : QByteArray();
}

TEST(SharedAppend, CreatesTheFileAndAppendsAtItsEnd)
{
    const QString path = testsupport::homeDir() + "/append.log";
    QFile::remove(path);
    QFile a;
    ASSERT_TRUE(platform::openSharedAppend(a, path));
    a.write("one\n");
    // Flushed so that the bytes are in the file before they are read through another handle.
    a.flush();
    EXPECT_EQ(readAll(path), "one\n");

    // A second writer on the same file: each write lands at the end, whoever wrote before.
    QFile b;
    ASSERT_TRUE(platform::openSharedAppend(b, path));
    b.write("two\n");
    b.flush();
    // Although a last wrote after "one", append mode puts "three" after b's "two".
    a.write("three\n");
    a.flush();
    EXPECT_EQ(readAll(path), "one\ntwo\nthree\n");
    // 4 + 4 + 6 bytes from the three writes.
    EXPECT_EQ(a.size(), 14);
}

TEST(SharedAppend, TellsWhetherTheOpenFileIsStillAtItsPath)
{
    const QString path = testsupport::homeDir() + "/moved.log";
    QFile::remove(path);
    QFile f;
    ASSERT_TRUE(platform::openSharedAppend(f, path));
    EXPECT_TRUE(platform::isStillAt(f, path));
    // After the rename, path no longer names f's file. A new file created at path is a different
    // file too.
    ASSERT_TRUE(QFile::rename(path, path + ".1"));
    EXPECT_FALSE(platform::isStillAt(f, path));
    QFile other(path);
    ASSERT_TRUE(other.open(QIODevice::WriteOnly));
    EXPECT_FALSE(platform::isStillAt(f, path));
    // The open file is found under its new name.
    EXPECT_TRUE(platform::isStillAt(f, path + ".1"));
    f.close();
    // A closed file matches no path.
    EXPECT_FALSE(platform::isStillAt(f, path + ".1"));
}

TEST(SharedAppend, FailsWithoutAFolderAndLeavesTheFileClosed)
{
    // An empty path, a path in a missing folder, and a path that is an existing folder.
    const QString cases[] = {"", testsupport::homeDir() + "/missing/folder/append.log", testsupport::homeDir()};
    for (const QString& path : cases) {
        QFile f;
        EXPECT_FALSE(platform::openSharedAppend(f, path)) << qPrintable(path);
        EXPECT_FALSE(f.isOpen()) << qPrintable(path);
    }
}

} // namespace
