// nv12ToRgb32 at step 1 for CPUs with AVX-512 (F and BW), chosen at run time: eight doubles to a register,
// sixteen pixels of two rows per step. Like the AVX2 routine it repeats yccToRgb operation for operation, so
// its results are identical to the reference; the chroma products of a block are only worked out once for the
// four pixels that share them. Other steps go to the AVX2 routine.

#include "runtime/BeamNv12.h"

#include <immintrin.h>

// GCC 12's AVX-512 header makes its "undefined" registers by initialising a variable with itself, which
// the compiler's own analysis then reports wherever those intrinsics are inlined. Clang's header has no such
// variables, and no -Wmaybe-uninitialized.
#ifndef __clang__
#pragma GCC diagnostic ignored "-Wmaybe-uninitialized"
#pragma GCC diagnostic ignored "-Wuninitialized"
#endif

#define TINTREL_AVX512 __attribute__((target("avx512f,avx512bw")))

namespace orvik::detail {

namespace {

constexpr int kLanes = 16;

// The chroma terms of yccToRgb for eight blocks, each spread over the two pixels of a row that share it:
// [0] for the first four blocks, [1] for the last four.
struct ChromaTerms {
    __m512d red[2];     // 1.5748 × Crn
    __m512d greenCb[2]; // 0.1873 × Cbn
    __m512d greenCr[2]; // 0.4681 × Crn
    __m512d blue[2];    // 1.8556 × Cbn
};

TINTREL_AVX512 inline void spread(__m512d perBlock, __m512d (&perPixel)[2])
{
    perPixel[0] = _mm512_permutexvar_pd(_mm512_setr_epi64(0, 0, 1, 1, 2, 2, 3, 3), perBlock);
    perPixel[1] = _mm512_permutexvar_pd(_mm512_setr_epi64(4, 4, 5, 5, 6, 6, 7, 7), perBlock);
}

// Sixteen interleaved Cb, Cr bytes: eight blocks.
TINTREL_AVX512 inline ChromaTerms chromaTerms(const std::uint8_t* cbcr)
{
    const __m128i pairs = _mm_loadu_si128(reinterpret_cast<const __m128i*>(cbcr));
    const __m128i cb8 =
        _mm_shuffle_epi8(pairs, _mm_setr_epi8(0, 2, 4, 6, 8, 10, 12, 14, -1, -1, -1, -1, -1, -1, -1, -1));
    const __m128i cr8 =
        _mm_shuffle_epi8(pairs, _mm_setr_epi8(1, 3, 5, 7, 9, 11, 13, 15, -1, -1, -1, -1, -1, -1, -1, -1));
    const __m256i c128 = _mm256_set1_epi32(128);
    const __m512d kC = _mm512_set1_pd(1.1383928571428572);
    const __m512d cbn = _mm512_mul_pd(_mm512_cvtepi32_pd(_mm256_sub_epi32(_mm256_cvtepu8_epi32(cb8), c128)), kC);
    const __m512d crn = _mm512_mul_pd(_mm512_cvtepi32_pd(_mm256_sub_epi32(_mm256_cvtepu8_epi32(cr8), c128)), kC);
    ChromaTerms t;
    spread(_mm512_mul_pd(_mm512_set1_pd(1.5748), crn), t.red);
    spread(_mm512_mul_pd(_mm512_set1_pd(0.1873), cbn), t.greenCb);
    spread(_mm512_mul_pd(_mm512_set1_pd(0.4681), crn), t.greenCr);
    spread(_mm512_mul_pd(_mm512_set1_pd(1.8556), cbn), t.blue);
    return t;
}

// v + 0.5 with the fraction cut off, eight lanes.
TINTREL_AVX512 inline __m256i roundHalf(__m512d v)
{
    return _mm512_cvttpd_epi32(_mm512_add_pd(v, _mm512_set1_pd(0.5)));
}

TINTREL_AVX512 inline __m512i join(__m256i lo, __m256i hi)
{
    return _mm512_inserti64x4(_mm512_castsi256_si512(lo), hi, 1);
}

// Sixteen luma bytes with their blocks' chroma terms as 0xFFRRGGBB; the saturating packs clamp to 0..255.
TINTREL_AVX512 inline void storeRgb32(__m128i y16, const ChromaTerms& t, std::uint32_t* dst)
{
    const __m512i y = _mm512_sub_epi32(_mm512_cvtepu8_epi32(y16), _mm512_set1_epi32(16));
    const __m512d kY = _mm512_set1_pd(1.1643835616438356);
    const __m512d yn[2] = {_mm512_mul_pd(_mm512_cvtepi32_pd(_mm512_castsi512_si256(y)), kY),
                           _mm512_mul_pd(_mm512_cvtepi32_pd(_mm512_extracti64x4_epi64(y, 1)), kY)};
    __m256i r[2], g[2], b[2];
    for (int h = 0; h < 2; ++h) {
        r[h] = roundHalf(_mm512_add_pd(yn[h], t.red[h]));
        g[h] = roundHalf(_mm512_sub_pd(_mm512_sub_pd(yn[h], t.greenCb[h]), t.greenCr[h]));
        b[h] = roundHalf(_mm512_add_pd(yn[h], t.blue[h]));
    }
    const __m512i bg = _mm512_packs_epi32(join(b[0], b[1]), join(g[0], g[1]));
    const __m512i ra = _mm512_packs_epi32(join(r[0], r[1]), _mm512_set1_epi32(255));
    // Per 128-bit lane: b0..b3 g0..g3 r0..r3 a0..a3, regrouped pixel by pixel.
    const __m512i planes = _mm512_packus_epi16(bg, ra);
    const __m512i order = _mm512_broadcast_i32x4(_mm_setr_epi8(0, 4, 8, 12, 1, 5, 9, 13, 2, 6, 10, 14, 3, 7, 11, 15));
    _mm512_storeu_si512(dst, _mm512_shuffle_epi8(planes, order));
}

// Rows y and y + 1, which share their chroma row: its terms are worked out once for both.
TINTREL_AVX512 void rowPair(const Nv12Frame& frame, std::ptrdiff_t y, std::uint32_t* dst0, std::uint32_t* dst1)
{
    const std::uint8_t* luma0 = frame.data + y * frame.width;
    const std::uint8_t* luma1 = luma0 + frame.width;
    const std::uint8_t* cbcr = frame.chroma(0, y);
    int x = 0;
    for (; x + kLanes <= frame.width; x += kLanes) {
        const ChromaTerms t = chromaTerms(cbcr + x);
        storeRgb32(_mm_loadu_si128(reinterpret_cast<const __m128i*>(luma0 + x)), t, dst0 + x);
        storeRgb32(_mm_loadu_si128(reinterpret_cast<const __m128i*>(luma1 + x)), t, dst1 + x);
    }
    for (; x < frame.width; ++x) {
        const int c = x & ~1;
        dst0[x] = rgb32Pixel(luma0[x], cbcr[c], cbcr[c + 1]);
        dst1[x] = rgb32Pixel(luma1[x], cbcr[c], cbcr[c + 1]);
    }
}

} // namespace

void toRgb32Avx512(const Nv12Frame& frame, int step, std::uint32_t* dst, std::ptrdiff_t dstStride)
{
    if (step != 1) {
        toRgb32Avx2(frame, step, dst, dstStride);
        return;
    }
    for (std::ptrdiff_t y = 0; y < frame.height; y += 2)
        rowPair(frame, y, dst + y * dstStride, dst + (y + 1) * dstStride);
}

} // namespace orvik::detail
