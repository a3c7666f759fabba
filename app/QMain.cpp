/*
 * Describes the tool and runs it. Command-line handling may end the process before any window
 * exists. Otherwise the program sets the application icon, claims a single instance, builds the
 * session's windows and runs the event loop.
 */
#include "app/QMain.h"

#include "app/Menu.h"
#include "app/Session.h"
#include "platform/StdStreams.h"
#include "runtime/ToolRuntime.h"

#include <QApplication>
#include <QFileIconProvider>
#include <QFileInfo>

orvik::ToolInfo tintrelInfo()
{
    orvik::ToolInfo info;
    info.name = QStringLiteral("Tintrel");
    info.version = QStringLiteral("0.6 alpha");
    info.dataFolder = QStringLiteral("LUTs");
    info.mergeFiles = {QStringLiteral("CardSets.json:cardSets")};
    return info;
}

int qMain(int argc, char** argv)
{
    platform::prepareStandardStreams();
    const orvik::ToolInfo info = tintrelInfo();
    // A non-negative result means the command line was handled without the GUI, and that result
    // becomes the exit code.
    if (const int early = orvik::earlyCommandLine(info); early >= 0)
        return early;

    QApplication app(argc, argv);
    // An executable without a file icon of its own keeps Qt's default.
    const QIcon icon = QFileIconProvider().icon(QFileInfo(QCoreApplication::applicationFilePath()));
    if (!icon.isNull())
        QApplication::setWindowIcon(icon);

    orvik::ToolRuntime runtime(info);
    // When the claim fails, the process exits with 0 and shows no window.
    if (!runtime.claimSingleInstance())
        return 0;
    Session session(runtime);
    runtime.show(&session.shell, session.menu.get());
    return QApplication::exec();
}
