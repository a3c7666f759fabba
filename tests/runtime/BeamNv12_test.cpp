/*
 * Tests NV12 conversion. A frame holds a full-size luma plane followed by interleaved Cb/Cr pairs,
 * one pair per 2×2 block. nv12ToRgb32 makes an RGB32 picture and can sample every step-th pixel.
 * nv12AverageRgbx64 averages several frames into a 16-bit RGBX64 picture and rounds only once. The
 * scalar routines set the expected results, and the AVX2 and AVX-512 routines, when the CPU has
 * them, are compared with them through the detail functions that take a routine.
 */
#include "runtime/Beam.h"
#include "runtime/BeamNv12.h"

#include <gtest/gtest.h>

#include <random>
#include <string>

namespace {

using Bytes = std::vector<std::uint8_t>;
using orvik::nv12AverageRgbx64;
using orvik::nv12ToRgb32;
namespace detail = orvik::detail;

// A w×h frame of one colour.
Bytes flat(int w, int h, std::uint8_t y, std::uint8_t cb, std::uint8_t cr)
{
    // w*h luma bytes, then w*h/4 chroma pairs. A 2×2 frame is 4 + 2 = 6 bytes, which is w*h*3/2.
    Bytes f(std::size_t(w) * h, y);
    for (int i = 0; i < w * h / 4; ++i) {
        f.push_back(cb);
        f.push_back(cr);
    }
    return f;
}

Bytes randomFrame(int w, int h, unsigned seed)
{
    std::mt19937 rng(seed);
    // Random bytes, so luma and chroma also take values outside the video range.
    Bytes f(std::size_t(w) * h * 3 / 2);
    for (auto& b : f)
        b = std::uint8_t(rng());
    return f;
}

QRgb rgb(int r, int g, int b)
{
    return qRgb(r, g, b);
}

std::string hex(QRgb v)
{
    // Colours are compared as hex strings, so a failure prints a readable value.
    return QString::number(v, 16).toStdString();
}

TEST(BeamNv12, ColoursOfTheVideoRange)
{
    // In the video range Y 16 is black and Y 235 white, and Cb/Cr 128 adds no colour. Results past
    // 0 or 255 are clamped.
    struct Case {
        std::uint8_t y, cb, cr;
        QRgb expected;
    } const cases[] = {
        {16, 128, 128, rgb(0, 0, 0)},        {235, 128, 128, rgb(255, 255, 255)},
        {255, 128, 128, rgb(255, 255, 255)}, // clamped
        {81, 90, 240, rgb(255, 24, 0)},      // red from 276, blue from below 0
        {126, 128, 128, rgb(128, 128, 128)},
    };
    for (const Case& c : cases) {
        // 2×2 is the smallest valid frame; pixel (1, 1) uses its only chroma pair.
        const QImage picture = nv12ToRgb32(flat(2, 2, c.y, c.cb, c.cr), 2, 2, 1);
        ASSERT_EQ(picture.format(), QImage::Format_RGB32);
        EXPECT_EQ(hex(picture.pixel(1, 1)), hex(c.expected)) << int(c.y) << " " << int(c.cb) << " " << int(c.cr);
    }
}

TEST(BeamNv12, StepSamplesEverySthPixelAndBelowOneCountsAsOne)
{
    const Bytes frame = randomFrame(1920, 1080, 3);
    const QImage one = nv12ToRgb32(frame, 1920, 1080, 1);
    ASSERT_EQ(one.size(), QSize(1920, 1080));
    // A step of 0 or below gives the same picture as step 1.
    for (const int step : {0, -2})
        EXPECT_EQ(nv12ToRgb32(frame, 1920, 1080, step), one) << step;

    const QImage third = nv12ToRgb32(frame, 1920, 1080, 3);
    // 1920 / 3 = 640 and 1080 / 3 = 360.
    ASSERT_EQ(third.size(), QSize(640, 360));
    for (const QPoint p : {QPoint(0, 0), QPoint(1, 0), QPoint(0, 1), QPoint(333, 217), QPoint(639, 359)})
        EXPECT_EQ(hex(third.pixel(p)), hex(one.pixel(p * 3))) << p.x() << "," << p.y();
    // The chroma pair is that of the 2×2 block holding the sampled pixel.
    const int x = 3 * 5, y = 3 * 7; // (15, 21): block (7, 10)
    // The chroma plane starts after 1920 × 1080 luma bytes. Each row of pairs serves two luma rows
    // and is 1920 bytes long. For (15, 21) that is pair row 10, byte 14.
    const std::uint8_t* c = frame.data() + 1920 * 1080 + (y / 2) * 1920 + 2 * (x / 2);
    // rgb32Pixel converts one (Y, Cb, Cr) triple, the reference for each pixel.
    EXPECT_EQ(third.pixel(5, 7), detail::rgb32Pixel(frame[y * 1920 + x], c[0], c[1]));
}

TEST(BeamNv12, SizesThatCannotBeConvertedGiveANullPicture)
{
    // A 4×4 frame needs 16 + 8 = 24 bytes, so 23 is short. Odd sides cannot split into 2×2 blocks,
    // and a step of 5 over a width of 4 leaves no pixel.
    struct Case {
        const char* what;
        int w, h, step;
        std::size_t bytes;
    } const cases[] = {
        {"odd width", 5, 4, 1, 30}, {"odd height", 4, 5, 1, 30},  {"empty", 0, 0, 1, 0},
        {"negative", -4, 4, 1, 24}, {"short frame", 4, 4, 1, 23}, {"step past the size", 4, 4, 5, 24},
    };
    for (const Case& c : cases) {
        EXPECT_TRUE(nv12ToRgb32(Bytes(c.bytes, 100), c.w, c.h, c.step).isNull()) << c.what;
        // The average has no step, so only the step-1 cases apply to it.
        if (c.step == 1) {
            EXPECT_TRUE(nv12AverageRgbx64({Bytes(c.bytes, 100)}, c.w, c.h).isNull()) << c.what;
        }
    }
    // No frames at all give a null picture.
    EXPECT_TRUE(nv12AverageRgbx64({}, 4, 4).isNull());
    // The 24-byte control case converts, so the failures above come from their sizes alone.
    EXPECT_FALSE(nv12ToRgb32(Bytes(24, 100), 4, 4, 1).isNull());
}

QRgba64 averaged(const std::vector<Bytes>& frames, int w = 2, int h = 2)
{
    const QImage picture = nv12AverageRgbx64(frames, w, h);
    EXPECT_EQ(picture.format(), QImage::Format_RGBX64);
    // Frames made by flat are uniform, so the last pixel stands for every pixel.
    return picture.isNull() ? QRgba64{} : picture.pixelColor(w - 1, h - 1).rgba64();
}

TEST(BeamNv12, AveragingRoundsOnceAtTheEnd)
{
    // One frame: the unrounded 8-bit value times 257.
    EXPECT_EQ(averaged({flat(2, 2, 235, 128, 128)}), QRgba64::fromRgba64(65535, 65535, 65535, 65535));
    EXPECT_EQ(averaged({flat(2, 2, 16, 128, 128)}), QRgba64::fromRgba64(0, 0, 0, 65535));
    EXPECT_EQ(averaged({flat(2, 2, 81, 90, 240)}).green(), 6195); // 24.1046 × 257, not 24 × 257
    // Y 100, 101 and 103: the mean of 97.81, 98.97 and 101.30 gives 25536; rounding each first, 25529.
    const std::vector<Bytes> three = {flat(2, 2, 100, 128, 128), flat(2, 2, 101, 128, 128), flat(2, 2, 103, 128, 128)};
    EXPECT_EQ(averaged(three).red(), 25536);
    EXPECT_EQ(averaged(three).blue(), 25536);
}

TEST(BeamNv12, ShortFramesAreLeftOutOfTheAverage)
{
    const Bytes white = flat(2, 2, 235, 128, 128);
    const Bytes grey = flat(2, 2, 126, 128, 128);
    // Dropping the last byte removes the Cr of the only pair.
    Bytes cut = flat(2, 2, 16, 128, 128);
    cut.pop_back();
    // k = 128.5 over the two whole frames: (255 + 128.082) × 128.5.
    EXPECT_EQ(averaged({white, cut, grey}), averaged({white, grey}));
    // The short frame is skipped rather than counted as black.
    EXPECT_EQ(averaged({white, cut, grey}).red(), 49226);
    // When every frame is short, nothing is averaged and the picture is null.
    EXPECT_TRUE(nv12AverageRgbx64({cut, cut}, 2, 2).isNull());
}

// Pairs a conversion routine with a name for failure messages.
struct Routine {
    const char* name;
    detail::ToRgb32 routine;
};

// The fast conversions this CPU runs.
std::vector<Routine> fastConversions()
{
    std::vector<Routine> routines;
    // Checked at run time, so the test binary also runs on CPUs without these instructions.
    if (__builtin_cpu_supports("avx2"))
        routines.push_back({"AVX2", detail::toRgb32Avx2});
    if (__builtin_cpu_supports("avx512f") && __builtin_cpu_supports("avx512bw"))
        routines.push_back({"AVX-512", detail::toRgb32Avx512});
    return routines;
}

// Every (Y, Cb, Cr) triple once: 65536 chroma pairs × 64 blocks of four luma values, in a 4096² frame.
TEST(BeamNv12, FastConversionMatchesTheReferenceForEveryTriple)
{
    if (fastConversions().empty())
        GTEST_SKIP() << "no SIMD routine on this CPU";
    const int side = 4096;
    Bytes frame(std::size_t(side) * side * 3 / 2);
    // Block b sits at column b % 2048 and row b / 2048 of the block grid. Its chroma pair is b /
    // 64, which runs from 0 to 65535, split into Cb from the high byte and Cr from the low. Its
    // four luma values start at (b % 64) × 4, so 64 consecutive blocks cover luma 0 to 255.
    for (int block = 0; block < side * side / 4; ++block) {
        const int bx = block % (side / 2), by = block / (side / 2);
        const int pair = block / 64, y0 = (block % 64) * 4;
        for (int k = 0; k < 4; ++k)
            frame[std::size_t(2 * by + k / 2) * side + 2 * bx + k % 2] = std::uint8_t(y0 + k);
        std::uint8_t* c = frame.data() + std::size_t(side) * side + std::size_t(by) * side + 2 * bx;
        c[0] = std::uint8_t(pair >> 8);
        c[1] = std::uint8_t(pair & 0xFF);
    }
    const QImage plain = detail::nv12ToRgb32With(detail::toRgb32Scalar, frame, side, side, 1);
    for (const Routine& r : fastConversions()) {
        const QImage fast = detail::nv12ToRgb32With(r.routine, frame, side, side, 1);
        ASSERT_FALSE(fast.isNull());
        for (int y = 0; y < side; ++y) {
            const auto* f = reinterpret_cast<const QRgb*>(fast.constScanLine(y));
            const auto* p = reinterpret_cast<const QRgb*>(plain.constScanLine(y));
            // ASSERT stops at the first differing pixel instead of reporting millions.
            for (int x = 0; x < side; ++x)
                ASSERT_EQ(hex(f[x]), hex(p[x])) << r.name << ", pixel " << x << "," << y;
        }
    }
}

TEST(BeamNv12, FastConversionMatchesTheReferenceForEveryStepAndWidth)
{
    if (fastConversions().empty())
        GTEST_SKIP() << "no SIMD routine on this CPU";
    for (const Routine& r : fastConversions()) {
        // Widths from 2 up to 522, most of them not multiples of 8, so that rows of many lengths
        // are covered.
        for (const int w : {2, 8, 14, 30, 34, 522}) {
            // The width is the seed, so each width gets reproducible random content.
            const Bytes frame = randomFrame(w, 12, unsigned(w));
            for (const int step : {1, 2, 3, 5}) {
                EXPECT_EQ(detail::nv12ToRgb32With(r.routine, frame, w, 12, step),
                          detail::nv12ToRgb32With(detail::toRgb32Scalar, frame, w, 12, step))
                    << r.name << ", width " << w << ", step " << step;
            }
        }
    }
}

TEST(BeamNv12, FastAverageMatchesTheReferenceBitForBit)
{
    if (!__builtin_cpu_supports("avx2"))
        GTEST_SKIP() << "no AVX2";
    const int w = 262, h = 6;
    // Random frames and frames of the extreme bytes, whose colours clamp on both sides.
    std::vector<Bytes> frames;
    for (unsigned seed = 0; seed < 3; ++seed)
        frames.push_back(randomFrame(w, h, seed));
    // Luma from 0 to 255 with opposite chroma bytes drives colours past both ends of the range.
    for (const std::uint8_t y : {0, 16, 235, 255})
        for (const std::uint8_t c : {0, 128, 255})
            frames.push_back(flat(w, h, y, c, std::uint8_t(255 - c)));
    // Every prefix from 1 to 15 frames is averaged, so each frame count is checked.
    for (std::size_t n = 1; n <= frames.size(); ++n) {
        const std::vector<Bytes> some(frames.begin(), frames.begin() + std::ptrdiff_t(n));
        const QImage fast = detail::nv12AverageRgbx64With(detail::averageRgbx64Avx2, some, w, h);
        const QImage plain = detail::nv12AverageRgbx64With(detail::averageRgbx64Scalar, some, w, h);
        ASSERT_FALSE(fast.isNull());
        // QImage equality compares every pixel value, so any difference in rounding fails.
        EXPECT_EQ(fast, plain) << n << " frames";
    }
}

} // namespace
