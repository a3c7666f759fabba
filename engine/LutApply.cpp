/*
 * Converts a 16-bit RGBA picture through a 3D LUT into 0xFFRRGGBB pixels. It picks the AVX2 or
 * scalar row routine once and splits the rows over worker threads. applyLut clears the upper
 * vector state, then applyLutWith checks the table and the picture size. It hands a row-range
 * callback to splitRows, which runs ranges on threads made by its start function and runs any
 * remainder on the caller.
 */
#include "engine/LutApply.h"
#include "engine/VectorState.h"

#include <algorithm>
#include <array>
#include <exception>

namespace tintrel {

namespace detail {

namespace {

constexpr int kMinThreadedRows = 64;
constexpr unsigned kMaxWorkers = 16;

} // namespace

void splitRows(int height, unsigned hardwareThreads, const RowRange& rows, const StartThread& start)
{
    // Example: height 100 with 8 hardware threads gives 8 workers, a chunk of 13 and ranges 0–13 …
    // 91–100. There are never more ranges than threads, at most 16, so the fixed worker array
    // cannot overflow.
    const unsigned hc = hardwareThreads == 0 ? 4 : hardwareThreads;
    if (height < kMinThreadedRows || hc == 1) {
        rows(0, height);
        return;
    }
    const std::int64_t threads = std::min(hc, kMaxWorkers);
    const std::int64_t chunk = (height + threads - 1) / threads;
    std::array<std::thread, kMaxWorkers> workers;
    std::size_t started = 0;
    std::int64_t y0 = 0;
    for (; y0 < height; y0 += chunk) {
        const int y1 = int(std::min<std::int64_t>(y0 + chunk, height));
        try {
            // rows is captured by reference; it outlives every worker because each started worker
            // is joined before splitRows returns.
            workers[started] = start([&rows, y0 = int(y0), y1] { rows(y0, y1); });
        } catch (const std::exception&) {
            break; // no thread to be had: the caller takes over the rest
        }
        ++started;
    }
    if (y0 < height)
        rows(int(y0), height);
    for (std::size_t i = 0; i < started; ++i)
        workers[i].join();
}

std::thread startThread(std::function<void()> work)
{
    return std::thread(std::move(work));
}

ApplyRows fastestApplyRows()
{
    // A static local, so the CPU is queried only once, on the first call.
    static const ApplyRows best = __builtin_cpu_supports("avx2") ? applyRowsAvx2 : applyRowsScalar;
    return best;
}

void applyLutWith(ApplyRows rows, const Lut3D& lut, const std::uint16_t* src, int srcStride, std::uint32_t* dst,
                  int dstStride, int width, int height)
{
    if (!lut.usable() || width <= 0 || height <= 0)
        return;
    const LutPicture picture{src, srcStride, dst, dstStride, width};
    splitRows(
        height, std::thread::hardware_concurrency(), [&](int y0, int y1) { rows(lut, picture, y0, y1); }, startThread);
}

} // namespace detail

void applyLut(const Lut3D& lut, const std::uint16_t* src, int srcStride, std::uint32_t* dst, int dstStride, int width,
              int height)
{
    clearUpperVectorState();
    detail::applyLutWith(detail::fastestApplyRows(), lut, src, srcStride, dst, dstStride, width, height);
}

} // namespace tintrel
