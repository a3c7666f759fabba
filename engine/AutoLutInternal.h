#pragma once

// Helpers shared by the Auto-LUT sources and their tests.

#include "engine/Tintrel.h"

namespace tintrel {

inline double luma709(double r, double g, double b)
{
    return 0.2126 * r + 0.7152 * g + 0.0722 * b;
}

// The chroma a field should show: its own for kind Rgb, the bar's scaled by pct and zoom for bars.
void targetChroma(const FieldSpec& f, int zoom, double& cb, double& cr);

// sRGB (clamped to 0..1) to CIE L*a*b* for D65.
void rgbToLab(const double rgb[3], double lab[3]);

// CIEDE2000 on L*a*b* values, kL = kC = kH = 1.
double deltaE2000Lab(const double lab1[3], const double lab2[3]);

} // namespace tintrel
