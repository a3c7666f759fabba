// The view refresh of one shown 1920 × 1080 result: with nothing changed it is a cache hit (no LUT applied);
// after a gamma step it bakes the row's LUT and applies it once. Bake plus applyLut alone, in the same run,
// is the floor for the second.
#include "app/Menu.h"
#include "app/Session.h"
#include "app/view/Preview.h"
#include "bench/support/Application.h"
#include "runtime/ToolRuntime.h"

#include <QDir>
#include <QTemporaryDir>
#include <benchmark/benchmark.h>

#include <cstdint>
#include <memory>
#include <random>

namespace {

// A camera's 1080p picture stands in as noise: every pixel falls in another LUT cell.
QImage noisePicture()
{
    QImage image(1920, 1080, QImage::Format_RGBX64);
    std::mt19937 rng(7);
    std::uniform_int_distribution<int> value(0, 65535);
    for (int y = 0; y < image.height(); ++y) {
        auto* px = reinterpret_cast<quint16*>(image.scanLine(y));
        for (int i = 0; i < image.width() * 4; ++i)
            px[i] = quint16(value(rng));
    }
    return image;
}

// One session whose row 0 holds the picture and shows its result.
struct Bench {
    QTemporaryDir data; // the card sets' folder, so nothing lands in the build tree
    std::unique_ptr<orvik::ToolRuntime> runtime;
    std::unique_ptr<Session> session;

    Bench()
    {
        benchsupport::ensureApplication();
        orvik::ToolInfo info;
        info.name = QStringLiteral("RefreshViewBench");
        info.dataFolder = QDir(orvik::toolRoot()).relativeFilePath(data.path());
        runtime = std::make_unique<orvik::ToolRuntime>(info);
        session = std::make_unique<Session>(*runtime);
        Row& r = session->menu->rows[0];
        r.source = noisePicture();
        r.display = r.source.convertToFormat(QImage::Format_RGB32);
        r.lut = tintrel::bake(nullptr, tintrel::Adjust{110, 0.2, 0.1}, 33);
        session->menu->shown = {{0, true}};
        session->refreshView();
    }
};

Bench& bench()
{
    static Bench b;
    return b;
}

void BM_RefreshUnchanged(benchmark::State& state)
{
    Session& s = *bench().session;
    for (auto _ : state)
        s.refreshView();
}
BENCHMARK(BM_RefreshUnchanged)->Unit(benchmark::kMicrosecond);

void BM_RefreshAfterGammaStep(benchmark::State& state)
{
    Session& s = *bench().session;
    Row& r = s.menu->rows[0];
    int step = 0;
    for (auto _ : state) {
        r.gamma = (++step % 2) ? 0.1 : 0.2;
        s.refreshView();
    }
}
BENCHMARK(BM_RefreshAfterGammaStep)->Unit(benchmark::kMillisecond)->UseRealTime();

void BM_BakeAndApplyAlone(benchmark::State& state)
{
    const Row& r = bench().session->menu->rows[0];
    QImage out(r.source.size(), QImage::Format_RGB32);
    for (auto _ : state) {
        const tintrel::Lut3D lut = rowLut(r);
        tintrel::applyLut(lut, reinterpret_cast<const std::uint16_t*>(r.source.constBits()),
                          int(r.source.bytesPerLine() / 2), reinterpret_cast<std::uint32_t*>(out.bits()),
                          int(out.bytesPerLine() / 4), out.width(), out.height());
        benchmark::DoNotOptimize(out.constBits());
    }
}
BENCHMARK(BM_BakeAndApplyAlone)->Unit(benchmark::kMillisecond)->UseRealTime();

} // namespace
