#pragma once

#include "kit/FullView.h"

namespace orvik {

// The picture view on which the user marks four-corner quads on the single picture, corner by corner, with a
// magnifier lens while a corner is dragged. A corner dropped on the picture is bound to that picture pixel.
class QuadView : public FullView {
public:
    // Corner order: top-left, top-right, bottom-right, bottom-left.
    struct Quad {
        bool active = false;
        std::array<QPointF, 4> widgetCorners{}; // where the unbound corners are in the widget
        std::array<QPointF, 4> imageCorners{};  // bound corners, always at a pixel centre (n + 0.5)
        std::array<bool, 4> bound{};
    };

    QuadView(int count, bool showAll, bool fill);

    // Told after every corner edit with the quad and its number of bound corners.
    std::function<void(int quad, int boundCount)> onQuadChanged;

    QList<Quad> quads;
    bool showAll; // draw every quad, not only the current one
    bool fill;    // fill the quad polygons
    bool marking = false;
    int current = -1; // the quad being marked

    int boundCount(int i) const;
    // The four picture corners of quad i; empty for an index out of range.
    QList<QPointF> boundQuad(int i) const;
    void resetSelection();
    void resetQuad(int i);
    // Places an inactive quad as a square in the middle of the view.
    void initQuad(Quad& quad);

protected:
    void pressHook(QMouseEvent* e) override;
    void moveHook(QMouseEvent* e) override;
    void releaseHook(QMouseEvent* e) override;
    void paintOverlay(QPainter& p) override;
    // Paints under a quad whose four corners are bound, before its fill and outline.
    virtual void paintQuadUnder(QPainter&, int /*index*/, const Quad&, bool /*selected*/, double /*lineWidth*/) {}

    int hitCorner(QPointF p) const;
    bool insideQuad(QPointF p) const;
    void updateHover(QPointF p);
    double handleSide() const;
    double lineW() const;
    // The lens's line width and radius follow the view height.
    double lensLineW() const;
    double lensRadius() const;
    void paintSelection(QPainter& p);
    void paintLens(QPainter& p, double lineWidth);

    bool movingQuad = false;
    bool moved = false;    // the pointer went more than 3 pixels from the corner press
    bool wasBound = false; // the pressed corner was bound when the press began
    bool lens = false;
    int dragCorner = -1;
    QPointF pressPos;
    QPointF lensPos;
    QPointF grabOffset; // corner position minus press position
    int hoverCorner = -1;

private:
    const Quad* currentQuad() const;
    Quad* currentQuad();
    QPointF cornerPos(const Quad& quad, int corner) const;
    QPolygonF polygon(const Quad& quad) const;
    // Ends a corner drag or a quad move at the pointer position, as the left button's release does.
    void finishDrag(QPointF pointer);
    void dropCorner(Quad& quad, QPointF pointer);
    void paintHandles(QPainter& p, const Quad& quad, bool isCurrent, int alpha);
    void paintCrossHair(QPainter& p, QPointF corner);
};

} // namespace orvik
