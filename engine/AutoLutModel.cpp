/*
 * Evaluates and fits the Auto-LUT correction model. Each colour goes through the level map and
 * per-channel grey curves, then into YCbCr. There a 2×2 chroma matrix and a hue-dependent rotation
 * and log-scale act on Cb and Cr, and the result returns to RGB clamped to 0..1. The fitting
 * helpers build those layers: addKnot pools knots into ascending order, monotoneCurve derives
 * Hermite tangents, fitMatrix picks the chroma matrix, and hueCorrections measures the local
 * corrections after that matrix, so the matrix must be fitted first. bakeModel runs apply over
 * every entry of a 33-point identity cube.
 */
#include "engine/AutoLutModel.h"

#include "engine/AutoLut.h"

#include <algorithm>
#include <cmath>
#include <numbers>

namespace tintrel::fit {

namespace {

constexpr double kPi = std::numbers::pi;
constexpr double kMaxDHue = 0.5235987755982988;    // π/6
constexpr double kMaxDLogSat = 0.6931471805599453; // ln 2
constexpr double kHueWidth = kPi / 9;              // 20 degrees

// Evaluates the cubic Hermite piece between the two knots around v using the stored tangents, and
// extends linearly with the end tangent outside the knots. With no knots the curve is the
// identity; with one it is the identity shifted by ys[0] − xs[0]. Neither case reads ms, which
// monotoneCurve leaves empty below two knots.
double evalCurve(const Curve& c, double v)
{
    const std::size_t n = c.xs.size();
    if (n == 0)
        return v;
    if (n == 1)
        return c.ys[0] - c.xs[0] + v;
    if (v <= c.xs[0])
        return c.ys[0] + (v - c.xs[0]) * c.ms[0];
    if (v >= c.xs[n - 1])
        return c.ys[n - 1] + (v - c.xs[n - 1]) * c.ms[n - 1];
    // upper_bound gives the first knot strictly right of v. Because v lies strictly between xs[0]
    // and xs[n-1], k is in 1..n-1. h is positive while xs is strictly ascending, as addKnot keeps
    // it. A v exactly on an interior knot gives t = 0 and so that knot's value.
    const std::size_t k = std::upper_bound(c.xs.begin(), c.xs.end(), v) - c.xs.begin();
    const double h = c.xs[k] - c.xs[k - 1];
    const double t = (v - c.xs[k - 1]) / h;
    const double t2 = t * t;
    const double t3 = t2 * t;
    // Hermite basis: t = 0 yields ys[k-1] and t = 1 yields ys[k]. At t = 0.5 each value weighs 0.5
    // and the tangent terms weigh +h/8 and −h/8.
    return (2 * t3 - 3 * t2 + 1) * c.ys[k - 1] + (t3 - 2 * t2 + t) * h * c.ms[k - 1] + (3 * t2 - 2 * t3) * c.ys[k] +
           (t3 - t2) * h * c.ms[k];
}

// NaN becomes 0 as well, so nothing but 0..1 is ever stored in the cube.
double clamp01(double v)
{
    return v > 0 ? (v < 1 ? v : 1) : 0;
}

// The blended local rotation and log scale at one hue.
void localCorrection(const Model& model, double hue, double& rho, double& lambda)
{
    // Each correction weighs in by a Gaussian of the wrapped hue distance with a 20° width, times
    // its own weight. The prior only enlarges the denominator, pulling rho and lambda towards
    // zero. For example, one correction of weight 1 at exactly this hue with prior 1 yields half
    // its dHue and half its dLogSat.
    double sumW = 0;
    double sumHue = 0;
    double sumSat = 0;
    for (const HueCorrection& k : model.corrections) {
        const double u = wrapAngle(hue - k.hue) / kHueWidth;
        const double w = k.w * std::exp(-(u * u) / 2);
        sumW += w;
        sumHue += w * k.dHue;
        sumSat += w * k.dLogSat;
    }
    const double total = model.prior + sumW;
    rho = total > 0 ? sumHue / total : 0;
    lambda = total > 0 ? sumSat / total : 0;
}

} // namespace

// One step of 2π suffices for differences of two angles in (−π, π]; e.g. 3π/2 becomes −π/2 and −π
// becomes π.
double wrapAngle(double a)
{
    if (a > kPi)
        a -= 2 * kPi;
    else if (a <= -kPi)
        a += 2 * kPi;
    return a;
}

double hueOf(const double cbcr[2])
{
    return std::atan2(cbcr[1], cbcr[0]);
}

double lengthOf(const double cbcr[2])
{
    return std::hypot(cbcr[0], cbcr[1]);
}

double Model::levelMap(double x) const
{
    // Maps 0 to lift/100 and 1 to gain/100 linearly; the defaults 0 and 100 make it the identity.
    const double lo = lift / 100;
    return lo + (gain / 100 - lo) * x;
}

void Model::grey(const double in[3], double out[3]) const
{
    for (int ch = 0; ch < 3; ++ch)
        out[ch] = evalCurve(curves[ch], levelMap(in[ch]));
}

void Model::apply(const double in[3], double out[3]) const
{
    double g[3];
    grey(in, g);
    double ycc[3];
    rgbToYcc(g, ycc);
    // The matrix mixes the original Cb and Cr, so both are saved before either is overwritten.
    const double cb = ycc[1];
    const double cr = ycc[2];
    ycc[1] = matrix[0] * cb + matrix[1] * cr;
    ycc[2] = matrix[2] * cb + matrix[3] * cr;
    // Near-zero chroma has no meaningful atan2 hue, so greys skip the local correction.
    if (!corrections.empty() && lengthOf(ycc + 1) > 1e-7) {
        double rho = 0;
        double lambda = 0;
        localCorrection(*this, hueOf(ycc + 1), rho, lambda);
        const double c = std::cos(rho);
        const double s = std::sin(rho);
        const double scale = std::exp(lambda);
        // Rotates the chroma by rho, then scales its length by e^lambda; lambda = ln 2 doubles
        // saturation.
        const double rcb = ycc[1] * c - ycc[2] * s;
        const double rcr = ycc[1] * s + ycc[2] * c;
        ycc[1] = rcb * scale;
        ycc[2] = rcr * scale;
    }
    yccToRgb(ycc, out);
    for (int ch = 0; ch < 3; ++ch)
        out[ch] = clamp01(out[ch]);
}

void addKnot(std::vector<Knot>& knots, const Knot& k)
{
    knots.push_back(k);
    while (knots.size() >= 2) {
        const Knot last = knots.back();
        Knot& prev = knots[knots.size() - 2];
        // A knot must lie more than 1e-5 right of its predecessor. Otherwise both merge at their
        // weight-averaged position and value with summed weight, and the merged knot is checked
        // again against the one before it. For example, (0.5, 0.4, 1) followed by (0.5, 0.6, 1)
        // pools to (0.5, 0.5, 2).
        if (last.x > prev.x + 1e-5)
            break;
        const double w = prev.w + last.w;
        prev = {(prev.x * prev.w + last.x * last.w) / w, (prev.y * prev.w + last.y * last.w) / w, w};
        knots.pop_back();
    }
}

Curve monotoneCurve(const std::vector<Knot>& knots)
{
    Curve c;
    for (const Knot& k : knots) {
        c.xs.push_back(k.x);
        c.ys.push_back(k.y);
    }
    const std::size_t n = knots.size();
    if (n < 2)
        return c;
    std::vector<double> d(n - 1);
    for (std::size_t k = 0; k + 1 < n; ++k)
        d[k] = (c.ys[k + 1] - c.ys[k]) / (c.xs[k + 1] - c.xs[k]);
    c.ms.resize(n);
    // End tangents take the one-sided secant. Interior tangents take the mean of their two
    // secants, or 0 where the secants differ in sign or one is zero, so every local extremum is
    // flat.
    c.ms[0] = d[0];
    c.ms[n - 1] = d[n - 2];
    for (std::size_t k = 1; k + 1 < n; ++k)
        c.ms[k] = d[k - 1] * d[k] <= 0 ? 0 : (d[k - 1] + d[k]) / 2;
    for (std::size_t k = 0; k + 1 < n; ++k) {
        // A flat interval forces both of its tangents to zero, so the curve stays constant across
        // it.
        if (d[k] == 0) {
            c.ms[k] = 0;
            c.ms[k + 1] = 0;
            continue;
        }
        const double alpha = c.ms[k] / d[k];
        const double beta = c.ms[k + 1] / d[k];
        const double r2 = alpha * alpha + beta * beta;
        // When the tangent-to-secant ratios lie outside the circle of radius 3, both are scaled
        // back onto it. This keeps the cubic on that interval from overshooting its end values.
        if (r2 > 9) {
            const double tau = 3 / std::sqrt(r2);
            c.ms[k] = tau * alpha * d[k];
            c.ms[k + 1] = tau * beta * d[k];
        }
    }
    return c;
}

void fitMatrix(const std::vector<ColourEntry>& entries, double matrix[4])
{
    // Gathers weighted sums for two fits at once. One set feeds the normal equations of a free 2×2
    // least-squares map from measured chroma m to target t. The other gives the best
    // rotation-and-scale, a complex factor s with t ≈ s·m.
    double sxx = 0, sxy = 0, syy = 0, sxu = 0, syu = 0, sxv = 0, syv = 0;
    double norm = 0, dot = 0, cross = 0;
    for (const ColourEntry& e : entries) {
        const double x = e.m[0], y = e.m[1], u = e.t[0], v = e.t[1], w = e.w;
        sxx += w * x * x;
        sxy += w * x * y;
        syy += w * y * y;
        sxu += w * x * u;
        syu += w * y * u;
        sxv += w * x * v;
        syv += w * y * v;
        norm += w * (x * x + y * y);
        dot += w * (x * u + y * v);
        cross += w * (x * v - y * u);
    }
    const double det = sxx * syy - sxy * sxy;
    const double trace = sxx + syy;
    // The free fit needs at least two entries and a Gram matrix that is not near-singular relative
    // to its size, with det above 0.00025·trace².
    if (entries.size() >= 2 && det > 0.25 * 0.001 * (trace * trace)) {
        // Solving the normal equations with the inverse Gram matrix gives (a, b) as the row for
        // Cb' and (c, d) as the row for Cr'.
        const double i00 = syy / det, i01 = -sxy / det, i11 = sxx / det;
        const double a = i00 * sxu + i01 * syu;
        const double b = i01 * sxu + i11 * syu;
        const double c = i00 * sxv + i01 * syv;
        const double d = i01 * sxv + i11 * syv;
        // f is the squared Frobenius norm and dm the determinant, so (f ± root)/2 are the squared
        // singular values of the fitted matrix.
        const double f = a * a + b * b + c * c + d * d;
        const double dm = a * d - b * c;
        const double disc = f * f - 4 * dm * dm;
        const double root = disc > 0 ? std::sqrt(disc) : 0;
        const double minSq = (f - root) / 2;
        const double sMin = std::sqrt(std::max(minSq, 0.0));
        const double sMax = std::sqrt((f + root) / 2);
        // The free fit is kept only if it preserves orientation, scales no direction below 0.25 or
        // above 4, and stretches one direction at most four times another.
        if (minSq > 0 && dm > 0 && sMin > 0.25 && sMax < 4 && sMax / sMin < 4) {
            matrix[0] = a, matrix[1] = b, matrix[2] = c, matrix[3] = d;
            return;
        }
    }
    matrix[0] = 1, matrix[1] = 0, matrix[2] = 0, matrix[3] = 1;
    // Measures without chroma leave the identity; the negated test also rejects NaN.
    if (!(norm > 1e-12))
        return;
    // s = (dot, cross)/norm is the least-squares complex factor from m to t, and its magnitude is
    // clamped to 0.25..4 with its angle kept. For example, targets twice the measures at the same
    // hue give s = (2, 0).
    double s[2] = {dot / norm, cross / norm};
    const double len = lengthOf(s);
    if (len == 0)
        return;
    const double bounded = std::clamp(len, 0.25, 4.0);
    if (bounded != len) {
        s[0] = s[0] / len * bounded;
        s[1] = s[1] / len * bounded;
    }
    matrix[0] = s[0], matrix[1] = -s[1], matrix[2] = s[1], matrix[3] = s[0];
}

std::vector<HueCorrection> hueCorrections(const std::vector<ColourEntry>& entries, const double matrix[4])
{
    std::vector<HueCorrection> out;
    for (const ColourEntry& e : entries) {
        // Corrections are measured on the chroma after the matrix, matching apply, which looks
        // them up at the post-matrix hue.
        const double m[2] = {matrix[0] * e.m[0] + matrix[1] * e.m[1], matrix[2] * e.m[0] + matrix[3] * e.m[1]};
        const double lm = lengthOf(m);
        const double lt = lengthOf(e.t);
        // Below 0.001 chroma the hue is undefined, so such entries contribute no correction.
        if (lm < 0.001 || lt < 0.001)
            continue;
        HueCorrection k;
        k.hue = hueOf(m);
        k.dHue = std::clamp(wrapAngle(hueOf(e.t) - k.hue), -kMaxDHue, kMaxDHue);
        k.dLogSat = std::clamp(std::log(lt / lm), -kMaxDLogSat, kMaxDLogSat);
        k.w = e.w;
        out.push_back(k);
    }
    return out;
}

Lut3D bakeModel(const Model& model)
{
    Lut3D lut = Lut3D::identity(33);
    // Treats each RGB triple of the identity table as an input colour and replaces it with the
    // model's output.
    for (std::size_t i = 0; i + 2 < lut.data.size(); i += 3) {
        const double v[3] = {lut.data[i], lut.data[i + 1], lut.data[i + 2]};
        double out[3];
        model.apply(v, out);
        for (int ch = 0; ch < 3; ++ch)
            lut.data[i + ch] = static_cast<float>(out[ch]);
    }
    return lut;
}

} // namespace tintrel::fit
