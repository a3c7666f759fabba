/*
 * Checks the path rules of runtime/Install: clean, samePath and insideOrSame on real folders and a
 * symbolic link, how the Kestrane root is read from the registry and put into %KestraneRoot%
 * placeholders, and which locations the tool reports in each folder layout. The InstallTest
 * fixture redirects the registry to a JSON file in a temporary folder and stores the tool
 * information before each case, because kestraneRoot, dataDir and the layout queries read both.
 * Layouts cannot be staged in this process. LocationsOfEachLayout therefore places copies of this
 * program and runs the disabled InstallLayoutChild case inside each, comparing the report it
 * writes.
 */
#include "hostlib/RegistryHelper.h"
#include "runtime/Install.h"
#include "tests/platform/support/RunningCopy.h"
#include "tests/runtime/support/ToolCopy.h"

#include <QDir>
#include <QFile>
#include <QJsonObject>
#include <QTemporaryDir>
#include <gtest/gtest.h>

namespace {

using testsupport::tintrelInfo;

// When set for a child copy, makes it delete its own program file before reporting.
const char kDeleteSelfVariable[] = "TINTREL_LAYOUT_DELETE_SELF";

void touch(const QString& path)
{
    // Parent folders are created first, so a nested path works in one call; the file is left empty
    // and is closed when f goes out of scope.
    QDir().mkpath(QFileInfo(path).absolutePath());
    QFile f(path);
    ASSERT_TRUE(f.open(QIODevice::WriteOnly)) << path.toStdString();
}

// Every case gets an empty registry store and a folder for its file trees.
class InstallTest : public ::testing::Test {
protected:
    void SetUp() override
    {
        ASSERT_TRUE(m_dir.isValid());
        // The canonical path resolves any symbolic link in the temporary folder's own path, so
        // expected paths built from m_root can be compared with resolved ones.
        m_root = QFileInfo(m_dir.path()).canonicalFilePath();
        // Registry calls in this process go to this file, which does not exist yet, so each case
        // starts from an empty store.
        qputenv("TINTREL_REGISTRY_FILE", (m_root + "/Registry.json").toLocal8Bit());
        // Tool information is process-wide; storing it in every SetUp undoes changes such as the
        // one in DataDirIsEmptyWithoutADataFolder.
        orvik::setToolInfo(tintrelInfo());
    }
    // Later cases and other fixtures see the default registry again.
    void TearDown() override { qunsetenv("TINTREL_REGISTRY_FILE"); }

    // A folder that looks like a Kestrane installation.
    QString makeHostRoot(const QString& relative)
    {
        const QString root = m_root + "/" + relative;
        // Only the program file bin/Kestrane marks the folder; the Removed case shows that a bin
        // folder without the program is not enough.
        touch(root + "/bin/Kestrane");
        return root;
    }

