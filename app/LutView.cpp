/*
 * Draws each card's measuring fields under its quad in the picture view. paintQuadUnder maps the
 * card's millimetre rectangle onto the quad's image corners in the order given by the card's
 * orientation. It then adds the view's zoom and offset and gathers into an OverlayKey everything
 * the drawing depends on. drawFields renders the fields into a transparent image only when that
 * key has changed, and every other repaint just draws the cached image again.
 */
#include "app/LutView.h"

#include "engine/AutoLut.h"
#include "kit/Style.h"

#include <QPainter>
#include <QPolygonF>
#include <QTransform>
#include <algorithm>
#include <cmath>

namespace {

QColor withAlpha(QColor c, int alpha)
{
    c.setAlpha(alpha);
    return c;
}

// The inner half of the field, the part the measuring reads, as four corners in card millimetres.
QPolygonF innerHalf(const CardField& f)
{
    const QRectF r(f.x - f.w / 4, f.y - f.h / 4, f.w / 2, f.h / 2);
    return QPolygonF({r.topLeft(), r.topRight(), r.bottomRight(), r.bottomLeft()});
}

} // namespace

LutView::LutView() : QuadView(2, true, false) {}

void LutView::paintQuadUnder(QPainter& p, int index, const Quad& quad, bool selected, double lineWidth)
{
    // Nothing is drawn for an index outside the two cards, for an unset card, or for a card
    // without fields.
    if (index < 0 || index >= int(cards.size()) || !cards[index] || cards[index]->fields.empty())
        return;
    const CardDef& card = *cards[index];

    QPolygonF corners;
    for (int k = 0; k < 4; ++k)
        corners << quad.imageCorners[tintrel::orientCorner(orient[index], k)];
    // The card corners run from the origin around the card in the same order as the picked image
    // corners, so quadToQuad gives card millimetres to picture pixels; a quad it cannot map draws
    // nothing.
    const QPolygonF cardRect({QPointF(0, 0), QPointF(card.w, 0), QPointF(card.w, card.h), QPointF(0, card.h)});
    QTransform cardToPicture;
    if (!QTransform::quadToQuad(cardRect, corners, cardToPicture))
        return;

    OverlayKey key{cardToPicture * QTransform(zoom, 0, 0, zoom, offset.x(), offset.y()),
                   card,
                   badFields[index],
                   selected,
                   lineWidth,
                   size(),
                   p.device() ? p.device()->devicePixelRatioF() : 1.0};
    Overlay& overlay = overlays[index];
    // Comparing the whole key repaints the fields whenever the card, the bad list, the selection,
    // the line width, the view size, the zoom or the device ratio differs.
    if (overlay.key != key)
        overlay = drawFields(key, rect());
    if (!overlay.image.isNull())
        p.drawImage(overlay.topLeft, overlay.image);
}

LutView::Overlay LutView::drawFields(const OverlayKey& key, const QRect& bounds)
{
    Overlay overlay{key, {}, {}};
    QList<QPolygonF> shapes;
    QRectF extent;
    for (const CardField& f : key.card.fields) {
        shapes << key.toWidget.map(innerHalf(f));
        extent |= shapes.back().boundingRect();
    }
    // The margin leaves room for the thick bad pen and antialiasing: a line width of 4 gives 4 + 2
    // = 6 pixels on each side, and any width up to 1.5 gives 3.5.
    const double margin = std::max(key.lineWidth, 1.5) + 2;
    // Clipping to the widget keeps the image no larger than the view when zoom pushes the fields
    // far outside it.
    const QRect area = extent.adjusted(-margin, -margin, margin, margin).toAlignedRect() & bounds;
    if (area.isEmpty())
        return overlay;

    overlay.topLeft = area.topLeft();
    // The image is allocated in device pixels and tagged with the ratio, so it is drawn at logical
    // size but stays sharp on high-density screens.
    overlay.image = QImage((QSizeF(area.size()) * key.dpr).toSize(), QImage::Format_ARGB32_Premultiplied);
    overlay.image.setDevicePixelRatio(key.dpr);
    overlay.image.fill(Qt::transparent);
    QPainter p(&overlay.image);
    p.setRenderHint(QPainter::Antialiasing);
    p.translate(-area.topLeft());

    const int fillAlpha = key.selected ? 120 : 50;
    const QPen normal(withAlpha(Qt::white, key.selected ? 220 : 90), std::max(0.6 * key.lineWidth, 1.0), Qt::SolidLine,
                      Qt::SquareCap, Qt::BevelJoin);
    const QPen bad(withAlpha(orvik::kRed, key.selected ? 255 : 120), std::max(key.lineWidth, 1.5), Qt::SolidLine,
                   Qt::SquareCap, Qt::BevelJoin);
    for (int k = 0; k < shapes.size(); ++k) {
        p.setBrush(withAlpha(fieldPreviewColor(key.card.fields[k]), fillAlpha));
        // A field flagged in the bad list gets the thicker red pen; fields past the end of a
        // shorter bad list are drawn as good.
        p.setPen(k < key.bad.size() && key.bad[k] ? bad : normal);
        p.drawPolygon(shapes[k]);
    }
    return overlay;
}
