/*
 * Checks `applyLut`, which maps rows of 16-bit four-value source pixels through a `Lut3D` into
 * packed 32-bit destination pixels. It also checks how `detail::splitRows` divides rows between
 * the calling thread and workers. Row splitting is observed through an injected work recorder and
 * an injected thread starter that can fail. The vectorised path is compared bit for bit with
 * `detail::applyRowsScalar` over random pictures and tables, including NaN and infinite entries
 * and empty domains.
 */
#include "engine/LutApply.h"

#include <gtest/gtest.h>

#include <algorithm>
#include <array>
#include <cmath>
#include <map>
#include <mutex>
#include <random>
#include <system_error>

namespace {

using namespace tintrel;

// Ranges are keyed by their first row, so iterating the map visits them in row order.
struct Split {
    std::map<int, int> ranges; // y0 -> y1
    int onCaller = 0;          // ranges run on the calling thread
    int started = 0;           // worker threads started
};

// Runs splitRows with a thread starter that fails from the failAt-th start on (-1: never).
Split split(int height, unsigned hardwareThreads, int failAt = -1)
{
    Split s;
    std::mutex m;
    const std::thread::id caller = std::this_thread::get_id();
    // The work callback records each range under a mutex because workers run it concurrently. The
    // starter throws the error a failed thread start raises once `failAt` threads have started.
    detail::splitRows(
        height, hardwareThreads,
        [&](int y0, int y1) {
            std::lock_guard lock(m);
            s.ranges[y0] = y1;
            s.onCaller += std::this_thread::get_id() == caller;
        },
        [&](std::function<void()> work) {
            if (s.started == failAt)
                throw std::system_error(std::make_error_code(std::errc::resource_unavailable_try_again));
            ++s.started;
            return std::thread(std::move(work));
        });
    return s;
}

// Fewer than 64 rows, or one hardware thread, keep all rows on the caller. A hardware count of 0
// yields 4 workers, and 32 yield 16 workers of 68 rows for 1081 rows. For 100 rows over 16 threads
// the chunk is 7, so ceil(100 / 7) = 15 workers.
TEST(LutApply, RowsAreSplitOverWorkersByHeightAndHardwareThreads)
{
    struct Case {
        int height;
        unsigned hc;
        int workers; // 0: all rows on the caller
        int chunk;
    } const cases[] = {
        {63, 8, 0, 63},  {64, 8, 8, 8},      {64, 1, 0, 64},    {100, 16, 15, 7},
        {100, 0, 4, 25}, {1081, 32, 16, 68}, {1080, 6, 6, 180},
    };
    for (const Case& c : cases) {
        const Split s = split(c.height, c.hc);
        const std::string name = std::to_string(c.height) + " rows, " + std::to_string(c.hc) + " threads";
        EXPECT_EQ(s.started, c.workers) << name;
        EXPECT_EQ(s.onCaller, c.workers == 0 ? 1 : 0) << name;
        // The ranges must tile 0..height without gaps, each holding `chunk` rows except possibly
        // the last.
        int next = 0;
        for (const auto& [y0, y1] : s.ranges) {
            EXPECT_EQ(y0, next) << name;
            EXPECT_EQ(y1, std::min(y0 + c.chunk, c.height)) << name;
            next = y1;
        }
        EXPECT_EQ(next, c.height) << name;
    }
}

// 100 rows over 8 threads use chunks of 13. When start k fails, the k started workers keep their
// ranges and the caller runs one range from row 13·k to 100.
TEST(LutApply, RowsOfWorkersThatCannotStartRunOnTheCaller)
{
    for (const int failAt : {0, 1, 5}) {
        const Split s = split(100, 8, failAt); // 8 ranges of 13 rows
        EXPECT_EQ(s.started, failAt);
        EXPECT_EQ(s.onCaller, 1) << "fails at start " << failAt;
        ASSERT_EQ(s.ranges.size(), std::size_t(failAt + 1)) << "fails at start " << failAt;
        EXPECT_EQ(s.ranges.rbegin()->first, 13 * failAt);
        EXPECT_EQ(s.ranges.rbegin()->second, 100);
    }
}

struct Picture {
    int width, height, srcStride, dstStride;
    std::vector<std::uint16_t> src;

