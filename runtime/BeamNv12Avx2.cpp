// The conversion routines for CPUs with AVX2, chosen at run time. They repeat yccToRgb's arithmetic
// operation for operation in doubles (no FMA, same order, same constants), so their results are identical
// to the reference; only the bookkeeping differs. Eight pixels travel together: their luma and the chroma of
// their blocks are widened to 32-bit integers, then each half of four goes through the doubles.

#include "runtime/BeamNv12.h"

#include <immintrin.h>

#include <algorithm>

#define TINTREL_AVX2 __attribute__((target("avx2")))

namespace orvik::detail {

namespace {

constexpr int kLanes = 8;
// Output pixels whose bytes a general step first collects, so that the conversion runs on whole groups.
constexpr int kGatherBlock = 256;

// Eight pixels in doubles, as yccToRgb gives them: [0] the first four, [1] the last four.
struct Rgb8 {
    __m256d r[2], g[2], b[2];
};

// Four pixels from their luma, Cb and Cr, already less 16, 128 and 128, as 32-bit integers.
TINTREL_AVX2 inline void yccToRgb4(__m128i y, __m128i cb, __m128i cr, __m256d& r, __m256d& g, __m256d& b)
{
    const __m256d kY = _mm256_set1_pd(1.1643835616438356);
    const __m256d kC = _mm256_set1_pd(1.1383928571428572);
    const __m256d yn = _mm256_mul_pd(_mm256_cvtepi32_pd(y), kY);
    const __m256d cbn = _mm256_mul_pd(_mm256_cvtepi32_pd(cb), kC);
    const __m256d crn = _mm256_mul_pd(_mm256_cvtepi32_pd(cr), kC);
    r = _mm256_add_pd(yn, _mm256_mul_pd(_mm256_set1_pd(1.5748), crn));
    g = _mm256_sub_pd(_mm256_sub_pd(yn, _mm256_mul_pd(_mm256_set1_pd(0.1873), cbn)),
                      _mm256_mul_pd(_mm256_set1_pd(0.4681), crn));
    b = _mm256_add_pd(yn, _mm256_mul_pd(_mm256_set1_pd(1.8556), cbn));
}

// Eight luma bytes and the Cb and Cr bytes that go with each of them.
TINTREL_AVX2 inline Rgb8 yccToRgb8(__m128i y8, __m128i cb8, __m128i cr8)
{
    const __m256i y = _mm256_sub_epi32(_mm256_cvtepu8_epi32(y8), _mm256_set1_epi32(16));
    const __m256i cb = _mm256_sub_epi32(_mm256_cvtepu8_epi32(cb8), _mm256_set1_epi32(128));
    const __m256i cr = _mm256_sub_epi32(_mm256_cvtepu8_epi32(cr8), _mm256_set1_epi32(128));
    Rgb8 out;
    yccToRgb4(_mm256_castsi256_si128(y), _mm256_castsi256_si128(cb), _mm256_castsi256_si128(cr), out.r[0], out.g[0],
              out.b[0]);
    yccToRgb4(_mm256_extracti128_si256(y, 1), _mm256_extracti128_si256(cb, 1), _mm256_extracti128_si256(cr, 1),
              out.r[1], out.g[1], out.b[1]);
    return out;
}

// v + 0.5 with the fraction cut off, for both halves.
TINTREL_AVX2 inline __m256i roundHalves(const __m256d (&v)[2], __m256d half)
{
    return _mm256_setr_m128i(_mm256_cvttpd_epi32(_mm256_add_pd(v[0], half)),
                             _mm256_cvttpd_epi32(_mm256_add_pd(v[1], half)));
}

// Eight pixels as 0xFFRRGGBB; the saturating packs clamp to 0..255.
TINTREL_AVX2 inline void storeRgb32(const Rgb8& c, std::uint32_t* dst)
{
    const __m256d half = _mm256_set1_pd(0.5);
    const __m256i bg = _mm256_packs_epi32(roundHalves(c.b, half), roundHalves(c.g, half));
    const __m256i ra = _mm256_packs_epi32(roundHalves(c.r, half), _mm256_set1_epi32(255));
    // Per 128-bit lane: b0..b3 g0..g3 r0..r3 a0..a3, regrouped pixel by pixel.
    const __m256i planes = _mm256_packus_epi16(bg, ra);
    const __m256i order = _mm256_setr_epi8(0, 4, 8, 12, 1, 5, 9, 13, 2, 6, 10, 14, 3, 7, 11, 15, //
                                           0, 4, 8, 12, 1, 5, 9, 13, 2, 6, 10, 14, 3, 7, 11, 15);
    _mm256_storeu_si256(reinterpret_cast<__m256i*>(dst), _mm256_shuffle_epi8(planes, order));
}

// Eight interleaved Cb, Cr bytes (four blocks) spread to one Cb and one Cr per pixel.
TINTREL_AVX2 inline void spreadChroma(const std::uint8_t* cbcr, __m128i& cb8, __m128i& cr8)
{
    const __m128i pairs = _mm_loadl_epi64(reinterpret_cast<const __m128i*>(cbcr));
    cb8 = _mm_shuffle_epi8(pairs, _mm_setr_epi8(0, 0, 2, 2, 4, 4, 6, 6, -1, -1, -1, -1, -1, -1, -1, -1));
    cr8 = _mm_shuffle_epi8(pairs, _mm_setr_epi8(1, 1, 3, 3, 5, 5, 7, 7, -1, -1, -1, -1, -1, -1, -1, -1));
}

TINTREL_AVX2 inline __m128i load8(const std::uint8_t* bytes)
{
    return _mm_loadl_epi64(reinterpret_cast<const __m128i*>(bytes));
}

// Step 1: luma and chroma are read straight from the frame.
TINTREL_AVX2 void rowStep1(const Nv12Frame& frame, std::ptrdiff_t y, std::uint32_t* dst)
{
    const std::uint8_t* luma = frame.data + y * frame.width;
    const std::uint8_t* cbcr = frame.chroma(0, y);
    int x = 0;
    for (; x + kLanes <= frame.width; x += kLanes) {
        __m128i cb8, cr8;
        spreadChroma(cbcr + x, cb8, cr8);
        storeRgb32(yccToRgb8(load8(luma + x), cb8, cr8), dst + x);
    }
    for (; x < frame.width; ++x)
        dst[x] = rgb32Pixel(luma[x], cbcr[x & ~1], cbcr[(x & ~1) + 1]);
}

// Any other step: the sampled bytes are collected block by block, then converted together.
TINTREL_AVX2 void rowSampled(const Nv12Frame& frame, int step, std::ptrdiff_t y, int outWidth, std::uint32_t* dst)
{
    alignas(16) std::uint8_t ys[kGatherBlock], cbs[kGatherBlock], crs[kGatherBlock];
    for (int j0 = 0; j0 < outWidth; j0 += kGatherBlock) {
        const int n = std::min(kGatherBlock, outWidth - j0);
        for (int j = 0; j < n; ++j) {
            const std::ptrdiff_t x = std::ptrdiff_t(j0 + j) * step;
            const std::uint8_t* c = frame.chroma(x, y);
            ys[j] = frame.luma(x, y);
            cbs[j] = c[0];
            crs[j] = c[1];
        }
        int j = 0;
        for (; j + kLanes <= n; j += kLanes)
            storeRgb32(yccToRgb8(load8(ys + j), load8(cbs + j), load8(crs + j)), dst + j0 + j);
        for (; j < n; ++j)
            dst[j0 + j] = rgb32Pixel(ys[j], cbs[j], crs[j]);
    }
}

// Each channel clamped to 0..255 (yccToRgb gives no negative zero, so max and min match std::clamp) and
// added to its sums.
TINTREL_AVX2 inline void addClamped(const __m256d (&v)[2], __m256d (&sum)[2])
{
    const __m256d zero = _mm256_setzero_pd();
    const __m256d top = _mm256_set1_pd(255.0);
    for (int h = 0; h < 2; ++h)
        sum[h] = _mm256_add_pd(sum[h], _mm256_min_pd(_mm256_max_pd(v[h], zero), top));
}

// Four sums × k + 0.5, fraction cut off; the unsigned pack clamps to 0..65535.
TINTREL_AVX2 inline __m128i toWords(__m256d sum, __m256d k)
{
    return _mm256_cvttpd_epi32(_mm256_add_pd(_mm256_mul_pd(sum, k), _mm256_set1_pd(0.5)));
}

TINTREL_AVX2 inline void storeRgbx64(const __m256d (&r)[2], const __m256d (&g)[2], const __m256d (&b)[2], __m256d k,
                                     std::uint16_t* dst)
{
    const __m128i opaque = _mm_set1_epi32(65535);
    for (int h = 0; h < 2; ++h) {
        const __m128i rg = _mm_packus_epi32(toWords(r[h], k), toWords(g[h], k)); // r0..r3 g0..g3
        const __m128i bx = _mm_packus_epi32(toWords(b[h], k), opaque);           // b0..b3 x0..x3
        const __m128i rb = _mm_unpacklo_epi16(rg, bx);                           // r0 b0 r1 b1 …
        const __m128i gx = _mm_unpackhi_epi16(rg, bx);                           // g0 x0 g1 x1 …
        _mm_storeu_si128(reinterpret_cast<__m128i*>(dst + 16 * h), _mm_unpacklo_epi16(rb, gx));
        _mm_storeu_si128(reinterpret_cast<__m128i*>(dst + 16 * h + 8), _mm_unpackhi_epi16(rb, gx));
    }
}

TINTREL_AVX2 void averageRow(const Nv12Frame* frames, int count, std::ptrdiff_t y, std::uint16_t* dst)
{
    const int width = frames[0].width;
    const __m256d k = _mm256_set1_pd(257.0 / count);
    int x = 0;
    for (; x + kLanes <= width; x += kLanes) {
        __m256d r[2] = {}, g[2] = {}, b[2] = {};
        for (int f = 0; f < count; ++f) {
            __m128i cb8, cr8;
            spreadChroma(frames[f].chroma(x, y), cb8, cr8);
            const Rgb8 c = yccToRgb8(load8(&frames[f].data[y * width + x]), cb8, cr8);
            addClamped(c.r, r);
            addClamped(c.g, g);
            addClamped(c.b, b);
        }
        storeRgbx64(r, g, b, k, dst + 4 * x);
    }
    for (; x < width; ++x)
        averagePixel(frames, count, x, y, dst + 4 * x);
}

} // namespace

void toRgb32Avx2(const Nv12Frame& frame, int step, std::uint32_t* dst, std::ptrdiff_t dstStride)
{
    const int outWidth = frame.width / step;
    const int outHeight = frame.height / step;
    for (std::ptrdiff_t i = 0; i < outHeight; ++i) {
        if (step == 1)
            rowStep1(frame, i, dst + i * dstStride);
        else
            rowSampled(frame, step, i * step, outWidth, dst + i * dstStride);
    }
}

void averageRgbx64Avx2(const Nv12Frame* frames, int count, std::uint16_t* dst, std::ptrdiff_t dstStride)
{
    for (std::ptrdiff_t y = 0; y < frames[0].height; ++y)
        averageRow(frames, count, y, dst + y * dstStride);
}

} // namespace orvik::detail
