// Live frames at 1920×1080: the fast conversions against their plain references (run with one core, e.g.
// taskset -c 0), and frames per second through the receiver's socket with the sender waiting for each
// acknowledgement, with the memory in use after 1000 frames: the whole process and what the receiver added.

#include "runtime/Beam.h"
#include "runtime/BeamNv12.h"

#include "bench/support/Frames.h"

#include "runtime/support/BeamSender.h"

#include <QFile>
#include <QTemporaryDir>
#include <benchmark/benchmark.h>

#include <fstream>
#include <string>

namespace {

namespace detail = orvik::detail;
using Bytes = std::vector<std::uint8_t>;

constexpr int kWidth = benchsupport::kFrameWidth;
constexpr int kHeight = benchsupport::kFrameHeight;

using benchsupport::randomFrame;

const std::vector<Bytes>& frames()
{
    static const std::vector<Bytes> three = {randomFrame(1), randomFrame(2), randomFrame(3)};
    return three;
}

void toRgb32(benchmark::State& state, detail::ToRgb32 routine)
{
    for (auto _ : state)
        benchmark::DoNotOptimize(detail::nv12ToRgb32With(routine, frames()[0], kWidth, kHeight, 1));
    state.SetItemsProcessed(state.iterations() * kWidth * kHeight);
}

void average(benchmark::State& state, detail::AverageRgbx64 routine)
{
    for (auto _ : state)
        benchmark::DoNotOptimize(detail::nv12AverageRgbx64With(routine, frames(), kWidth, kHeight));
    state.SetItemsProcessed(state.iterations() * kWidth * kHeight);
}

void BM_ToRgb32Plain(benchmark::State& state)
{
    toRgb32(state, detail::toRgb32Scalar);
}

void BM_ToRgb32Fast(benchmark::State& state)
{
    toRgb32(state, detail::fastestToRgb32());
}

void BM_Average3Plain(benchmark::State& state)
{
    average(state, detail::averageRgbx64Scalar);
}

void BM_Average3Fast(benchmark::State& state)
{
    average(state, detail::fastestAverageRgbx64());
}

// Resident memory of this process in MiB.
double residentMib()
{
    std::ifstream status("/proc/self/status");
    for (std::string line; std::getline(status, line);)
        if (line.rfind("VmRSS:", 0) == 0)
            return std::stod(line.substr(6)) / 1024;
    return -1;
}

// One iteration: a 1080p NV12 frame sent, its acknowledgement received.
void BM_ReceiverFrames(benchmark::State& state)
{
    QTemporaryDir dir;
    qputenv("TINTREL_PIPE_DIR", QFile::encodeName(dir.path()));
    testsupport::VideoMessage m;
    m.width = kWidth;
    m.height = kHeight;
    m.id = 7;
    const Bytes message = testsupport::videoMessage(m, frames()[0]);
    const Bytes ack = testsupport::videoAck(m.id);
    const double before = residentMib();

    testsupport::BeamSender sender(QFile::encodeName(dir.path() + "/bench"));
    orvik::BeamReceiver receiver;
    receiver.start("bench");
    if (!sender.accept()) {
        state.SkipWithError("the receiver did not connect");
        return;
    }
    for (auto _ : state) {
        if (!sender.send(message) || sender.receive(ack.size()) != ack) {
            state.SkipWithError("no acknowledgement");
            break;
        }
    }
    state.counters["frames_per_s"] = benchmark::Counter(double(state.iterations()), benchmark::Counter::kIsRate);
    state.counters["resident_MiB"] = residentMib();
    state.counters["receiver_MiB"] = residentMib() - before; // its thread, buffers and socket
    receiver.stop();
}

} // namespace

BENCHMARK(BM_ToRgb32Plain)->Unit(benchmark::kMillisecond);
BENCHMARK(BM_ToRgb32Fast)->Unit(benchmark::kMillisecond);
BENCHMARK(BM_Average3Plain)->Unit(benchmark::kMillisecond);
BENCHMARK(BM_Average3Fast)->Unit(benchmark::kMillisecond);
BENCHMARK(BM_ReceiverFrames)->Iterations(1000)->UseRealTime()->Unit(benchmark::kMillisecond);
