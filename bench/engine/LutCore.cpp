// applyLut's fast row routine against the plain scalar reference on a 1080p 16-bit picture,
// on one thread and on the default threads; .cube reading and writing of a 65-point table.

#include "engine/LutCore.h"
#include "engine/LutApply.h"

#include <benchmark/benchmark.h>

#include <random>

namespace {

using namespace tintrel;

constexpr int kWidth = 1920;
constexpr int kHeight = 1080;

struct Fixture {
    Lut3D lut;
    std::vector<std::uint16_t> src;
    std::vector<std::uint32_t> dst;

    // The source holds four 16-bit values per pixel (1920 × 1080 × 4 = 8,294,400 values); the
    // destination holds one 32-bit value per pixel.
    Fixture()
        : lut(bake(nullptr, Adjust{120, 0.3, 0.2}, 33)), src(std::size_t(kWidth) * kHeight * 4), dst(src.size() / 4)
    {
        // A fixed seed gives every run the same noise, and values drawn over the full 16-bit range
        // send neighbouring pixels to different cells.
        std::mt19937 rng(7);
        std::uniform_int_distribution<int> value(0, 65535);
        for (auto& v : src)
            v = std::uint16_t(value(rng));
    }
    // Strides are counted in elements, not in bytes: 7680 uint16 per source row and 1920 uint32
    // per output row.
    detail::LutPicture picture() { return {src.data(), 4 * kWidth, dst.data(), kWidth, kWidth}; }
};

Fixture& fixture()
{
    // All apply benchmarks share this one fixture, which is built on first use and outside any
    // timed loop.
    static Fixture f;
    return f;
}

void oneThread(benchmark::State& state, detail::ApplyRows rows)
{
    Fixture& f = fixture();
    const detail::LutPicture picture = f.picture();
    for (auto _ : state) {
        // The row routine is called directly, on the calling thread, for rows 0 through 1079.
        rows(f.lut, picture, 0, kHeight);
        benchmark::DoNotOptimize(f.dst.data());
    }
    // Items are pixels: 2,073,600 for each iteration.
    state.SetItemsProcessed(state.iterations() * kWidth * kHeight);
}

void defaultThreads(benchmark::State& state, detail::ApplyRows rows)
{
    Fixture& f = fixture();
    for (auto _ : state) {
        // This goes through applyLutWith instead of the bare routine; the registrations below use
        // real time, so the score is wall time and not this thread's CPU time.
        detail::applyLutWith(rows, f.lut, f.src.data(), 4 * kWidth, f.dst.data(), kWidth, kWidth, kHeight);
        benchmark::DoNotOptimize(f.dst.data());
    }
    state.SetItemsProcessed(state.iterations() * kWidth * kHeight);
}

void BM_ApplyScalarOneThread(benchmark::State& state)
{
    oneThread(state, detail::applyRowsScalar);
}

void BM_ApplyFastOneThread(benchmark::State& state)
{
    oneThread(state, detail::fastestApplyRows());
}

void BM_ApplyScalarDefaultThreads(benchmark::State& state)
{
    defaultThreads(state, detail::applyRowsScalar);
}

void BM_ApplyFastDefaultThreads(benchmark::State& state)
{
    defaultThreads(state, detail::fastestApplyRows());
}

// Every value is overwritten with a random float in 0..1 (seed 11), so the writer has to format
// many different digits.
Lut3D randomLut(int n)
{
    Lut3D lut = Lut3D::identity(n);
    std::mt19937 rng(11);
    std::uniform_real_distribution<float> value(0.0f, 1.0f);
    for (float& v : lut.data)
        v = value(rng);
    return lut;
}

void BM_WriteCube65(benchmark::State& state)
{
    const Lut3D lut = randomLut(65);
    // Bytes are summed over all iterations, so the reported throughput counts the text that was
    // actually produced.
    std::size_t bytes = 0;
    for (auto _ : state) {
        const std::string text = writeCube(lut, "bench");
        bytes += text.size();
        benchmark::DoNotOptimize(text.data());
    }
    state.SetBytesProcessed(std::int64_t(bytes));
}

void BM_ParseCube65(benchmark::State& state)
{
    // The text is written once, outside the loop; each iteration parses it again into the same
    // table.
    const std::string text = writeCube(randomLut(65), "bench");
    Lut3D out;
    for (auto _ : state) {
        const CubeResult r = parseCube(text, out);
        // A failed parse stops the benchmark with the parser's message, so a broken reader cannot
        // report a fast time.
        if (!r.ok)
            state.SkipWithError(r.error.c_str());
        benchmark::DoNotOptimize(out.data.data());
    }
    state.SetBytesProcessed(std::int64_t(state.iterations() * text.size()));
}

} // namespace

BENCHMARK(BM_ApplyScalarOneThread)->Unit(benchmark::kMillisecond);
BENCHMARK(BM_ApplyFastOneThread)->Unit(benchmark::kMillisecond);
BENCHMARK(BM_ApplyScalarDefaultThreads)->Unit(benchmark::kMillisecond)->UseRealTime();
BENCHMARK(BM_ApplyFastDefaultThreads)->Unit(benchmark::kMillisecond)->UseRealTime();
BENCHMARK(BM_WriteCube65)->Unit(benchmark::kMillisecond);
BENCHMARK(BM_ParseCube65)->Unit(benchmark::kMillisecond);
