// Pictures of the host's cameras: the live capture window with its still fallback, the stills it saves and
// Kestrane's end of the live picture.
#include "app/Menu.h"
#include "app/Messages.h"
#include "app/ProgressBar.h"
#include "app/Session.h"
#include "app/live/LiveWindow.h"
#include "app/live/StillFiles.h"
#include "hostlib/Stills.h"
#include "kit/IconButton.h"
#include "kit/Locale.h"
#include "kit/Localize.h"
#include "platform/SaveFile.h"
#include "runtime/Channel.h"
#include "runtime/Install.h"
#include "runtime/ToolRuntime.h"

#include <QDateTime>
#include <QDir>
#include <QFileInfo>
#include <QLabel>
#include <QSaveFile>
#include <QScreen>
#include <QTimer>

#include <algorithm>

namespace {

// How many of a camera's newest stills keepNewestAux leaves in place after each saved live still.
constexpr int kStillsKept = 5;
// Busy text while a still's step count is not known.
const QString kEllipsis = QStringLiteral("…");

QString native(const QString& path)
{
    return QDir::toNativeSeparators(path);
}

// The cameras of the window whose live picture Kestrane started: only those are ended. A camera that has not
// answered yet is ended when its answer comes, since the finished window counts as gone.
QStringList startedCams(const LiveWindow& window, const QStringList& cams)
{
    QStringList started;
    // Source k belongs to cams[k]; the shorter of the two lists bounds the pairing.
    for (int k = 0; k < std::min(int(window.sources.size()), int(cams.size())); ++k)
        if (window.sources[k]->running)
            started << cams[k];
    return started;
}

} // namespace

LiveWindow* Session::openLiveWindow() const
{
    // A finished window may still exist until it deletes itself, so it counts as closed here too.
    return liveWindow && !liveWindow->finished() ? liveWindow.data() : nullptr;
}

void Session::sendLiveEnd(const QString& cam)
{
    // Without a host connection nothing is sent.
    if (hostConnected())
        runtime.channel->request(QStringLiteral("liveEnd"), {{"cam", cam}});
}

void Session::takeLivePicture(int row)
{
    // Only one live window at a time. Every row of the camera group must have a camera and be
    // idle; otherwise nothing starts and no row is marked busy.
    if (!hostConnected() || openLiveWindow())
        return;
    const QList<int> rows = cameraGroup(row);
    if (rows.isEmpty())
        return;
    for (int i : rows)
        if (menu->rows[i].camId.isEmpty() || menu->rows[i].busy)
            return;
    stopLiveResults(true);

    QStringList names, cams;
    for (int i : rows) {
        names << menu->rows[i].name;
        cams << menu->rows[i].camId;
        setBusy(i, QStringLiteral("live"), orvik::L("Live picture ..."), false);
    }
    // The window takes the main view's geometry when the view is shown, else the menu's screen,
    // else a 1920 x 1080 rectangle at the origin.
    QRect rect(0, 0, 1920, 1080);
    if (view.isVisible())
        rect = view.geometry();
    else if (const QScreen* screen = menu->screen())
        rect = screen->geometry();
    auto* window = new LiveWindow(names, rect);
    liveWindow = window;
    liveRows = rows;
    wireLiveWindow(*window, rows, cams);

    // Each camera is asked separately and its answer carries its index k; the guard reads as null
    // once the window has been deleted.
    const QPointer<LiveWindow> guard(window);
    for (int k = 0; k < cams.size(); ++k)
        runtime.channel->request(QStringLiteral("live"), {{"cam", cams[k]}},
                                 [this, guard, k, cam = cams[k], rows, cams](const QJsonObject& answer) {
                                     liveAnswer(answer, guard, k, cam, rows, cams);
                                 });
}

void Session::liveAnswer(const QJsonObject& answer, const QPointer<LiveWindow>& guard, int k, const QString& cam,
                         const QList<int>& rows, const QStringList& cams)
{
    const bool ok = answer.value("ok").toBool();
    const QString text = answer.value("text").toString();
    // A finished window counts as gone, like a deleted one.
    LiveWindow* window = guard && !guard->finished() ? guard.data() : nullptr;
    if (!window) {
        // Only a successful answer started something on the host that now has to be ended.
        if (ok)
            endLateLive(cam); // the window ended before Kestrane answered
        return;
    }
    if (ok) {
        const QString pipe = answer.value("pipe").toString();
        const bool starting = answer.value("starting").toBool();
        hostLog(QStringLiteral("info"), QStringLiteral("Tintrel: live %1 via %2%3")
                                            .arg(cam, pipe, starting ? QStringLiteral(" (OBS starting)") : QString()));
        window->startSource(k, pipe, starting);
        return;
    }
    // One failed camera ends the whole window: every row of the group is freed, and the cameras
    // whose sources were running are told to end.
    const QStringList started = startedCams(*window, cams);
    window->finish();
    liveRows.clear();
    for (int row : rows)
        endBusy(row);
    // An answer whose text equals closedText frees the rows without ending the other cameras or
    // showing a message.
    if (text == closedText)
        return;
    for (const QString& other : started)
        sendLiveEnd(other);
    showLater(orvik::L("Live picture"), orvik::L("The live picture of %1 is not possible:\n%2").arg(cam, text), true);
}

