#pragma once
// Reading back what a widget shows: straight (not premultiplied) colours of grabbed pixels.

#include <QColor>
#include <QImage>
#include <QWidget>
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

} // namespace pixels
