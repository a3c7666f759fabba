#pragma once

// Inside the engine: the row routines and the thread split behind applyLut, open to the
// engine's tests and benchmarks.

#include "engine/LutCore.h"

#include <cstddef>
#include <cstdint>
#include <functional>
#include <thread>

namespace tintrel::detail {

// A source and destination picture as applyLut receives them, strides widened to 64 bits.
struct LutPicture {
    const std::uint16_t* src;
    std::ptrdiff_t srcStride; // in 16-bit units
    std::uint32_t* dst;
    std::ptrdiff_t dstStride; // in 32-bit units
    int width;
};

// Converts rows [y0, y1) of the picture; the LUT must be usable.
using ApplyRows = void (*)(const Lut3D& lut, const LutPicture& picture, int y0, int y1);

// One pixel (red, green, blue, alpha) through the LUT as 0xFFRRGGBB: the arithmetic every
// row routine must reproduce bit for bit.
std::uint32_t lutPixel(const Lut3D& lut, const std::uint16_t* rgba);

// The plain reference: lutPixel for every pixel.
void applyRowsScalar(const Lut3D& lut, const LutPicture& picture, int y0, int y1);

// Two pixels per step in 256-bit registers; only for CPUs with AVX2.
void applyRowsAvx2(const Lut3D& lut, const LutPicture& picture, int y0, int y1);

// The fastest routine this CPU runs.
ApplyRows fastestApplyRows();

using RowRange = std::function<void(int y0, int y1)>;
using StartThread = std::function<std::thread(std::function<void()>)>;

// Runs rows over [0, height): on the caller below 64 rows or with one hardware thread (0 counts
// as 4), else in ⌈height / T⌉-row ranges on T = min(hardwareThreads, 16) workers, joined in start
// order. When a worker cannot be started, the rows from its range on run on the caller.
void splitRows(int height, unsigned hardwareThreads, const RowRange& rows, const StartThread& start);

// The thread start applyLut uses; tests give splitRows one that fails.
std::thread startThread(std::function<void()> work);

// applyLut with a given row routine.
void applyLutWith(ApplyRows rows, const Lut3D& lut, const std::uint16_t* src, int srcStride, std::uint32_t* dst,
                  int dstStride, int width, int height);

} // namespace tintrel::detail
