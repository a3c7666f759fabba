#pragma once

#include "app/cardsets/CardSets.h"
#include "engine/Tintrel.h"

#include <QImage>
#include <QList>
#include <QPointF>
#include <QSize>
#include <QString>

#include <vector>

// Every card of the set as the engine reads it, in order.
std::vector<tintrel::CardSpec> cardSpecsOf(const CardSet& set);

// The engine's view of a 16-bit RGBX picture. It points into the picture's pixels, so the picture must outlive it
// and stay unchanged; any other format gives an empty view.
tintrel::Image16 image16(const QImage& picture);

// Measures a card whose corners were marked on the display picture (in its pixels, in marking order) on `picture`,
// which shows the same scene at any resolution; the engine tries all eight orientations. Not found unless there are
// exactly four corners and both pictures are there.
tintrel::CardMeasure measureMarked(const QImage& picture, QSize display, const tintrel::CardSpec& card,
                                   const QList<QPointF>& corners, int zoom);

// Identity of a row's measuring picture: its file, its rotation and the picture it was taken for.
QString measuringKey(const QString& path, bool rotated, const QImage& source);

// The picture file at full resolution, turned like `source`, when it is wider than `source` and still shows the same
// picture shape (the file may have been replaced since); otherwise null.
QImage measuringPicture(const QString& path, bool rotated, const QImage& source);
