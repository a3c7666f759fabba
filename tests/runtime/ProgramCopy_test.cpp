/*
 * Exercises copying this test program into a Kestrane folder, installing into one, and exporting a
 * standalone copy out of one, with each operation running in a separate copy of the test
 * executable. The fixtures build a standalone Tintrel layout under m_tool and a Kestrane layout
 * under m_host. run() then starts a copy of this program with the ProgramCopyChild.* pattern and
 * passes the action, its argument and the move calls that should fail through environment
 * variables. The child calls the matching orvik function and writes a report holding ok and error.
 * The parent checks that message word for word and compares file snapshots taken before and after.
 * Every Qt version case is derived from the build's own Qt version.
 */
#include "platform/FileMove.h"
#include "runtime/BuildInfo.h"
#include "runtime/ProgramCopy.h"
#include "tests/platform/support/SpecialFiles.h"
#include "tests/runtime/support/ToolCopy.h"

#include <QCoreApplication>
#include <QDir>
#include <QFile>
#include <QFileInfo>
#include <QJsonArray>
#include <QJsonDocument>
#include <QSet>
#include <QTemporaryDir>
#include <gtest/gtest.h>

namespace {

using testsupport::readFile;
using testsupport::snapshot;
using testsupport::writeFile;

// Read once, so every case below steps relative to the same built version.
const QString kBuilt = orvik::builtQtVersion();

// One step below and above the build's Qt version.
QString olderQt()
{
    const QVersionNumber v = QVersionNumber::fromString(kBuilt);
    // For a build of 6.5.3 this gives 6.5.2; for 6.5.0 the micro part cannot drop, so it gives
    // 6.4.99, which is still lower.
    return v.microVersion() > 0 ? QVersionNumber(v.majorVersion(), v.minorVersion(), v.microVersion() - 1).toString()
                                : QVersionNumber(v.majorVersion(), v.minorVersion() - 1, 99).toString();
}

QString newerQt()
{
    const QVersionNumber v = QVersionNumber::fromString(kBuilt);
    // Bumps the minor part and resets micro, so 6.5.3 becomes 6.6.0.
    return QVersionNumber(v.majorVersion(), v.minorVersion() + 1, 0).toString();
}

QString copyError(const QString& source, const QString& target)
{
    // Tests compare the whole error text, so this layout must match the message the copy reports
    // for a failed source and target pair exactly.
    return "Could not copy:\n" + source + "\n->\n" + target;
}

// In a copy of this program: runs the action the parent names and reports its outcome.
TEST(ProgramCopyChild, DISABLED_Run)
{
    // The child is a fresh process, so it needs its tool info set before any orvik call.
    orvik::setToolInfo(testsupport::tintrelInfo());
    const QString action = qEnvironmentVariable("TINTREL_CHILD_ACTION");
    const QString arg = qEnvironmentVariable("TINTREL_CHILD_ARG");
    QString error;
    bool ok = false;
    if (action == "copyProgram") {
        QSet<int> failing;
        // TINTREL_FAIL_MOVE_AT is a comma list of 1-based call numbers, so "4,6" fails the fourth
        // and sixth moves, and an empty value fails none.
        for (const QString& n : qEnvironmentVariable("TINTREL_FAIL_MOVE_AT").split(',', Qt::SkipEmptyParts))
            failing.insert(n.toInt());
        int calls = 0;
        ok = orvik::copyProgram(arg, error, [&](const QString& from, const QString& to) {
            // calls is incremented before the lookup, so the first move is call 1. A listed call
            // returns false without moving anything.
            return !failing.contains(++calls) && platform::moveReplacing(from, to);
        });
    } else if (action == "installInto") {
        ok = orvik::installInto(arg, &error);
    } else if (action == "exportTool") {
        ok = orvik::exportTool(arg, &error);
    }
    // Written for every action; an unknown action reports ok false with an empty error.
    testsupport::writeChildReport({{"ok", ok}, {"error", error}});
}

class ProgramCopyTest : public testsupport::LayoutTest {
protected:
    // A standalone Tintrel with its settings, and a Kestrane of the build's Qt.
    void makeLayouts()
    {
        // Both trees are wiped so that each loop iteration in a test starts from the same layout.
        QDir(m_tool).removeRecursively();
        QDir(m_host).removeRecursively();
        writeFile(m_tool + "/Tintrel.sh", "launcher");
        writeFile(m_tool + "/Tintrel.json", "standalone settings");
        testsupport::makeKestrane(m_host, kBuilt);
    }

