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

// What the Auto-LUT fit is given; the application fills it from the card set, the measurements and the Auto-LUT page.
struct FitInput {
    std::vector<const CardSpec*> cards;       // a null entry is skipped
    std::vector<const CardMeasure*> measures; // parallel to cards; null = not measured
    int zoom = 1;                             // the card set's vectorscope zoom; below 1 counts as 1
    double lift = 0;                          // percent, of the level map
    double gain = 100;                        // percent, of the level map
    bool fullColour = false;                  // fit the colours too, not only white balance and grey scale
    std::vector<char> excluded;               // per card: 1 = not part of this mode; a missing entry means 0
    // Per card, per field: the colour a linked camera shows for the same field (0..1); empty = targets from the cards.
    std::vector<std::vector<std::array<double, 3>>> refs;
    std::vector<std::vector<char>> refOk; // per card, per field: 1 = the reference colour is present
    double factor = 1;                    // brightness factor of the card targets, without refs only; 0.05..1
};

// The result line of one field.
struct FieldReport {
    int card = 0;
    int field = 0;
    std::string name;
    FieldKind kind = FieldKind::Grey;
    int pct = 0;
    bool neutral = false;
    bool measured = false; // evaluated
    // The field measure's status; 3 when the card has no usable measurement, 4 a neutral outlier,
    // 5 reference colours given but none for this field.
    int status = 0;
    double lumaPct = 0;              // BT.709 luma of the LUT output × 100
    double spreadPct = 0;            // (largest − smallest channel of the LUT output) × 100
    double satPct = 0;               // bars without reference: chroma relative to the full bar × zoom × 100
    double hueErr = 0;               // colour fields: hue of the LUT output minus target hue, degrees in (−180, 180]
    double lutRgb[3] = {0, 0, 0};    // the measured mean through the fitted LUT
    double targetRgb[3] = {0, 0, 0}; // the reference colour when one is used
    double dE = 0;                   // CIEDE2000 between LUT output and target
    double dE0 = 0;                  // CIEDE2000 between measured mean and target
    bool pass = false;
    bool counted = true; // an evaluated field enters the statistics
};

// What the Auto-LUT fit returns.
struct FitResult {
    bool ok = false;
    std::string reason;              // on failure "nothing" or "neutral"
    Lut3D lut;                       // the fitted 33-point cube
    std::vector<FieldReport> fields; // one per field of every card, in card and field order
    double meanDE = 0;               // CIEDE2000 after the LUT, over the counted fields
    double maxDE = 0;
    double meanDE0 = 0; // before the LUT
    int counted = 0;
    int failed = 0;
    bool allPass = false;
    double matrix[4] = {1, 0, 0, 1};                 // the chroma matrix a, b, c, d
    std::vector<std::pair<int, int>> unsure;         // neutral fields that disagree where no majority decides
    int outliers = 0;                                // neutral fields left out as outliers
    std::vector<std::pair<int, int>> clippedColours; // colour fields too dark in a channel or clipped
    bool hueRotated = false;                         // the colour fields' hues are all turned the same way
    double hueMean = 0;                              // weighted mean hue difference, measured minus target, degrees
    double hueStd = 0;                               // its weighted standard deviation, degrees
};

} // namespace tintrel
