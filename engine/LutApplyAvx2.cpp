// applyLut's row routine for CPUs with AVX2, chosen at run time. It repeats lutPixel's
// arithmetic operation for operation (no FMA, same order, same clamps), so its results are
// identical to the reference; only the bookkeeping differs. Two pixels travel side by side
// in one register: the first in the low half, the second in the high half, each as red,
// green, blue and alpha. Alpha runs along in the fourth lane and is never used.
//
// A row is done in blocks: first the cells and fractions of a block's pixels, then their
// blends. Split like this, the table loads of the second step depend on nothing but a load,
// and the processor can run many pixels ahead.

#include "engine/LutApply.h"

#include <immintrin.h>

#define TINTREL_AVX2 __attribute__((target("avx2")))

namespace tintrel::detail {

namespace {

constexpr int kBlockPairs = 32;

// The table as plain numbers, so that the AVX2 code below touches no library template.
struct Table {
    const Lut3D* lut; // for the odd last pixel of a row
    const float* data;
    int n;
    const float* domainMin;
    const float* domainMax;
};

TINTREL_AVX2 inline __m256 lerp(__m256 a, __m256 b, __m256 f)
{
    return _mm256_add_ps(a, _mm256_mul_ps(_mm256_sub_ps(b, a), f));
}

// Entries i and i + 1 along red, at e0 for the first pixel and e1 for the second, blended
// with the red fraction. Entry i + 1 is loaded from one float earlier and turned into place,
// so no load reaches past the end of the table.
TINTREL_AVX2 inline __m256 redLerp(const float* e0, const float* e1, __m256 fr)
{
    const __m256 lo = _mm256_loadu2_m128(e1, e0);
    const __m256 hi = _mm256_permute_ps(_mm256_loadu2_m128(e1 + 2, e0 + 2), _MM_SHUFFLE(0, 3, 2, 1));
    return lerp(lo, hi, fr);
}

TINTREL_AVX2 void applyRows(const Table& table, const LutPicture& picture, int y0, int y1)
{
    const float* lo = table.domainMin;
    const float* hi = table.domainMax;
    const __m256 zero = _mm256_setzero_ps();
    const __m256 one = _mm256_set1_ps(1.0f);
    const __m256 scale = _mm256_set1_ps(1.0f / 65535.0f);
    const __m256 domainMin = _mm256_setr_ps(lo[0], lo[1], lo[2], 0, lo[0], lo[1], lo[2], 0);
    const __m256 domainSize =
        _mm256_setr_ps(hi[0] - lo[0], hi[1] - lo[1], hi[2] - lo[2], 1, hi[0] - lo[0], hi[1] - lo[1], hi[2] - lo[2], 1);
    // Channels whose domain is empty always sample the first grid point; so does alpha.
    const __m256 domainUsable = _mm256_and_ps(_mm256_cmp_ps(domainSize, zero, _CMP_GT_OQ),
                                              _mm256_castsi256_ps(_mm256_setr_epi32(-1, -1, -1, 0, -1, -1, -1, 0)));
    const __m256 lastPoint = _mm256_set1_ps(float(table.n - 1));
    const __m256i lastCell = _mm256_set1_epi32(table.n - 2);
    const __m256 k255 = _mm256_set1_ps(255.0f);
    const __m256 half = _mm256_set1_ps(0.5f);
    // Bytes 8, 4 and 0 (blue, green, red) of each pixel into its first 32 bits, the rest cleared.
    const __m256i toBgr = _mm256_setr_epi32(0x80000408, -1, -1, -1, 0x80000408, -1, -1, -1);
    const __m256i alpha = _mm256_setr_epi32(int(0xFF000000u), 0, 0, 0, int(0xFF000000u), 0, 0, 0);
    const __m256i bothPixels = _mm256_setr_epi32(0, 4, 0, 0, 0, 0, 0, 0);
    const std::ptrdiff_t gStep = 3 * std::ptrdiff_t(table.n);
    const std::ptrdiff_t bStep = gStep * table.n;

    // Per pixel pair of a block: the fractions and where each pixel's cell starts.
    __m256 frac[kBlockPairs];
    const float* cell0[kBlockPairs];
    const float* cell1[kBlockPairs];

    for (std::ptrdiff_t y = y0; y < y1; ++y) {
        const std::uint16_t* src = picture.src + y * picture.srcStride;
        std::uint32_t* dst = picture.dst + y * picture.dstStride;
        for (int pairs = picture.width / 2; pairs > 0; pairs -= kBlockPairs) {
            const int block = pairs < kBlockPairs ? pairs : kBlockPairs;

            // Cell and fraction per channel, as in Lut3D::sample.
            for (int i = 0; i < block; ++i, src += 8) {
                const __m128i raw = _mm_loadu_si128(reinterpret_cast<const __m128i*>(src));
                const __m256 in = _mm256_mul_ps(_mm256_cvtepi32_ps(_mm256_cvtepu16_epi32(raw)), scale);
                __m256 t = _mm256_div_ps(_mm256_sub_ps(in, domainMin), domainSize);
                t = _mm256_and_ps(t, domainUsable);
                t = _mm256_min_ps(_mm256_max_ps(t, zero), one); // max(t, 0) gives 0 for NaN
                const __m256 p = _mm256_mul_ps(t, lastPoint);
                const __m256i cell = _mm256_min_epi32(_mm256_cvttps_epi32(p), lastCell);
                frac[i] = _mm256_sub_ps(p, _mm256_cvtepi32_ps(cell));
                alignas(32) int c[8];
                _mm256_store_si256(reinterpret_cast<__m256i*>(c), cell);
                cell0[i] = table.data + 3 * std::ptrdiff_t(c[0]) + gStep * c[1] + bStep * c[2];
                cell1[i] = table.data + 3 * std::ptrdiff_t(c[4]) + gStep * c[5] + bStep * c[6];
            }

            // Trilinear blend: four lerps along red, two along green, one along blue; then to
            // bytes, NaN and below 0 giving 0, above 1 giving 255.
            for (int i = 0; i < block; ++i, dst += 2) {
                const float* a = cell0[i];
                const float* b = cell1[i];
                const __m256 fr = _mm256_permute_ps(frac[i], _MM_SHUFFLE(0, 0, 0, 0));
                const __m256 fg = _mm256_permute_ps(frac[i], _MM_SHUFFLE(1, 1, 1, 1));
                const __m256 fb = _mm256_permute_ps(frac[i], _MM_SHUFFLE(2, 2, 2, 2));
                const __m256 c00 = redLerp(a, b, fr);
                const __m256 c10 = redLerp(a + gStep, b + gStep, fr);
                const __m256 c01 = redLerp(a + bStep, b + bStep, fr);
                const __m256 c11 = redLerp(a + gStep + bStep, b + gStep + bStep, fr);
                __m256 v = lerp(lerp(c00, c10, fg), lerp(c01, c11, fg), fb);

                v = _mm256_min_ps(_mm256_max_ps(v, zero), one);
                const __m256i bytes = _mm256_cvttps_epi32(_mm256_add_ps(_mm256_mul_ps(v, k255), half));
                const __m256i packed = _mm256_or_si256(_mm256_shuffle_epi8(bytes, toBgr), alpha);
                const __m256i pair = _mm256_permutevar8x32_epi32(packed, bothPixels);
                _mm_storel_epi64(reinterpret_cast<__m128i*>(dst), _mm256_castsi256_si128(pair));
            }
        }
        if (picture.width % 2)
            *dst = lutPixel(*table.lut, src);
    }
}

} // namespace

void applyRowsAvx2(const Lut3D& lut, const LutPicture& picture, int y0, int y1)
{
    applyRows(Table{&lut, lut.data.data(), lut.n, lut.domainMin, lut.domainMax}, picture, y0, y1);
}

} // namespace tintrel::detail
