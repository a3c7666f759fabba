/*
 * Draws a level gauge as a translucent track, a fill whose colour signals clipping or closeness to
 * the mark, and a white line at the mark.
 */
#include "app/autolut/LevelBar.h"

#include <QPainter>

#include <algorithm>
#include <cmath>

LevelBar::LevelBar(double unit, QWidget* parent) : QWidget(parent)
{
    setFixedSize(int(120 * unit), int(18 * unit));
}

void LevelBar::paintEvent(QPaintEvent*)
{
    QPainter p(this);
    p.setRenderHint(QPainter::Antialiasing);
    const double h = height();
    const double w = width();
    const double radius = h / 4;
    p.setPen(Qt::NoPen);
    p.setBrush(QColor(255, 255, 255, 45));
    p.drawRoundedRect(QRectF(1, h / 4, w - 2, h / 2), radius, radius);

    // Red wins whenever alarm is set. Otherwise the fill is green within one percentage point of
    // the mark (value 49.5 with mark 50) and amber beyond that.
    const QColor fill = alarm                         ? QColor(220, 38, 38)
                        : std::abs(value - mark) <= 1 ? QColor(22, 163, 74)
                                                      : QColor(234, 179, 8);
    p.setBrush(fill);
    // The value is clamped to 0..100 before scaling, so the fill never exceeds the track: on a
    // 120-pixel bar, value 50 fills 59 pixels.
    p.drawRoundedRect(QRectF(1, h / 4, std::clamp(value, 0.0, 100.0) / 100 * (w - 2), h / 2), radius, radius);

    const double x = 1 + mark / 100 * (w - 2);
    p.setPen(QPen(Qt::white, std::max(0.1 * h, 1.5)));
    p.drawLine(QPointF(x, 0.5), QPointF(x, h - 0.5));
}
