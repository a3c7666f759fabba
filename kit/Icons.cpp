// The vector drawings behind drawIcon. Coordinates are fractions of the target rectangle;
// radii and pen widths follow its width.
#include "kit/IconButton.h"

#include <QPainter>
#include <QPainterPath>
#include <QPolygonF>
#include <algorithm>
#include <cmath>
#include <initializer_list>
#include <numbers>

namespace orvik {
namespace {

// The target rectangle, the colour and the base pen of one drawing.
struct Canvas {
    // Holds a reference to the painter, so a Canvas lives only inside one `drawIcon` call.
    QPainter& p;
    QRectF r;
    QColor color;
    // Round caps and joins, width one fourteenth of the rectangle's width but at least 1.2; built
    // by `drawIcon`.
    QPen basePen;

    double w() const { return r.width(); }
    double h() const { return r.height(); }
    double baseWidth() const { return basePen.widthF(); }
    // Maps fractions to pixels: in (10,10,28,28), at(0.5,0.25) is (24,17).
    QPointF at(double fx, double fy) const { return {r.left() + fx * w(), r.top() + fy * h()}; }
    // (a,b) is the top-left fraction and (c,d) the bottom-right.
    QRectF box(double a, double b, double c, double d) const { return {at(a, b), at(c, d)}; }

