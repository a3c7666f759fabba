/*
 * Paints a faint rounded track over the middle half of the widget's height and, when value is
 * above zero, a lilac fill over the same track whose width is value times the track width.
 */
#include "app/ProgressBar.h"

#include "kit/Style.h"

#include <QPainter>

void ProgressBar::paintEvent(QPaintEvent*)
{
    QPainter p(this);
    p.setRenderHint(QPainter::Antialiasing);
    p.setPen(Qt::NoPen);
    const double w = width();
    const double h = height();
    p.setBrush(QColor(255, 255, 255, 45));
    p.drawRoundedRect(QRectF(1, h / 4, w - 2, h / 2), h / 4, h / 4);
    if (value > 0) {
        p.setBrush(orvik::kLilac);
        p.drawRoundedRect(QRectF(1, h / 4, value * (w - 2), h / 2), h / 4, h / 4);
    }
}
