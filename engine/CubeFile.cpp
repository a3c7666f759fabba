// The .cube reader and writer. Numbers go through from_chars / to_chars so that neither
// depends on the process locale, and the reader works on views of the text in place:
// a 256-point file has 16.7 million lines.

#include "engine/LutCore.h"

#include <algorithm>
#include <cfloat>
#include <charconv>
#include <cmath>

namespace tintrel {

namespace {

constexpr std::string_view kBom = "\xEF\xBB\xBF";
constexpr char k1D3DWarning[] = "1D+3D in one file: like OBS, only the 1D part is used";

std::string_view trim(std::string_view s)
{
    constexpr std::string_view blanks = " \t\r\n";
    const std::size_t first = s.find_first_not_of(blanks);
    if (first == std::string_view::npos)
        return {};
    return s.substr(first, s.find_last_not_of(blanks) - first + 1);
}

bool isBlank(char c)
{
    return c == ' ' || c == '\t';
}

bool isDigit(char c)
{
    return c >= '0' && c <= '9';
}

std::string decimal(std::int64_t value)
{
    char buf[24];
    return std::string(buf, std::to_chars(buf, buf + sizeof buf, value).ptr);
}

// The whole text an optional '-' and decimal digits that fit in 32 bits.
bool parseInt(std::string_view s, int& value)
{
    const char* end = s.data() + s.size();
    const auto [ptr, ec] = std::from_chars(s.data(), end, value);
    return ec == std::errc() && ptr == end;
}

// For a number text out of float range: whether it is too small rather than too large,
// that is whether its first significant digit stands after the decimal point.
bool isTiny(const char* p, const char* end)
{
    if (p != end && *p == '-')
        ++p;
    std::int64_t order = 0; // the value is 0.d1d2... times 10^order
    bool significant = false;
    for (; p != end && isDigit(*p); ++p)
        if (significant || *p != '0') {
            significant = true;
            ++order;
        }
    if (p != end && *p == '.')
        for (++p; p != end && isDigit(*p) && !significant; ++p) {
            if (*p == '0')
                --order;
            else
                significant = true;
        }
    while (p != end && isDigit(*p))
        ++p;
    if (p != end && (*p == 'e' || *p == 'E')) {
        ++p;
        const bool negative = p != end && *p == '-';
        if (p != end && (*p == '-' || *p == '+'))
            ++p;
        std::int64_t exponent = 0;
        for (; p != end && isDigit(*p); ++p)
            exponent = std::min<std::int64_t>(exponent * 10 + (*p - '0'), INT32_MAX);
        order += negative ? -exponent : exponent;
    }
    return order <= 0;
}

// One number in decimal or exponent notation at p; it must be finite and not too large for a
// float. Numbers too small for a normal float read as 0. Returns the end of the number, or
// null when there is none.
const char* readNumber(const char* p, const char* end, float& value)
{
    const auto [next, ec] = std::from_chars(p, end, value);
    if (ec == std::errc::result_out_of_range && isTiny(p, next)) {
        value = 0.0f;
        return next;
    }
    if (ec != std::errc() || !std::isfinite(value))
        return nullptr;
    if (std::fabs(value) < FLT_MIN)
        value = 0.0f;
    return next;
}

// Exactly count numbers separated by blanks or tabs, each with an optional leading '+',
// and nothing after them but blanks and tabs.
bool parseFloats(std::string_view s, int count, float* out)
{
    const char* p = s.data();
    const char* end = p + s.size();
    for (int i = 0; i < count; ++i) {
        const char* start = p;
        while (p != end && isBlank(*p))
            ++p;
        if (i > 0 && p == start)
            return false;
        if (p != end && *p == '+')
            ++p;
        p = readNumber(p, end, out[i]);
        if (!p)
            return false;
    }
    while (p != end && isBlank(*p))
        ++p;
    return p == end;
}

// What the keyword lines said; a size of 0 means its keyword was missing.
struct Header {
    int size3D = 0;
    int size1D = 0;
    float domainMin[3] = {0.0f, 0.0f, 0.0f};
    float domainMax[3] = {1.0f, 1.0f, 1.0f};
    bool hasRange3D = false;
    float range3D[2] = {};
    bool hasRange1D = false;
    float range1D[2] = {};

