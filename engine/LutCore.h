#pragma once

#include <cstdint>
#include <string>
#include <string_view>
#include <vector>

namespace tintrel {

// A 3D lookup table: n³ RGB triples, red index fastest, then green, then blue.
// Usable only when n >= 2 and data holds exactly 3·n³ floats.
struct Lut3D {
    int n = 0;
    std::vector<float> data;
    float domainMin[3] = {0.0f, 0.0f, 0.0f};
    float domainMax[3] = {1.0f, 1.0f, 1.0f};

    // Each entry equal to its grid position; n < 2 gives an empty, unusable table.
    static Lut3D identity(int n);
    bool usable() const;
    // Trilinear lookup; assumes a usable table. A NaN input samples the first grid point.
    void sample(const float* in, float* out) const;
};

// The hand adjustment of a camera row.
struct Adjust {
    double gain = 100;     // percent
    double gamma = 0;      // exponent 1 - gamma below 0, 1 / (1 + gamma) otherwise
    double saturation = 0; // chroma around the BT.601 luma scaled by 1 + saturation
};

// 16-bit RGBA source (strides in 16-bit units) to 0xFFRRGGBB pixels (stride in 32-bit units).
// Does nothing when the LUT is not usable or the picture is empty.
void applyLut(const Lut3D& lut, const std::uint16_t* src, int srcStride, std::uint32_t* dst, int dstStride, int width,
              int height);

void adjustPixel(float* rgb, const Adjust& a);

// The base (or the identity when base is null or unusable) with the adjustment, as an n-point cube.
Lut3D bake(const Lut3D* base, const Adjust& a, int n);

// The outcome of reading a .cube text.
struct CubeResult {
    bool ok = false;
    std::string error;   // the first error when not ok
    std::string warning; // a note that did not stop reading
    std::string title;   // the last TITLE, also when a later check failed
};

// Reads a .cube text (UTF-8) with a 3D table, a 1D table (made into a 33-point cube) or both.
// out is replaced only when the result is ok.
CubeResult parseCube(std::string_view text, Lut3D& out);

// The .cube text of a 3D table, CRLF lines; values are clamped to 0..1 and NaN is written as 0.
std::string writeCube(const Lut3D& lut, const std::string& title);

} // namespace tintrel
