#pragma once

#include "app/cardsets/CardSets.h"
#include "engine/Tintrel.h"

#include <QImage>
#include <QList>
#include <QPointF>
#include <QSize>

#include <array>
#include <vector>

// The measured cards that enter the levels, with their measurements.
struct LevelCards {
    std::vector<const tintrel::CardSpec*> cards;
    std::vector<const tintrel::CardMeasure*> measures;
};

// Cards 0 and 1 when measured and part of the correction mode (any measured card without a set). In white-balance
// mode a measured grey card leaves a measured colour card out.
LevelCards levelCards(const CardSet* set, int correction, const std::array<bool, 2>& measured,
                      const std::vector<tintrel::CardSpec>& specs, const std::array<tintrel::CardMeasure, 2>& measures);

// The marked cards (corners in display pixels), each enlarged by a third of its size on every side, in picture pixels:
// the picture's white level must not come from the card itself.
std::vector<tintrel::SkipRect> cardSkipRects(const QList<QList<QPointF>>& quads, QSize display, QSize picture);

// How dark and how bright the picture is; -1 where not measured.
struct PictureLight {
    double black = -1; // the darkest percent
    double white = -1; // the brightest percent left out, outside the skip rectangles
};

// The dark level of a 16-bit RGBX picture, and with `withWhite` its white level outside `skip`. Any other picture
// gives nothing.
PictureLight pictureLight(const QImage& picture, bool withWhite, const std::vector<tintrel::SkipRect>& skip);

// A proposed lift or gain in percent: one decimal, halves away from zero, within lo..hi.
double proposedLevel(double value, double lo, double hi);
