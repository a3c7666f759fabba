#pragma once
// Reading back what a widget shows: straight (not premultiplied) colours of grabbed pixels.

#include <QColor>
#include <QHash>
#include <QImage>
#include <QWidget>
#include <algorithm>
#include <cmath>
#include <cstdlib>
#include <string>

namespace pixels {

// What the widget shows, transparent where it paints nothing.
inline QImage shot(QWidget& w)
{
    return w.grab().toImage().convertToFormat(QImage::Format_ARGB32);
}

inline std::string text(const QColor& c)
{
    return "rgba(" + std::to_string(c.red()) + "," + std::to_string(c.green()) + "," + std::to_string(c.blue()) + "," +
           std::to_string(c.alpha()) + ")";
}

// Equal within `tolerance` per channel; colours of a fully transparent pixel do not count.
inline bool near(const QColor& a, const QColor& b, int tolerance = 3)
{
    if (a.alpha() == 0 && b.alpha() == 0)
        return true;
    return std::abs(a.red() - b.red()) <= tolerance && std::abs(a.green() - b.green()) <= tolerance &&
           std::abs(a.blue() - b.blue()) <= tolerance && std::abs(a.alpha() - b.alpha()) <= tolerance;
}

// `top` painted with source-over onto `bottom`.
inline QColor over(const QColor& top, const QColor& bottom)
{
    const double at = top.alphaF();
    const double ab = bottom.alphaF() * (1 - at);
    const double a = at + ab;
    if (a <= 0)
        return QColor(0, 0, 0, 0);
    const auto mix = [&](double t, double b) { return int((t * at + b * ab) / a * 255 + 0.5); };
    return QColor(mix(top.redF(), bottom.redF()), mix(top.greenF(), bottom.greenF()), mix(top.blueF(), bottom.blueF()),
                  int(a * 255 + 0.5));
}

// WCAG relative luminance of the colour, its alpha ignored.
inline double luminance(const QColor& c)
{
    const auto linear = [](double v) { return v <= 0.04045 ? v / 12.92 : std::pow((v + 0.055) / 1.055, 2.4); };
    return 0.2126 * linear(c.redF()) + 0.7152 * linear(c.greenF()) + 0.0722 * linear(c.blueF());
}

// WCAG contrast ratio of two colours, from 1 (equal) to 21 (black and white).
inline double contrast(const QColor& a, const QColor& b)
{
    const double la = luminance(a), lb = luminance(b);
    return (std::max(la, lb) + 0.05) / (std::min(la, lb) + 0.05);
}

// How far the text in `area` of an opaque shot stands out: the most frequent colour there counts as the
// background, the pixel that differs most from it as the text. 1 when the area shows one colour or none.
inline double textContrast(const QImage& shot, const QRect& area)
{
    const QRect r = area.intersected(shot.rect());
    QHash<QRgb, int> counts;
    for (int y = r.top(); y <= r.bottom(); ++y)
        for (int x = r.left(); x <= r.right(); ++x)
            ++counts[shot.pixel(x, y) | 0xff000000u];
    if (counts.isEmpty())
        return 1;
    QRgb background = counts.constBegin().key();
    for (auto it = counts.constBegin(); it != counts.constEnd(); ++it)
        if (it.value() > counts.value(background))
            background = it.key();
    double best = 1;
    for (auto it = counts.constBegin(); it != counts.constEnd(); ++it)
        best = std::max(best, contrast(QColor(it.key()), QColor(background)));
    return best;
}

} // namespace pixels
