#pragma once

// The records through which the application hands cards and pictures to the engine.
// Colour values are doubles in 0..1 (a 16-bit value divided by 65535).

#include "engine/LutCore.h"

#include <array>
#include <cmath>
#include <cstdint>
#include <limits>
#include <string>
#include <utility>
#include <vector>

namespace tintrel {

// A field's colour class, in the order of the card sets' colour classes.
enum class FieldKind : int { White, Black, Grey, Magenta, Red, Yellow, Green, Cyan, Blue, Rgb };

// One measuring field; positions and sizes in card units from the marked rectangle's first corner.
struct FieldSpec {
    std::string name;
    FieldKind kind = FieldKind::Grey;
    int pct = 50;                     // nominal level of a neutral field, or saturation of a colour bar
    double r = 0.5, g = 0.5, b = 0.5; // the field's own colour, the target of kind Rgb
    double x = 0, y = 0;              // centre
    double w = 1, h = 1;
};

struct CardSpec {
    std::string name;
    double w = 1, h = 1; // size of the marked rectangle in card units
    std::vector<FieldSpec> fields;
};

// A point in picture pixels.
struct Pt {
    double x = 0, y = 0;
};

// A marked card: its four corners in marking order.
using Quad = std::array<Pt, 4>;

// A non-owning view of a 16-bit RGBA picture (alpha ignored); stride in 16-bit units.
struct Image16 {
    const std::uint16_t* bits = nullptr;
    int stride = 0;
    int width = 0;
    int height = 0;
};

// A picture rectangle left out of the level statistics: x0 <= x < x1, y0 <= y < y1.
struct SkipRect {
    double x0 = 0, y0 = 0, x1 = 0, y1 = 0;
};

struct FieldMeasure {
    enum Status { Measured = 0, TooFew = 1, Uneven = 2, Outside = 3 };
    bool ok = false;
    int status = Outside;
    int count = 0;
    double r = 0, g = 0, b = 0; // mean of the sampled pixels
    double uneven = 0;          // largest channel range of the four quadrant means
    double clip = 0;            // share of sampled pixels with a channel above 65399
};

struct CardMeasure {
    bool found = false;
    int orient = 0; // 0..7: bits 0-1 the marked corner at the card's first corner, bit 2 mirrored
    double cost = 0;
    std::vector<FieldMeasure> fields; // in the card's field order
};

// A projective map; a point (x, y) goes to ((h0 x + h1 y + h2) / w, (h3 x + h4 y + h5) / w), w = h6 x + h7 y + h8.
struct Homography {
    double h[9] = {1, 0, 0, 0, 1, 0, 0, 0, 1};

    static bool fromQuads(const Quad& from, const Quad& to, Homography& out);
    Pt map(Pt p) const;
    bool inverse(Homography& out) const;
};

// Inline: the card measurement maps every visited pixel.
inline Pt Homography::map(Pt p) const
{
    const double w = h[6] * p.x + h[7] * p.y + h[8];
    if (!(std::abs(w) >= 1e-15))
        return {std::numeric_limits<double>::quiet_NaN(), std::numeric_limits<double>::quiet_NaN()};
    return {(h[0] * p.x + h[1] * p.y + h[2]) / w, (h[3] * p.x + h[4] * p.y + h[5]) / w};
}

struct NeutralCheck {
    std::vector<std::vector<char>> outlier;  // per card, per field: disagrees with the majority of its level
    std::vector<std::pair<int, int>> unsure; // (card, field) that disagree where no majority decides
};

struct LevelResult {
    bool ok = false;
    double cardWhite = 0;
    double cardBlack = 0;
    double targetWhite = 0.97;
    double targetBlack = 0.05;
    double lift = 0;   // percent
    double gain = 100; // percent
    bool whiteClipped = false;
    double pictureWhite = -1;
    double whiteRatio = 1;
    double factor = 1;
    bool blackCast = false;
    double cast[3] = {0, 0, 0};
};

} // namespace tintrel

// Auto-LUT fit records follow.