    void line(double x1, double y1, double x2, double y2) const { p.drawLine(at(x1, y1), at(x2, y2)); }
    // The state every drawing starts in: base pen, no fill. Drawings that change the pen call this
    // to get it back.
    void outline() const
    {
        p.setPen(basePen);
        p.setBrush(Qt::NoBrush);
    }
    // Fills without a stroke, so the shape's edges sit exactly on its fractions.
    void filled(const QColor& fill) const
    {
        p.setPen(Qt::NoPen);
        p.setBrush(fill);
    }
    QPolygonF polygon(std::initializer_list<QPointF> fractions) const
    {
        QPolygonF poly;
        for (const QPointF& f : fractions)
            poly << at(f.x(), f.y());
        return poly;
    }
};

QPen pen(const QColor& color, double width, Qt::PenCapStyle cap, Qt::PenJoinStyle join)
{
    return QPen(color, width, Qt::SolidLine, cap, join);
}

void folder(const Canvas& c)
{
    // Ignores `color`: a dark translucent pen and two fixed yellows. The back with its tab is
    // drawn first, so the front panel covers its lower part.
    c.p.setPen(pen(QColor(0, 0, 0, 160), 0.8 * c.baseWidth(), Qt::SquareCap, Qt::BevelJoin));
    QPainterPath back;
    back.addPolygon(c.polygon({{0.08, 0.82}, {0.08, 0.22}, {0.36, 0.22}, {0.44, 0.32}, {0.82, 0.32}, {0.82, 0.45}}));
    c.p.setBrush(QColor(234, 179, 8));
    c.p.drawPath(back);
    c.p.setBrush(QColor(250, 204, 21));
    c.p.drawPolygon(c.polygon({{0.08, 0.82}, {0.24, 0.45}, {0.95, 0.45}, {0.80, 0.82}}));
}

void save(const Canvas& c)
{
    // Draws in the start state, so body, shutter and label are outlines only.
    c.p.drawPolygon(c.polygon({{0.15, 0.12}, {0.72, 0.12}, {0.88, 0.28}, {0.88, 0.88}, {0.15, 0.88}}));
    c.p.drawRect(c.box(0.30, 0.12, 0.66, 0.38));
    c.p.drawRect(c.box(0.27, 0.56, 0.76, 0.88));
}

void camera(const Canvas& c)
{
    c.p.drawRoundedRect(c.box(0.08, 0.30, 0.92, 0.84), 0.08 * c.w(), 0.08 * c.w());
    // The hump stops at the body's outline instead of crossing it.
    const double foot = 0.30 * c.h() - c.baseWidth() / 2;
    QPainterPath hump(QPointF(c.at(0.36, 0).x(), c.r.top() + foot));
    hump.lineTo(c.at(0.36, 0.18));
    hump.lineTo(c.at(0.64, 0.18));
    hump.lineTo(c.at(0.64, 0).x(), c.r.top() + foot);
    // Flat caps stop the legs at the foot and miter joins keep the corners square; `outline()`
    // then brings back the round pen for the lens.
    c.p.setPen(pen(c.color, c.baseWidth(), Qt::FlatCap, Qt::MiterJoin));
    c.p.drawPath(hump);
    c.outline();
    c.p.drawEllipse(c.box(0.34, 0.40, 0.66, 0.74));
}

void eye(const Canvas& c)
{
    // Two quadratic curves with controls at 5% and 95% height make the almond. The pupil keeps the
    // base pen and is filled in `color`.
    QPainterPath lid(c.at(0.06, 0.5));
    lid.quadTo(c.at(0.5, 0.05), c.at(0.94, 0.5));
    lid.quadTo(c.at(0.5, 0.95), c.at(0.06, 0.5));
    lid.closeSubpath();
    c.p.drawPath(lid);
    c.p.setBrush(c.color);
    c.p.drawEllipse(c.box(0.38, 0.38, 0.62, 0.62));
}

void gear(const Canvas& c)
{
    const QPointF centre = c.at(0.5, 0.5);
    const double w = c.w();
    // Eight teeth at 45° steps, each an open polyline from 0.28w to 0.40w out, narrowing from
    // 0.08w to 0.07w half-width. Every radius follows the width only.
    for (int k = 0; k < 8; ++k) {
        const double angle = k * std::numbers::pi / 4;
        const QPointF d(std::cos(angle), std::sin(angle));
        const QPointF n(-d.y(), d.x());
        const QPointF tooth[] = {centre + 0.28 * w * d + 0.08 * w * n, centre + 0.40 * w * d + 0.07 * w * n,
                                 centre + 0.40 * w * d - 0.07 * w * n, centre + 0.28 * w * d - 0.08 * w * n};
        c.p.drawPolyline(tooth, 4);
    }
    // The ring's radius is 0.288w, near where the teeth's feet sit.
    c.p.drawEllipse(centre, 0.72 * 0.4 * w, 0.72 * 0.4 * w);
    c.p.drawEllipse(centre, 0.16 * w, 0.16 * w);
}

void cross(const Canvas& c)
{
    // Thinner than the base pen, 55% but at least 1, with flat caps so the arms end exactly at
    // 0.22 and 0.78.
    c.p.setPen(pen(c.color, std::max(0.55 * c.baseWidth(), 1.0), Qt::FlatCap, Qt::BevelJoin));
    c.line(0.22, 0.5, 0.78, 0.5);
    c.line(0.5, 0.22, 0.5, 0.78);
}

void applyToHost(const Canvas& c)
{
    c.line(0.08, 0.5, 0.48, 0.5);
    c.line(0.36, 0.36, 0.48, 0.5);
    c.line(0.36, 0.64, 0.48, 0.5);
    const QRectF box = c.box(0.56, 0.22, 0.94, 0.78);
    c.p.drawRoundedRect(box, 0.06 * c.w(), 0.06 * c.w());
    QFont font = c.p.font();
    // The letter is 42% of the height, at least 1 px; `drawIcon`'s restore undoes this font
    // change.
    font.setPixelSize(std::max(int(0.42 * c.h()), 1));
    font.setWeight(QFont::Bold);
    c.p.setFont(font);
    c.p.drawText(box, Qt::AlignCenter, QStringLiteral("K"));
}

void chart(const Canvas& c)
{
    c.p.setPen(pen(c.color, 0.8 * c.baseWidth(), Qt::SquareCap, Qt::BevelJoin));
    // The frame is drawn at 80% of the base width. The patches are 0.2 wide at 0.24 column pitch
    // (0.16, 0.40, 0.64) and 0.25 row pitch (0.27, 0.52), all inside the frame's 0.08–0.92 by
    // 0.18–0.82.
    c.p.drawRoundedRect(c.box(0.08, 0.18, 0.92, 0.82), 0.06 * c.w(), 0.06 * c.w());
    const QColor patches[2][3] = {{QColor(220, 38, 38), QColor(234, 179, 8), QColor(34, 197, 94)},
                                  {QColor(6, 182, 212), QColor(59, 130, 246), QColor(217, 70, 239)}};
    for (int row = 0; row < 2; ++row)
        for (int col = 0; col < 3; ++col) {
            const double x = 0.16 + 0.24 * col;
            const double y = 0.27 + 0.25 * row;
            c.filled(patches[row][col]);
            c.p.drawRect(c.box(x, y, x + 0.2, y + 0.2));
        }
}

void chartGear(const Canvas& c)
{
    const QRectF& r = c.r;
    const double h = r.height();
    // The chart takes a height-sized square at the left. The gear is 82% of the height at the
    // right edge, centred with 9% above and below. Each nested `drawIcon` sizes its own base pen
    // from its own rectangle.
    drawIcon(c.p, Icon::Chart, QRectF(r.left(), r.top(), h, h), c.color);
    drawIcon(c.p, Icon::Gear, QRectF(r.right() - 0.82 * h, r.top() + 0.09 * h, 0.82 * h, 0.82 * h), c.color);
}

// Qt counts arc angles counter-clockwise in sixteenths of a degree.
void arc(const Canvas& c, const QRectF& box, double startDegrees, double spanDegrees)
{
    // 200° becomes 3200 and -220° becomes -3520; a negative span runs clockwise.
    c.p.drawArc(box, int(std::lround(startDegrees * 16)), int(std::lround(spanDegrees * 16)));
}

void rotate(const Canvas& c)
{
    // The arc runs clockwise from 200° to -20°, ending at about (0.8, 0.65), where the two lines
    // form the arrowhead at (0.79, 0.67).
    arc(c, c.box(0.18, 0.22, 0.82, 0.86), 200, -220);
    c.line(0.79, 0.67, 0.62, 0.64);
    c.line(0.79, 0.67, 0.83, 0.50);
}

void record(const Canvas& c)
{
    // Uses only the alpha of `color`: 120 or more gives opaque red, less gives alpha 80. An
    // enabled Plain button (230) shows a full dot, a disabled one (70) a faded one.
    c.filled(QColor(220, 38, 38, c.color.alpha() >= 120 ? 255 : 80));
    c.p.drawEllipse(c.box(0.22, 0.22, 0.78, 0.78));
}

void filledShapes(const Canvas& c, std::initializer_list<QPolygonF> shapes)
{
    c.filled(c.color);
    for (const QPolygonF& shape : shapes)
        c.p.drawPolygon(shape);
}

// A rectangle as a polygon, so bars mix with triangles in `filledShapes`.
QPolygonF bar(const Canvas& c, double x1, double y1, double x2, double y2)
{
    return QPolygonF(c.box(x1, y1, x2, y2));
}

void speaker(const Canvas& c)
{
    filledShapes(c, {c.polygon({{0.1, 0.38}, {0.28, 0.38}, {0.5, 0.18}, {0.5, 0.82}, {0.28, 0.62}, {0.1, 0.62}})});
    c.outline();
    // Both arcs span -50° to 50° around the right side, centred at mid-height; the outer box is
    // wider and taller, so it gives the larger wave.
    arc(c, c.box(0.4, 0.3, 0.7, 0.7), -50, 100);
    arc(c, c.box(0.4, 0.14, 0.92, 0.86), -50, 100);
}

void split(const Canvas& c)
{
    // A vertical divider with an arrow on each side pointing at it.
    c.line(0.5, 0.14, 0.5, 0.86);
    c.line(0.06, 0.5, 0.4, 0.5);
    c.line(0.4, 0.5, 0.28, 0.38);
    c.line(0.4, 0.5, 0.28, 0.62);
    c.line(0.94, 0.5, 0.6, 0.5);
    c.line(0.6, 0.5, 0.72, 0.38);
    c.line(0.6, 0.5, 0.72, 0.62);
}

void send(const Canvas& c)
{
    c.p.drawRoundedRect(c.box(0.06, 0.24, 0.4, 0.76), 0.04 * c.w(), 0.04 * c.w());
    c.line(0.46, 0.5, 0.66, 0.5);
    c.line(0.66, 0.5, 0.58, 0.42);
    c.line(0.66, 0.5, 0.58, 0.58);
    c.p.drawRoundedRect(c.box(0.72, 0.38, 0.94, 0.62), 0.03 * c.w(), 0.03 * c.w());
}

void link(const Canvas& c)
{
    // Two rounded rectangles overlapping between 0.42 and 0.58 in height, with corner radius
    // 0.15w.
    c.p.drawRoundedRect(c.box(0.34, 0.1, 0.66, 0.58), 0.15 * c.w(), 0.15 * c.w());
    c.p.drawRoundedRect(c.box(0.34, 0.42, 0.66, 0.9), 0.15 * c.w(), 0.15 * c.w());
}

// Each case returns at once. Line-only symbols rely on the base pen that `drawIcon` set before
// calling.
void draw(const Canvas& c, Icon icon)
{
    switch (icon) {
    case Icon::Folder:
        return folder(c);
    case Icon::Save:
        return save(c);
    case Icon::Camera:
        return camera(c);
    case Icon::Eye:
        return eye(c);
    case Icon::Gear:
        return gear(c);
    case Icon::Close:
        c.line(0.32, 0.32, 0.68, 0.68);
        return c.line(0.68, 0.32, 0.32, 0.68);
    case Icon::Minus:
        return c.line(0.28, 0.5, 0.72, 0.5);
    case Icon::Plus:
        c.line(0.28, 0.5, 0.72, 0.5);
        return c.line(0.5, 0.28, 0.5, 0.72);
    case Icon::Cross:
        return cross(c);
    case Icon::Grip:
        for (double x : {0.25, 0.5, 0.75})
            c.line(x, 0.3, x, 0.7);
        return;
    case Icon::ApplyToHost:
        return applyToHost(c);
    case Icon::Back:
        c.line(0.28, 0.5, 0.74, 0.5);
        c.line(0.28, 0.5, 0.46, 0.32);
        return c.line(0.28, 0.5, 0.46, 0.68);
    case Icon::Chart:
        return chart(c);
    case Icon::ChartGear:
        return chartGear(c);
    case Icon::Rotate:
        return rotate(c);
    case Icon::Record:
        return record(c);
    case Icon::Stop:
        c.filled(c.color);
        return c.p.drawRoundedRect(c.box(0.27, 0.27, 0.73, 0.73), 0.04 * c.w(), 0.04 * c.w());
    case Icon::Play:
        return filledShapes(c, {c.polygon({{0.32, 0.2}, {0.8, 0.5}, {0.32, 0.8}})});
    case Icon::Pause:
        return filledShapes(c, {bar(c, 0.27, 0.22, 0.42, 0.78), bar(c, 0.58, 0.22, 0.73, 0.78)});
    case Icon::ToStart:
        return filledShapes(c, {bar(c, 0.22, 0.25, 0.31, 0.75), c.polygon({{0.78, 0.25}, {0.35, 0.5}, {0.78, 0.75}})});
    case Icon::StepBack:
        return filledShapes(c, {c.polygon({{0.6, 0.25}, {0.2, 0.5}, {0.6, 0.75}}), bar(c, 0.67, 0.25, 0.77, 0.75)});
    case Icon::StepForward:
        return filledShapes(c, {bar(c, 0.23, 0.25, 0.33, 0.75), c.polygon({{0.4, 0.25}, {0.8, 0.5}, {0.4, 0.75}})});
    case Icon::Speaker:
        return speaker(c);
    case Icon::Split:
        return split(c);
    case Icon::Send:
        return send(c);
    case Icon::Link:
        return link(c);
    }
}

} // namespace

void drawIcon(QPainter& painter, Icon icon, const QRectF& rect, const QColor& color)
{
    // The range check uses `kIconCount`, which must match the enumeration's length.
    if (int(icon) < 0 || int(icon) >= kIconCount)
        return;
    painter.save();
    painter.setRenderHint(QPainter::Antialiasing);
    // A 18.48-wide rectangle gets a 1.32 pen; a 14-wide one would get 1.0, raised to 1.2.
    const QPen basePen(color, std::max(rect.width() / 14, 1.2), Qt::SolidLine, Qt::RoundCap, Qt::RoundJoin);
    const Canvas canvas{painter, rect, color, basePen};
    canvas.outline();
    draw(canvas, icon);
    painter.restore();
}

} // namespace orvik
