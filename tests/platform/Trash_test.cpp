/*
 * Tests moveToTrash against a home trash under XDG_DATA_HOME. A file moves into Trash/files and
 * gets a matching .trashinfo in Trash/info. Names longer than kMaxTrashNameBytes in encoded bytes
 * are refused, a name trashed twice gets two distinct entries, and folders move whole. Every
 * failure leaves the original in place and fills in an error text. Each case starts from
 * freshWorkDir, which removes the trash and makes a new, empty work folder.
 */
#include "platform/Trash.h"
#include "tests/support/TestMain.h"

#include <QDir>
#include <QFile>
#include <QFileInfo>
#include <gtest/gtest.h>

namespace {

QString trashDir()
{
    return qEnvironmentVariable("XDG_DATA_HOME") + "/Trash";
}

// A fresh work folder and no trash at all.
QString freshWorkDir()
{
    // A case may leave a plain file where the trash folder goes, so the file is removed as well as
    // the folder.
    QFile::remove(trashDir());
    QDir(trashDir()).removeRecursively();
    const QString work = testsupport::homeDir() + "/work";
    QDir(work).removeRecursively();
    QDir().mkpath(work);
    return work;
}

QString makeFile(const QString& dir, const QString& name)
{
    const QString path = dir + '/' + name;
    QFile f(path);
    EXPECT_TRUE(f.open(QIODevice::WriteOnly)) << qPrintable(path);
    f.write("x");
    return path;
}

TEST(Trash, MovesFilesWithOddAndLongNamesIntoTheHomeTrash)
{
    // Names with shell and URL special characters, a newline, a leading dash, 100 two-byte
    // characters, and exactly the byte limit.
    const QString names[] = {
        "Cam1-241214-1530.png",
        "odd %20 #1 [a] 'b' \"c\" $HOME; *?.png",
        "line\nbreak.png",
        "-leading-dash",
        QString(100, QChar(0xFC)) + ".png", // 204 bytes encoded
        QString(platform::kMaxTrashNameBytes, 'a'),
    };
    for (const QString& name : names) {
        const QString work = freshWorkDir();
        const QString path = makeFile(work, name);
        const platform::TrashResult r = platform::moveToTrash(path);
        ASSERT_TRUE(r.ok) << qPrintable(name) << ": " << qPrintable(r.error);
        EXPECT_FALSE(QFileInfo::exists(path)) << qPrintable(name);
        // The trashed item sits directly in the files folder of the trash.
        EXPECT_EQ(QFileInfo(r.trashedPath).absolutePath(), trashDir() + "/files") << qPrintable(name);
        EXPECT_TRUE(QFileInfo::exists(r.trashedPath)) << qPrintable(name);
        // The info file is named after the trashed name plus .trashinfo, so the two can be paired.
        const QString info = trashDir() + "/info/" + QFileInfo(r.trashedPath).fileName() + ".trashinfo";
        EXPECT_TRUE(QFileInfo::exists(info)) << qPrintable(name);
    }
}

TEST(Trash, RefusesNamesTooLongForTheTrashAndKeepsTheFile)
{
    // One byte over the limit, 250 bytes, and 242 bytes in 121 characters. The limit counts
    // encoded bytes, not characters, since 204 bytes passed above.
    const QString names[] = {
        QString(platform::kMaxTrashNameBytes + 1, 'a'), QString(250, 'b'),
        QString(121, QChar(0xFC)), // 121 characters, 242 bytes
    };
    for (const QString& name : names) {
        const QString path = makeFile(freshWorkDir(), name);
        const platform::TrashResult r = platform::moveToTrash(path);
        EXPECT_FALSE(r.ok) << name.size();
        EXPECT_FALSE(r.error.isEmpty()) << name.size();
        // A refused name leaves the file where it was.
        EXPECT_TRUE(QFileInfo::exists(path)) << name.size();
    }
}

TEST(Trash, KeepsBothWhenTheSameNameIsTrashedTwice)
{
    const QString work = freshWorkDir();
    const platform::TrashResult first = platform::moveToTrash(makeFile(work, "a.png"));
    const platform::TrashResult second = platform::moveToTrash(makeFile(work, "a.png"));
    ASSERT_TRUE(first.ok && second.ok);
    // The second a.png is stored under a different name, so neither overwrites the other.
    EXPECT_NE(first.trashedPath, second.trashedPath);
    EXPECT_TRUE(QFileInfo::exists(first.trashedPath));
    EXPECT_TRUE(QFileInfo::exists(second.trashedPath));
}

TEST(Trash, MovesAFolder)
{
    const QString folder = freshWorkDir() + "/old copy";
    QDir().mkpath(folder);
    makeFile(folder, "inside.txt");
    const platform::TrashResult r = platform::moveToTrash(folder);
    ASSERT_TRUE(r.ok) << qPrintable(r.error);
    EXPECT_FALSE(QFileInfo::exists(folder));
    // The folder's contents move with it.
    EXPECT_TRUE(QFileInfo::exists(r.trashedPath + "/inside.txt"));
}

TEST(Trash, ABrokenTrashGivesAFailureAndKeepsTheFile)
{
    // Each case puts a plain file where the trash needs a folder.
    const char* const blockers[] = {"", "/files", "/info"};
    for (const char* blocker : blockers) {
        const QString path = makeFile(freshWorkDir(), "still.png");
        // For the files and info cases the trash folder must exist to hold the blocking file. For
        // "" the blocking file takes the trash path itself.
        if (*blocker)
            QDir().mkpath(trashDir());
        const QString blockerPath = trashDir() + blocker;
        makeFile(QFileInfo(blockerPath).absolutePath(), QFileInfo(blockerPath).fileName());

        const platform::TrashResult r = platform::moveToTrash(path);
        EXPECT_FALSE(r.ok) << blocker;
        EXPECT_FALSE(r.error.isEmpty()) << blocker;
        EXPECT_TRUE(QFileInfo::exists(path)) << blocker;
        // The blocking file is neither replaced nor removed.
        EXPECT_TRUE(QFileInfo(blockerPath).isFile()) << blocker;
    }
    // Clears the last blocking file so that later tests find no broken trash.
    freshWorkDir();
}

TEST(Trash, RefusesWhatIsNoFile)
{
    // A missing file, an empty path, and the root folder.
    const QString cases[] = {freshWorkDir() + "/nothing.png", "", "/"};
    for (const QString& path : cases) {
        const platform::TrashResult r = platform::moveToTrash(path);
        EXPECT_FALSE(r.ok) << qPrintable(path);
        EXPECT_FALSE(r.error.isEmpty()) << qPrintable(path);
    }
}

} // namespace