    // Runs action with arg in a copy of this program at exe (the standalone one unless given).
    QJsonObject run(const QString& action, const QString& arg, const QString& failAt = {}, QString exe = {})
    {
        // Defaults to the standalone copy; the export tests pass the installed one instead.
        if (exe.isEmpty())
            exe = m_tool + "/bin/Tintrel";
        return testsupport::runInCopy(
            exe, "ProgramCopyChild.*",
            {{"TINTREL_CHILD_ACTION", action}, {"TINTREL_CHILD_ARG", arg}, {"TINTREL_FAIL_MOVE_AT", failAt}});
    }
};

TEST(ProgramCopy, QtVersionOfKestrane)
{
    QTemporaryDir dir;
    // An empty library means makeKestrane writes no Qt core library, so the version reads as empty
    // and the message names the path it looked for.
    const struct {
        QString library; // in bin; empty: none
        bool compatible;
        QString message;
    } cases[] = {
        {olderQt(), false,
         QString("Kestrane uses Qt %1, Tintrel needs Qt %2. Please update Kestrane first.").arg(olderQt(), kBuilt)},
        {kBuilt, true, ""},
        {newerQt(), true, ""},
        {"", false, "The Qt version of Kestrane could not be determined:\n" + dir.path() + "/X/bin/libQt6Core.so.6"},
    };
    orvik::setToolInfo(testsupport::tintrelInfo());
    for (const auto& c : cases) {
        const QString root = dir.path() + "/X";
        QDir(root).removeRecursively();
        testsupport::makeKestrane(root, c.library);
        // The version read back must equal the one written, or be empty when none was written.
        EXPECT_EQ(orvik::kestraneQtVersion(root).toString(), c.library);
        QString error;
        EXPECT_EQ(orvik::qtCompatible(root, error), c.compatible) << c.library.toStdString();
        EXPECT_EQ(error, c.message);
    }
}

TEST_F(ProgramCopyTest, ReplacesAnOlderCopyAndKeepsTheInstallationsSettings)
{
    // The installed program must match this running executable byte for byte.
    const QByteArray program = readFile(QCoreApplication::applicationFilePath());
    // false installs into a bare Kestrane; true puts an older install in place first, with its own
    // settings and a leftover backup.
    for (const bool older : {false, true}) {
        makeLayouts();
        if (older) {
            writeFile(m_host + "/Tintrel.sh", "old launcher");
            writeFile(m_host + "/bin/Tintrel", "old program");
            writeFile(m_host + "/Tintrel/Tintrel.json", "host settings");
            writeFile(m_host + "/bin/Tintrel.old", "left over");
        }
        const QJsonObject r = run("copyProgram", m_host);
        ASSERT_TRUE(testsupport::childRan(r)) << older;
        ASSERT_TRUE(r.value("ok").toBool()) << older << r.value("error").toString().toStdString();
        EXPECT_EQ(readFile(m_host + "/Tintrel.sh"), "launcher");
        EXPECT_TRUE(readFile(m_host + "/bin/Tintrel") == program) << older;
        EXPECT_TRUE(QFileInfo(m_host + "/bin/Tintrel").isExecutable());
        // Existing host settings survive; without them, the standalone settings are carried into
        // Kestrane's Tintrel folder.
        EXPECT_EQ(readFile(m_host + "/Tintrel/Tintrel.json"), older ? "host settings" : "standalone settings");
        // No staging or backup file may remain, including the Tintrel.old that was seeded before
        // the copy.
        for (const QString& path : snapshot(m_host).keys())
            EXPECT_FALSE(path.endsWith(".new") || path.endsWith(".old")) << path.toStdString();
    }
}

// Every failure leaves the installation as it was and names the pair that failed.
TEST_F(ProgramCopyTest, FailuresPutEverythingBack)
{
    const struct {
        const char* what;
        bool older;             // an older Tintrel is installed
        const char* obstacle;   // a folder holding a file put there before the copy
        const char* failMoveAt; // calls of the replacing move that fail
        // Index into sources and targets below: 0 is the launcher, 1 is the program.
        int failingPair;
    } cases[] = {
        {"launcher missing in the tool root", true, nullptr, "", 0},
        {"a folder at a staging name", true, "bin/Tintrel.new", "", 1},
        {"a folder at a backup name", true, "bin/Tintrel.old", "", 1},
        {"the second file's move fails", true, nullptr, "4", 1},
        {"the second file's move fails, nothing installed before", false, nullptr, "2", 1},
    };
    for (const auto& c : cases) {
        makeLayouts();
        if (c.older) {
            writeFile(m_host + "/Tintrel.sh", "old launcher");
            writeFile(m_host + "/bin/Tintrel", "old program");
        }
        if (c.obstacle)
            writeFile(m_host + "/" + c.obstacle + "/inside", "x");
        // Only the first case has no obstacle and no failing call; removing its source launcher
        // makes pair 0 fail.
        if (c.failingPair == 0 && !c.obstacle && QString(c.failMoveAt).isEmpty())
            QFile::remove(m_tool + "/Tintrel.sh");
        // A rollback must restore the host exactly, obstacle folders included, so the whole tree
        // is compared.
        const QMap<QString, QByteArray> before = snapshot(m_host);
        const QJsonObject r = run("copyProgram", m_host, c.failMoveAt);
        ASSERT_TRUE(testsupport::childRan(r)) << c.what;
        EXPECT_FALSE(r.value("ok").toBool()) << c.what;
        const QString sources[] = {m_tool + "/Tintrel.sh", m_tool + "/bin/Tintrel"};
        const QString targets[] = {m_host + "/Tintrel.sh", m_host + "/bin/Tintrel"};
        EXPECT_EQ(r.value("error").toString(), copyError(sources[c.failingPair], targets[c.failingPair])) << c.what;
        EXPECT_EQ(snapshot(m_host), before) << c.what;
    }
}

// A backup that cannot be moved back is the only copy of the old file: it stays and the message names it.
TEST_F(ProgramCopyTest, ABackupThatCannotGoBackIsKept)
{
    makeLayouts();
    writeFile(m_host + "/Tintrel.sh", "old launcher");
    writeFile(m_host + "/bin/Tintrel", "old program");
    // moves: launcher to .old, new launcher in, program to .old, new program in (fails), the two moves back
    const QJsonObject r = run("copyProgram", m_host, "4,6");
    ASSERT_TRUE(testsupport::childRan(r));
    EXPECT_FALSE(r.value("ok").toBool());
    // The kept backup is appended to the usual copy error so the user can find the old launcher.
    EXPECT_EQ(r.value("error").toString(), copyError(m_tool + "/bin/Tintrel", m_host + "/bin/Tintrel") +
                                               "\nThe previous file was kept as " + m_host + "/Tintrel.sh.old.");
    EXPECT_EQ(readFile(m_host + "/Tintrel.sh.old"), "old launcher");
    EXPECT_EQ(readFile(m_host + "/bin/Tintrel"), "old program");
    EXPECT_FALSE(QFileInfo::exists(m_host + "/bin/Tintrel.old"));
    EXPECT_FALSE(QFileInfo::exists(m_host + "/bin/Tintrel.new"));
}

TEST_F(ProgramCopyTest, InstallIntoRefusals)
{
    const struct {
        const char* what;
        QString folder;
        QString qt;
        QString message;
    } cases[] = {
        {"empty", "  ", kBuilt, "No Kestrane found in ."},
        {"no Kestrane there", m_root + "/Tools", kBuilt, "No Kestrane found in " + m_root + "/Tools."},
        {"Qt too old", m_host, olderQt(),
         QString("Kestrane uses Qt %1, Tintrel needs Qt %2. Please update Kestrane first.").arg(olderQt(), kBuilt)},
        {"Qt unreadable", m_host, "",
         "The Qt version of Kestrane could not be determined:\n" + m_host + "/bin/libQt6Core.so.6"},
    };
    for (const auto& c : cases) {
        makeLayouts();
        // The host is rebuilt with this case's Qt version; an empty version leaves no Qt core
        // library to read.
        QDir(m_host).removeRecursively();
        testsupport::makeKestrane(m_host, c.qt);
        // A refusal must not touch the host at all.
        const QMap<QString, QByteArray> before = snapshot(m_host);
        const QJsonObject r = run("installInto", c.folder);
        ASSERT_TRUE(testsupport::childRan(r)) << c.what;
        EXPECT_FALSE(r.value("ok").toBool()) << c.what;
        EXPECT_EQ(r.value("error").toString(), c.message) << c.what;
        EXPECT_EQ(snapshot(m_host), before) << c.what;
    }
    // From inside the installation itself: nothing is copied.
    makeLayouts();
    writeFile(m_host + "/Tintrel.sh", "installed launcher");
    ASSERT_TRUE(QFile::copy(QCoreApplication::applicationFilePath(), m_host + "/bin/Tintrel"));
    const QMap<QString, QByteArray> before = snapshot(m_host);
    // The copy runs from the host's own bin folder, and the trailing slash must not stop the
    // folder from being recognised as the one it runs from.
    const QJsonObject r = run("installInto", m_host + "/", {}, m_host + "/bin/Tintrel");
    ASSERT_TRUE(testsupport::childRan(r));
    EXPECT_EQ(r.value("error").toString(), "Tintrel already runs from this Kestrane folder.");
    EXPECT_EQ(snapshot(m_host), before);
}

TEST_F(ProgramCopyTest, InstallIntoMovesTheData)
{
    makeLayouts();
    writeFile(m_tool + "/LUTs/cam1.cube", "mine");
    writeFile(m_tool + "/LUTs/Stills/s.png", "still");
    writeFile(m_tool + "/LUTs/CardSets.json", R"({"cardSets": [{"name": "Mine", "zoom": 1}]})");
    writeFile(m_host + "/LUTs/cam1.cube", "theirs");
    writeFile(m_host + "/LUTs/CardSets.json", R"({"cardSets": [{"name": "Theirs", "zoom": 1}], "version": 2})");
    // Surrounding spaces and a trailing slash in the folder are accepted.
    const QJsonObject r = run("installInto", " " + m_host + "/ ");
    ASSERT_TRUE(testsupport::childRan(r));
    ASSERT_TRUE(r.value("ok").toBool()) << r.value("error").toString().toStdString();
    EXPECT_EQ(readFile(m_host + "/Tintrel.sh"), "launcher");
    EXPECT_EQ(readFile(m_host + "/Tintrel/Tintrel.json"), "standalone settings");
    // On a name clash the host keeps its file, and the moved one gets a " (2)" suffix before the
    // extension.
    EXPECT_EQ(readFile(m_host + "/LUTs/cam1.cube"), "theirs");
    EXPECT_EQ(readFile(m_host + "/LUTs/cam1 (2).cube"), "mine");
    EXPECT_EQ(readFile(m_host + "/LUTs/Stills/s.png"), "still");
    const QJsonObject sets = QJsonDocument::fromJson(readFile(m_host + "/LUTs/CardSets.json")).object();
    // Card sets are merged, one from each side, and the host's version field is kept.
    EXPECT_EQ(sets.value("cardSets").toArray().size(), 2);
    EXPECT_EQ(sets.value("version").toInt(), 2);
    // The tool's LUTs tree ends up empty because data is moved, not copied.
    EXPECT_TRUE(snapshot(m_tool + "/LUTs").isEmpty());
}

TEST_F(ProgramCopyTest, InstallIntoReportsADataFileThatCannotMove)
{
    makeLayouts();
    writeFile(m_tool + "/LUTs/Stills/s.png", "still");
    // A file named Stills blocks the Stills folder, so the still image cannot be moved into it.
    writeFile(m_host + "/LUTs/Stills", "a file where the folder should be");
    const QJsonObject r = run("installInto", m_host);
    ASSERT_TRUE(testsupport::childRan(r));
    EXPECT_FALSE(r.value("ok").toBool());
    EXPECT_EQ(r.value("error").toString(), "Some files could not be moved:\n" + m_tool + "/LUTs/Stills/s.png");
    // A file that could not move stays where it was.
    EXPECT_EQ(readFile(m_tool + "/LUTs/Stills/s.png"), "still");
}

class ExportTest : public ProgramCopyTest {
protected:
    // Tintrel installed in Kestrane, with Qt's libraries and plugins in Kestrane's bin folder.
    void makeInstalled()
    {
        makeLayouts();
        writeFile(m_host + "/Tintrel.sh", "installed launcher");
        QFile::copy(QCoreApplication::applicationFilePath(), installedExe());
        writeFile(m_host + "/Tintrel/Tintrel.json", "host settings");
        // Only the Qt and compiler runtime libraries are expected in the export; libOther is left
        // behind.
        for (const char* lib : {"libQt6Core.so.6", "libQt6Gui.so.6", "libQt6Widgets.so.6", "libgcc_s.so.1",
                                "libstdc++.so.6", "libOther.so.1"})
            writeFile(m_host + "/bin/" + lib, lib);
        // Of the plugin folder, regular files and sub-folders are expected in the export, while
        // the hidden file and the FIFO are not.
        writeFile(m_host + "/bin/platforms/libqoffscreen.so", "offscreen");
        writeFile(m_host + "/bin/platforms/.hidden", "hidden");
        writeFile(m_host + "/bin/platforms/sub/deep.so", "deep");
        // A plugin folder the export does not recognise is not copied.
        writeFile(m_host + "/bin/unknownplugins/x.so", "x");
        testsupport::makeFifo(m_host + "/bin/platforms/pipe");
        writeFile(m_host + "/LUTs/cam1.cube", "lut");
        writeFile(m_host + "/LUTs/CardSets.json", R"({"cardSets": []})");
    }
    QString installedExe() const { return m_host + "/bin/Tintrel"; }
};

TEST_F(ExportTest, RefusesTargetsInsideKestrane)
{
    makeInstalled();
    QDir().mkpath(m_root + "/Out");
    // Out/Tintrel links into the host's LUTs. Exporting to Out writes into Out/Tintrel, so that
    // target resolves inside Kestrane.
    QFile::link(m_host, m_root + "/HostLink");
    QFile::link(m_host + "/LUTs", m_root + "/Out/Tintrel");
    const QString inside = "The target folder lies inside this Kestrane folder:\n%1\nPlease choose a folder "
                           "outside of it.";
    QString upper = m_host + "/Sub";
    // Only the letter case of the host folder's name differs, and this target must still be
    // refused.
    upper.replace("/K/", "/k/");
    const struct {
        const char* what;
        QString folder;
        QString message;
    } cases[] = {
        {"no folder", " ", "No target folder given."},
        {"the root", m_root + "/Tools/../K/", QString(inside).arg(m_host)},
        {"a sub-folder", m_host + "/Exports", QString(inside).arg(m_host + "/Exports")},
        {"a sub-folder in other letter case", upper, QString(inside).arg(upper)},
        {"a link to the root", m_root + "/HostLink", QString(inside).arg(m_root + "/HostLink")},
        {"an export folder that links into it", m_root + "/Out", QString(inside).arg(m_root + "/Out")},
    };
    for (const auto& c : cases) {
        // A refused export must leave the host unchanged.
        const QMap<QString, QByteArray> before = snapshot(m_host);
        const QJsonObject r = run("exportTool", c.folder, {}, installedExe());
        ASSERT_TRUE(testsupport::childRan(r)) << c.what;
        EXPECT_FALSE(r.value("ok").toBool()) << c.what;
        EXPECT_EQ(r.value("error").toString(), c.message) << c.what;
        EXPECT_EQ(snapshot(m_host), before) << c.what;
    }
    // A relative folder is taken from the working folder the caller gave, here Kestrane's root.
    const QString saved = QDir::currentPath();
    // The working folder is set here so the child inherits it. It is restored before the first
    // ASSERT, so a failing check cannot leave it changed.
    ASSERT_TRUE(QDir::setCurrent(m_host));
    const QJsonObject relative = run("exportTool", "Exports", {}, installedExe());
    QDir::setCurrent(saved);
    ASSERT_TRUE(testsupport::childRan(relative));
    EXPECT_EQ(relative.value("error").toString(), QString(inside).arg(m_host + "/Exports"));
    // The refusal comes before any folder is created.
    EXPECT_FALSE(QFileInfo::exists(m_host + "/Exports"));
    // A standalone copy has nothing to export.
    const QJsonObject r = run("exportTool", m_root + "/Elsewhere");
    ASSERT_TRUE(testsupport::childRan(r));
    EXPECT_EQ(r.value("error").toString(), "This program does not run from a Kestrane folder.");
    EXPECT_FALSE(QFileInfo::exists(m_root + "/Elsewhere"));
}

TEST_F(ExportTest, CreatesAStandaloneCopy)
{
    makeInstalled();
    // A settings file left by an earlier export is replaced by the host's settings.
    writeFile(m_root + "/Out/Tintrel/Tintrel.json", "left by an earlier export");
    const QJsonObject r = run("exportTool", m_root + "/Out/", {}, installedExe());
    ASSERT_TRUE(testsupport::childRan(r));
    ASSERT_TRUE(r.value("ok").toBool()) << r.value("error").toString().toStdString();
    // "<folder>" marks a directory in the snapshot, and the paths are relative to Out/Tintrel.
    QMap<QString, QByteArray> expected{
        {"Tintrel.sh", "installed launcher"},
        {"Tintrel.json", "host settings"},
        {"bin", "<folder>"},
        {"bin/libQt6Core.so.6", "libQt6Core.so.6"},
        {"bin/libQt6Gui.so.6", "libQt6Gui.so.6"},
        {"bin/libQt6Widgets.so.6", "libQt6Widgets.so.6"},
        {"bin/libgcc_s.so.1", "libgcc_s.so.1"},
        {"bin/libstdc++.so.6", "libstdc++.so.6"},
        {"bin/platforms", "<folder>"},
        {"bin/platforms/libqoffscreen.so", "offscreen"},
        {"bin/platforms/sub", "<folder>"},
        {"bin/platforms/sub/deep.so", "deep"},
        {"LUTs", "<folder>"},
        {"LUTs/cam1.cube", "lut"},
        {"LUTs/CardSets.json", R"({"cardSets": []})"},
    };
    QMap<QString, QByteArray> found = snapshot(m_root + "/Out/Tintrel");
    // The program's bytes are those of the installed executable, so it is taken out and compared
    // separately before the rest is matched.
    EXPECT_EQ(found.take("bin/Tintrel"), snapshot(m_host).value("bin/Tintrel"));
    EXPECT_EQ(found, expected);
    // The host's own data is left in place.
    EXPECT_EQ(readFile(m_host + "/LUTs/cam1.cube"), "lut") << "copied, not moved";
}

} // namespace
