// Kestrane's context: one camera row per host camera, each with the camera's current LUT read from its file.
#include "app/Menu.h"
#include "app/Messages.h"
#include "app/Session.h"
#include "app/host/HostContext.h"
#include "app/host/HostPaths.h"
#include "app/luts/LutFiles.h"
#include "kit/Localize.h"
#include "runtime/Channel.h"
#include "runtime/ToolRuntime.h"

#include <QDir>
#include <QTimer>

void Session::applyContext(const QJsonObject& context)
{
    // The live results belong to the rows about to be replaced.
    stopLiveResults(true);
    orvik::Channel* channel = runtime.channel.get();
    hostRoot = channel ? channel->startMsg.value(QStringLiteral("root")).toString() : QString();
    const HostContext host = parseContext(context);
    Menu& m = *menu;
    const int count = int(host.cams.size());
    // The Auto-LUT page's stash belongs to the camera that is about to be replaced.
    if (count > 0 && m.autoRow >= 0)
        m.exitAuto(false);

    QStringList problems;
    for (int i = 0; i < count; ++i) {
        const HostCamera& cam = host.cams[i];
        Row& r = m.rows[i];
        r = Row{};
        r.camId = cam.id;
        r.name = cam.name;
        r.hostCurrent = cam.id == host.cam;
        if (cam.lut.isEmpty())
            continue;
        const QString path = resolveHostLut(cam.lut, hostRoot);
        r.lutPath = path;
        r.hostLutPath = path;
        QString error, note;
        if (readLutFile(path, r.lut, error, note))
            r.lutGeneration = 1;
        else
            problems << QStringLiteral("%1: %2 (%3)").arg(r.name, QDir::toNativeSeparators(path), error);
    }
    m.integrated = true;
    // A context without a usable camera keeps the rows, with their unsaved changes.
    if (count > 0) {
        for (int i = count; i < Menu::kRows; ++i)
            m.rows[i] = Row{};
        m.rowCount = count;
    }
    m.stillsAllowed = host.stillsAllowed;
    m.shown.clear();
    m.rebuild();
    refreshView();

    if (channel)
        channel->log(QStringLiteral("info"),
                     QStringLiteral("Tintrel: context: start %1, %2 camera(s), stills %3")
                         .arg(host.cam, QString::number(count),
                              m.stillsAllowed ? QStringLiteral("allowed") : QStringLiteral("not allowed")));
    if (problems.isEmpty())
        return;
    if (channel)
        channel->log(QStringLiteral("warn"), QStringLiteral("Tintrel: LUT not readable -- ") + problems.join("; "));
    const QString text =
        orvik::L("This LUT from Kestrane cannot be read (result without LUT):\n\n%1").arg(problems.join('\n'));
    QTimer::singleShot(0, menu.get(), [this, text] { showMessage(menu.get(), orvik::L("Load LUT"), text, true); });
}
