// The live result at 1080p: Kestrane's end sends NV12 frames at 30 a second over the frame socket, the timer
// looks every 66 ms and shows the newest frame through the row's LUT. Reported per row set (one row, a linked
// pair): the tick with the view's refresh and repaint (median and worst, ms) and the pictures shown per second
// over 10 s; beside it the conversion and LUT of one frame alone. Run on two cores: taskset -c 0,1.
#include "app/Menu.h"
#include "app/Session.h"
#include "app/live/ResLive.h"
#include "app/view/Preview.h"
#include "bench/support/Application.h"
#include "bench/support/Frames.h"
#include "runtime/Install.h"
#include "runtime/ToolRuntime.h"

#include "runtime/support/BeamSender.h"

#include <QCoreApplication>
#include <QDir>
#include <QElapsedTimer>
#include <QFile>
#include <QTemporaryDir>
#include <QTimer>
#include <benchmark/benchmark.h>

#include <algorithm>
#include <atomic>
#include <chrono>
#include <thread>

namespace {

using Bytes = std::vector<std::uint8_t>;

constexpr int kWidth = benchsupport::kFrameWidth;
constexpr int kHeight = benchsupport::kFrameHeight;
constexpr int kRunMs = 10000;

using benchsupport::randomFrame;

// A camera's sender: a new frame every 1/30 s until stopped, each waiting for its acknowledgement.
class Camera {
public:
    explicit Camera(const QString& path) : m_sender(QFile::encodeName(path)) {}
    ~Camera()
    {
        m_stop = true;
        if (m_thread.joinable())
            m_thread.join();
    }
    void run()
    {
        m_thread = std::thread([this] {
            if (!m_sender.accept())
                return;
            const Bytes frame = randomFrame(7);
            auto next = std::chrono::steady_clock::now();
            for (std::uint64_t id = 1; !m_stop; ++id) {
                testsupport::VideoMessage m;
                m.width = kWidth;
                m.height = kHeight;
                m.id = id;
                if (!m_sender.send(testsupport::videoMessage(m, frame)) ||
                    m_sender.receive(testsupport::videoAck(id).size()).empty())
                    return;
                next += std::chrono::microseconds(33333);
                std::this_thread::sleep_until(next);
            }
        });
    }

private:
    testsupport::BeamSender m_sender;
    std::atomic<bool> m_stop{false};
    std::thread m_thread;
};

orvik::ToolInfo benchInfo(const QString& dataDir)
{
    orvik::ToolInfo i;
    i.name = QStringLiteral("LiveResultBench%1").arg(QCoreApplication::applicationPid());
    i.version = QStringLiteral("0.6 alpha");
    i.dataFolder = QDir(orvik::toolRoot()).relativeFilePath(dataDir);
    return i;
}

void BM_LiveResultTick(benchmark::State& state)
{
    benchsupport::ensureApplication();
    const int rows = int(state.range(0));
    QTemporaryDir dir;
    qputenv("TINTREL_PIPE_DIR", QFile::encodeName(dir.path()));
    orvik::ToolRuntime runtime(benchInfo(dir.path() + "/LUTs"));
    Session session(runtime);
    session.shell.placeOnScreen(0);
    Menu& menu = *session.menu;
    std::vector<std::unique_ptr<Camera>> cameras;
    for (int r = 0; r < rows; ++r) {
        menu.rows[r].camId = QStringLiteral("Cam%1").arg(r);
        menu.rows[r].gain = 90; // a LUT that does something
        menu.shown.append({r, true});
        const QString pipe = QStringLiteral("cam%1").arg(r);
        cameras.push_back(std::make_unique<Camera>(dir.path() + "/" + pipe));
        cameras.back()->run();
        auto live = std::make_unique<ResLive>();
        live->row = r;
        live->cam = menu.rows[r].camId;
        live->running = true;
        live->receiver.start(pipe);
        session.resLive.push_back(std::move(live));
    }

    std::vector<double> tickMs;
    int shown = 0;
    for (auto _ : state) {
        tickMs.clear();
        shown = 0;
        qint64 lastKey = 0;
        QTimer timer;
        QObject::connect(&timer, &QTimer::timeout, [&] {
            QElapsedTimer t;
            t.start();
            session.liveResultTick();
            session.view.repaint();
            tickMs.push_back(double(t.nsecsElapsed()) / 1e6);
            const qint64 key = session.resLive.empty() ? 0 : session.resLive[0]->image.cacheKey();
            if (key != lastKey && key != 0)
                ++shown;
            lastKey = key;
        });
        timer.start(66);
        QElapsedTimer run;
        run.start();
        while (run.elapsed() < kRunMs)
            QCoreApplication::processEvents(QEventLoop::WaitForMoreEvents, 50);
        timer.stop();
    }
    if (session.resLive.size() != std::size_t(rows) || tickMs.empty()) {
        state.SkipWithError("the live results ended");
        return;
    }
    std::sort(tickMs.begin(), tickMs.end());
    state.counters["tick_median_ms"] = tickMs[tickMs.size() / 2];
    state.counters["tick_worst_ms"] = tickMs.back();
    state.counters["shown_per_s"] = shown * 1000.0 / kRunMs;
    session.resLive.clear();
}

// The work of one tick for one frame without the socket and the view: conversion at half size and the LUT.
void BM_ConvertAndLut(benchmark::State& state)
{
    const Bytes frame = randomFrame(7);
    Row row;
    row.gain = 90;
    const tintrel::Lut3D lut = rowLut(row);
    for (auto _ : state) {
        QImage picture = orvik::nv12ToRgb32(frame, kWidth, kHeight, 2);
        picture.convertTo(QImage::Format_RGBX64);
        benchmark::DoNotOptimize(lutImage(picture, lut));
    }
}

} // namespace

BENCHMARK(BM_ConvertAndLut)->Unit(benchmark::kMillisecond);
BENCHMARK(BM_LiveResultTick)->Arg(1)->Arg(2)->Iterations(1)->UseRealTime()->Unit(benchmark::kMillisecond);
