// main() of every Qt test program: a private home and desktop folders, a headless
// application object with two known screens, then GoogleTest.
#include "tests/support/TestMain.h"

#include <QApplication>
#include <QDir>
#include <QFile>
#include <QJsonArray>
#include <QJsonDocument>
#include <QJsonObject>
#include <QSaveFile>
#include <QTemporaryDir>
#include <gtest/gtest.h>

namespace {

// Two screens side by side: a 1080-line and a 2160-line monitor.
const char kScreens[] = R"({"screens": [
  {"name": "HD", "x": 0, "y": 0, "width": 1920, "height": 1080, "logicalDpi": 96, "logicalBpi": 96, "dpr": 1},
  {"name": "UHD", "x": 1920, "y": 0, "width": 3840, "height": 2160, "logicalDpi": 96, "logicalBpi": 96, "dpr": 1}
]})";

QString g_home;

void isolateHome(const QString& home)
{
    const char* const vars[][2] = {{"HOME", ""},
                                   {"XDG_CONFIG_HOME", "/.config"},
                                   {"XDG_DATA_HOME", "/.local/share"},
                                   {"XDG_CACHE_HOME", "/.cache"},
                                   {"XDG_STATE_HOME", "/.local/state"},
                                   {"XDG_RUNTIME_DIR", "/.runtime"}};
    for (const auto& v : vars) {
        const QString dir = home + QString::fromLatin1(v[1]);
        QDir().mkpath(dir);
        qputenv(v[0], dir.toLocal8Bit());
    }
    QFile::setPermissions(home + "/.runtime", QFile::ReadOwner | QFile::WriteOwner | QFile::ExeOwner);
}

// A copy of a test program that the move into Kestrane restarts: it tells the test how it was started, in the
// file that TINTREL_AFTER_MOVE_REPORT names, and runs no test.
bool isRestartAfterMove(int argc, char** argv)
{
    for (int i = 1; i < argc; ++i) {
        if (QByteArray(argv[i]) == "--after-move")
            return true;
    }
    return false;
}

int reportRestart(int argc, char** argv)
{
    QJsonArray arguments;
    for (int i = 1; i < argc; ++i)
        arguments.append(QString::fromLocal8Bit(argv[i]));
    // The test polls for the file: it must appear whole.
    QSaveFile report(qEnvironmentVariable("TINTREL_AFTER_MOVE_REPORT"));
    if (!report.open(QIODevice::WriteOnly))
        return 2;
    report.write(QJsonDocument(QJsonObject{{"arguments", arguments}, {"workingFolder", QDir::currentPath()}}).toJson());
    return report.commit() ? 0 : 2;
}

} // namespace

namespace testsupport {

QString homeDir()
{
    return g_home;
}

} // namespace testsupport

int main(int argc, char** argv)
{
    if (isRestartAfterMove(argc, argv))
        return reportRestart(argc, argv);
    QTemporaryDir home;
    if (!home.isValid())
        return 2;
    g_home = home.path();
    isolateHome(g_home);

    const QString screens = g_home + "/screens.json";
    QFile f(screens);
    if (!f.open(QIODevice::WriteOnly) || f.write(kScreens) < 0)
        return 2;
    f.close();
    qputenv("QT_QPA_PLATFORM", ("offscreen:configfile=" + screens).toLocal8Bit());

    QApplication app(argc, argv);
    ::testing::InitGoogleTest(&argc, argv);
    return RUN_ALL_TESTS();
}
