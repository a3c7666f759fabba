#pragma once

// The Auto-LUT's correction model and the steps that fit it; internal to the engine (the fit, its report and
// their tests use it).

#include "engine/LutCore.h"
#include "engine/Tintrel.h"

#include <vector>

namespace tintrel::fit {

// A local correction of hue and saturation around one colour field's hue.
struct HueCorrection {
    double hue = 0;     // radians
    double dHue = 0;    // radians, within ±π/6
    double dLogSat = 0; // within ±ln 2
    double w = 0;
};

// One point of a grey curve while the curve is built; w is the number of fields pooled into it.
struct Knot {
    double x = 0;
    double y = 0;
    double w = 0;
};

// A monotone cubic through its knots: positions xs (ascending), values ys, tangents ms.
struct Curve {
    std::vector<double> xs, ys, ms;
};

// Level map, one grey curve per channel, a 2×2 matrix on (Cb, Cr), then local hue corrections.
struct Model {
    double lift = 0; // percent
    double gain = 100;
    Curve curves[3];
    double matrix[4] = {1, 0, 0, 1}; // Cb' = a·Cb + b·Cr, Cr' = c·Cb + d·Cr
    std::vector<HueCorrection> corrections;
    double prior = 0; // how strongly the local blending leans towards no correction

    double levelMap(double x) const;
    // The first layer: level map and grey curves, channel by channel.
    void grey(const double in[3], double out[3]) const;
    // The whole model for one colour, clamped to 0..1.
    void apply(const double in[3], double out[3]) const;
};

// A colour field as the chroma fit sees it: the graded measured chroma m, the target chroma t, the weight.
struct ColourEntry {
    double m[2] = {0, 0};
    double t[2] = {0, 0};
    double w = 1;
};

// Brings the difference of two angles in (−π, π] back into (−π, π].
double wrapAngle(double a);
// atan2(Cr, Cb) of a chroma pair.
double hueOf(const double cbcr[2]);
double lengthOf(const double cbcr[2]);

// Appends a knot and pools it with the knots before it while it does not lie right of them.
void addKnot(std::vector<Knot>& knots, const Knot& k);
// Fritsch-Carlson tangents through at least two pooled knots.
Curve monotoneCurve(const std::vector<Knot>& knots);
// The least-squares chroma matrix when it is well-behaved, else a bounded similarity, else the identity.
void fitMatrix(const std::vector<ColourEntry>& entries, double matrix[4]);
// One correction per entry whose chroma, after the matrix, and target are both large enough.
std::vector<HueCorrection> hueCorrections(const std::vector<ColourEntry>& entries, const double matrix[4]);
// The model over a 33-point grid.
Lut3D bakeModel(const Model& model);

} // namespace tintrel::fit
