#pragma once

// Fit inputs from cards with ready-made measurements.

#include "engine/AutoLut.h"
#include "tests/engine/support/MeasuredCards.h"

namespace tintrel::test {

inline FitInput fitInput(const MeasuredCards& cards)
{
    FitInput in;
    in.cards = cards.cardPointers();
    in.measures = cards.measurePointers();
    return in;
}

// A field that measured luma y and chroma (cb, cr).
inline MeasuredField chromaField(FieldKind kind, int pct, double y, double cb, double cr)
{
    const double ycc[3] = {y, cb, cr};
    double rgb[3];
    yccToRgb(ycc, rgb);
    MeasuredField f;
    f.kind = kind;
    f.pct = pct;
    f.r = rgb[0], f.g = rgb[1], f.b = rgb[2];
    return f;
}

} // namespace tintrel::test
