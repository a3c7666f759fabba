#include "tests/runtime/support/ToolCopy.h"

#include <QCoreApplication>
#include <QDir>
#include <QFile>
#include <QFileInfo>
#include <QJsonArray>
#include <QJsonDocument>
#include <QProcess>
#include <QTemporaryDir>
#include <gtest/gtest.h>

namespace {

// The launcher the build makes starts bin/Tintrel beside it with the caller's arguments and working folder,
// also through a link from elsewhere. The program here is a copy of this test program, which reports how it was
// started when given --after-move.
TEST(RootLauncher, StartsTheProgramInBinWithTheArguments)
{
    QTemporaryDir dir;
    const QString root = dir.path() + "/My Tools/Tintrel";
    QDir().mkpath(root + "/bin");
    ASSERT_TRUE(QFile::copy(TINTREL_BINARY_DIR "/tests/launcher/Tintrel.sh", root + "/Tintrel.sh"));
    ASSERT_TRUE(QFile::copy(QCoreApplication::applicationFilePath(), root + "/bin/Tintrel"));
    QDir().mkpath(dir.path() + "/elsewhere");
    ASSERT_TRUE(QFile::link(root + "/Tintrel.sh", dir.path() + "/elsewhere/tintrel"));
    const QString report = dir.path() + "/report.json";
    const QStringList arguments{"--after-move", "a b", "", "$HOME", "*"};

    for (const QString& start : {root + "/Tintrel.sh", dir.path() + "/elsewhere/tintrel"}) {
        QFile::remove(report);
        QProcess launcher;
        QProcessEnvironment env = QProcessEnvironment::systemEnvironment();
        env.insert("TINTREL_AFTER_MOVE_REPORT", report);
        launcher.setProcessEnvironment(env);
        launcher.setWorkingDirectory(dir.path());
        launcher.start(start, arguments);
        ASSERT_TRUE(launcher.waitForFinished(30000)) << start.toStdString();
        EXPECT_EQ(launcher.exitCode(), 0) << start.toStdString();
        const QJsonObject seen = QJsonDocument::fromJson(testsupport::readFile(report)).object();
        EXPECT_EQ(seen.value("arguments").toArray(), QJsonArray::fromStringList(arguments)) << start.toStdString();
        EXPECT_EQ(seen.value("workingFolder").toString(), QFileInfo(dir.path()).canonicalFilePath())
            << start.toStdString();
    }
}

} // namespace
