#pragma once

// Inside the live-frame library: the conversion routines behind nv12ToRgb32 and nv12AverageRgbx64, open to
// their tests and benchmarks.

#include <QImage>

#include <cstddef>
#include <cstdint>
#include <vector>

namespace orvik::detail {

// An NV12 frame the routines may read: width and height even and above 0, width·height·3/2 bytes.
struct Nv12Frame {
    const std::uint8_t* data;
    int width;
    int height;

    std::uint8_t luma(std::ptrdiff_t x, std::ptrdiff_t y) const { return data[y * width + x]; }
    // The Cb byte of the 2×2 block holding (x, y); Cr follows it.
    const std::uint8_t* chroma(std::ptrdiff_t x, std::ptrdiff_t y) const
    {
        return data + std::ptrdiff_t(width) * height + (y / 2) * width + 2 * (x / 2);
    }
};

// BT.709 video-range Y'CbCr to full-range RGB on the 8-bit scale, not yet rounded or clamped: the
// arithmetic every routine below repeats operation for operation.
struct Rgb {
    double r, g, b;
};
Rgb yccToRgb(int y, int cb, int cr);

// One display pixel, 0xFFRRGGBB.
std::uint32_t rgb32Pixel(int y, int cb, int cr);

// The whole display picture of nv12ToRgb32: (width/step) × (height/step) pixels, rows dstStride pixels apart.
using ToRgb32 = void (*)(const Nv12Frame& frame, int step, std::uint32_t* dst, std::ptrdiff_t dstStride);
// The plain reference: rgb32Pixel for every pixel.
void toRgb32Scalar(const Nv12Frame& frame, int step, std::uint32_t* dst, std::ptrdiff_t dstStride);
// Eight pixels per step in 256-bit registers; only for CPUs with AVX2.
void toRgb32Avx2(const Nv12Frame& frame, int step, std::uint32_t* dst, std::ptrdiff_t dstStride);
// Sixteen pixels per step in 512-bit registers at step 1, else toRgb32Avx2; only for CPUs with AVX-512 F and BW.
void toRgb32Avx512(const Nv12Frame& frame, int step, std::uint32_t* dst, std::ptrdiff_t dstStride);
ToRgb32 fastestToRgb32();

// One pixel of the averaged picture (red, green, blue, 65535) from count frames: each frame's colour clamped
// to 0..255 and summed in frame order, the sum scaled by 257/count and rounded once.
void averagePixel(const Nv12Frame* frames, int count, std::ptrdiff_t x, std::ptrdiff_t y, std::uint16_t* out);

// The averaged picture of nv12AverageRgbx64 from count frames of the same size: red, green, blue and 65535
// per pixel, rows dstStride 16-bit units apart.
using AverageRgbx64 = void (*)(const Nv12Frame* frames, int count, std::uint16_t* dst, std::ptrdiff_t dstStride);
// The plain reference, pixel by pixel and frame by frame.
void averageRgbx64Scalar(const Nv12Frame* frames, int count, std::uint16_t* dst, std::ptrdiff_t dstStride);
// Eight pixels per step in 256-bit registers, each frame's doubles added in the reference's order.
void averageRgbx64Avx2(const Nv12Frame* frames, int count, std::uint16_t* dst, std::ptrdiff_t dstStride);
AverageRgbx64 fastestAverageRgbx64();

// nv12ToRgb32 and nv12AverageRgbx64 with a given routine.
QImage nv12ToRgb32With(ToRgb32 routine, const std::vector<std::uint8_t>& frame, int width, int height, int step);
QImage nv12AverageRgbx64With(AverageRgbx64 routine, const std::vector<std::vector<std::uint8_t>>& frames, int width,
                             int height);

} // namespace orvik::detail
