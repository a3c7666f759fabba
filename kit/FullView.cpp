/*
 * Implements the full-screen picture window. With one picture it keeps a fit scale and fitted
 * rectangle and layers a user zoom and offset on top. Wheel zooms around the pointer, right-drag
 * pans, and clampView keeps the picture covering its fitted area. With several pictures each is
 * fitted into a half or a quarter of the window. Painting goes through a per-slot cache of the
 * scaled visible part, rebuilt only when the picture, target, visible area, opacity or device
 * pixel ratio changes. Subclasses take the mouse input left unused and paint under and over the
 * pictures.
 */
#include "kit/FullView.h"

#include <QCloseEvent>
#include <QCoreApplication>
#include <QMouseEvent>
#include <QPainter>
#include <QWheelEvent>
#include <algorithm>
#include <cmath>

namespace orvik {

namespace {

constexpr int kSlots = 4;
constexpr double kMaxZoom = 32.0; // times the fit scale
constexpr double kWheelStep = 1.25;

// Draws the part `visible` of the picture, smoothly scaled into `target`, into `part`: on black when `opaque`,
// else on transparent. Only the picture pixels under the visible part (and one more on each side for the filter)
// are read, so a deep zoom costs no more than the fit; `part` keeps its buffer while its size stays, as fresh
// large buffers are slow to fill.
void renderPart(QImage& part, const QImage& image, const QRectF& target, const QRect& visible, bool opaque, qreal dpr)
{
    // Widget pixels per picture pixel on each axis. The visible rectangle is mapped back through
    // these into the picture columns and rows it needs.
    const double sx = target.width() / image.width();
    const double sy = target.height() / image.height();
    // For example, with sx = 2, a target starting at 0 and a visible left edge at 100, picture
    // column 50 is the first needed, so x0 = 49 leaves one column for the filter.
    const int x0 = std::max(0, int(std::floor((visible.left() - target.left()) / sx)) - 1);
    const int y0 = std::max(0, int(std::floor((visible.top() - target.top()) / sy)) - 1);
    const int x1 = std::min(image.width(), int(std::ceil((visible.left() + visible.width() - target.left()) / sx)) + 1);
    const int y1 = std::min(image.height(), int(std::ceil((visible.top() + visible.height() - target.top()) / sy)) + 1);
    const QRect source(x0, y0, x1 - x0, y1 - y0);

    // The buffer is made in device pixels, so it is sharp on high-density screens. The device
    // pixel ratio set below maps it back to view pixels.
    const QSize size = visible.size() * dpr;
    const QImage::Format format = opaque ? QImage::Format_RGB32 : QImage::Format_ARGB32_Premultiplied;
    if (part.size() != size || part.format() != format)
        part = QImage(size, format);
    part.setDevicePixelRatio(dpr);
    part.fill(opaque ? Qt::black : Qt::transparent);
    QPainter p(&part);
    p.setRenderHint(QPainter::SmoothPixmapTransform);
    p.translate(-visible.topLeft());
    // The source rectangle is placed where it would sit inside the full target, so a cropped draw
    // lines up with an uncropped one.
    const QRectF to(target.left() + x0 * sx, target.top() + y0 * sy, source.width() * sx, source.height() * sy);
    // Enlarging reads few pixels many times; the raster engine does that far faster from 8-bit pixels.
    if (sx > 1 && image.depth() > 32)
        p.drawImage(to, image.copy(source).convertToFormat(QImage::Format_ARGB32_Premultiplied));
    else
        p.drawImage(to, image, source);
}

} // namespace

FullView::FullView() : QWidget(nullptr, Qt::FramelessWindowHint)
{
    // Every paint path fills the whole widget, first with black or with the opaque layer, so Qt
    // need not clear it first.
    setAttribute(Qt::WA_OpaquePaintEvent);
}

bool FullView::singlePicture() const
{
    return tiles.size() == 1 && !tiles[0].image.isNull();
}

void FullView::setTiles(const QList<Tile>& list)
{
    // Zoom and pan are kept only when the old and new lists both hold exactly one tile with the
    // same key; any other change returns to the fit.
    const bool samePicture = tiles.size() == 1 && list.size() == 1 && tiles[0].key == list[0].key;
    if (!samePicture)
        zoomed = false;
    tiles = list;
    update();
}

QList<QRectF> FullView::slotRects(int count) const
{
    const double w = width(), h = height();
    // Zero or one tile takes the whole view. Two tiles split it into left and right halves, and
    // three or more use quarters; with three, the bottom-right quarter is left empty.
    if (count < 2)
        return {QRectF(0, 0, w, h)};
    if (count == 2)
        return {QRectF(0, 0, w / 2, h), QRectF(w / 2, 0, w / 2, h)};
    QList<QRectF> quarters{QRectF(0, 0, w / 2, h / 2), QRectF(w / 2, 0, w / 2, h / 2), QRectF(0, h / 2, w / 2, h / 2),
                           QRectF(w / 2, h / 2, w / 2, h / 2)};
    if (count == 3)
        quarters.removeLast();
    return quarters;
}

QList<QRect> FullView::imageRects() const
{
    const QList<QRectF> slotList = slotRects(tiles.size());
    // Tiles past the fourth are never shown, because at most four slots exist.
    const int count = std::min<int>(tiles.size(), kSlots);
    QList<QRect> rects;
    for (int i = 0; i < count; ++i)
        rects.append(fitRect(tiles[i].image.size(), slotList[i]).toRect().translated(pos()));
    return rects;
}

QRectF FullView::fitRect(QSize size, const QRectF& rect)
{
    if (size.isEmpty())
        return rect;
    // The smaller ratio wins, so the whole picture fits: 2000×1000 in an 800×800 rectangle scales
    // by 0.4 to 800×400, centred 200 from the top.
    const double scale = std::min(rect.width() / size.width(), rect.height() / size.height());
    const double w = size.width() * scale, h = size.height() * scale;
    return QRectF(rect.left() + (rect.width() - w) / 2, rect.top() + (rect.height() - h) / 2, w, h);
}

void FullView::ensureFit()
{
    // A view not yet laid out has no size: keep the last fit rather than a zero scale.
    if (!singlePicture() || width() <= 0 || height() <= 0)
        return;
    const QSize picture = tiles[0].image.size();
    fitScale = std::min(double(width()) / picture.width(), double(height()) / picture.height());
    const double w = picture.width() * fitScale, h = picture.height() * fitScale;
    fittedRect = QRectF((width() - w) / 2, (height() - h) / 2, w, h);
    // While the user has not zoomed, zoom and offset track the fit, so a resize or new picture
    // recentres it.
    if (!zoomed) {
        zoom = fitScale;
        offset = fittedRect.topLeft();
    }
}

void FullView::clampView()
{
    if (!singlePicture())
        return;
    const QSize picture = tiles[0].image.size();
    const auto clampAxis = [this](double pos, double fitted, double fittedSize, int pictureSize) {
        const double size = pictureSize * zoom;
        // If the zoomed picture is no larger than its fitted extent it stays at the fitted
        // position; otherwise its edges may not move inside the fitted area. For example, fitted x
        // 0 and width 1000 at zoomed width 2000 allow offsets from -1000 to 0.
        return fittedSize >= size ? fitted : std::max(std::min(pos, fitted), fitted + fittedSize - size);
    };
    offset.setX(clampAxis(offset.x(), fittedRect.x(), fittedRect.width(), picture.width()));
    offset.setY(clampAxis(offset.y(), fittedRect.y(), fittedRect.height(), picture.height()));
    // The tolerance absorbs rounding after zooming back out, so the exact fitted view and zoomed =
    // false are restored.
    if (zoom <= 1.0000001 * fitScale) {
        zoom = fitScale;
        offset = fittedRect.topLeft();
        zoomed = false;
    }
}

void FullView::mousePressEvent(QMouseEvent* e)
{
    // Only a right press on a single picture starts a pan; every other press goes to the subclass.
    if (e->button() != Qt::RightButton || !singlePicture()) {
        pressHook(e);
        return;
    }
    ensureFit();
    panning = true;
    lastPos = e->position();
    setCursor(Qt::ClosedHandCursor);
}

void FullView::mouseReleaseEvent(QMouseEvent* e)
{
    if (!panning || e->button() != Qt::RightButton) {
        releaseHook(e);
        return;
    }
    panning = false;
    unsetCursor();
}

void FullView::mouseMoveEvent(QMouseEvent* e)
{
    if (!panning) {
        moveHook(e);
        return;
    }
    // A pan at the fitted view moves nothing but still tracks the pointer, so a later zoom does
    // not cause a jump.
    if (zoomed) {
        offset += e->position() - lastPos;
        clampView();
    }
    lastPos = e->position();
    update();
}

void FullView::wheelEvent(QWheelEvent* e)
{
    if (!singlePicture())
        return;
    ensureFit();
    // One wheel notch (120) multiplies the zoom by 1.25, and one notch back divides by 1.25. The
    // clamp below keeps the zoom between the fit and 32 times the fit.
    const double factor = std::pow(kWheelStep, e->angleDelta().y() / 120.0);
    const double newZoom = std::clamp(zoom * factor, fitScale, kMaxZoom * fitScale);
    zoomed = true;
    const QPointF pointer = e->position();
    // Keeps the picture point under the pointer in place: with the pointer at 100, offset 0 and
    // zoom going from 1 to 1.25, the offset becomes -25, and (100 + 25) / 1.25 is still picture
    // pixel 100.
    offset = pointer - (pointer - offset) * newZoom / zoom;
    zoom = newZoom;
    clampView();
    update();
}

void FullView::paintEvent(QPaintEvent*)
{
    QPainter p(this);
    p.setRenderHint(QPainter::SmoothPixmapTransform);

    if (singlePicture() && !clipToFit) {
        // The picture with its black surround in one opaque layer: the repaint while marking is a single copy.
        ensureFit();
        const QImage& image = tiles[0].image;
        drawPicture(p, 0, image, QRectF(offset, QSizeF(image.size()) * zoom), rect(), true);
    } else if (singlePicture()) {
        p.fillRect(rect(), Qt::black);
        ensureFit();
        const QImage& image = tiles[0].image;
        const QRectF target(offset, QSizeF(image.size()) * zoom);
        // The background only gets the part of the picture inside the fitted rectangle, matching
        // the clip set next.
        paintTileBackground(p, target & fittedRect);
        p.setClipRect(fittedRect);
        drawPicture(p, 0, image, target, fittedRect.toAlignedRect() & rect(), false);
        p.setClipping(false);
    } else {
        p.fillRect(rect(), Qt::black);
        const QList<QRectF> slotList = slotRects(tiles.size());
        const int count = std::min<int>(tiles.size(), kSlots);
        for (int i = 0; i < count; ++i) {
            const QImage& image = tiles[i].image;
            const QRectF target = fitRect(image.size(), slotList[i]);
            paintTileBackground(p, target);
            if (!image.isNull())
                drawPicture(p, i, image, target, rect(), false);
        }
    }

    // The overlay runs between save and restore, so painter state it changes does not reach the
    // separators.
    p.save();
    paintOverlay(p);
    p.restore();
    if (separators && tiles.size() >= 2)
        paintSeparators(p);
}

void FullView::drawPicture(QPainter& p, int slot, const QImage& image, const QRectF& target, const QRect& area,
                           bool opaque)
{
    // An opaque layer covers the whole area, including its black surround. Otherwise only the
    // picture's own pixels inside the area are rendered.
    const QRect visible = opaque ? area : target.toAlignedRect() & area;
    if (visible.isEmpty())
        return;
    Scaled& cached = scaled[slot];
    const qreal dpr = devicePixelRatioF();
    // Any change in picture, placement, visible part, opacity or screen density rebuilds the
    // cached pixels; panning and zooming therefore re-render, while a plain repaint just copies
    // the cache.
    if (cached.pixels.isNull() || cached.imageKey != image.cacheKey() || cached.target != target ||
        cached.visible != visible || cached.opaque != opaque || cached.dpr != dpr) {
        renderPart(cached.pixels, image, target, visible, opaque, dpr);
        cached.imageKey = image.cacheKey();
        cached.target = target;
        cached.visible = visible;
        cached.opaque = opaque;
        cached.dpr = dpr;
    }
    p.drawImage(visible.topLeft(), cached.pixels);
}

void FullView::paintSeparators(QPainter& p)
{
    // One pixel on ordinary screens; on 2160-line screens and up a bar that scales and straddles the middle.
    const int w = width(), h = height();
    const bool large = h >= 2160;
    // At 2160 lines the bar is 2 pixels wide and starts 1 pixel left of centre; at 4320 lines it
    // is 4 pixels wide and starts 2 pixels left.
    const int bar = large ? h / 1080 : 1;
    const int lead = large ? h / 2160 : 0;
    p.fillRect(QRect(w / 2 - lead, 0, bar, h), Qt::white);
    // Two pictures sit side by side and need only the vertical line; three or four also get the
    // horizontal one.
    if (tiles.size() != 2)
        p.fillRect(QRect(0, h / 2 - lead, w, bar), Qt::white);
}

void FullView::closeEvent(QCloseEvent* e)
{
    // A callback that returns false keeps the window open; otherwise closing the window quits the
    // whole application.
    if (onClose && !onClose()) {
        e->ignore();
        return;
    }
    e->accept();
    QCoreApplication::quit();
}

void FullView::changeEvent(QEvent* e)
{
    // The callback runs before the base class handles the event, and it receives the state after
    // the change.
    if (e->type() == QEvent::WindowStateChange && onMinimized)
        onMinimized(isMinimized());
    QWidget::changeEvent(e);
}

} // namespace orvik
