/*
 * Checks reading and writing of .cube LUT text through `parseCube` and `writeCube`. The parser is
 * held to one error, checked in a fixed order, plus a warning and a title. A failed parse must
 * leave the target table unchanged, and 1D tables are expanded into a 33-point cube. The writer
 * must print clamped numbers with six significant digits and no exponent, under a header with CRLF
 * lines. The output must read back to the same table regardless of the C locale.
 */
#include "engine/LutCore.h"

#include <gtest/gtest.h>

#include <algorithm>
#include <clocale>
#include <cmath>
#include <random>

namespace {

using namespace tintrel;

// The eight lines of a 2-point table, red fastest.
const std::string kGrid2 = "0 0 0\n1 0 0\n0 1 0\n1 1 0\n0 0 1\n1 0 1\n0 1 1\n1 1 1\n";
// A complete, valid 2-point file; the data lines alone are in `kGrid2` so cases can put other
// lines before it.
const std::string kCube2 = "LUT_3D_SIZE 2\n" + kGrid2;
// The warning expected whenever a file holds both a 1D and a 3D table.
const char* const kBoth = "1D+3D in one file: like OBS, only the 1D part is used";

std::string repeat(const std::string& line, int count)
{
    std::string s;
    for (int i = 0; i < count; ++i)
        s += line;
    return s;
}

// A 2-point file whose seventh line is the given one.
std::string withLine7(const std::string& line)
{
    return "TITLE \"x\"\n# comment\n\nLUT_3D_SIZE 2\n0 0 0\n1 0 0\n" + line + "\n" + repeat("0 0 0\n", 5);
}

TEST(CubeFile, ReportsTheFirstErrorInCheckOrder)
{
    struct Case {
        const char* name;
        std::string text;
        const char* error; // "" for a file that reads
        const char* warning;
    } const cases[] = {
        {"size 1", "LUT_3D_SIZE 1\n" + kGrid2, "invalid LUT_3D_SIZE", ""},
        {"size 257", "LUT_3D_SIZE 257\n", "invalid LUT_3D_SIZE", ""},
        {"size +33", "LUT_3D_SIZE +33\n", "invalid LUT_3D_SIZE", ""},
        {"size 33.0", "LUT_3D_SIZE 33.0\n", "invalid LUT_3D_SIZE", ""},
        {"size with a comment", "LUT_3D_SIZE 33 # points\n", "invalid LUT_3D_SIZE", ""},
        {"size beyond 32 bits", "LUT_3D_SIZE 4294967298\n", "invalid LUT_3D_SIZE", ""},
        {"size missing", "LUT_3D_SIZE\n", "invalid LUT_3D_SIZE", ""},
        {"1D size 65537", "LUT_1D_SIZE 65537\n", "invalid LUT_1D_SIZE", ""},
        {"lower-case keyword", "lut_3d_size 2\n" + kGrid2, "no LUT_3D_SIZE / LUT_1D_SIZE", ""},
        {"one line short", "LUT_3D_SIZE 33\n" + repeat("0 0 0\n", 35936), "expected 35937 data lines, found 35936", ""},
        {"two numbers", withLine7("0 0"), "line 7: three numbers expected", ""},
        {"four numbers", withLine7("0 0 0 0"), "line 7: three numbers expected", ""},
        {"commas", withLine7("0,0,0"), "line 7: three numbers expected", ""},
        {"trailing comment", withLine7("0 0 0 # black"), "line 7: three numbers expected", ""},
        {"minus inf", withLine7("-inf 0 0"), "line 7: three numbers expected", ""},
        {"beyond float range", withLine7("0 0 1e39"), "line 7: three numbers expected", ""},
        {"no separator", withLine7("0-1 0"), "line 7: three numbers expected", ""},
        {"hexadecimal", withLine7("0x1 0 0"), "line 7: three numbers expected", ""},
        {"plus, point and exponent", withLine7("+0.5 .5 5e-1"), "", ""},
        {"tabs and CRLF", withLine7("\t1\t2e-1 \t0.5 \r"), "", ""},
        {"underflow reads as 0", withLine7("1e-40 -1e-50 0.0000000000000000000000000000000000000000000000001"), "", ""},
        {"nan is a keyword", withLine7("nan 0 0"), "expected 8 data lines, found 7", ""},
        {"data before the size", kGrid2 + "LUT_3D_SIZE 2\n", "", ""},
        {"the last size counts", "LUT_3D_SIZE 3\nLUT_3D_SIZE 2\n" + kGrid2, "", ""},
        {"BOM on line 1", "\xEF\xBB\xBF LUT_3D_SIZE 2\n" + kGrid2, "", ""},
        {"BOM on line 2", "\n\xEF\xBB\xBFLUT_3D_SIZE 2\n" + kGrid2, "no LUT_3D_SIZE / LUT_1D_SIZE", ""},
        {"line error before count", "LUT_3D_SIZE 3\n0 0\n", "line 2: three numbers expected", ""},
        {"empty domain", "DOMAIN_MIN 0 0 0\nDOMAIN_MAX 1 1 0\n" + kCube2, "DOMAIN_MAX must be larger than DOMAIN_MIN",
         ""},
        {"domain with two numbers", "DOMAIN_MIN 0 0\n" + kCube2, "invalid DOMAIN_MIN", ""},
        {"domain with letters", "DOMAIN_MAX 1 1 one\n" + kCube2, "invalid DOMAIN_MAX", ""},
        {"count before domain", "DOMAIN_MAX 0 0 0\nLUT_3D_SIZE 3\n", "expected 27 data lines, found 0", ""},
        {"empty 3D range", "LUT_3D_INPUT_RANGE 0.5 0.5\n" + kCube2, "invalid 3D input range", ""},
        {"domain before 3D range", "LUT_3D_INPUT_RANGE 1 0\nDOMAIN_MIN 2 0 0\n" + kCube2,
         "DOMAIN_MAX must be larger than DOMAIN_MIN", ""},
        {"3D range with one number", "LUT_3D_SIZE 3\nLUT_3D_INPUT_RANGE 0.5\n", "invalid LUT_3D_INPUT_RANGE", ""},
        {"1D range with three numbers", "LUT_1D_INPUT_RANGE 0 1 2\n", "invalid LUT_1D_INPUT_RANGE", ""},
        {"1D and 3D", "LUT_1D_SIZE 2\n0 0 0\n1 1 1\n" + kCube2, "", kBoth},
        {"1D and 3D, reversed range", "LUT_1D_SIZE 2\nLUT_1D_INPUT_RANGE 1 0\n0 0 0\n1 1 1\n" + kCube2,
         "invalid 1D input range", kBoth},
    };
    for (const Case& c : cases) {
        Lut3D out;
        const CubeResult r = parseCube(c.text, out);
        // A case reads successfully exactly when its expected error is empty.
        EXPECT_EQ(r.ok, *c.error == 0) << c.name;
        EXPECT_EQ(r.error, c.error) << c.name;
        EXPECT_EQ(r.warning, c.warning) << c.name;
    }
}

TEST(CubeFile, ReadsValuesDomainsAndTitles)
{
    Lut3D lut;
    CubeResult r = parseCube(withLine7("1e-40 -1e-50 +.5e0"), lut);
    ASSERT_TRUE(r.ok) << r.error;
    EXPECT_EQ(r.title, "x");
    EXPECT_EQ(lut.n, 2);
    EXPECT_EQ(std::vector(lut.data.begin() + 6, lut.data.begin() + 9), (std::vector{0.0f, 0.0f, 0.5f}));

    r = parseCube("DOMAIN_MIN -1 0 0.25\r\nDOMAIN_MAX 2 1 0.5\r\n" + kCube2, lut);
    ASSERT_TRUE(r.ok) << r.error;
    EXPECT_EQ(std::vector(lut.domainMin, lut.domainMin + 3), (std::vector{-1.0f, 0.0f, 0.25f}));
    EXPECT_EQ(std::vector(lut.domainMax, lut.domainMax + 3), (std::vector{2.0f, 1.0f, 0.5f}));
    // A 3D input range replaces all three per-channel domains, even after an earlier `DOMAIN_MIN`.
    r = parseCube("DOMAIN_MIN -1 0 0.25\nLUT_3D_INPUT_RANGE 0.1 0.9\n" + kCube2, lut);
    ASSERT_TRUE(r.ok) << r.error;
    EXPECT_EQ(std::vector(lut.domainMin, lut.domainMin + 3), (std::vector{0.1f, 0.1f, 0.1f}));
    EXPECT_EQ(std::vector(lut.domainMax, lut.domainMax + 3), (std::vector{0.9f, 0.9f, 0.9f}));

    // The last TITLE wins over "TITLE first". Quotes are removed only when the title is closed, an
    // unquoted title is trimmed, and a bare TITLE gives an empty title.
    struct Case {
        const char* line;
        const char* title;
    } const titles[] = {
        {"TITLE \"My LUT\"", "My LUT"},          {"TITLE \"open", "\"open"}, {"TITLE", ""},
        {"TITLE\t plain words ", "plain words"}, {"TITLE \"\"", ""},         {"TITLE \"", "\""},
    };
    for (const Case& c : titles) {
        r = parseCube("TITLE first\n" + std::string(c.line) + "\n" + kCube2, lut);
        EXPECT_EQ(r.title, c.title) << c.line;
    }
    r = parseCube("\xEF\xBB\xBFTITLE \"b\"\n" + kCube2, lut);
    EXPECT_EQ(r.title, "b") << "a byte order mark before the first TITLE";
    // The size asks for 27 lines and none follow, so the parse fails, yet the title is still
    // returned.
    r = parseCube("TITLE \"kept\"\nLUT_3D_SIZE 3\n", lut);
    EXPECT_FALSE(r.ok);
    EXPECT_EQ(r.title, "kept") << "the title stands beside a failure";
}

TEST(CubeFile, FailureLeavesTheLutUntouched)
{
    // A baked non-identity base with a changed green domain end, so any partial write by a failing
    // parse would show.
    Lut3D lut = bake(nullptr, {120, 0.5, 0}, 3);
    lut.domainMax[1] = 2;
    const Lut3D before = lut;
    // The three failures are a line error, a count error and an empty green domain (max 0 equals
    // min 0).
    for (const std::string& text : {withLine7("0 0"), std::string("LUT_3D_SIZE 3\n"), "DOMAIN_MAX 1 0 1\n" + kCube2}) {
        EXPECT_FALSE(parseCube(text, lut).ok);
        EXPECT_EQ(lut.n, before.n);
        EXPECT_EQ(lut.data, before.data);
        EXPECT_EQ(lut.domainMax[1], 2.0f);
    }
}

TEST(CubeFile, OneDimensionalTablesBecomeA33PointCube)
{
    Lut3D lut;
    CubeResult r = parseCube("LUT_1D_SIZE 2\n0 0 0\n1 1 1\n", lut);
    ASSERT_TRUE(r.ok) << r.error;
    EXPECT_EQ(lut.n, 33);
    EXPECT_EQ(lut.data, Lut3D::identity(33).data);

    // Input range 0..2: the grid's 0..1 covers the first half of the table.
    r = parseCube("LUT_1D_SIZE 3\nLUT_1D_INPUT_RANGE 0 2\n0 0 0\n0.5 0.25 1\n1 1 1\n", lut);
    ASSERT_TRUE(r.ok) << r.error;
    // Entry index with red varying fastest over the 33-point grid.
    const auto at = [&](int red, int green, int blue) {
        const float* e = &lut.data[3 * (red + 33 * (green + 33 * blue))];
        return std::vector(e, e + 3);
    };
    EXPECT_EQ(at(32, 32, 32), (std::vector{0.5f, 0.25f, 1.0f}));
    EXPECT_EQ(at(16, 0, 32), (std::vector{0.25f, 0.0f, 1.0f}));

    // Without an input range each channel has its own domain; the grid beyond it takes the table's ends.
    r = parseCube("LUT_1D_SIZE 2\nDOMAIN_MIN 0.5 0 0\nDOMAIN_MAX 1 0.5 1\n0 0 0\n1 1 1\n", lut);
    ASSERT_TRUE(r.ok) << r.error;
    // Red 0 is below its domain start 0.5 and takes the first table value 0; green 0.25 is halfway
    // through 0..0.5, giving 0.5; blue 0.5 gives 0.5.
    EXPECT_EQ(at(0, 8, 16), (std::vector{0.0f, 0.5f, 0.5f}));
    // Red 0.75 is halfway through 0.5..1, giving 0.5, and green 1 is past its domain end 0.5,
    // giving 1.
    EXPECT_EQ(at(24, 32, 32), (std::vector{0.5f, 1.0f, 1.0f}));

    // Both tables: only the first LUT_1D_SIZE lines count.
    r = parseCube("LUT_3D_SIZE 2\nLUT_1D_SIZE 2\n0 0 0\n0.5 0.5 0.5\n" + kGrid2, lut);
    ASSERT_TRUE(r.ok) << r.error;
    EXPECT_EQ(r.warning, kBoth);
    EXPECT_EQ(lut.n, 33);
    EXPECT_EQ(at(32, 32, 32), (std::vector{0.5f, 0.5f, 0.5f}));
}

// The text written for one value, through a table of one triple.
std::string written(float value)
{
    // A one-point table makes the writer emit a single triple. Its first number starts after the
    // blank line that ends the header and stops at the first space.
    Lut3D lut;
    lut.n = 1;
    lut.data = {value, 0, 0};
    const std::string text = writeCube(lut, "");
    const std::size_t start = text.find("\r\n\r\n") + 4;
    return text.substr(start, text.find(' ', start) - start);
}

// The cases show values clamped to 0..1, with NaN written as 0 and infinity as 1. Up to six
// significant digits are kept with no exponent and trailing zeros dropped. For example,
// 0.00003051758 becomes 0.0000305176, 0.9999999 rounds to 1, and 1e-12 and -0 both print as 0.
TEST(CubeFile, WritesNumbersWithSixDigitsClampedAndWithoutExponent)
{
    struct Case {
        float value;
        const char* text;
    } const cases[] = {
        {0.5f, "0.5"},
        {1.0f, "1"},
        {0.0f, "0"},
        {0.1234567f, "0.123457"},
        {0.00001f, "0.00001"},
        {0.0001f, "0.0001"},
        {0.00003051758f, "0.0000305176"},
        {1e-12f, "0"},
        {-0.2f, "0"},
        {1.7f, "1"},
        {-0.0f, "0"},
        {NAN, "0"},
        {INFINITY, "1"},
        {0.999999f, "0.999999"},
        {0.9999999f, "1"},
    };
    for (const Case& c : cases)
        EXPECT_EQ(written(c.value), c.text) << c.value;
}

TEST(CubeFile, WritesHeaderAndTriplesWithCrlf)
{
    EXPECT_EQ(writeCube(Lut3D::identity(2), "Test"), "TITLE \"Test\"\r\nLUT_3D_SIZE 2\r\n\r\n"
                                                     "0 0 0\r\n1 0 0\r\n0 1 0\r\n1 1 0\r\n"
                                                     "0 0 1\r\n1 0 1\r\n0 1 1\r\n1 1 1\r\n");
    // With 2 floats where 375 are needed, only the header is written. In the title, quotes, CR and
    // LF each become one space: "say", two spaces, "hi", three spaces, "bye".
    Lut3D partial;
    partial.n = 5;
    partial.data = {0.5f, 0.5f};
    EXPECT_EQ(writeCube(partial, "say \"hi\"\r\nbye"), "TITLE \"say  hi   bye\"\r\nLUT_3D_SIZE 5\r\n\r\n");

    Lut3D lut;
    const CubeResult r = parseCube(writeCube(Lut3D::identity(2), "Test"), lut);
    ASSERT_TRUE(r.ok) << r.error;
    EXPECT_EQ(r.title, "Test");
    EXPECT_EQ(lut.data, Lut3D::identity(2).data);
}

TEST(CubeFile, RandomTablesSurviveWriteAndRead)
{
    // A fixed seed makes the random tables, and any failure, repeatable.
    std::mt19937 rng(5);
    for (const int n : {2, 7, 33}) {
        // Thousandths come back exactly; other values to the written digits, and write again the same.
        Lut3D thousandths = Lut3D::identity(n), any = Lut3D::identity(n);
        std::uniform_int_distribution<int> step(0, 1000);
        std::uniform_real_distribution<float> value(-0.1f, 1.1f);
        for (std::size_t i = 0; i < thousandths.data.size(); ++i) {
            thousandths.data[i] = float(step(rng)) / 1000.0f;
            // Every fifth value is scaled by 1e-4 to exercise small numbers without an exponent.
            // Values outside 0..1 exercise the clamp.
            any.data[i] = value(rng) * (i % 5 == 0 ? 1e-4f : 1.0f);
        }
        Lut3D back;
        CubeResult r = parseCube(writeCube(thousandths, "grid " + std::to_string(n)), back);
        ASSERT_TRUE(r.ok) << r.error;
        EXPECT_EQ(r.title, "grid " + std::to_string(n));
        EXPECT_EQ(back.n, n);
        EXPECT_EQ(back.data, thousandths.data) << n << " points";

        const std::string text = writeCube(any, "any");
        r = parseCube(text, back);
        ASSERT_TRUE(r.ok) << r.error;
        // A second write of the read-back table must reproduce the text exactly, and each value
        // must lie within 5e-6 of its clamped original.
        EXPECT_EQ(writeCube(back, "any"), text) << n << " points";
        for (std::size_t i = 0; i < back.data.size(); ++i)
            ASSERT_NEAR(back.data[i], std::clamp(any.data[i], 0.0f, 1.0f), 5e-6f) << n << " points, value " << i;
    }
}

TEST(CubeFile, NumbersIgnoreTheGermanLocale)
{
    // The German locale uses a decimal comma, so it would break any number formatting or parsing
    // that follows the C locale.
    if (!std::setlocale(LC_ALL, "de_DE.UTF-8"))
        GTEST_SKIP() << "locale de_DE.UTF-8 is not installed";
    Lut3D lut = Lut3D::identity(2);
    lut.data.assign(24, 0.25f);
    const std::string text = writeCube(lut, "de");
    Lut3D back;
    const CubeResult r = parseCube("LUT_3D_SIZE 2\n" + repeat("0.25 1.5e-1 +.75\n", 8), back);
    // The C locale is restored before any assertion can return early, so later tests do not run
    // under the German locale.
    std::setlocale(LC_ALL, "C");
    EXPECT_NE(text.find("\r\n0.25 0.25 0.25\r\n"), std::string::npos) << text;
    ASSERT_TRUE(r.ok) << r.error;
    EXPECT_EQ(std::vector(back.data.begin(), back.data.begin() + 3), (std::vector{0.25f, 0.15f, 0.75f}));
}

} // namespace
