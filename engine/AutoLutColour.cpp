// BT.709 colour differences, the neutral-field rules, sRGB to L*a*b* and CIEDE2000.

#include "engine/AutoLut.h"
#include "engine/AutoLutInternal.h"

#include <algorithm>
#include <cmath>

namespace tintrel {

namespace {

double srgbToLinear(double v)
{
    // Inputs outside 0..1 are clamped first, so 1.2 decodes as 1. Below 0.04045 the sRGB curve is
    // linear, and above it the power segment applies.
    v = std::clamp(v, 0.0, 1.0);
    return v <= 0.04045 ? v / 12.92 : std::pow((v + 0.055) / 1.055, 2.4);
}

double labF(double t)
{
    // This is the CIE L*a*b* companding function, with its threshold and slope written as exact
    // fractions. At or below 216/24389 it uses the linear segment instead of the cube root.
    return t > 216.0 / 24389.0 ? std::cbrt(t) : (24389.0 / 27.0 * t + 16.0) / 116.0;
}

// Hue angle in degrees 0..360; 0 for a neutral colour.
double hueDegrees(double b, double a)
{
    if (a == 0 && b == 0)
        return 0;
    // atan2 gives -180..180 degrees, and negatives are shifted up, so -90 becomes 270.
    double h = degrees(std::atan2(b, a));
    return h < 0 ? h + 360.0 : h;
}

} // namespace

// Both conversions read all of in before writing out, so that they may convert in place.
void rgbToYcc(const double in[3], double out[3])
{
    const double y = luma709(in[0], in[1], in[2]);
    // The divisors are 2(1-0.0722) and 2(1-0.2126), which keeps Cb and Cr within ±0.5 for inputs
    // in 0..1. Pure blue (0,0,1) has y = 0.0722 and cb = 0.9278 / 1.8556 = 0.5.
    const double cb = (in[2] - y) / 1.8556;
    const double cr = (in[0] - y) / 1.5748;
    out[0] = y;
    out[1] = cb;
    out[2] = cr;
}

void yccToRgb(const double in[3], double out[3])
{
    const double y = in[0];
    const double r = y + 1.5748 * in[2];
    const double b = y + 1.8556 * in[1];
    out[0] = r;
    // Green is not stored, so it is recovered by solving the BT.709 luma equation for g once r and
    // b are known.
    out[1] = (y - 0.2126 * r - 0.0722 * b) / 0.7152;
    out[2] = b;
}

void barChroma(FieldKind kind, double& cb, double& cr)
{
    // Rows are indexed from FieldKind::Magenta, so the six bar kinds must follow Magenta in the
    // enum in this row order. Any other kind gets zero chroma.
    static constexpr double kBars[6][3] = {{1, 0, 1}, {1, 0, 0}, {1, 1, 0}, {0, 1, 0}, {0, 1, 1}, {0, 0, 1}};
    const int i = static_cast<int>(kind) - static_cast<int>(FieldKind::Magenta);
    if (i < 0 || i >= 6) {
        cb = cr = 0;
        return;
    }
    double ycc[3];
    rgbToYcc(kBars[i], ycc);
    cb = ycc[1];
    cr = ycc[2];
}

void targetChroma(const FieldSpec& f, int zoom, double& cb, double& cr)
{
    if (f.kind == FieldKind::Rgb) {
        const double rgb[3] = {f.r, f.g, f.b};
        double ycc[3];
        rgbToYcc(rgb, ycc);
        cb = ycc[1];
        cr = ycc[2];
        return;
    }
    barChroma(f.kind, cb, cr);
    // Bar chroma is scaled by pct/100 and divided by zoom, treating any zoom below 1 as 1. A red
    // bar has cr = 0.7874 / 1.5748 = 0.5, so at pct 75 and zoom 2 it gives 0.5 × 0.75 / 2 =
    // 0.1875. Kind Rgb skips this scaling.
    const double share = f.pct / 100.0;
    const double divisor = std::max(zoom, 1);
    cb = cb * share / divisor;
    cr = cr * share / divisor;
}

bool isNeutral(const FieldSpec& f)
{
    switch (f.kind) {
    case FieldKind::White:
    case FieldKind::Black:
    case FieldKind::Grey:
        return true;
    case FieldKind::Rgb:
        // An Rgb field counts as neutral only when all three channels agree within 1e-6.
        return std::abs(f.r - f.g) < 1e-6 && std::abs(f.g - f.b) < 1e-6;
    default:
        return false;
    }
}

double neutralTarget(const FieldSpec& f)
{
    if (f.kind == FieldKind::Rgb)
        return f.r;
    // Kind Rgb uses its red channel as the level. Other kinds clamp pct, so pct 150 gives 1.0.
    return std::clamp(f.pct, 0, 100) / 100.0;
}

void rgbToLab(const double rgb[3], double lab[3])
{
    const double r = srgbToLinear(rgb[0]);
    const double g = srgbToLinear(rgb[1]);
    const double b = srgbToLinear(rgb[2]);
    // Linear sRGB goes to XYZ with the sRGB primaries matrix. X and Z are then divided by the D65
    // white point, while Y needs no division because the white's Y is 1.
    const double x = 0.4124564 * r + 0.3575761 * g + 0.1804375 * b;
    const double y = 0.2126729 * r + 0.7151522 * g + 0.072175 * b;
    const double z = 0.0193339 * r + 0.119192 * g + 0.9503041 * b;
    const double fx = labF(x / 0.95047);
    const double fy = labF(y);
    const double fz = labF(z / 1.08883);
    lab[0] = 116.0 * fy - 16.0;
    lab[1] = 500.0 * (fx - fy);
    lab[2] = 200.0 * (fy - fz);
}

double deltaE2000Lab(const double lab1[3], const double lab2[3])
{
    const double l1 = lab1[0], a1 = lab1[1], b1 = lab1[2];
    const double l2 = lab2[0], a2 = lab2[1], b2 = lab2[2];

    const double cMean = (std::hypot(a1, b1) + std::hypot(a2, b2)) / 2.0;
    const double c7 = std::pow(cMean, 7.0);
    // 6103515625 is 25^7, as in CIEDE2000. The factor rescales a* so that low-chroma pairs get
    // more weight on a*.
    const double gFactor = 0.5 * (1.0 - std::sqrt(c7 / (c7 + 6103515625.0)));
    const double a1p = (1.0 + gFactor) * a1;
    const double a2p = (1.0 + gFactor) * a2;
    const double c1p = std::hypot(a1p, b1);
    const double c2p = std::hypot(a2p, b2);
    const double h1p = hueDegrees(b1, a1p);
    const double h2p = hueDegrees(b2, a2p);

    const double dL = l2 - l1;
    const double dC = c2p - c1p;
    const double cProduct = c1p * c2p;
    double dh = 0;
    // When either chroma is zero, the hue difference stays 0 and the mean hue stays the plain sum,
    // as CIEDE2000 prescribes.
    if (cProduct != 0) {
        dh = h2p - h1p;
        // The difference is wrapped into -180..180, so h1 = 350 and h2 = 10 give -340 + 360 = 20.
        if (dh > 180.0)
            dh -= 360.0;
        else if (dh < -180.0)
            dh += 360.0;
    }
    const double dH = 2.0 * std::sqrt(cProduct) * std::sin(radians(dh / 2.0));

    const double lMean = (l1 + l2) / 2.0;
    const double cpMean = (c1p + c2p) / 2.0;
    double hMean = h1p + h2p;
    if (cProduct != 0) {
        // Hues more than 180 apart are averaged across 0/360. For 350 and 10 the sum is 360, which
        // is not below 360, so the mean is (360 - 360) / 2 = 0.
        if (std::abs(h1p - h2p) <= 180.0)
            hMean /= 2.0;
        else
            hMean = hMean < 360.0 ? (hMean + 360.0) / 2.0 : (hMean - 360.0) / 2.0;
    }

    const double t = 1.0 - 0.17 * std::cos(radians(hMean - 30.0)) + 0.24 * std::cos(radians(2.0 * hMean)) +
                     0.32 * std::cos(radians(3.0 * hMean + 6.0)) - 0.20 * std::cos(radians(4.0 * hMean - 63.0));
    const double dTheta = 30.0 * std::exp(-std::pow((hMean - 275.0) / 25.0, 2.0));
    const double l50 = (lMean - 50.0) * (lMean - 50.0);
    const double sL = 1.0 + 0.015 * l50 / std::sqrt(20.0 + l50);
    const double sC = 1.0 + 0.045 * cpMean;
    const double sH = 1.0 + 0.015 * cpMean * t;
    const double cp7 = std::pow(cpMean, 7.0);
    // This rotation term couples the chroma and hue terms in the blue region, where dTheta peaks
    // near a mean hue of 275.
    const double rT = -std::sin(radians(2.0 * dTheta)) * 2.0 * std::sqrt(cp7 / (cp7 + 6103515625.0));

    const double tl = dL / sL;
    const double tc = dC / sC;
    const double th = dH / sH;
    return std::sqrt(tl * tl + tc * tc + th * th + rT * tc * th);
}

double deltaE2000(const double rgb1[3], const double rgb2[3])
{
    // Both sRGB colours are converted to L*a*b* first, so inputs outside 0..1 are clamped.
    double lab1[3], lab2[3];
    rgbToLab(rgb1, lab1);
    rgbToLab(rgb2, lab2);
    return deltaE2000Lab(lab1, lab2);
}

} // namespace tintrel