// The window calls its hooks while it still exists (it deletes itself later), so they may look at it.
void Session::wireLiveWindow(LiveWindow& window, const QList<int>& rows, const QStringList& cams)
{
    const QString joined = cams.join(QStringLiteral(" + "));
    LiveWindow* w = &window;
    // A cancel ends only the cameras whose sources were running, then frees every row of the
    // group.
    window.onCancelled = [this, w, rows, cams, joined] {
        liveRows.clear();
        for (const QString& cam : startedCams(*w, cams))
            sendLiveEnd(cam);
        for (int row : rows)
            endBusy(row);
        hostLog(QStringLiteral("info"), QStringLiteral("Tintrel: live %1 cancelled").arg(joined));
    };
    window.onStatus = [this, joined](const QString& text) {
        hostLog(QStringLiteral("info"),
                QStringLiteral("Tintrel: live %1 -- focus back to the live window (%2)").arg(joined, text));
    };
    // No liveEnd is sent here. Each still is taken with endLive set, so stillAnswer ends that
    // camera's live picture when the still's answer comes.
    window.onFailed = [this, rows, joined] {
        liveRows.clear();
        hostLog(QStringLiteral("warn"),
                QStringLiteral("Tintrel: live %1 -- no picture, taking stills instead").arg(joined));
        // Without Kestrane no still can come: those rows end their wait here.
        for (int row : rows) {
            if (hostConnected() && !menu->rows[row].camId.isEmpty())
                takeStill(row, true);
            else
                endBusy(row);
        }
    };
    // Pictures pair with rows by index. A missing picture reads as a null image, which
    // saveLiveStill reports as not averaged.
    window.onFrames = [this, w, rows, cams](const QList<QImage>& pictures) {
        liveRows.clear();
        for (const QString& cam : startedCams(*w, cams))
            sendLiveEnd(cam);
        for (int row : rows)
            endBusy(row);
        for (int i = 0; i < rows.size(); ++i)
            saveLiveStill(rows[i], cams[i], pictures.value(i));
    };
}

void Session::takeStill(int row, bool endLive)
{
    if (!hostConnected())
        return;
    const QString cam = menu->rows[row].camId;
    // The row shows the ellipsis until the first progress message gives a step count.
    setBusy(row, kEllipsis, orvik::L("Taking still image ..."), true);
    // Row and camera travel with both callbacks, so answers for a row that has since been given
    // another camera are recognized.
    runtime.channel->request(
        QStringLiteral("still"), {{"cam", cam}},
        [this, row, cam, endLive](const QJsonObject& answer) { stillAnswer(answer, row, cam, endLive); },
        [this, row, cam](const QJsonObject& progress) { stillProgress(progress, row, cam); });
}

void Session::stillProgress(const QJsonObject& progress, int row, const QString& cam)
{
    Row& r = menu->rows[row];
    // Progress for a row that now shows another camera, or is no longer busy, is dropped.
    if (r.camId != cam || !r.busy)
        return;
    const int step = progress.value("step").toInt();
    const int of = progress.value("of").toInt();
    // Step 2 of 5 shows "2/5" and progress 0.4; a missing or zero "of" shows the ellipsis and
    // progress 0.
    r.busyText = of < 1 ? kEllipsis : QStringLiteral("%1/%2").arg(step).arg(of);
    r.busyTip = progress.value("text").toString();
    r.progress = of < 1 ? 0 : double(step) / of;
    if (r.fileLabel) {
        r.fileLabel->setText(r.busyText);
        r.fileLabel->setToolTip(r.busyTip);
    }
    if (r.progressBar) {
        // Clamped because a step beyond "of" would give a progress above 1.
        r.progressBar->value = std::clamp(r.progress, 0.0, 1.0);
        r.progressBar->setToolTip(r.busyTip);
        r.progressBar->update();
        r.progressBar->show();
    }
}

