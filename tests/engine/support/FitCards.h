#pragma once

// Small cards with hand-set field measurements for the Auto-LUT fit tests.

#include "engine/AutoLut.h"

#include <string>
#include <vector>

namespace fittest {

using tintrel::FieldKind;

inline tintrel::FieldSpec field(FieldKind kind, int pct, const std::string& name = "f")
{
    tintrel::FieldSpec f;
    f.name = name;
    f.kind = kind;
    f.pct = pct;
    return f;
}

inline tintrel::FieldSpec rgbField(double r, double g, double b)
{
    tintrel::FieldSpec f = field(FieldKind::Rgb, 100, "rgb");
    f.r = r;
    f.g = g;
    f.b = b;
    return f;
}

inline tintrel::FieldMeasure measured(double r, double g, double b, double clip = 0)
{
    tintrel::FieldMeasure m;
    m.ok = true;
    m.status = tintrel::FieldMeasure::Measured;
    m.count = 400;
    m.r = r;
    m.g = g;
    m.b = b;
    m.clip = clip;
    return m;
}

inline tintrel::FieldMeasure grey(double v)
{
    return measured(v, v, v);
}

// The colour of luma y and chroma (cb, cr).
inline tintrel::FieldMeasure chroma(double y, double cb, double cr)
{
    const double ycc[3] = {y, cb, cr};
    double rgb[3];
    tintrel::yccToRgb(ycc, rgb);
    return measured(rgb[0], rgb[1], rgb[2]);
}

// Cards with their measurements; input() points into them, so add every field first.
struct Cards {
    std::vector<tintrel::CardSpec> cards;
    std::vector<tintrel::CardMeasure> measures;

    void add(int card, const tintrel::FieldSpec& spec, const tintrel::FieldMeasure& m)
    {
        if (cards.size() <= static_cast<std::size_t>(card)) {
            cards.resize(card + 1);
            measures.resize(card + 1);
        }
        cards[card].fields.push_back(spec);
        measures[card].found = true;
        measures[card].fields.push_back(m);
    }

    tintrel::FitInput input() const
    {
        tintrel::FitInput in;
        for (std::size_t i = 0; i < cards.size(); ++i) {
            in.cards.push_back(&cards[i]);
            in.measures.push_back(&measures[i]);
        }
        return in;
    }
};

} // namespace fittest
