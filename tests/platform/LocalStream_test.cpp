/*
 * Tests pipeSocketPath, which puts a socket name into TINTREL_PIPE_DIR or, when that is empty,
 * unset or relative, into XDG_RUNTIME_DIR, and LocalStream::open where nothing listens.
 */
#include "platform/LocalStream.h"

#include "tests/support/EnvGuard.h"

#include <QDir>
#include <QFile>
#include <QTemporaryDir>
#include <gtest/gtest.h>

namespace {

using testsupport::EnvGuard;

TEST(LocalStream, SocketPathsStayInsideTheirFolder)
{
    EnvGuard pipeDir("TINTREL_PIPE_DIR");
    QTemporaryDir dir;
    qputenv("TINTREL_PIPE_DIR", QFile::encodeName(dir.path()));
    // cleanPath gives the folder without a trailing or doubled slash, the form the joined path is
    // expected in.
    const QByteArray folder = QFile::encodeName(QDir::cleanPath(dir.path()));
    EXPECT_EQ(platform::pipeSocketPath("cam-1.pipe"), folder + "/cam-1.pipe");
    EXPECT_EQ(platform::pipeSocketPath("..."), folder + "/...");

    // Empty names, dot entries, a slash or an embedded NUL would not name a single file inside the
    // folder, so each gives an empty path.
    const QString refused[] = {"", ".", "..", "a/b", "/abs", QString("a") + QChar(0) + "b"};
    for (const QString& name : refused)
        EXPECT_TRUE(platform::pipeSocketPath(name).isEmpty()) << name.toStdString();

    // sun_path holds 107 bytes and the closing NUL.
    const int room = 107 - folder.size() - 1;
    ASSERT_GT(room, 2);
    EXPECT_EQ(platform::pipeSocketPath(QString(room, 'x')).size(), 107);
    EXPECT_TRUE(platform::pipeSocketPath(QString(room + 1, 'x')).isEmpty());
    // (room + 2) / 2 characters of two bytes each make room + 1 or room + 2 bytes, one more than
    // fits, though the character count is within room.
    EXPECT_TRUE(platform::pipeSocketPath(QString((room + 2) / 2, QChar(0xE9))).isEmpty()) << "two bytes each in UTF-8";
}

TEST(LocalStream, WithoutAnAbsolutePipeFolderTheUsersRuntimeFolderIsUsed)
{
    EnvGuard pipeDir("TINTREL_PIPE_DIR");
    EnvGuard xdg("XDG_RUNTIME_DIR");
    QTemporaryDir runtime;
    qputenv("XDG_RUNTIME_DIR", QFile::encodeName(runtime.path()));
    const QByteArray expected = QFile::encodeName(QDir::cleanPath(runtime.path())) + "/cam";
    for (const char* value : {"", "relative/pipes"}) {
        qputenv("TINTREL_PIPE_DIR", value);
        EXPECT_EQ(platform::pipeSocketPath("cam"), expected) << value;
    }
    qunsetenv("TINTREL_PIPE_DIR");
    EXPECT_EQ(platform::pipeSocketPath("cam"), expected);
}

TEST(LocalStream, NothingListeningIsMissing)
{
    QTemporaryDir dir;
    platform::LocalStream stream;
    EXPECT_EQ(stream.open(QFile::encodeName(dir.path() + "/none")), platform::LocalStream::Open::Missing);
    EXPECT_EQ(stream.open({}), platform::LocalStream::Open::Missing);
    QFile plain(dir.path() + "/file");
    ASSERT_TRUE(plain.open(QIODevice::WriteOnly));
    EXPECT_EQ(stream.open(QFile::encodeName(plain.fileName())), platform::LocalStream::Open::Missing);
}

} // namespace
