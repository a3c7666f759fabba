/*
 * Lays out tool folders for tests and runs single test cases inside a copy of this test program
 * placed in such a layout. The fixture gives each test a private folder and registry file.
 * runInCopy passes the report file's location to the copy through an environment variable, and the
 * case running there writes its JSON outcome with writeChildReport. childRan must be checked
 * before entries are read from the returned object. snapshot, writeFile and readFile build folder
 * contents and compare them.
 */
#include "tests/runtime/support/ToolCopy.h"

#include "kit/Style.h"

#include <QCoreApplication>
#include <QDir>
#include <QDirIterator>
#include <QFile>
#include <QFileInfo>
#include <QJsonDocument>
#include <QProcess>
#include <QTemporaryDir>

namespace testsupport {

namespace {

// Names the variable through which runInCopy tells the copy where to write its report.
const char kReportVariable[] = "TINTREL_CHILD_REPORT";

} // namespace

orvik::ToolInfo tintrelInfo()
{
    orvik::ToolInfo info;
    info.name = "Tintrel";
    info.version = "0.6 alpha";
    info.dataFolder = "LUTs";
    info.mergeFiles = {"CardSets.json:cardSets"};
    orvik::g_lang = 1;
    return info;
}

void makeKestrane(const QString& root, const QString& qtVersion)
{
    writeFile(root + "/bin/Kestrane", "host program");
    if (!qtVersion.isEmpty())
        writeFile(root + "/bin/libQt6Core.so." + qtVersion, "Qt core");
}

void LayoutTest::SetUp()
{
    ASSERT_TRUE(m_dir.isValid());
    // Resolves links in the temporary path, so that the layout paths equal canonical paths.
    m_root = QFileInfo(m_dir.path()).canonicalFilePath();
    m_tool = m_root + "/Tools/Tintrel";
    m_host = m_root + "/K";
    // Points the registry store into this test's private folder; TearDown removes the variable
    // again.
    qputenv("TINTREL_REGISTRY_FILE", (m_root + "/Registry.json").toLocal8Bit());
    orvik::setToolInfo(tintrelInfo());
}

void LayoutTest::TearDown()
{
    qunsetenv("TINTREL_REGISTRY_FILE");
}

QJsonObject runInCopy(const QString& exe, const QString& testName, const QMap<QString, QString>& env)
{
    QDir().mkpath(QFileInfo(exe).absolutePath());
    // An existing file at exe is reused unchanged, so repeated runs into one layout copy the
    // program only once.
    if (!QFileInfo::exists(exe) && !QFile::copy(QCoreApplication::applicationFilePath(), exe))
        return {{"failed", "cannot copy the test program to " + exe}};
    QTemporaryDir reportDir;
    const QString report = reportDir.path() + "/report.json";
    QProcessEnvironment environment = QProcessEnvironment::systemEnvironment();
    environment.insert(kReportVariable, report);
    for (auto it = env.begin(); it != env.end(); ++it)
        environment.insert(it.key(), it.value());
    QProcess child;
    child.setProcessEnvironment(environment);
    child.setProcessChannelMode(QProcess::MergedChannels);
    // Runs only the named case, and the flag lets that case run although it is disabled in normal
    // runs.
    child.start(exe, {"--gtest_also_run_disabled_tests", "--gtest_filter=" + testName});
    const bool finished = child.waitForFinished(120000);
    const QString output = QString::fromLocal8Bit(child.readAll());
    // A hang past two minutes, a crash or a nonzero exit each return the merged output under
    // failed.
    if (!finished || child.exitStatus() != QProcess::NormalExit || child.exitCode() != 0)
        return {{"failed", output}};
    QFile f(report);
    if (!f.open(QIODevice::ReadOnly))
        return {{"failed", "no report\n" + output}};
    const QJsonDocument written = QJsonDocument::fromJson(f.readAll());
    if (!written.isObject())
        return {{"failed", "no readable report\n" + output}};
    return written.object();
}

::testing::AssertionResult childRan(const QJsonObject& report)
{
    if (report.contains("failed"))
        return ::testing::AssertionFailure() << "the copy did not run:\n"
                                             << report.value("failed").toString().toStdString();
    return ::testing::AssertionSuccess();
}

void writeChildReport(const QJsonObject& report)
{
    QFile f(qEnvironmentVariable(kReportVariable));
    // If the variable is unset or the file cannot be opened, nothing is written, and runInCopy
    // then reports no report.
    if (f.open(QIODevice::WriteOnly))
        f.write(QJsonDocument(report).toJson());
}

QMap<QString, QByteArray> snapshot(const QString& dir)
{
    QMap<QString, QByteArray> found;
    QDirIterator it(dir, QDir::AllEntries | QDir::Hidden | QDir::System | QDir::NoDotAndDotDot,
                    QDirIterator::Subdirectories);
    while (it.hasNext()) {
        const QString path = it.next();
        const QFileInfo info = it.fileInfo();
        QByteArray content = "<special>";
        if (info.isDir())
            content = "<folder>";
        else if (info.isFile() && info.size() > 65536)
            content = "size " + QByteArray::number(info.size());
        else if (info.isFile())
            content = readFile(path);
        // Keys are relative to dir, so dir/a/b.txt is stored as a/b.txt.
        found.insert(QDir(dir).relativeFilePath(path), content);
    }
    return found;
}

bool writeFile(const QString& path, const QByteArray& bytes)
{
    QDir().mkpath(QFileInfo(path).absolutePath());
    QFile f(path);
    return f.open(QIODevice::WriteOnly) && f.write(bytes) == bytes.size();
}

QByteArray readFile(const QString& path)
{
    QFile f(path);
    // An unreadable file yields <missing> instead of empty bytes.
    return f.open(QIODevice::ReadOnly) ? f.readAll() : QByteArray("<missing>");
}

} // namespace testsupport
