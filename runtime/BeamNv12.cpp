/*
 * Converts NV12 frames to Qt pictures: one frame sampled every step pixels into 32-bit RGB, or
 * several frames averaged into 16-bit RGBX. The public functions pick a routine once per process
 * from the CPU's features and hand it to the *With wrappers. The wrappers check the size and
 * buffer length, allocate the QImage and pass its bits and row stride to the routine. The scalar
 * routines here define the results the vector routines must reproduce: yccToRgb's arithmetic, then
 * rounding half up and clamping.
 */
#include "runtime/BeamNv12.h"

#include "runtime/Beam.h"

#include <algorithm>

namespace orvik {

namespace detail {

namespace {

bool evenSize(int width, int height)
{
    return width > 0 && height > 0 && width % 2 == 0 && height % 2 == 0;
}

std::uint64_t frameBytes(int width, int height)
{
    // Computed in 64 bits so width·height cannot overflow int; 1920×1080 gives 2073600 luma bytes
    // followed by 1036800 interleaved Cb, Cr bytes, 3110400 in all.
    return std::uint64_t(width) * std::uint64_t(height) * 3 / 2;
}

int toByte(double v)
{
    // Truncation after adding 0.5 rounds half up for non-negative values; a negative value such as
    // -3.2 becomes -2 and is then clamped to 0.
    return std::clamp(int(v + 0.5), 0, 255);
}

} // namespace

Rgb yccToRgb(int y, int cb, int cr)
{
    // Y 235 with Cb = Cr = 128 gives yn = 219 × 255/219 = 255 and all three channels 255; Y 16
    // gives 0.
    const double yn = (y - 16) * 1.1643835616438356;    // 255/219
    const double cbn = (cb - 128) * 1.1383928571428572; // 255/224
    const double crn = (cr - 128) * 1.1383928571428572;
    return {yn + 1.5748 * crn, yn - 0.1873 * cbn - 0.4681 * crn, yn + 1.8556 * cbn};
}

std::uint32_t rgb32Pixel(int y, int cb, int cr)
{
    const Rgb c = yccToRgb(y, cb, cr);
    // Alpha in the top byte, then red, green and blue; toByte results of 255, 0, 0 give
    // 0xFFFF0000.
    return 0xFF000000u + std::uint32_t(toByte(c.r)) * 65536 + std::uint32_t(toByte(c.g)) * 256 +
           std::uint32_t(toByte(c.b));
}

void toRgb32Scalar(const Nv12Frame& frame, int step, std::uint32_t* dst, std::ptrdiff_t dstStride)
{
    const int outWidth = frame.width / step;
    const int outHeight = frame.height / step;
    for (std::ptrdiff_t i = 0; i < outHeight; ++i) {
        // Output pixel (j, i) reads source (j·step, i·step): at width 1920 and step 3 there are
        // 640 columns, the last reading x = 1917 with the chroma pair at byte offset 1916 of its
        // row.
        const std::ptrdiff_t y = i * step;
        for (std::ptrdiff_t j = 0; j < outWidth; ++j) {
            const std::ptrdiff_t x = j * step;
            const std::uint8_t* c = frame.chroma(x, y);
            dst[i * dstStride + j] = rgb32Pixel(frame.luma(x, y), c[0], c[1]);
        }
    }
}

void averagePixel(const Nv12Frame* frames, int count, std::ptrdiff_t x, std::ptrdiff_t y, std::uint16_t* out)
{
    double r = 0, g = 0, b = 0;
    for (int f = 0; f < count; ++f) {
        const std::uint8_t* c = frames[f].chroma(x, y);
        const Rgb v = yccToRgb(frames[f].luma(x, y), c[0], c[1]);
        r += std::clamp(v.r, 0.0, 255.0);
        g += std::clamp(v.g, 0.0, 255.0);
        b += std::clamp(v.b, 0.0, 255.0);
    }
    // 255 × 257 = 65535, so count full-scale frames map exactly to the top: with 4 frames a sum of
    // 1020 × 64.25 = 65535. Each frame is clamped before summing, so out-of-range colours of
    // different frames cannot cancel.
    const double k = 257.0 / count; // 255 maps to 65535
    const auto toWord = [k](double sum) { return std::uint16_t(std::clamp(int(sum * k + 0.5), 0, 65535)); };
    out[0] = toWord(r);
    out[1] = toWord(g);
    out[2] = toWord(b);
    out[3] = 65535;
}

void averageRgbx64Scalar(const Nv12Frame* frames, int count, std::uint16_t* dst, std::ptrdiff_t dstStride)
{
    // Every frame is read at frames[0]'s size; nv12AverageRgbx64With gives each kept frame the
    // same width and height.
    for (std::ptrdiff_t y = 0; y < frames[0].height; ++y)
        for (std::ptrdiff_t x = 0; x < frames[0].width; ++x)
            averagePixel(frames, count, x, y, dst + y * dstStride + 4 * x);
}

ToRgb32 fastestToRgb32()
{
    // A static local is initialised once, on the first call, even with several threads; AVX-512
    // needs both F and BW, and otherwise AVX2 is tried before the scalar reference.
    static const ToRgb32 best = __builtin_cpu_supports("avx512f") && __builtin_cpu_supports("avx512bw") ? toRgb32Avx512
                                : __builtin_cpu_supports("avx2")                                        ? toRgb32Avx2
                                                                                                        : toRgb32Scalar;
    return best;
}

AverageRgbx64 fastestAverageRgbx64()
{
    static const AverageRgbx64 best = __builtin_cpu_supports("avx2") ? averageRgbx64Avx2 : averageRgbx64Scalar;
    return best;
}

QImage nv12ToRgb32With(ToRgb32 routine, const std::vector<std::uint8_t>& frame, int width, int height, int step)
{
    // An odd size would put the chroma of the last column or row past the frame.
    if (!evenSize(width, height) || frame.size() < frameBytes(width, height))
        return {};
    // A step larger than the width or height gives a zero-size QImage, which is null and is
    // returned as it is.
    const int s = std::max(step, 1);
    QImage out(width / s, height / s, QImage::Format_RGB32);
    if (out.isNull())
        return out;
    // Qt pads every row to a multiple of 4 bytes, so bytesPerLine / 4 is the row stride in whole
    // pixels.
    routine(Nv12Frame{frame.data(), width, height}, s, reinterpret_cast<std::uint32_t*>(out.bits()),
            out.bytesPerLine() / 4);
    return out;
}

QImage nv12AverageRgbx64With(AverageRgbx64 routine, const std::vector<std::vector<std::uint8_t>>& frames, int width,
                             int height)
{
    if (!evenSize(width, height))
        return {};
    std::vector<Nv12Frame> kept;
    // A frame shorter than the size needs is left out silently; the count, and so the scale
    // 257/count, covers only the kept frames.
    for (const auto& frame : frames)
        if (frame.size() >= frameBytes(width, height))
            kept.push_back({frame.data(), width, height});
    if (kept.empty())
        return {};
    QImage out(width, height, QImage::Format_RGBX64);
    if (out.isNull())
        return out;
    // RGBX64 holds four 16-bit channels per pixel, so bytesPerLine / 2 is the stride in 16-bit
    // units.
    routine(kept.data(), int(kept.size()), reinterpret_cast<std::uint16_t*>(out.bits()), out.bytesPerLine() / 2);
    return out;
}

} // namespace detail

QImage nv12ToRgb32(const std::vector<std::uint8_t>& frame, int width, int height, int step)
{
    return detail::nv12ToRgb32With(detail::fastestToRgb32(), frame, width, height, step);
}

QImage nv12AverageRgbx64(const std::vector<std::vector<std::uint8_t>>& frames, int width, int height)
{
    return detail::nv12AverageRgbx64With(detail::fastestAverageRgbx64(), frames, width, height);
}

} // namespace orvik
