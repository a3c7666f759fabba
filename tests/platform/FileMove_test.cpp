#include "platform/FileMove.h"
#include "tests/platform/support/SpecialFiles.h"

#include <QDir>
#include <QFile>
#include <QTemporaryDir>
#include <gtest/gtest.h>

namespace {

void write(const QString& path, const QByteArray& bytes)
{
    QFile f(path);
    ASSERT_TRUE(f.open(QIODevice::WriteOnly));
    f.write(bytes);
}

QByteArray read(const QString& path)
{
    QFile f(path);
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

} // namespace