    // Both strides exceed a row's width, so padding after each row is present and must stay
    // untouched.
    Picture(int w, int h, std::mt19937& rng) : width(w), height(h), srcStride(4 * w + 4), dstStride(w + 3)
    {
        src.resize(std::size_t(srcStride) * h);
        std::uniform_int_distribution<int> value(0, 65535), edge(0, 9);
        // About a tenth of values are 0 and a tenth are 65535, so the exact ends of the input
        // range are hit often.
        for (auto& v : src) { // every tenth value at one end of the range
            const int e = edge(rng);
            v = std::uint16_t(e == 0 ? 0 : e == 1 ? 65535 : value(rng));
        }
    }
    std::vector<std::uint32_t> apply(const Lut3D& lut, bool reference) const
    {
        // The destination is pre-filled with a marker, so padding words are compared too, and any
        // stray write shows as a mismatch.
        std::vector<std::uint32_t> dst(std::size_t(dstStride) * height, 0x12345678u);
        if (reference)
            detail::applyRowsScalar(lut, {src.data(), srcStride, dst.data(), dstStride, width}, 0, height);
        else
            applyLut(lut, src.data(), srcStride, dst.data(), dstStride, width, height);
        return dst;
    }
};

Lut3D randomLut(int n, std::mt19937& rng)
{
    Lut3D lut = Lut3D::identity(n);
    std::uniform_real_distribution<float> value(-0.2f, 1.2f); // beyond 0..1 to reach the clamps
    for (float& v : lut.data)
        v = value(rng);
    return lut;
}

// Heights straddle the 64-row split threshold and widths include odd counts. The tables include a
// blue domain with max equal to min.
TEST(LutApply, FastPathMatchesTheScalarReferenceBitForBit)
{
    std::mt19937 rng(42);
    Lut3D domains = randomLut(17, rng);
    std::copy_n(std::array{0.1f, -0.5f, 0.0f}.data(), 3, domains.domainMin);
    std::copy_n(std::array{0.9f, 2.0f, 0.0f}.data(), 3, domains.domainMax); // blue: empty domain
    Lut3D withNaN = randomLut(5, rng);
    // Entry 62 is the centre grid point (2, 2, 2) of the 5-point table; its green becomes NaN and
    // entry 2's green becomes infinity.
    withNaN.data[3 * 62 + 1] = NAN;
    withNaN.data[7] = INFINITY;
    struct Case {
        const char* name;
        Lut3D lut;
    } const luts[] = {
        {"identity 33", Lut3D::identity(33)}, {"random 33", randomLut(33, rng)},
        {"random 2", randomLut(2, rng)},      {"domains", domains},
        {"NaN and inf entries", withNaN},
    };
    for (const int height : {1, 63, 64, 65, 100, 1081})
        for (const int width : {1, 2, 37, 64})
            for (const Case& c : luts) {
                const Picture picture(width, height, rng);
                ASSERT_EQ(picture.apply(c.lut, false), picture.apply(c.lut, true))
                    << c.name << ", " << width << "x" << height;
            }
}

TEST(LutApply, EdgeValuesThroughTheIdentityGiveBlackAndWhite)
{
    const std::uint16_t src[] = {0, 0, 0, 0, 65535, 65535, 65535, 65535, 65535, 0, 32768, 7};
    for (const detail::ApplyRows rows : {detail::applyRowsScalar, detail::fastestApplyRows()}) {
        std::uint32_t dst[3] = {};
        // Three pixels of four values each: black, white, and red 65535 / green 0 / blue 32768
        // with a fourth value of 7. The expected words show alpha 0xFF in the top byte, then red,
        // green and blue as 8-bit values.
        rows(Lut3D::identity(33), {src, 12, dst, 3, 3}, 0, 1);
        EXPECT_EQ(dst[0], 0xFF000000u);
        EXPECT_EQ(dst[1], 0xFFFFFFFFu);
        EXPECT_EQ(dst[2], 0xFFFF0080u); // red 65535, green 0, blue 32768
    }
}

// A table that is not usable (one point, or one float short) or a picture with no width or
// negative height must leave all four destination words as they were.
TEST(LutApply, UnusableLutOrEmptyPictureLeavesTheDestination)
{
    Lut3D shortData = Lut3D::identity(3);
    shortData.data.pop_back();
    Lut3D oneLine;
    oneLine.n = 1;
    oneLine.data = {0.5f, 0.5f, 0.5f};
    struct Case {
        const char* name;
        Lut3D lut;
        int width, height;
    } const cases[] = {
        {"n = 1", oneLine, 2, 2},
        {"one float short", shortData, 2, 2},
        {"width 0", Lut3D::identity(2), 0, 2},
        {"height -1", Lut3D::identity(2), 2, -1},
    };
    const std::uint16_t src[16] = {};
    for (const Case& c : cases) {
        std::uint32_t dst[4] = {1, 2, 3, 4};
        applyLut(c.lut, src, 8, dst, 2, c.width, c.height);
        EXPECT_EQ(std::vector(dst, dst + 4), (std::vector<std::uint32_t>{1, 2, 3, 4})) << c.name;
    }
}

} // namespace
