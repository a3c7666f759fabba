// Picture levels from a sparse luma histogram.

#include "engine/AutoLut.h"
#include "engine/AutoLutInternal.h"
#include "engine/VectorState.h"

#include <array>
#include <cmath>
#include <cstddef>

namespace tintrel {

namespace {

constexpr int kBins = 1024;
constexpr int kStep = 4; // every 4th column of every 4th row

// Rectangles are half-open, including x0 and y0 and excluding x1 and y1. Every rectangle is tested
// against each sampled pixel.
bool skipped(const std::vector<SkipRect>& rects, double x, double y)
{
    for (const SkipRect& r : rects)
        if (r.x0 <= x && x < r.x1 && r.y0 <= y && y < r.y1)
            return true;
    return false;
}

int lumaBin(const std::uint16_t* px)
{
    // 16-bit luma is mapped onto 1024 bins with rounding, so white (65535) lands in bin 1023. The
    // clamp guards the ends.
    const double bin = std::floor(luma709(px[0], px[1], px[2]) / 65535.0 * 1023.0 + 0.5);
    return bin < 0 ? 0 : bin > kBins - 1 ? kBins - 1 : static_cast<int>(bin);
}

} // namespace

double levelWithout(const Image16& img, double percent, const std::vector<SkipRect>& rects)
{
    clearUpperVectorState();
    if (!img.bits || img.width < 1 || img.height < 1 || std::isnan(percent))
        return -1;
    std::array<long long, kBins> histogram{};
    long long samples = 0;
    for (int row = 0; row < img.height; row += kStep) {
        // Stride counts uint16 elements, and each pixel takes four of them. Only the first three
        // channels are read.
        const std::uint16_t* line = img.bits + static_cast<std::ptrdiff_t>(row) * img.stride;
        for (int col = 0; col < img.width; col += kStep) {
            if (skipped(rects, col, row))
                continue;
            ++histogram[lumaBin(line + static_cast<std::ptrdiff_t>(col) * 4)];
            ++samples;
        }
    }
    if (samples == 0)
        return -1;
    // Kept in double so that no percent, however wild, becomes an integer out of range.
    const double threshold = std::trunc(static_cast<double>(samples) * percent / 100.0);
    long long running = 0;
    for (int k = 0; k < kBins; ++k) {
        running += histogram[k];
        if (static_cast<double>(running) > threshold)
            return k / 1023.0;
    }
    return 1;
}

double darkLevel(const Image16& img, double percent)
{
    clearUpperVectorState();
    return levelWithout(img, percent, {});
}

} // namespace tintrel