void Session::stillAnswer(const QJsonObject& answer, int row, const QString& cam, bool endLive)
{
    const bool ok = answer.value("ok").toBool();
    const QString text = answer.value("text").toString();
    // The live end is sent before the row check, so the host's live picture ends even when the row
    // was given another camera; a closedText answer sends nothing.
    if (endLive && text != closedText)
        sendLiveEnd(cam);
    if (menu->rows[row].camId != cam)
        return; // a new context gave the row another camera
    endBusy(row);
    if (!ok) {
        if (text != closedText)
            showLater(orvik::L("Still image"), orvik::L("The still image could not be captured:\n%1").arg(text), true);
        return;
    }
    // The host's path may hold its root placeholder; it is expanded with the root from the start
    // message.
    const QString path = orvik::expandRoot(answer.value("path").toString(), hostRoot);
    QString error;
    if (menu->setImage(row, path, &error)) {
        hostLog(QStringLiteral("info"), QStringLiteral("Tintrel: still %1 loaded: %2").arg(cam, native(path)));
        return;
    }
    stillFailed(QStringLiteral("still ") + cam, native(path) + QStringLiteral("\n\n") + error);
}

void Session::stillFailed(const QString& what, const QString& error)
{
    QString line = error;
    // The log gets the error on one line, while the message keeps its line breaks.
    line.replace(QLatin1Char('\n'), QLatin1Char(' '));
    hostLog(QStringLiteral("warn"), QStringLiteral("Tintrel: %1 failed: %2").arg(what, line));
    showLater(orvik::L("Still image"), orvik::L("The still image could not be captured:\n%1").arg(error), true);
}

// Saves the averaged picture as the camera's newest still and loads it into the row while the row still holds
// the camera; only the newest few stills of a camera are kept.
void Session::saveLiveStill(int row, const QString& cam, const QImage& picture)
{
    const QString what = QStringLiteral("live still ") + cam;
    if (picture.isNull()) {
        stillFailed(what, orvik::L("The pictures could not be averaged."));
        return;
    }
    const QString folder = stillsDir();
    QDir().mkpath(folder);
    const QString path = freeStillPath(folder, cam, QDateTime::currentDateTime());
    // An empty path is reported as a save failure for the folder, and nothing is written.
    if (path.isEmpty()) {
        stillFailed(what, native(folder) + QStringLiteral("\n\n") + orvik::L("The picture could not be saved."));
        return;
    }
    QSaveFile file(path);
    // The chain stops at the first failing step, so nothing further is tried once the file cannot
    // be opened or the picture cannot be written.
    if (!file.open(QIODevice::WriteOnly) || !picture.save(&file, "PNG") || !platform::commitWhole(file)) {
        QString reason = file.errorString();
        // When the file gives no reason, a general text is shown instead.
        if (reason.isEmpty())
            reason = orvik::L("The picture could not be saved.");
        stillFailed(what, native(path) + QStringLiteral("\n\n") + reason);
        return;
    }
    const QString size = QStringLiteral("%1x%2").arg(picture.width()).arg(picture.height());
    if (menu->rows[row].camId != cam) {
        // A new context gave the row another camera while the window was open: the still stays on disk.
        hostLog(
            QStringLiteral("info"),
            QStringLiteral("Tintrel: live still %1 saved, not loaded (the row shows another camera): %2 (%3, 3 frames)")
                .arg(cam, native(path), size));
    } else {
        QString error;
        // A still that cannot be loaded returns here, before older stills are pruned.
        if (!menu->setImage(row, path, &error)) {
            stillFailed(what, native(path) + QStringLiteral("\n\n") + error);
            return;
        }
        hostLog(
            QStringLiteral("info"),
            QStringLiteral("Tintrel: live still %1 saved and loaded: %2 (%3, 3 frames)").arg(cam, native(path), size));
    }
    QStringList failed;
    // Pruning follows both a loaded and a saved-only still. Files moved away and files that could
    // not be moved are only logged.
    for (const QString& moved : kestrane::keepNewestAux(path, kStillsKept, &failed))
        hostLog(QStringLiteral("info"),
                QStringLiteral("Tintrel: older still to the recycle bin: %1").arg(QFileInfo(moved).fileName()));
    for (const QString& stuck : failed)
        hostLog(QStringLiteral("warn"), QStringLiteral("Tintrel: older still could not go to the recycle bin: %1")
                                            .arg(QFileInfo(stuck).fileName()));
}

// Kestrane's events; only "liveStop" concerns the tool: it ended the live picture itself.
void Session::hostMessage(const QJsonObject& message)
{
    // Every other message type is ignored.
    if (message.value("type").toString() != QLatin1String("liveStop"))
        return;
    const QString text = message.value("text").toString();
    if (LiveWindow* window = openLiveWindow())
        window->finish();
    // liveRows is left empty, and each row it held is freed.
    for (int row : std::exchange(liveRows, {}))
        endBusy(row);
    stopLiveResults(false);
    hostLog(QStringLiteral("info"), QStringLiteral("Tintrel: live stopped by Kestrane -- ") + text);
    showLater(orvik::L("Live picture"), orvik::L("The live picture has been stopped:\n%1").arg(text), false);
}
