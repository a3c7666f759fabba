// Live results: a camera row's result on the camera's moving picture, about fifteen pictures a second.
#include "app/Menu.h"
#include "app/Session.h"
#include "app/live/LiveTimeouts.h"
#include "app/live/LiveWindow.h"
#include "app/live/ResLive.h"
#include "app/view/Preview.h"
#include "kit/IconButton.h"
#include "kit/Localize.h"
#include "runtime/Channel.h"
#include "runtime/ToolRuntime.h"

#include <QComboBox>

#include <algorithm>

namespace {

// The row's flag and its mode box are kept in step: index 1 means live, 0 means not; a row without
// a mode box only gets the flag.
void setMode(Row& row, bool live)
{
    row.liveResult = live;
    if (row.modeBox)
        row.modeBox->setCurrentIndex(live ? 1 : 0);
}

// What a live result's LUT is baked from.
QString liveLutKey(const Row& row)
{
    // A change in LUT generation, gain, gamma or saturation gives a new key, so showFrame rebakes
    // the LUT only after one of these changed, not on every frame.
    return QStringLiteral("%1|%2|%3|%4")
        .arg(row.lutGeneration)
        .arg(row.gain)
        .arg(keyNumber(row.gamma), keyNumber(row.saturation));
}

// The newest frame of a running live result, when it is new; frames() tells so without copying the frame.
bool takeNewFrame(ResLive& live, int& width, int& height)
{
    std::uint64_t seq = 0;
    // A sequence equal to lastSeq from latest() also counts as no new frame.
    if (live.receiver.frames() == live.lastSeq || !live.receiver.latest(live.frame, width, height, seq) ||
        seq == live.lastSeq)
        return false;
    live.lastSeq = seq;
    live.hasFrame = true;
    // frameTimer restarts on each new frame, so liveFramesLate measures the gap from this one.
    live.frameTimer.start();
    return true;
}

// The frame at half size, turned with the row, through the row's LUT with its hand adjustment.
void showFrame(ResLive& live, const Row& row, int width, int height)
{
    QImage picture = orvik::nv12ToRgb32(live.frame, width, height, 2);
    // The LUT is applied to a 16-bit-per-channel copy of the picture.
    picture.convertTo(QImage::Format_RGBX64);
    if (row.rotated)
        picture = picture.mirrored(true, true);
    const QString key = liveLutKey(row);
    // lut and lutKey are written together, so the key always names the LUT held.
    if (key != live.lutKey) {
        live.lut = rowLut(row);
        live.lutKey = key;
    }
    live.image = lutImage(picture, live.lut);
}

} // namespace

void Session::startLiveResult(int row)
{
    const QList<int> rows = cameraGroup(row);
    // A start is refused as a whole when the group is empty, no host is connected or a capture
    // window is open, and the loop also refuses it when any group row has no camera or is busy.
    bool refused = rows.isEmpty() || !hostConnected() || openLiveWindow();
    for (int i : rows)
        refused = refused || menu->rows[i].camId.isEmpty() || menu->rows[i].busy;
    if (refused) {
        // Only the clicked row's mode box is put back to off.
        if (!rows.isEmpty())
            setMode(menu->rows[row], false);
        return;
    }
    // Every running live result is ended before the group's are started.
    stopLiveResults(true);
    for (int i : rows) {
        Row& r = menu->rows[i];
        setMode(r, true);
        auto live = std::make_unique<ResLive>();
        live->row = i;
        live->cam = r.camId;
        live->startTimer.start();
        // The answer is routed back by row index and camera id, so liveResultAnswer can tell
        // whether the row still waits for this camera.
        live->request = runtime.channel->request(
            QStringLiteral("live"), {{"cam", r.camId}},
            [this, i, cam = r.camId](const QJsonObject& answer) { liveResultAnswer(answer, i, cam); });
        resLive.push_back(std::move(live));
    }
    liveTimer.start(kLivePollMs);
}

void Session::liveResultAnswer(const QJsonObject& answer, int row, const QString& cam)
{
    const bool ok = answer.value("ok").toBool();
    const QString text = answer.value("text").toString();
    ResLive* found = liveResultOf(row);
    // An answer counts only when its row still has a live result of the same camera with the same
    // request id; otherwise a successful answer opened a picture that endLateLive may need to end.
    if (!found || found->cam != cam || found->request != answer.value("id").toInt()) {
        if (ok)
            endLateLive(cam); // stopped or replaced meanwhile
        return;
    }
    if (!ok) {
        // One refusal ends every live result, not only this row's; a refusal whose text is
        // closedText ends them without a message.
        stopLiveResults(true);
        if (text != closedText)
            showLater(orvik::L("Live picture"), orvik::L("The live picture is not possible:\n%1").arg(text), true);
        return;
    }
    ResLive& live = *found;
    const QString pipe = answer.value("pipe").toString();
    live.starting = answer.value("starting").toBool();
    live.running = true;
    // startTimer restarts here, so the wait for the first frame is counted from the pipe's
    // opening.
    live.startTimer.start();
    live.receiver.start(pipe);
    hostLog(QStringLiteral("info"), QStringLiteral("Tintrel: live result %1 via %2%3")
                                        .arg(cam, pipe, live.starting ? QStringLiteral(" (OBS starting)") : QString()));
    Row& r = menu->rows[row];
    // The result is switched into view only when it is not shown yet and fewer than four entries
    // are shown.
    if (r.resultEye && !r.resultEye->isChecked() && menu->shown.size() < 4) {
        r.resultEye->setEnabled(true);
        r.resultEye->setChecked(true);
        menu->toggleEye(row, true, true);
    }
}

