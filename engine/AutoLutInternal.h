#pragma once

// Helpers shared by the Auto-LUT sources and their tests.

#include "engine/Tintrel.h"

#include <algorithm>
#include <cmath>
#include <cstddef>
#include <numbers>
#include <vector>

namespace tintrel {

// A field with fewer sampled pixels than this is not measured well enough to use.
constexpr int kMinFieldPixels = 16;

inline double luma709(double r, double g, double b)
{
    return 0.2126 * r + 0.7152 * g + 0.0722 * b;
}

inline double degrees(double radians)
{
    return radians * 180.0 / std::numbers::pi;
}

inline double radians(double degrees)
{
    return degrees * std::numbers::pi / 180.0;
}

// Neutral fields are grouped by their nominal level to a thousandth; kept in double so that no level,
// however wild, becomes an integer out of range.
inline double levelKey(double level)
{
    return std::round(level * 1000.0);
}

// The chroma a field should show: its own for kind Rgb, the bar's scaled by pct and zoom for bars.
void targetChroma(const FieldSpec& f, int zoom, double& cb, double& cr);

// sRGB (clamped to 0..1) to CIE L*a*b* for D65.
void rgbToLab(const double rgb[3], double lab[3]);

// CIEDE2000 on L*a*b* values, kL = kC = kH = 1.
double deltaE2000Lab(const double lab1[3], const double lab2[3]);

// Calls fn(i, j, spec, measure) for every measured field: card i non-null with a found, non-null measure,
// field j within both the card's and the measure's fields.
template <typename Fn>
void forEachMeasuredField(const std::vector<const CardSpec*>& cards, const std::vector<const CardMeasure*>& measures,
                          Fn&& fn)
{
    const std::size_t n = std::min(cards.size(), measures.size());
    for (std::size_t i = 0; i < n; ++i) {
        const CardSpec* card = cards[i];
        const CardMeasure* measure = measures[i];
        if (!card || !measure || !measure->found)
            continue;
        const std::size_t fields = std::min(card->fields.size(), measure->fields.size());
        for (std::size_t j = 0; j < fields; ++j)
            fn(static_cast<int>(i), static_cast<int>(j), card->fields[j], measure->fields[j]);
    }
}

} // namespace tintrel
