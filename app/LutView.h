#pragma once

#include "app/cardsets/CardSets.h"
#include "kit/QuadView.h"

#include <QByteArray>
#include <QImage>
#include <QTransform>
#include <array>
#include <optional>

// The application's picture view: a quad view with one quad per card of the chosen card set, which draws the
// card's measuring fields under every fully marked quad, so the user sees at once whether the marking fits.
class LutView : public orvik::QuadView {
public:
    LutView();

    // The cards drawn under quad 0 and 1, copied by the view refresh: a card-set change can run the event loop
    // (a save warning) before the refresh that follows it, so nothing here may point into the list.
    std::array<std::optional<CardDef>, 2> cards;
    // Orientation 0..7 of each card found by the last measuring; 0 when not measured.
    std::array<int, 2> orient{};
    // Per field in field order, non-zero when the last measuring could not use it; empty = not measured.
    std::array<QByteArray, 2> badFields;

protected:
    void paintQuadUnder(QPainter& p, int index, const Quad& quad, bool selected, double lineWidth) override;

private:
    // Everything a card's drawn fields depend on.
    struct OverlayKey {
        QTransform toWidget;
        CardDef card;
        QByteArray bad;
        bool selected = false;
        double lineWidth = 0;
        QSize size;
        qreal dpr = 1;
        bool operator==(const OverlayKey&) const = default;
    };
    // A card's fields drawn once into a transparent picture, which every repaint draws again until the key
    // changes: many small antialiased shapes are slow to draw, and the view repaints on every pointer move.
    struct Overlay {
        std::optional<OverlayKey> key;
        QImage image;
        QPoint topLeft;
    };

    static Overlay drawFields(const OverlayKey& key, const QRect& bounds);

    std::array<Overlay, 2> overlays;
};