// Kestrane has one live picture per camera: ending it would end the newer live result's or capture window's too.
void Session::endLateLive(const QString& cam)
{
    // For example, a result for camera A is stopped and started again before the first answer
    // comes: the new ResLive for A is still in resLive, so no end is sent.
    const bool resultWaits =
        std::any_of(resLive.begin(), resLive.end(), [&cam](const auto& live) { return live->cam == cam; });
    const bool windowWaits = openLiveWindow() && std::any_of(liveRows.begin(), liveRows.end(), [this, &cam](int row) {
                                 return menu->rows[row].camId == cam;
                             });
    if (!resultWaits && !windowWaits)
        sendLiveEnd(cam);
}

ResLive* Session::liveResultOf(int row) const
{
    const auto it = std::find_if(resLive.begin(), resLive.end(), [row](const auto& live) { return live->row == row; });
    return it == resLive.end() ? nullptr : it->get();
}

QImage Session::liveResultImage(int row) const
{
    const ResLive* live = liveResultOf(row);
    // A row given another camera since the start gets a null image, so it never shows the old
    // camera's picture.
    return live && live->cam == menu->rows[row].camId ? live->image : QImage();
}

void Session::liveResultTick()
{
    QString failedCam;
    bool changed = false;
    for (const auto& p : resLive) {
        ResLive& live = *p;
        bool failed = false;
        int width = 0, height = 0;
        if (!live.running) {
            // Until the pipe is named, a result fails after kLiveNoPipeMs from its request.
            failed = live.startTimer.elapsed() > kLiveNoPipeMs;
        } else if (takeNewFrame(live, width, height)) {
            // On the Auto-LUT page the frames are taken but not shown.
            if (menu->autoRow == -1) {
                showFrame(live, menu->rows[live.row], width, height);
                changed = true;
            }
        } else {
            failed = liveFramesLate(live.hasFrame, live.starting, live.startTimer.elapsed(), live.frameTimer.elapsed());
        }
        // Only the first failing camera is kept and reported.
        if (failed && failedCam.isEmpty())
            failedCam = live.cam;
    }
    if (!failedCam.isEmpty()) {
        hostLog(QStringLiteral("warn"), QStringLiteral("Tintrel: live result %1 -- no picture").arg(failedCam));
        // Stopping first also stops liveTimer, so no later tick reports the failure again.
        stopLiveResults(true);
        showLater(orvik::L("Live picture"), orvik::L("No live picture from %1.").arg(failedCam), true);
        return;
    }
    if (changed)
        refreshView();
}

// Kestrane ends only the live pictures it started: one that refused needs no end, and one that has not
// answered yet is ended when its answer finds no live result or capture window of its camera.
void Session::stopLiveResults(bool endLive)
{
    if (resLive.empty())
        return;
    liveTimer.stop();
    // resLive is emptied before any row is reset, so liveResultOf finds nothing while this runs.
    const std::vector<std::unique_ptr<ResLive>> ended = std::exchange(resLive, {});
    for (const auto& p : ended) {
        ResLive& live = *p;
        live.receiver.stop();
        Row& r = menu->rows[live.row];
        // A row whose camera changed since the start keeps its mode and view; only the receiver
        // and the host picture are ended.
        if (r.camId == live.cam) {
            setMode(r, false);
            // Without another display, the live result was the row's only picture, so it leaves
            // the shown list and its eye is unchecked and disabled.
            if (r.display.isNull()) {
                menu->shown.removeAll(Menu::Shown{live.row, true});
                if (r.resultEye) {
                    r.resultEye->setChecked(false);
                    r.resultEye->setEnabled(false);
                }
            }
        }
        if (endLive && live.running)
            sendLiveEnd(live.cam);
        hostLog(QStringLiteral("info"), QStringLiteral("Tintrel: live result %1 ended").arg(live.cam));
    }
    refreshView();
}

void Session::resultMode(int row, bool live)
{
    if (live)
        startLiveResult(row);
    else if (liveResultOf(row))
        stopLiveResults(true);
}

void Session::link(int row, int partner, bool on)
{
    // Every call stops all live results, even with rows out of range; the range check guards only
    // the log line.
    stopLiveResults(true);
    if (row < 0 || row >= Menu::kRows || partner < 0 || partner >= Menu::kRows)
        return;
    hostLog(QStringLiteral("info"), QStringLiteral("Tintrel: %1 and %2 %3")
                                        .arg(menu->rows[row].camId, menu->rows[partner].camId,
                                             on ? QStringLiteral("linked") : QStringLiteral("unlinked")));
}
