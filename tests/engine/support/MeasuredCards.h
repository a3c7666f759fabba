#pragma once

// Cards with ready-made measurements, for tests of what follows the measurement.

#include "engine/Tintrel.h"

#include <vector>

namespace tintrel::test {

// One field and how it measured.
struct MeasuredField {
    FieldKind kind = FieldKind::Grey;
    int pct = 50;
    double r = 0, g = 0, b = 0; // measured mean
    double clip = 0;
    int status = FieldMeasure::Measured;
    int count = 100;
};

// A grey measured field reading v in every channel.
MeasuredField grey(FieldKind kind, int pct, double v);

struct MeasuredCards {
    std::vector<CardSpec> cards;
    std::vector<CardMeasure> measures;

    // One card per inner list, its fields laid out in a row; each measure found in orientation 0.
    explicit MeasuredCards(const std::vector<std::vector<MeasuredField>>& fields);
    std::vector<const CardSpec*> cardPointers() const;
    std::vector<const CardMeasure*> measurePointers() const;
};

} // namespace tintrel::test