    std::int64_t expectedLines() const
    {
        const std::int64_t n = size3D;
        return n * n * n + size1D;
    }
};

bool fail(CubeResult& result, std::string error)
{
    result.error = std::move(error);
    return false;
}

bool readSize(std::string_view arg, int maxSize, int& size)
{
    int value = 0;
    if (!parseInt(arg, value) || value < 2 || value > maxSize)
        return false;
    size = value;
    return true;
}

bool readNumbers(std::string_view arg, int count, float* values, bool* seen = nullptr)
{
    float read[3];
    if (!parseFloats(arg, count, read))
        return false;
    std::copy(read, read + count, values);
    if (seen)
        *seen = true;
    return true;
}

// One keyword line; false with the error set when the argument breaks its keyword's rule.
bool readKeyword(std::string_view line, Header& h, CubeResult& result)
{
    const std::size_t cut = line.find_first_of(" \t");
    const std::string_view key = line.substr(0, cut);
    const std::string_view arg = cut == std::string_view::npos ? std::string_view() : trim(line.substr(cut));
    if (key == "TITLE") {
        const bool quoted = arg.size() >= 2 && arg.front() == '"' && arg.back() == '"';
        result.title = quoted ? arg.substr(1, arg.size() - 2) : arg;
    } else if (key == "LUT_3D_SIZE") {
        return readSize(arg, 256, h.size3D) || fail(result, "invalid LUT_3D_SIZE");
    } else if (key == "LUT_1D_SIZE") {
        return readSize(arg, 65536, h.size1D) || fail(result, "invalid LUT_1D_SIZE");
    } else if (key == "DOMAIN_MIN") {
        return readNumbers(arg, 3, h.domainMin) || fail(result, "invalid DOMAIN_MIN");
    } else if (key == "DOMAIN_MAX") {
        return readNumbers(arg, 3, h.domainMax) || fail(result, "invalid DOMAIN_MAX");
    } else if (key == "LUT_3D_INPUT_RANGE") {
        return readNumbers(arg, 2, h.range3D, &h.hasRange3D) || fail(result, "invalid LUT_3D_INPUT_RANGE");
    } else if (key == "LUT_1D_INPUT_RANGE") {
        return readNumbers(arg, 2, h.range1D, &h.hasRange1D) || fail(result, "invalid LUT_1D_INPUT_RANGE");
    }
    return true;
}

// A 33-point cube that passes each channel through the 1D table (m lines of three values)
// over the input range lo..hi.
Lut3D cubeFrom1D(const float* table, int m, const float* lo, const float* hi)
{
    Lut3D lut = Lut3D::identity(33);
    const float last = float(m - 1);
    for (std::size_t e = 0; e < lut.data.size(); e += 3)
        for (int k = 0; k < 3; ++k) {
            const float t = (lut.data[e + k] - lo[k]) / (hi[k] - lo[k]);
            const float p = t >= 0.0f ? (t > 1.0f ? last : t * last) : 0.0f;
            const int i = std::min(int(p), m - 2);
            const float a = table[3 * i + k];
            const float b = table[3 * (i + 1) + k];
            lut.data[e + k] = a + (b - a) * (p - float(i));
        }
    return lut;
}

// Checks the collected lines and builds the table; false with the error set otherwise.
bool buildLut(const Header& h, std::vector<float>& values, CubeResult& result, Lut3D& lut)
{
    if (h.size3D == 0 && h.size1D == 0)
        return fail(result, "no LUT_3D_SIZE / LUT_1D_SIZE");
    const auto found = std::int64_t(values.size() / 3);
    if (found != h.expectedLines())
        return fail(result, "expected " + decimal(h.expectedLines()) + " data lines, found " + decimal(found));
    for (int k = 0; k < 3; ++k)
        if (!(h.domainMax[k] > h.domainMin[k]))
            return fail(result, "DOMAIN_MAX must be larger than DOMAIN_MIN");

    if (h.size1D == 0) {
        if (h.hasRange3D) {
            if (!(h.range3D[0] < h.range3D[1]))
                return fail(result, "invalid 3D input range");
            std::fill_n(lut.domainMin, 3, h.range3D[0]);
            std::fill_n(lut.domainMax, 3, h.range3D[1]);
        } else {
            std::copy_n(h.domainMin, 3, lut.domainMin);
            std::copy_n(h.domainMax, 3, lut.domainMax);
        }
        lut.n = h.size3D;
        lut.data = std::move(values);
        return true;
    }

    if (h.size3D != 0)
        result.warning = k1D3DWarning;
    float lo[3], hi[3];
    if (h.hasRange1D) {
        if (!(h.range1D[0] < h.range1D[1]))
            return fail(result, "invalid 1D input range");
        std::fill_n(lo, 3, h.range1D[0]);
        std::fill_n(hi, 3, h.range1D[1]);
    } else {
        std::copy_n(h.domainMin, 3, lo);
        std::copy_n(h.domainMax, 3, hi);
    }
    lut = cubeFrom1D(values.data(), h.size1D, lo, hi);
    return true;
}

// The writer's number rule: clamped to 0..1 (NaN as 0), "%g" with six significant digits,
// fixed with ten decimals where that would take an exponent, trailing zeros dropped.
void appendNum(std::string& out, float value)
{
    const double v = std::isnan(value) ? 0.0 : value < 0.0f ? 0.0 : value > 1.0f ? 1.0 : double(value);
    char buf[32];
    char* end = std::to_chars(buf, buf + sizeof buf, v, std::chars_format::general, 6).ptr;
    if (std::find(buf, end, 'e') != end)
        end = std::to_chars(buf, buf + sizeof buf, v, std::chars_format::fixed, 10).ptr;
    if (std::find(buf, end, '.') != end) {
        while (end[-1] == '0')
            --end;
        if (end[-1] == '.')
            --end;
    }
    const std::string_view text(buf, std::size_t(end - buf));
    out += text.empty() || text == "-0" ? std::string_view("0") : text;
}

} // namespace

CubeResult parseCube(std::string_view text, Lut3D& out)
{
    CubeResult result;
    Header header;
    std::vector<float> values;
    std::int64_t lineNumber = 0;
    for (std::size_t pos = 0; pos < text.size();) {
        const std::size_t feed = std::min(text.find('\n', pos), text.size());
        std::string_view line = trim(text.substr(pos, feed - pos));
        pos = feed + 1;
        if (++lineNumber == 1 && line.starts_with(kBom))
            line = trim(line.substr(kBom.size()));
        if (line.empty() || line[0] == '#')
            continue;
        const char first = line[0];
        if (first == '+' || first == '-' || first == '.' || isDigit(first)) {
            float v[3];
            if (!parseFloats(line, 3, v)) {
                result.error = "line " + decimal(lineNumber) + ": three numbers expected";
                return result;
            }
            values.insert(values.end(), v, v + 3);
            continue;
        }
        const std::int64_t expectedBefore = header.expectedLines();
        if (!readKeyword(line, header, result))
            return result;
        if (header.expectedLines() != expectedBefore) // each data line takes at least two bytes per number
            values.reserve(std::min(std::size_t(3 * header.expectedLines()), text.size() / 2));
    }
    Lut3D lut;
    if (!buildLut(header, values, result, lut))
        return result;
    out = std::move(lut);
    result.ok = true;
    return result;
}

std::string writeCube(const Lut3D& lut, const std::string& title)
{
    const std::size_t triples = lut.data.size() / 3;
    std::string out;
    out.reserve(30 * triples + 100 + title.size());
    out += "TITLE \"";
    for (const char c : title)
        out += c == '\n' || c == '\r' || c == '"' ? ' ' : c;
    out += "\"\r\nLUT_3D_SIZE ";
    out += decimal(lut.n);
    out += "\r\n\r\n";
    const float* v = lut.data.data();
    for (std::size_t i = 0; i < triples; ++i, v += 3) {
        appendNum(out, v[0]);
        out += ' ';
        appendNum(out, v[1]);
        out += ' ';
        appendNum(out, v[2]);
        out += "\r\n";
    }
    return out;
}

} // namespace tintrel
