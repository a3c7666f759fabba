#pragma once

// Colour maths, card measurement, picture levels and the Auto-LUT fit.

#include "engine/Tintrel.h"

#include <vector>

namespace tintrel {

// BT.709 luma and colour differences.
void rgbToYcc(const double in[3], double out[3]);
void yccToRgb(const double in[3], double out[3]);

// (Cb, Cr) of the full colour bar of kinds Magenta to Blue; (0, 0) for the others.
void barChroma(FieldKind kind, double& cb, double& cr);

bool isNeutral(const FieldSpec& f);
// The nominal grey level 0..1.
double neutralTarget(const FieldSpec& f);

// CIEDE2000 difference of two sRGB colours.
double deltaE2000(const double rgb1[3], const double rgb2[3]);

// The marked corner at card corner i for orientation o.
int orientCorner(int o, int i);
// The quad reordered so that element i is the marked corner at card corner i.
Quad orientQuad(const Quad& q, int o);

// Measures a card marked by quad; a negative orientation searches all eight.
CardMeasure measureCard(const Image16& img, const CardSpec& card, const Quad& quad, int orientation, int zoom);

// The picture's luma at a percentile, leaving out rects; -1 when nothing was sampled.
double levelWithout(const Image16& img, double percent, const std::vector<SkipRect>& rects);
double darkLevel(const Image16& img, double percent);

// measures run parallel to cards; null entries are left out.
NeutralCheck checkNeutrals(const std::vector<const CardSpec*>& cards, const std::vector<const CardMeasure*>& measures);
LevelResult measureLevels(const std::vector<const CardSpec*>& cards, const std::vector<const CardMeasure*>& measures,
                          double pictureWhite, double factor);

// Fits a colour correction to the measured cards and bakes it into a 33-point cube, with a report per field.
FitResult fitAutoLut(const FitInput& in);

} // namespace tintrel