    QTemporaryDir m_dir;
    QString m_root;
};

// The first case of a fresh process: nothing has been stored yet.
TEST(ToolInfo, EmptyUntilSetThenACopy)
{
    const orvik::ToolInfo& empty = orvik::toolInfo();
    EXPECT_TRUE(empty.name.isEmpty() && empty.version.isEmpty() && empty.dataFolder.isEmpty());
    EXPECT_TRUE(empty.mergeFiles.isEmpty() && empty.ownFilePatterns.isEmpty() && empty.ownFolders.isEmpty());
    EXPECT_TRUE(empty.programFiles.isEmpty() && empty.exportFiles.isEmpty());

    orvik::ToolInfo info = tintrelInfo();
    info.exportFiles = {"README.txt"};
    // setToolInfo keeps its own copy: changing info afterwards leaves the stored name as it was.
    orvik::setToolInfo(info);
    info.name = "changed afterwards";
    EXPECT_EQ(orvik::toolInfo().name, "Tintrel");
    EXPECT_EQ(orvik::toolInfo().mergeFiles, QStringList{"CardSets.json:cardSets"});
    EXPECT_EQ(orvik::toolInfo().exportFiles, QStringList{"README.txt"});
}

TEST(InstallPaths, Clean)
{
    // clean trims surrounding whitespace, turns backslashes into slashes, drops '.' parts,
    // repeated separators and a trailing separator, and resolves '..' against earlier parts. A
    // '..' with nothing left to cancel stays, so a/b/../../.. gives '..', while '/' and the empty
    // string stay as they are.
    const struct {
        const char* path;
        const char* cleaned;
    } cases[] = {
        {" C:\\a\\.\\x\\ ", "C:/a/x"},
        {"/opt//k/../K/", "/opt/K"},
        {"/", "/"},
        {"", ""},
        {"a/b/../../..", ".."},
        {"\t/srv/Tintrel/bin\\\n", "/srv/Tintrel/bin"},
    };
    for (const auto& c : cases)
        EXPECT_EQ(orvik::clean(c.path), QString(c.cleaned)) << "'" << c.path << "'";
}

TEST_F(InstallTest, SamePathAndInsideOrSame)
{
    touch(m_root + "/Data/x/c.txt");
    QDir().mkpath(m_root + "/Datax");
    // Link points at Data, so paths through it must compare as the same place.
    QFile::link(m_root + "/Data", m_root + "/Link");
    const QString t = m_root;
    QString tb = m_root;
    tb.replace('/', '\\');
    // samePath cleans both sides and resolves the link. It also works for paths that do not exist,
    // as the Nope cases show, and compares case-sensitively, so x and X are different.
    const struct {
        QString a;
        QString b;
        bool same;
    } same[] = {
        {t + "/Data/x", tb + "\\Data\\x\\", true},
        {t + "/Link/x", t + "/Data/x", true},
        {t + "/Data/x", t + "/Data/x/c.txt", false},
        {t + "/Nope/a", tb + "\\Nope\\.\\a\\", true},
        {t + "/Nope/a", t + "/Nope/b", false},
        // file names differ by case on this platform's file system
        {t + "/Data/x", t + "/data/X", false},
    };
    for (const auto& c : same)
        EXPECT_EQ(orvik::samePath(c.a, c.b), c.same) << c.a.toStdString() << " vs " << c.b.toStdString();

    // insideOrSame matches only at a separator, so Datax is not inside Data. Both paths must
    // exist, and '/' contains every existing path, itself included.
    const struct {
        QString path;
        QString folder;
        bool inside;
    } inside[] = {
        {t + "/Data/x/c.txt", t + "/Data", true},
        {t + "/Data", t + "/Data", true},
        {t + "/Link/x", t + "/Data", true},
        {t + "/Datax", t + "/Data", false},
        {t + "/Data", t + "/Data/x", false},
        {t + "/Data/missing", t + "/Data", false},
        {t + "/Data/x", t + "/missing", false},
        {t + "/Data/x/c.txt", "/", true},
        {"/", "/", true},
    };
    for (const auto& c : inside)
        EXPECT_EQ(orvik::insideOrSame(c.path, c.folder), c.inside)
            << c.path.toStdString() << " in " << c.folder.toStdString();
}

TEST_F(InstallTest, KestraneRootComesFromTheRegistryWhenItsProgramIsThere)
{
    const QString host = makeHostRoot("Kestrane");
    QDir().mkpath(m_root + "/Removed/bin");
    QString backslashed = host + "\\";
    backslashed.replace('/', '\\');
    // The stored value is trimmed and cleaned, and accepted only when it is absolute and holds
    // bin/Kestrane; Removed has a bin folder but no program, so it gives an empty root.
    const struct {
        const char* what;
        std::optional<QString> stored;
        QString root;
    } cases[] = {
        {"nothing registered", std::nullopt, ""},
        {"backslashes and a trailing separator", " " + backslashed + " ", host},
        {"forward slashes", host, host},
        {"a removed installation", m_root + "/Removed", ""},
        {"empty", "", ""},
        {"relative", "Kestrane", ""},
    };
    for (const auto& c : cases) {
        // Each case starts with no value, so a result never comes from the case before.
        kestrane::registry::removeValue("Software\\Kestrane", "InstallPath");
        if (c.stored) {
            ASSERT_TRUE(kestrane::registry::setString("Software\\Kestrane", "InstallPath", *c.stored)) << c.what;
        }
        EXPECT_EQ(orvik::kestraneRoot(), c.root) << c.what;
    }
    kestrane::registry::removeValue("Software\\Kestrane", "InstallPath");
    // A number stored under the same name is not taken as a path.
    ASSERT_TRUE(kestrane::registry::setDword("Software\\Kestrane", "InstallPath", 1));
    EXPECT_EQ(orvik::kestraneRoot(), QString()) << "a number";
}

TEST_F(InstallTest, ExpandRoot)
{
    const QString host = makeHostRoot("E/Kestrane");
    // The placeholder is matched without regard to case and replaced everywhere. A root passed in
    // wins over the registry and is cleaned like the rest of the result; with no root known, the
    // placeholder becomes empty and leaves /LUTs/a.cube.
    const struct {
        const char* what;
        bool registered;
        QString text;
        QString root;
        QString expanded;
    } cases[] = {
        {"nothing known", false, "%KestraneRoot%/LUTs/a.cube", "", "/LUTs/a.cube"},
        {"registry", true, "%kestraneroot%\\LUTs\\cam1.cube", "", host + "/LUTs/cam1.cube"},
        {"given root first", true, "%KESTRANEROOT%/LUTs/a.cube", "\\srv\\K\\", "/srv/K/LUTs/a.cube"},
        {"twice", true, "%KestraneRoot%;%KestraneRoot%", "/k", "/k;/k"},
        {"no placeholder", true, "C:\\LUTs\\b.cube", "", "C:/LUTs/b.cube"},
        {"unfinished placeholder", true, "%KestraneRoot/a", "", "%KestraneRoot/a"},
    };
    // The unregistered case must come first, because the loop never removes the value the later
    // cases store.
    for (const auto& c : cases) {
        if (c.registered) {
            ASSERT_TRUE(kestrane::registry::setString("Software\\Kestrane", "InstallPath", host));
        }
        EXPECT_EQ(orvik::expandRoot(c.text, c.root), c.expanded) << c.what;
    }
}

TEST_F(InstallTest, IntegratedInNeedsTheToolInTheHostsBin)
{
    const QString host = makeHostRoot("K");
    // The host has bin/Kestrane but no bin/Tintrel yet; integratedIn needs a file there, not a
    // folder.
    EXPECT_FALSE(orvik::integratedIn(host));
    QDir().mkpath(host + "/bin/Tintrel");
    EXPECT_FALSE(orvik::integratedIn(host)) << "a folder is not the program";
    QDir(host + "/bin").rmdir("Tintrel");
    touch(host + "/bin/Tintrel");
    EXPECT_TRUE(orvik::integratedIn(host));
    // A trailing separator on the root does not matter; an empty or missing root is never
    // integrated.
    EXPECT_TRUE(orvik::integratedIn(host + "/"));
    EXPECT_FALSE(orvik::integratedIn(""));
    EXPECT_FALSE(orvik::integratedIn(m_root + "/Elsewhere"));
}

TEST_F(InstallTest, KestraneRunningLooksForItsProgramByName)
{
    EXPECT_FALSE(orvik::kestraneRunning());
    // While a process started from a program named Kestrane runs, kestraneRunning reports it, and
    // it stops reporting once that process is stopped.
    testsupport::RunningCopy host(m_root + "/Kestrane");
    ASSERT_NE(host.pid(), 0);
    EXPECT_TRUE(orvik::kestraneRunning());
    host.stop();
    EXPECT_FALSE(orvik::kestraneRunning());
}

TEST_F(InstallTest, DataDirIsEmptyWithoutADataFolder)
{
    orvik::ToolInfo info = tintrelInfo();
    // Without a data folder name there is no data directory, even though the tool root is known.
    info.dataFolder.clear();
    orvik::setToolInfo(info);
    EXPECT_EQ(orvik::dataDir(), QString());
}

// Runs only inside a copy of this program placed in a tool layout (see LocationsOfEachLayout): reports the
// locations it finds there.
TEST(InstallLayoutChild, DISABLED_ReportLocations)
{
    // A child copy is a new process and must store the tool information itself.
    orvik::setToolInfo(tintrelInfo());
    if (qEnvironmentVariableIsSet(kDeleteSelfVariable)) {
        // The copy removes its own program, so the report shows the locations still being worked
        // out after the file is gone.
        ASSERT_TRUE(QFile::remove(orvik::exeFile()));
    }
    testsupport::writeChildReport({{"exeFile", orvik::exeFile()},
                                   {"exeDir", orvik::exeDir()},
                                   {"toolRoot", orvik::toolRoot()},
                                   {"insideKestrane", orvik::insideKestrane()},
                                   {"dataDir", orvik::dataDir()},
                                   {"settingsPath", orvik::settingsPath()},
                                   {"ownDir", orvik::ownDir()},
                                   {"expanded", orvik::expandRoot("%KestraneRoot%/LUTs/a.cube", "")}});
}

TEST_F(InstallTest, LocationsOfEachLayout)
{
    const QString t = m_root;
    // The Kestrane installation for the integrated case. No registry value is set, so standalone
    // copies expand the placeholder to nothing.
    touch(t + "/Kestrane/bin/Kestrane");
    // The tool root is the folder above bin or BIN, or the program's own folder when the program
    // sits there directly. Inside Kestrane's bin, the root is the Kestrane folder, and settings
    // and the own folder move to its Tintrel subfolder.
    const struct {
        const char* layout;
        QString exe;
        bool deleteSelf;
        QString root;
        bool inside;
        QString settings;
        QString own;
        QString expanded;
    } cases[] = {
        {"standalone, program in BIN", t + "/Tools/Tintrel/BIN/Tintrel", false, t + "/Tools/Tintrel", false,
         t + "/Tools/Tintrel/Tintrel.json", t + "/Tools/Tintrel", "/LUTs/a.cube"},
        {"standalone, program in the tool folder", t + "/Flat/Tintrel/Tintrel", false, t + "/Flat/Tintrel", false,
         t + "/Flat/Tintrel/Tintrel.json", t + "/Flat/Tintrel", "/LUTs/a.cube"},
        {"integrated, inside Kestrane's bin", t + "/Kestrane/bin/Tintrel", false, t + "/Kestrane", true,
         t + "/Kestrane/Tintrel/Tintrel.json", t + "/Kestrane/Tintrel", t + "/Kestrane/LUTs/a.cube"},
        {"standalone, program deleted while running", t + "/Gone/Tintrel/bin/Tintrel", true, t + "/Gone/Tintrel", false,
         t + "/Gone/Tintrel/Tintrel.json", t + "/Gone/Tintrel", "/LUTs/a.cube"},
    };
    for (const auto& c : cases) {
        QMap<QString, QString> env;
        if (c.deleteSelf)
            env.insert(kDeleteSelfVariable, "1");
        // Places this program at c.exe, runs only the disabled child case there and returns the
        // report it writes.
        const QJsonObject found = testsupport::runInCopy(c.exe, "InstallLayoutChild.*", env);
        ASSERT_TRUE(testsupport::childRan(found)) << c.layout;
        EXPECT_EQ(found.value("exeFile").toString(), c.exe) << c.layout;
        EXPECT_EQ(found.value("exeDir").toString(), QFileInfo(c.exe).absolutePath()) << c.layout;
        EXPECT_EQ(found.value("toolRoot").toString(), c.root) << c.layout;
        EXPECT_EQ(found.value("insideKestrane").toBool(), c.inside) << c.layout;
        // In every layout the data folder is LUTs under the tool root.
        EXPECT_EQ(found.value("dataDir").toString(), c.root + "/LUTs") << c.layout;
        EXPECT_EQ(found.value("settingsPath").toString(), c.settings) << c.layout;
        EXPECT_EQ(found.value("ownDir").toString(), c.own) << c.layout;
        EXPECT_EQ(found.value("expanded").toString(), c.expanded) << c.layout;
        // Confirms the child really deleted itself in the last case and left its program in place
        // in the others.
        EXPECT_EQ(QFileInfo::exists(c.exe), !c.deleteSelf) << c.layout;
    }
}

} // namespace
