/*
 * Collects the inputs for the picture's lift and gain levels: which measured cards take part,
 * which picture areas around the marked cards to ignore, the picture's dark and white levels, and
 * the rounding of proposed values. levelCards returns pointers into the caller's arrays.
 * cardSkipRects takes corners in display pixels and scales them to picture pixels per axis.
 */
#include "app/autolut/PictureLevels.h"

#include "app/autolut/CardMeasuring.h"
#include "engine/AutoLut.h"

#include <algorithm>
#include <cmath>

LevelCards levelCards(const CardSet* set, int correction, const std::array<bool, 2>& measured,
                      const std::vector<tintrel::CardSpec>& specs, const std::array<tintrel::CardMeasure, 2>& measures)
{
    LevelCards out;
    for (int i = 0; i < 2; ++i) {
        if (!measured[i] || i >= int(specs.size()))
            continue;
        // Without a set, every measured card with a spec counts. With a set, cardUsedInMode
        // filters the cards by the correction mode.
        if (set && !cardUsedInMode(*set, i, correction, measured.data()))
            continue;
        out.cards.push_back(&specs[i]);
        out.measures.push_back(&measures[i]);
    }
    return out;
}

std::vector<tintrel::SkipRect> cardSkipRects(const QList<QList<QPointF>>& quads, QSize display, QSize picture)
{
    std::vector<tintrel::SkipRect> rects;
    // An empty display size would divide by zero, so no rectangles are returned.
    if (display.isEmpty())
        return rects;
    const double sx = double(picture.width()) / display.width();
    const double sy = double(picture.height()) / display.height();
    for (const QList<QPointF>& quad : quads) {
        // Quads with fewer than four points are skipped; any longer list still only contributes
        // its bounding box.
        if (quad.size() < 4)
            continue;
        double x0 = quad[0].x(), x1 = x0, y0 = quad[0].y(), y1 = y0;
        for (const QPointF& p : quad) {
            x0 = std::min(x0, p.x());
            x1 = std::max(x1, p.x());
            y0 = std::min(y0, p.y());
            y1 = std::max(y1, p.y());
        }
        const double w = x1 - x0;
        const double h = y1 - y0;
        // Pushes the left, top, right and bottom edges in that order: a box spanning x 100..160 (w
        // 60) becomes 80..180 before scaling by sx.
        rects.push_back({(x0 - w / 3) * sx, (y0 - h / 3) * sy, (x0 + w + w / 3) * sx, (y0 + h + h / 3) * sy});
    }
    return rects;
}

PictureLight pictureLight(const QImage& picture, bool withWhite, const std::vector<tintrel::SkipRect>& skip)
{
    PictureLight light;
    const tintrel::Image16 image = image16(picture);
    if (!image.bits)
        return light;
    light.black = tintrel::darkLevel(image, 1);
    // The white level, and with it the skip rectangles, is only measured on request; a picture
    // image16 accepts always gets its black level.
    if (withWhite)
        light.white = tintrel::levelWithout(image, 99, skip);
    return light;
}

double proposedLevel(double value, double lo, double hi)
{
    // Rounds to one decimal, then clamps: 12.34 gives 12.3, and with hi 10 the result is 10.
    return std::clamp(std::round(value * 10) / 10, lo, hi);
}
