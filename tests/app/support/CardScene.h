#pragma once
// 16-bit pictures of card-set cards in perspective, seen through a camera fault, for the Auto-LUT tests.

#include "app/cardsets/CardSets.h"
#include "engine/Tintrel.h"

#include <QImage>
#include <QList>
#include <QPointF>

#include <array>
#include <functional>
#include <vector>

namespace scene {

using Rgb = std::array<double, 3>;
using Camera = std::function<Rgb(const Rgb&)>;

// What each field of the card really is: greys at their level, colour bars at their saturation for the set's
// vectorscope zoom (luma 0.5), RGB fields their colour.
std::vector<Rgb> fieldColours(const CardDef& card, int zoom);

struct PlacedCard {
    const CardDef* card = nullptr;
    tintrel::Quad corners; // card corner i (top-left, clockwise) in picture pixels
};

// A Format_RGBX64 picture: a flat background of `background` grey, the cards seen through `camera`.
QImage render(QSize size, double background, const std::vector<PlacedCard>& cards, int zoom, const Camera& camera);

// The corners as the user clicks them starting at card corner `first`, clockwise, scaled by `scale`.
QList<QPointF> marked(const tintrel::Quad& corners, int first, double scale = 1.0);

// A camera with a fault per channel: gains (0.94, 1.0, 0.86).
Rgb tintedCamera(const Rgb& in);

} // namespace scene
