// The conversion routines for CPUs with AVX2, chosen at run time. They repeat yccToRgb's arithmetic
// operation for operation in doubles (no FMA, same order, same constants), so their results are identical
// to the reference; only the bookkeeping differs. Eight pixels travel together, four doubles to a register.
// The chroma products of a block are worked out once for the pixels that share them: at step 1 for the
// four pixels of the block, in the average for the two of a row.

#include "runtime/BeamNv12.h"

#include <immintrin.h>

#include <algorithm>

#define TINTREL_AVX2 __attribute__((target("avx2")))

namespace orvik::detail {

namespace {

constexpr int kLanes = 8;
// Output pixels whose bytes a general step first collects, so that the conversion runs on whole groups.
constexpr int kGatherBlock = 256;

// The chroma products of yccToRgb for eight pixels: [0] the first four, [1] the last four.
struct ChromaTerms {
    __m256d red[2];     // 1.5748 × Crn
    __m256d greenCb[2]; // 0.1873 × Cbn
    __m256d greenCr[2]; // 0.4681 × Crn
    __m256d blue[2];    // 1.8556 × Cbn
};

// Four Cb or Cr bytes (in the low 32 bits) as Cbn or Crn.
TINTREL_AVX2 inline __m256d chromaN(__m128i bytes)
{
    const __m128i c = _mm_sub_epi32(_mm_cvtepu8_epi32(bytes), _mm_set1_epi32(128));
    return _mm256_mul_pd(_mm256_cvtepi32_pd(c), _mm256_set1_pd(1.1383928571428572));
}

TINTREL_AVX2 inline void products(__m256d cbn, __m256d crn, ChromaTerms& t, int h)
{
    t.red[h] = _mm256_mul_pd(_mm256_set1_pd(1.5748), crn);
    t.greenCb[h] = _mm256_mul_pd(_mm256_set1_pd(0.1873), cbn);
    t.greenCr[h] = _mm256_mul_pd(_mm256_set1_pd(0.4681), crn);
    t.blue[h] = _mm256_mul_pd(_mm256_set1_pd(1.8556), cbn);
}

// Eight pixels with a Cb and a Cr byte each.
TINTREL_AVX2 inline ChromaTerms pixelTerms(__m128i cb8, __m128i cr8)
{
    ChromaTerms t;
    products(chromaN(cb8), chromaN(cr8), t, 0);
    products(chromaN(_mm_srli_si128(cb8, 4)), chromaN(_mm_srli_si128(cr8, 4)), t, 1);
    return t;
}

// Four blocks' products [a b c d] spread over their pixels: [a a b b] and [c c d d].
TINTREL_AVX2 inline void spread(__m256d (&v)[2])
{
    v[1] = _mm256_permute4x64_pd(v[0], _MM_SHUFFLE(3, 3, 2, 2));
    v[0] = _mm256_permute4x64_pd(v[0], _MM_SHUFFLE(1, 1, 0, 0));
}

// Eight interleaved Cb, Cr bytes: four blocks, spread over the eight pixels of a row.
TINTREL_AVX2 inline ChromaTerms blockTerms(const std::uint8_t* cbcr)
{
    const __m128i pairs = _mm_loadl_epi64(reinterpret_cast<const __m128i*>(cbcr));
    const __m128i cb4 =
        _mm_shuffle_epi8(pairs, _mm_setr_epi8(0, 2, 4, 6, -1, -1, -1, -1, -1, -1, -1, -1, -1, -1, -1, -1));
    const __m128i cr4 =
        _mm_shuffle_epi8(pairs, _mm_setr_epi8(1, 3, 5, 7, -1, -1, -1, -1, -1, -1, -1, -1, -1, -1, -1, -1));
    ChromaTerms t;
    products(chromaN(cb4), chromaN(cr4), t, 0);
    spread(t.red);
    spread(t.greenCb);
    spread(t.greenCr);
    spread(t.blue);
    return t;
}

// Eight pixels in doubles, as yccToRgb gives them: [0] the first four, [1] the last four.
struct Rgb8 {
    __m256d r[2], g[2], b[2];
};

TINTREL_AVX2 inline Rgb8 toRgb(__m128i y8, const ChromaTerms& t)
{
    const __m256i y = _mm256_sub_epi32(_mm256_cvtepu8_epi32(y8), _mm256_set1_epi32(16));
    const __m256d kY = _mm256_set1_pd(1.1643835616438356);
    const __m256d yn[2] = {_mm256_mul_pd(_mm256_cvtepi32_pd(_mm256_castsi256_si128(y)), kY),
                           _mm256_mul_pd(_mm256_cvtepi32_pd(_mm256_extracti128_si256(y, 1)), kY)};
    Rgb8 c;
    for (int h = 0; h < 2; ++h) {
        c.r[h] = _mm256_add_pd(yn[h], t.red[h]);
        c.g[h] = _mm256_sub_pd(_mm256_sub_pd(yn[h], t.greenCb[h]), t.greenCr[h]);
        c.b[h] = _mm256_add_pd(yn[h], t.blue[h]);
    }
    return c;
}

// v + 0.5 with the fraction cut off, for both halves.
TINTREL_AVX2 inline __m256i roundHalves(const __m256d (&v)[2])
{
    const __m256d half = _mm256_set1_pd(0.5);
    return _mm256_setr_m128i(_mm256_cvttpd_epi32(_mm256_add_pd(v[0], half)),
                             _mm256_cvttpd_epi32(_mm256_add_pd(v[1], half)));
}

// Eight pixels as 0xFFRRGGBB; the saturating packs clamp to 0..255.
TINTREL_AVX2 inline void storeRgb32(const Rgb8& c, std::uint32_t* dst)
{
    const __m256i bg = _mm256_packs_epi32(roundHalves(c.b), roundHalves(c.g));
    const __m256i ra = _mm256_packs_epi32(roundHalves(c.r), _mm256_set1_epi32(255));
    // Per 128-bit lane: b0..b3 g0..g3 r0..r3 a0..a3, regrouped pixel by pixel.
    const __m256i planes = _mm256_packus_epi16(bg, ra);
    const __m256i order = _mm256_setr_epi8(0, 4, 8, 12, 1, 5, 9, 13, 2, 6, 10, 14, 3, 7, 11, 15, //
                                           0, 4, 8, 12, 1, 5, 9, 13, 2, 6, 10, 14, 3, 7, 11, 15);
    _mm256_storeu_si256(reinterpret_cast<__m256i*>(dst), _mm256_shuffle_epi8(planes, order));
}

TINTREL_AVX2 inline __m128i load8(const std::uint8_t* bytes)
{
    return _mm_loadl_epi64(reinterpret_cast<const __m128i*>(bytes));
}

// Step 1, rows y and y + 1, which share their chroma row.
TINTREL_AVX2 void rowPair(const Nv12Frame& frame, std::ptrdiff_t y, std::uint32_t* dst0, std::uint32_t* dst1)
{
    const std::uint8_t* luma0 = frame.data + y * frame.width;
    const std::uint8_t* luma1 = luma0 + frame.width;
    const std::uint8_t* cbcr = frame.chroma(0, y);
    int x = 0;
    for (; x + kLanes <= frame.width; x += kLanes) {
        const ChromaTerms t = blockTerms(cbcr + x);
        storeRgb32(toRgb(load8(luma0 + x), t), dst0 + x);
        storeRgb32(toRgb(load8(luma1 + x), t), dst1 + x);
    }
    for (; x < frame.width; ++x) {
        const int c = x & ~1;
        dst0[x] = rgb32Pixel(luma0[x], cbcr[c], cbcr[c + 1]);
        dst1[x] = rgb32Pixel(luma1[x], cbcr[c], cbcr[c + 1]);
    }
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
            storeRgb32(toRgb(load8(ys + j), pixelTerms(load8(cbs + j), load8(crs + j))), dst + j0 + j);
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

TINTREL_AVX2 inline void storeRgbx64(const Rgb8& sum, __m256d k, std::uint16_t* dst)
{
    const __m128i opaque = _mm_set1_epi32(65535);
    for (int h = 0; h < 2; ++h) {
        const __m128i rg = _mm_packus_epi32(toWords(sum.r[h], k), toWords(sum.g[h], k)); // r0..r3 g0..g3
        const __m128i bx = _mm_packus_epi32(toWords(sum.b[h], k), opaque);               // b0..b3 x0..x3
        const __m128i rb = _mm_unpacklo_epi16(rg, bx);                                   // r0 b0 r1 b1 …
        const __m128i gx = _mm_unpackhi_epi16(rg, bx);                                   // g0 x0 g1 x1 …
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
        Rgb8 sum{};
        for (int f = 0; f < count; ++f) {
            const Rgb8 c = toRgb(load8(&frames[f].data[y * width + x]), blockTerms(frames[f].chroma(x, y)));
            addClamped(c.r, sum.r);
            addClamped(c.g, sum.g);
            addClamped(c.b, sum.b);
        }
        storeRgbx64(sum, k, dst + 4 * x);
    }
    for (; x < width; ++x)
        averagePixel(frames, count, x, y, dst + 4 * x);
}

} // namespace

void toRgb32Avx2(const Nv12Frame& frame, int step, std::uint32_t* dst, std::ptrdiff_t dstStride)
{
    if (step == 1) {
        for (std::ptrdiff_t y = 0; y < frame.height; y += 2)
            rowPair(frame, y, dst + y * dstStride, dst + (y + 1) * dstStride);
        return;
    }
    const int outWidth = frame.width / step;
    const int outHeight = frame.height / step;
    for (std::ptrdiff_t i = 0; i < outHeight; ++i)
        rowSampled(frame, step, i * step, outWidth, dst + i * dstStride);
}

void averageRgbx64Avx2(const Nv12Frame* frames, int count, std::uint16_t* dst, std::ptrdiff_t dstStride)
{
    for (std::ptrdiff_t y = 0; y < frames[0].height; ++y)
        averageRow(frames, count, y, dst + y * dstStride);
}

} // namespace orvik::detail
