/*
 * Tests how the user runtime folder is chosen. XDG_RUNTIME_DIR is used when it holds an absolute
 * path. Otherwise a per-user folder inside TMPDIR is used, created with mode 0700 and refused once
 * others may enter it.
 */
#include "platform/RuntimeDir.h"

#include "tests/support/EnvGuard.h"

#include <QDir>
#include <QFileInfo>
#include <QTemporaryDir>
#include <gtest/gtest.h>

#include <sys/stat.h>
#include <unistd.h>

namespace {

using testsupport::EnvGuard;

TEST(RuntimeDir, TakesXdgRuntimeDirWhenItIsAnAbsoluteFolder)
{
    EnvGuard guard("XDG_RUNTIME_DIR");
    QTemporaryDir dir;
    qputenv("XDG_RUNTIME_DIR", dir.path().toLocal8Bit());
    EXPECT_EQ(platform::userRuntimeDir(), QDir::cleanPath(dir.path()));
}

TEST(RuntimeDir, OtherwiseAPrivateFolderInTheTemporaryFolder)
{
    EnvGuard xdg("XDG_RUNTIME_DIR");
    EnvGuard tmp("TMPDIR");
    QTemporaryDir temp;
    qputenv("TMPDIR", temp.path().toLocal8Bit());
    // The name ends in the effective user id, so users who share one temporary folder get separate
    // folders.
    const QString expected = QDir::cleanPath(temp.path()) + "/tintrel-" + QString::number(::geteuid());
    // An empty value and a relative value both fall back to the temporary folder.
    for (const char* xdgValue : {"", "relative/run"}) {
        qputenv("XDG_RUNTIME_DIR", xdgValue);
        EXPECT_EQ(platform::userRuntimeDir(), expected) << xdgValue;
    }
    struct stat st {};
    ASSERT_EQ(::stat(QFile::encodeName(expected).constData(), &st), 0);
    // Only the owner may read, write or enter the folder it creates.
    EXPECT_EQ(st.st_mode & 0777, 0700u);

    // A folder others may enter could hold a planted lock or socket: refused.
    ::chmod(QFile::encodeName(expected).constData(), 0755);
    qputenv("XDG_RUNTIME_DIR", "");
    // After the chmod to 0755 the same call gives an empty path.
    EXPECT_EQ(platform::userRuntimeDir(), QString());
}

} // namespace
