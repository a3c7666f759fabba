/*
 * Paints a button either as a vector symbol over a background chosen by its style, or, when
 * `image` is set, as a light tile holding that picture with a lilac arrow pointing at it.
 * `paintEvent` picks the path by whether `image` is null. On the symbol path, `lookOf` turns
 * style, hover, checked and enabled state into a `Look`. `paintBackground` paints that look's
 * shape, and `drawIcon` then draws the symbol in an inset rectangle. Hover counts only while the
 * button is enabled. The constructor makes only the two toggle styles checkable.
 */
#include "kit/IconButton.h"

#include "kit/Style.h"

#include <QPainter>
#include <algorithm>

namespace orvik {
namespace {

const QColor kLightFill(255, 255, 255);
const QColor kLightHover(225, 225, 225);
const QColor kDarkIcon(20, 20, 20);

// What a look paints under the symbol and in which colour the symbol goes.
struct Look {
    // None paints nothing under the symbol; Ring strokes the fill colour as a hollow outline
    // instead of filling.
    enum class Shape { None, Rounded, Squarish, Circle, Ring } shape = Shape::None;
    QColor fill;
    QColor icon;
};

// A checked Toggle gets a lilac rounded fill; an unchecked one falls through to the Plain look.
// Enabled state matters only there, setting the icon's alpha to 230 or 70.
Look lookOf(IconButton::Style style, bool hovered, bool checked, bool enabled)
{
    using S = IconButton::Style;
    using Shape = Look::Shape;
    switch (style) {
    case S::Toggle:
        if (checked)
            return {Shape::Rounded, kLilac, Qt::white};
        [[fallthrough]];
    case S::Plain:
        return {hovered ? Shape::Rounded : Shape::None, QColor(255, 255, 255, 40),
                QColor(255, 255, 255, enabled ? 230 : 70)};
    case S::RoundRed:
        return {Shape::Circle, hovered ? kRed.lighter(120) : kRed, Qt::white};
    case S::LightSquare:
        return {Shape::Squarish, hovered ? kLightHover : kLightFill, kDarkIcon};
    case S::LightRound:
        return {Shape::Circle, hovered ? kLightHover : kLightFill, kDarkIcon};
    case S::ToggleSquare:
        if (checked)
            return {Shape::Squarish, hovered ? kLilac.lighter(115) : kLilac, Qt::white};
        return {Shape::Squarish, hovered ? kLightHover : kLightFill, kDarkIcon};
    case S::Outline: {
        const QColor ring = hovered ? kLilac : kDarkIcon;
        return {Shape::Ring, ring, ring};
    }
    }
    // Reached only for a value outside the enumeration: a Look with shape None.
    return {};
}

void paintBackground(QPainter& p, const Look& look, const QRectF& bg)
{
    using Shape = Look::Shape;
    // Every shape except Ring is fill-only, so the pen is cleared first.
    p.setPen(Qt::NoPen);
    p.setBrush(look.fill);
    switch (look.shape) {
    case Shape::None:
        break;
    case Shape::Rounded:
        // The Rounded radius follows the width alone: a 22-wide background gets 4.4.
        p.drawRoundedRect(bg, 0.2 * bg.width(), 0.2 * bg.width());
        break;
    case Shape::Squarish: {
        // Squarish takes 22% of the shorter side, so a 52x14 grip gets 3.08 rather than a radius
        // from its width.
        const double radius = 0.22 * std::min(bg.width(), bg.height());
        p.drawRoundedRect(bg, radius, radius);
        break;
    }
    case Shape::Circle:
        p.drawEllipse(bg);
        break;
    case Shape::Ring:
        // The ring pen is 6% of the width but at least 1.2: 1.32 for 22, 1.2 for 18. The brush is
        // cleared so the ring stays hollow.
        p.setPen(QPen(look.fill, std::max(0.06 * bg.width(), 1.2), Qt::SolidLine, Qt::SquareCap, Qt::BevelJoin));
        p.setBrush(Qt::NoBrush);
        p.drawEllipse(bg);
        break;
    }
}

} // namespace

// Read only in the constructor, so changing it affects only buttons made afterwards.
bool IconButton::s_noFocus = true;

IconButton::IconButton(Icon icon, Style style, QWidget* parent)
    : QAbstractButton(parent), iconKind(icon), buttonStyle(style)
{
    setCursor(Qt::PointingHandCursor);
    setAttribute(Qt::WA_Hover);
    if (s_noFocus)
        setFocusPolicy(Qt::NoFocus);
    // Checkability is fixed here; changing `buttonStyle` later does not change it.
    setCheckable(style == Style::Toggle || style == Style::ToggleSquare);
}

QSize IconButton::sizeHint() const
{
    return QSize(side, side);
}

bool IconButton::hovered() const
{
    // A disabled button never shows a hover look, even under the mouse.
    return isEnabled() && underMouse();
}

void IconButton::paintEvent(QPaintEvent*)
{
    QPainter p(this);
    p.setRenderHint(QPainter::Antialiasing);
    if (image.isNull())
        paintSymbol(p);
    else
        paintImage(p);
}

void IconButton::paintSymbol(QPainter& p)
{
    // A one-pixel inset keeps antialiased edges inside the widget: 24x24 gives 22x22 at (1,1).
    const QRectF bg(1, 1, width() - 2, height() - 2);
    const Look look = lookOf(buttonStyle, hovered(), isChecked(), isEnabled());
    paintBackground(p, look, bg);
    // An 8% margin on each side: for 22x22, the symbol gets 18.48 square starting 1.76 in.
    const QRectF iconRect(bg.left() + 0.08 * bg.width(), bg.top() + 0.08 * bg.height(), 0.84 * bg.width(),
                          0.84 * bg.height());
    drawIcon(p, iconKind, iconRect, look.icon);
}

// A white tile with the picture at its right and a lilac arrow pointing at it.
void IconButton::paintImage(QPainter& p)
{
    // Dims the whole tile when disabled; opacity goes back to 1 at the end.
    p.setOpacity(isEnabled() ? 1.0 : 0.35);
    const QRectF r(0.5, 0.5, width() - 1, height() - 1);
    const double H = r.height();
    const double radius = 0.22 * std::min(r.width(), r.height());
    p.setPen(Qt::NoPen);
    p.setBrush(hovered() ? kLightHover : kLightFill);
    p.drawRoundedRect(r, radius, radius);

    const double pic = 0.8 * H;
    // The picture is 80% of the height, set 10% of the height in from the top and right: in a
    // 60x30 widget, H is 29, pic is 23.2 and its left edge is 33.4.
    const QRectF square(r.right() - 0.1 * H - pic, r.top() + 0.1 * H, pic, pic);
    p.setRenderHint(QPainter::SmoothPixmapTransform);
    p.drawImage(square, image);

    // The arrowhead's half-height `a` is 22% of the picture. The tip stops 4% of H short of the
    // picture, and the shaft ends 0.6a before the tip so its round cap hides under the head.
    const double a = 0.22 * pic;
    const double mid = r.center().y();
    const double tip = square.left() - 0.04 * H;
    p.setPen(QPen(kLilac, std::max(0.09 * pic, 1.0), Qt::SolidLine, Qt::RoundCap, Qt::RoundJoin));
    p.drawLine(QPointF(r.left() + 0.14 * H, mid), QPointF(tip - 0.6 * a, mid));
    const QPointF head[] = {{tip, mid}, {tip - 1.1 * a, mid - a}, {tip - 1.1 * a, mid + a}};
    p.setBrush(kLilac);
    p.drawPolygon(head, 3);
    p.setOpacity(1.0);
}

} // namespace orvik
