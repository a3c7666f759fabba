/*
 * Builds, samples and bakes 3D LUTs and holds the per-pixel reference conversion. trilinear is the
 * one lookup shared by Lut3D::sample, by bake (through sample) and by lutPixel, so the scalar row
 * routine and the baked tables use the same arithmetic. bake starts from an identity cube and
 * passes each grid point through an optional base table. It then applies adjustPixel's gain, gamma
 * and saturation.
 */
#include "engine/LutCore.h"

#include "engine/LutApply.h"
#include "engine/VectorState.h"

#include <algorithm>
#include <cmath>

namespace tintrel {

namespace {

// Beyond this, 3·n³ could overflow even in 64 bits; no such table fits in memory anyway.
constexpr std::int64_t kMaxPoints = std::int64_t(1) << 20;

std::size_t floatCount(int n)
{
    const auto m = std::size_t(n);
    return 3 * m * m * m;
}

float lerp(float a, float b, float f)
{
    return a + (b - a) * f;
}

float clamp01(float x)
{
    return x < 0.0f ? 0.0f : (x > 1.0f ? 1.0f : x);
}

// Lut3D::sample's body, inlined into the per-pixel reference as well.
inline void trilinear(const Lut3D& lut, const float* in, float* out)
{
    const int n = lut.n;
    const float* domainMin = lut.domainMin;
    const float* domainMax = lut.domainMax;
    int cell[3];
    float frac[3];
    for (int k = 0; k < 3; ++k) {
        const float d = domainMax[k] - domainMin[k];
        float t = 0.0f;
        // An empty or inverted domain leaves t at 0, so that channel samples cell 0 with fraction
        // 0.
        if (d > 0.0f) {
            t = (in[k] - domainMin[k]) / d;
            t = t > 0.0f ? t : 0.0f; // written so that NaN becomes 0 as well
            t = t < 1.0f ? t : 1.0f;
        }
        // Example with n = 33: t = 0.5 gives p = 16, cell 16 and fraction 0. t = 1 gives p = 32,
        // cell 31 and fraction 1, so the +3, gStep and bStep offsets never leave the table.
        const float p = t * float(n - 1);
        cell[k] = std::min(int(p), n - 2); // t = 1 uses the last cell with fraction 1
        frac[k] = p - float(cell[k]);
    }
    const std::ptrdiff_t gStep = 3 * std::ptrdiff_t(n);
    const std::ptrdiff_t bStep = gStep * n;
    const float* e = lut.data.data() + 3 * cell[0] + gStep * cell[1] + bStep * cell[2];
    for (int c = 0; c < 3; ++c) {
        const float c00 = lerp(e[c], e[c + 3], frac[0]);
        const float c10 = lerp(e[gStep + c], e[gStep + c + 3], frac[0]);
        const float c01 = lerp(e[bStep + c], e[bStep + c + 3], frac[0]);
        const float c11 = lerp(e[gStep + bStep + c], e[gStep + bStep + c + 3], frac[0]);
        out[c] = lerp(lerp(c00, c10, frac[1]), lerp(c01, c11, frac[1]), frac[2]);
    }
}

} // namespace

Lut3D Lut3D::identity(int n)
{
    Lut3D lut;
    lut.n = n;
    // An out-of-range n stays stored but data stays empty, so usable() reports false.
    if (n < 2 || n > kMaxPoints)
        return lut;
    lut.data.resize(floatCount(n));
    const float m = float(n - 1);
    float* e = lut.data.data();
    for (int b = 0; b < n; ++b)
        for (int g = 0; g < n; ++g)
            for (int r = 0; r < n; ++r) {
                *e++ = float(r) / m;
                *e++ = float(g) / m;
                *e++ = float(b) / m;
            }
    return lut;
}

bool Lut3D::usable() const
{
    // The range tests come first, so floatCount is never evaluated for a negative or oversized n.
    return n >= 2 && n <= kMaxPoints && data.size() == floatCount(n);
}

void Lut3D::sample(const float* in, float* out) const
{
    trilinear(*this, in, out);
}

void adjustPixel(float* rgb, const Adjust& a)
{
    const float k = float(a.gain / 100);
    // gamma −1 gives exponent 2, gamma 1 gives 0.5, and gamma 0 gives 1, which skips pow below.
    const float p = a.gamma < 0 ? float(1 - a.gamma) : float(1 / (a.gamma + 1));
    const float s = float(1 + a.saturation);
    for (int c = 0; c < 3; ++c) {
        // Clamped before pow so the base lies in 0..1 and the power stays there.
        rgb[c] = clamp01(rgb[c] * k);
        if (p != 1.0f)
            rgb[c] = std::pow(rgb[c], p);
    }
    const float y = 0.299f * rgb[0] + 0.587f * rgb[1] + 0.114f * rgb[2];
    for (int c = 0; c < 3; ++c)
        rgb[c] = clamp01((rgb[c] - y) * s + y);
}

Lut3D bake(const Lut3D* base, const Adjust& a, int n)
{
    clearUpperVectorState();
    Lut3D result = Lut3D::identity(n);
    const bool withBase = base && base->usable();
    // An invalid n makes the identity empty, so the loop is skipped and the result stays unusable.
    for (std::size_t i = 0; i < result.data.size(); i += 3) {
        float* v = &result.data[i];
        if (withBase) {
            // The grid point is copied first because sample writes its output over v.
            const float grid[3] = {v[0], v[1], v[2]};
            base->sample(grid, v);
        }
        adjustPixel(v, a);
    }
    return result;
}

namespace detail {

namespace {

std::uint32_t toByte(float v)
{
    if (!(v >= 0.0f)) // below 0, or NaN
        return 0;
    if (v > 1.0f)
        return 255;
    // Rounds half up: 0.5 gives 127.5 + 0.5, which becomes 128.
    return std::uint32_t(v * 255.0f + 0.5f);
}

} // namespace

std::uint32_t lutPixel(const Lut3D& lut, const std::uint16_t* rgba)
{
    constexpr float kScale = 1.0f / 65535.0f;
    const float in[3] = {float(rgba[0]) * kScale, float(rgba[1]) * kScale, float(rgba[2]) * kScale};
    float out[3];
    trilinear(lut, in, out);
    // Red goes to bits 16–23, green to 8–15 and blue to 0–7; the source alpha is never read.
    return 0xFF000000u | toByte(out[0]) << 16 | toByte(out[1]) << 8 | toByte(out[2]);
}

void applyRowsScalar(const Lut3D& lut, const LutPicture& picture, int y0, int y1)
{
    for (std::ptrdiff_t y = y0; y < y1; ++y) {
        const std::uint16_t* src = picture.src + y * picture.srcStride;
        std::uint32_t* dst = picture.dst + y * picture.dstStride;
        for (int x = 0; x < picture.width; ++x)
            dst[x] = lutPixel(lut, src + 4 * x);
    }
}

} // namespace detail

} // namespace tintrel
