#pragma once

#include "engine/LutCore.h"

#include <QImage>
#include <QString>

struct Row;

// Tile keys of the picture view: zoom and pan survive a refresh only while a tile keeps its key.
inline constexpr qint64 kResultTag = 0x5245535500000000; // "RESU": a row's still result
inline constexpr qint64 kLiveTag = 0x4C49564500000000;   // "LIVE": a row's live result, plus the row index

// A 16-bit picture through a LUT as a 32-bit RGB picture; null for a null picture or an unusable LUT.
QImage lutImage(const QImage& picture, const tintrel::Lut3D& lut);

// The row's LUT as shown and saved: its base LUT (the identity without one) with gain, gamma and saturation,
// 33 points.
tintrel::Lut3D rowLut(const Row& row);

// Identity of the row's picture (file, pixels, turn); empty without a picture.
QString rowImageKey(const Row& row);

// What the row's result picture depends on: its picture, base LUT and hand adjustment.
QString rowResultKey(const Row& row);

// A double as cache keys hold it: all 17 significant digits.
QString keyNumber(double v);
