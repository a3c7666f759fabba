#pragma once

#include <QImage>
#include <QList>
#include <QPointF>
#include <QRectF>
#include <QWidget>
#include <array>
#include <functional>

namespace orvik {

// One picture of the view.
struct Tile {
    QImage image;   // a null image leaves its slot empty
    qint64 key = 0; // identity of the picture's source: zoom and pan survive a new list with the same key
};

// The borderless window that fills a monitor with one picture (zoomable and pannable) or up to four side by
// side. Subclasses get the mouse and painting through the virtual hooks at the end.
class FullView : public QWidget {
public:
    FullView();

    // Asked on a close event; unset or true quits the application.
    std::function<bool()> onClose;
    // Told of every window state change.
    std::function<void(bool minimized)> onMinimized;

    bool separators = false; // white lines between two to four pictures
    bool clipToFit = false;  // a single picture is clipped to its fitted rectangle
    double zoom = 1.0;       // widget pixels per picture pixel of the single picture
    QPointF offset;          // widget position of the single picture's top-left corner
    // The user has zoomed; while false, zoom and offset follow the fit. The application clears it to bring
    // the picture back to the fitted view.
    bool zoomed = false;

    void setTiles(const QList<Tile>& list);
    QList<QRectF> slotRects(int count) const;
    // Each tile's fitted picture rectangle in the coordinates of the view's parent (screen for the top level).
    QList<QRect> imageRects() const;
    void ensureFit();
    void clampView();
    // The size scaled to fit the rectangle and centred in it; the rectangle itself for an empty size.
    static QRectF fitRect(QSize size, const QRectF& rect);

protected:
    // Exactly one tile, and its picture is not null: the zoomable single-picture mode.
    bool singlePicture() const;

    void mousePressEvent(QMouseEvent* e) override;
    void mouseReleaseEvent(QMouseEvent* e) override;
    void mouseMoveEvent(QMouseEvent* e) override;
    void wheelEvent(QWheelEvent* e) override;
    void paintEvent(QPaintEvent* e) override;
    void closeEvent(QCloseEvent* e) override;
    void changeEvent(QEvent* e) override;

    // Every press except the one that starts a pan.
    virtual void pressHook(QMouseEvent*) {}
    // Every move while no pan runs.
    virtual void moveHook(QMouseEvent*) {}
    // Every release except the one that ends a pan.
    virtual void releaseHook(QMouseEvent*) {}
    // Paints under a picture, with the rectangle the picture will cover.
    virtual void paintTileBackground(QPainter&, const QRectF&) {}
    // Paints over all pictures, before the separator lines.
    virtual void paintOverlay(QPainter&) {}

    QList<Tile> tiles;
    double fitScale = 1.0; // the zoom at which the single picture fits the view
    QRectF fittedRect;     // widget rectangle of the fitted single picture
    QPointF lastPos;       // last pointer position of a pan or a quad move
    bool panning = false;

private:
    // A picture scaled into its target rectangle, kept for as long as picture, target, visible part and screen
    // resolution stay.
    struct Scaled {
        qint64 imageKey = 0;
        QRectF target;
        QRect visible;
        bool opaque = false; // on black rather than transparent
        qreal dpr = 0;       // device pixels per view pixel of the screen it was made for
        QImage pixels;       // covers `visible`
    };

    // Draws the picture scaled into `target`, limited to `area`; an opaque picture fills all of `area`, black
    // where the picture does not reach.
    void drawPicture(QPainter& p, int slot, const QImage& image, const QRectF& target, const QRect& area, bool opaque);
    void paintSeparators(QPainter& p);

    std::array<Scaled, 4> scaled; // one per slot
};

} // namespace orvik
