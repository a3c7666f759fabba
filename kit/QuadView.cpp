/*
 * Lets the user mark quads on the single picture, with a magnifier lens while a corner is dragged.
 * Corners live either in widget coordinates or, once dropped on the picture, in picture
 * coordinates. A press picks a corner or the quad body, moves drag or shift it, and the release or
 * finishDrag settles it. The quad is then repainted through paintOverlay. Only the quad at index
 * current takes input; the others are drawn only when showAll is set.
 */
#include "kit/QuadView.h"

#include "kit/Style.h"

#include <QLineF>
#include <QMouseEvent>
#include <QPainter>
#include <QPainterPath>
#include <algorithm>
#include <cmath>

namespace orvik {

namespace {

constexpr double kDragThreshold = 3.0; // pixels the pointer must go past before a corner follows it
constexpr double kLensMagnification = 8.0;

QColor withAlpha(QColor c, int alpha)
{
    c.setAlpha(alpha);
    return c;
}

} // namespace

// A negative count gives no quads. Mouse tracking lets moveHook see moves with no button held, for
// the hover cursor and enlarged handle.
QuadView::QuadView(int count, bool showAll, bool fill) : quads(std::max(count, 0)), showAll(showAll), fill(fill)
{
    setMouseTracking(true);
}

const QuadView::Quad* QuadView::currentQuad() const
{
    return current >= 0 && current < quads.size() ? &quads[current] : nullptr;
}

QuadView::Quad* QuadView::currentQuad()
{
    return current >= 0 && current < quads.size() ? &quads[current] : nullptr;
}

int QuadView::boundCount(int i) const
{
    if (i < 0 || i >= quads.size())
        return 0;
    return int(std::count(quads[i].bound.begin(), quads[i].bound.end(), true));
}

// Returns all four imageCorners whether bound or not; a corner never bound reads as the zero
// point.
QList<QPointF> QuadView::boundQuad(int i) const
{
    if (i < 0 || i >= quads.size())
        return {};
    const auto& c = quads[i].imageCorners;
    return {c[0], c[1], c[2], c[3]};
}

// Corner positions stay, but with active cleared the next initQuad places every quad afresh.
void QuadView::resetSelection()
{
    for (Quad& q : quads) {
        q.active = false;
        q.bound = {};
    }
    update();
}

void QuadView::resetQuad(int i)
{
    if (i < 0 || i >= quads.size())
        return;
    quads[i] = Quad{};
    update();
}

void QuadView::initQuad(Quad& quad)
{
    if (quad.active || !singlePicture())
        return;
    // The square's side is a third of the picture's fitted height. Example: a 900-pixel-high
    // picture at fitScale 0.8 shows 720 high, so the side is 240 and half is 120, centred on the
    // widget.
    const double half = tiles[0].image.height() * fitScale / 3 / 2;
    const QPointF c(width() / 2.0, height() / 2.0);
    quad.active = true;
    quad.widgetCorners = {c + QPointF(-half, -half), c + QPointF(half, -half), c + QPointF(half, half),
                          c + QPointF(-half, half)};
    quad.bound = {};
}

double QuadView::handleSide() const
{
    // Truncated to whole pixels and never below 7.
    return std::max(int(12 * U(screen())), 7);
}

double QuadView::lineW() const
{
    return std::max(int(2 * U(screen())), 1);
}

double QuadView::lensLineW() const
{
    // 2 pixels per 1080 of view height, at least 1.5. Example: a 2160-high view gives 4, a
    // 540-high one 1.5.
    return std::max(2.0 * height() / 1080, 1.5);
}

double QuadView::lensRadius() const
{
    // 110 pixels per 1080 of view height, at least 60. Example: a 540-high view gives 55, raised
    // to 60.
    return std::max(110.0 * height() / 1080, 60.0);
}

QPointF QuadView::cornerPos(const Quad& quad, int corner) const
{
    // Bound corners go through zoom and offset, so they follow the picture when it pans or zooms;
    // unbound ones stay put in the widget.
    return quad.bound[corner] ? quad.imageCorners[corner] * zoom + offset : quad.widgetCorners[corner];
}

QPolygonF QuadView::polygon(const Quad& quad) const
{
    QPolygonF poly;
    for (int k = 0; k < 4; ++k)
        poly << cornerPos(quad, k);
    return poly;
}

int QuadView::hitCorner(QPointF p) const
{
    const Quad* quad = currentQuad();
    if (!quad)
        return -1;
    int hit = -1;
    // Only corners within three handle sides of the point count. If none is that close, -1 is
    // returned.
    double best = 3 * handleSide();
    for (int k = 0; k < 4; ++k) {
        const double d = QLineF(cornerPos(*quad, k), p).length();
        if (d <= best) { // on a tie the later corner wins
            best = d;
            hit = k;
        }
    }
    return hit;
}

bool QuadView::insideQuad(QPointF p) const
{
    const Quad* quad = currentQuad();
    // Odd-even filling treats the parts where a self-crossing quad overlaps itself as outside.
    return quad && polygon(*quad).containsPoint(p, Qt::OddEvenFill);
}

void QuadView::updateHover(QPointF p)
{
    int corner = -1;
    const Quad* quad = currentQuad();
    // Outside marking the cursor is left as it is and no corner is hovered. The repaint below runs
    // only when the hovered corner changes.
    if (singlePicture() && marking && quad && quad->active) {
        corner = hitCorner(p);
        if (corner >= 0)
            setCursor(Qt::PointingHandCursor);
        else if (insideQuad(p))
            setCursor(Qt::SizeAllCursor);
        else
            unsetCursor();
    }
    if (corner != hoverCorner) {
        hoverCorner = corner;
        update();
    }
}

void QuadView::pressHook(QMouseEvent* e)
{
    const QPointF pointer = e->position();
    // A drag whose release never arrived ends before a new one starts.
    if (dragCorner >= 0 || movingQuad)
        finishDrag(pointer);
    Quad* quad = currentQuad();
    if (e->button() != Qt::LeftButton || !singlePicture() || !marking || !quad)
        return;
    ensureFit();
    // The inactive current quad is placed before hit testing, so the very first press can already
    // grab one of its corners.
    initQuad(*quad);
    moved = false;
    pressPos = pointer;
    dragCorner = hitCorner(pointer);
    if (dragCorner >= 0) {
        // Kept so that a press and release without movement can unbind the corner in dropCorner.
        wasBound = quad->bound[dragCorner];
        // The offset keeps the corner from jumping onto the pointer when the grab is off-centre.
        grabOffset = cornerPos(*quad, dragCorner) - pointer;
    } else if (insideQuad(pointer)) {
        movingQuad = true;
        lastPos = pointer;
        setCursor(Qt::ClosedHandCursor);
    }
}

void QuadView::moveHook(QMouseEvent* e)
{
    const QPointF pointer = e->position();
    // Without the left button held the release was lost (say, to a box that opened mid-drag).
    if ((dragCorner >= 0 || movingQuad) && !(e->buttons() & Qt::LeftButton)) {
        finishDrag(pointer);
        return;
    }
    Quad* quad = currentQuad();
    if (dragCorner < 0) {
        if (!movingQuad || !quad) {
            updateHover(pointer);
            return;
        }
        // Only unbound corners move; bound ones stay pinned to their picture pixels.
        for (int k = 0; k < 4; ++k)
            if (!quad->bound[k])
                quad->widgetCorners[k] += pointer - lastPos;
        lastPos = pointer;
        update();
        return;
    }
    if (!quad) {
        finishDrag(pointer);
        return;
    }
    // Until the pointer has gone more than 3 pixels from the press, the corner does not follow. A
    // plain click therefore keeps moved false.
    if (!moved && QLineF(pressPos, pointer).length() <= kDragThreshold)
        return;
    moved = true;
    // While it is dragged the corner is unbound and free in the widget. The lens then follows its
    // position and replaces the hidden pointer.
    quad->bound[dragCorner] = false;
    quad->widgetCorners[dragCorner] = pointer + grabOffset;
    lens = true;
    lensPos = pointer + grabOffset;
    setCursor(Qt::BlankCursor);
    update();
}

void QuadView::releaseHook(QMouseEvent* e)
{
    finishDrag(e->position());
}

void QuadView::finishDrag(QPointF pointer)
{
    const bool dragging = dragCorner >= 0 || movingQuad;
    if (dragCorner >= 0) {
        if (Quad* quad = currentQuad())
            dropCorner(*quad, pointer);
        lens = false;
        dragCorner = -1;
        // Told only for corner drags; moving the whole quad changes no bound corner and calls
        // nothing.
        if (onQuadChanged && current >= 0)
            onQuadChanged(current, boundCount(current));
        update();
    } else {
        movingQuad = false;
    }
    // The hidden or closed-hand pointer comes back even where the hover leaves the cursor alone.
    if (dragging)
        unsetCursor();
    updateHover(pointer);
}

void QuadView::dropCorner(Quad& quad, QPointF pointer)
{
    const int k = dragCorner;
    if (moved) {
        const QPointF b = pointer + grabOffset;
        const QPointF pic = (b - offset) / zoom;
        // Without a single picture the size is empty, so a drop never binds.
        const QSize size = singlePicture() ? tiles[0].image.size() : QSize();
        if (pic.x() >= 0 && pic.x() < size.width() && pic.y() >= 0 && pic.y() < size.height()) {
            quad.bound[k] = true;
            // Snapped to the pixel centre. Example: zoom 2, offset (10, 20) and a drop at (34, 48)
            // give picture point (12, 14), bound at (12.5, 14.5).
            quad.imageCorners[k] = QPointF(std::floor(pic.x()) + 0.5, std::floor(pic.y()) + 0.5);
        } else {
            // A drop off the picture leaves the corner unbound where it fell.
            quad.widgetCorners[k] = b;
        }
    } else if (wasBound) {
        // A click without a drag on a bound corner unbinds it at its present screen position. A
        // click on an unbound corner changes nothing.
        quad.widgetCorners[k] = quad.imageCorners[k] * zoom + offset;
        quad.bound[k] = false;
    }
}

void QuadView::paintOverlay(QPainter& p)
{
    if (!singlePicture() || !marking || (!showAll && !currentQuad()))
        return;
    paintSelection(p);
}

void QuadView::paintSelection(QPainter& p)
{
    p.setRenderHint(QPainter::Antialiasing);
    const double t = lineW();
    for (int i = 0; i < quads.size(); ++i) {
        Quad& quad = quads[i];
        const bool isCurrent = i == current;
        // Painting places the current quad if it is still inactive. Other quads appear only with
        // showAll, when active and with at least one bound corner.
        if (isCurrent)
            initQuad(quad);
        else if (!showAll || !quad.active || boundCount(i) == 0)
            continue;
        const bool allBound = boundCount(i) == 4;
        if (allBound)
            paintQuadUnder(p, i, quad, isCurrent, lensLineW());

        const QPolygonF poly = polygon(quad);
        if (fill) {
            p.setPen(Qt::NoPen);
            // Only a quad with all four corners bound gets the lilac fill; the rest get a
            // transparent one.
            p.setBrush(allBound ? withAlpha(kLilac, 60) : QColor(Qt::transparent));
            p.drawPolygon(poly);
        }
        const int alpha = isCurrent ? 255 : 110;
        p.setBrush(Qt::NoBrush);
        // A solid black line under a white 4-on-4 dash keeps the outline visible on light and dark
        // pictures. Quads other than the current one are drawn at alpha 110.
        p.setPen(QPen(withAlpha(Qt::black, alpha), t, Qt::SolidLine, Qt::FlatCap, Qt::MiterJoin));
        p.drawPolygon(poly);
        QPen dashed(withAlpha(Qt::white, alpha), t, Qt::CustomDashLine, Qt::FlatCap, Qt::MiterJoin);
        dashed.setDashPattern({4, 4});
        p.setPen(dashed);
        p.drawPolygon(poly);
        paintHandles(p, quad, isCurrent, alpha);
    }
    // Drawn after every quad so the lens covers them.
    if (lens)
        paintLens(p, lensLineW());
}

void QuadView::paintHandles(QPainter& p, const Quad& quad, bool isCurrent, int alpha)
{
    const double side = handleSide();
    const QPen outline(withAlpha(Qt::white, alpha), lineW(), Qt::SolidLine, Qt::SquareCap, Qt::MiterJoin);
    for (int k = 0; k < 4; ++k) {
        const QPointF corner = cornerPos(quad, k);
        // While the lens is up the dragged corner shows as a cross hair. The hovered corner grows
        // 1.4 times, but only when no drag runs.
        if (isCurrent && lens && k == dragCorner) {
            paintCrossHair(p, corner);
            continue;
        }
        const double s = isCurrent && k == hoverCorner && dragCorner < 0 ? 1.4 * side : side;
        p.setPen(outline);
        p.setBrush(withAlpha(quad.bound[k] ? kLilac : QColor(Qt::black), alpha));
        p.drawRect(QRectF(corner.x() - s / 2, corner.y() - s / 2, s, s));
    }
}

void QuadView::paintCrossHair(QPainter& p, QPointF corner)
{
    const double r = handleSide();
    QList<QLineF> arms;
    for (const QPointF dir : {QPointF(-1, 0), QPointF(1, 0), QPointF(0, -1), QPointF(0, 1)})
        arms << QLineF(corner + dir * 0.35 * r, corner + dir * 1.4 * r);
    const double t = lineW();
    p.setPen(QPen(Qt::black, 3 * t, Qt::SolidLine, Qt::FlatCap, Qt::BevelJoin));
    p.drawLines(arms);
    p.setPen(QPen(Qt::white, t, Qt::SolidLine, Qt::FlatCap, Qt::BevelJoin));
    p.drawLines(arms);
}

void QuadView::paintLens(QPainter& p, double lineWidth)
{
    if (!singlePicture())
        return;
    const QImage& image = tiles[0].image;
    const double r = lensRadius();
    const QPointF q = lensPos;
    // Up and to the left of the point, unless that leaves the view; then below or to the right.
    QPointF c = q - QPointF(1.25 * r, 1.25 * r);
    if (c.x() - r < 0)
        c.setX(q.x() + 1.25 * r);
    if (c.y() - r < 0)
        c.setY(q.y() + 1.25 * r);

    p.save();
    QPainterPath circle;
    circle.addEllipse(c, r, r);
    p.setClipPath(circle);
    // Black shows where the lens reaches past the picture. Smoothing is off so the magnified
    // pixels keep hard edges.
    p.fillRect(circle.boundingRect(), Qt::black);
    p.setRenderHint(QPainter::SmoothPixmapTransform, false);

    // The picture scaled by v with the picture point under q on the lens centre; only the pixels under the lens
    // are drawn.
    const double v = kLensMagnification * zoom;
    // origin is where picture pixel (0, 0) lands: the picture point under q, (q - offset) / zoom,
    // times v, falls on c.
    const QPointF origin = c - (q - offset) / zoom * v;
    // The pixel range covers the lens's bounding square, clamped to the picture. Example: zoom 0.5
    // gives v 4, so a radius of 110 spans about 55 pixels across.
    const int x0 = std::max(0, int(std::floor((c.x() - r - origin.x()) / v)));
    const int y0 = std::max(0, int(std::floor((c.y() - r - origin.y()) / v)));
    const int x1 = std::min(image.width(), int(std::ceil((c.x() + r - origin.x()) / v)));
    const int y1 = std::min(image.height(), int(std::ceil((c.y() + r - origin.y()) / v)));
    if (x1 > x0 && y1 > y0)
        p.drawImage(QRectF(origin.x() + x0 * v, origin.y() + y0 * v, (x1 - x0) * v, (y1 - y0) * v), image,
                    QRect(x0, y0, x1 - x0, y1 - y0));

    p.setPen(QPen(kLilac, std::max(0.6 * lineWidth, 1.0), Qt::SolidLine, Qt::SquareCap, Qt::BevelJoin));
    p.setBrush(Qt::NoBrush);
    const double gap = 0.6 * v;
    p.drawLines(
        QList<QLineF>{QLineF(c.x() - r, c.y(), c.x() - gap, c.y()), QLineF(c.x() + r, c.y(), c.x() + gap, c.y()),
                      QLineF(c.x(), c.y() - r, c.x(), c.y() - gap), QLineF(c.x(), c.y() + r, c.x(), c.y() + gap)});
    // A square one magnified pixel wide around the centre. The four lines stop 0.6 v short of it.
    p.drawRect(QRectF(c.x() - v / 2, c.y() - v / 2, v, v));
    p.restore();

    // The white ring is drawn after the clip is restored, so the clip does not cut it, and with
    // antialiasing.
    p.save();
    p.setRenderHint(QPainter::Antialiasing);
    p.setPen(QPen(Qt::white, lineWidth));
    p.setBrush(Qt::NoBrush);
    p.drawEllipse(c, r, r);
    p.restore();
}

} // namespace orvik
