// The Auto-LUT fit: field selection, grey curves, chroma model, bake and report.

#include "engine/AutoLut.h"
#include "engine/AutoLutInternal.h"
#include "engine/AutoLutModel.h"
#include "engine/AutoLutReport.h"
#include "engine/VectorState.h"

#include <algorithm>
#include <cmath>
#include <map>

namespace tintrel {

namespace {

using fit::ColourEntry;
using fit::Reference;

// A field that takes part in the fit, with its reference colour when the input gives reference colours.
struct UsedField {
    const FieldSpec* spec = nullptr;
    const FieldMeasure* measure = nullptr;
    const Reference* ref = nullptr;
};

struct Selection {
    std::vector<UsedField> neutral;
    std::vector<UsedField> colour;
};

bool finite3(double a, double b, double c)
{
    return std::isfinite(a) && std::isfinite(b) && std::isfinite(c);
}

double finiteOr(double v, double fallback)
{
    return std::isfinite(v) ? v : fallback;
}

// A NaN in the cube would end up in a .cube file. So a field whose mean (or, for kind Rgb, whose own colour) is not
// finite counts as not measurable, a reference colour that is not finite as absent, and lift, gain and factor that
// are not finite take their neutral values. Zoom and factor are brought into their ranges here once.
FitInput sanitised(const FitInput& in, std::vector<CardMeasure>& store)
{
    FitInput out = in;
    out.zoom = std::max(in.zoom, 1);
    out.lift = finiteOr(in.lift, 0);
    out.gain = finiteOr(in.gain, 100);
    out.factor = in.refs.empty() ? std::clamp(finiteOr(in.factor, 1), 0.05, 1.0) : 1;
    store.assign(in.measures.size(), CardMeasure{});
    for (std::size_t i = 0; i < in.measures.size(); ++i) {
        if (!in.measures[i])
            continue;
        store[i] = *in.measures[i];
        out.measures[i] = &store[i];
        const CardSpec* card = i < in.cards.size() ? in.cards[i] : nullptr;
        for (std::size_t j = 0; j < store[i].fields.size(); ++j) {
            FieldMeasure& fm = store[i].fields[j];
            const FieldSpec* spec = card && j < card->fields.size() ? &card->fields[j] : nullptr;
            const bool badTarget = spec && spec->kind == FieldKind::Rgb && !finite3(spec->r, spec->g, spec->b);
            if (!finite3(fm.r, fm.g, fm.b) || badTarget)
                fm = FieldMeasure{};
        }
    }
    for (std::size_t i = 0; i < out.refOk.size() && i < out.refs.size(); ++i) {
        for (std::size_t j = 0; j < out.refOk[i].size() && j < out.refs[i].size(); ++j) {
            const Reference& r = out.refs[i][j];
            if (!finite3(r[0], r[1], r[2]))
                out.refOk[i][j] = 0;
        }
    }
    return out;
}

// The measures of the cards that take part in this mode.
std::vector<const CardMeasure*> measuresInMode(const FitInput& in)
{
    std::vector<const CardMeasure*> out = in.measures;
    for (std::size_t i = 0; i < out.size(); ++i) {
        if (fit::isExcluded(in, i))
            out[i] = nullptr;
    }
    return out;
}

Selection selectFields(const FitInput& in, const NeutralCheck& check, FitResult& res)
{
    Selection sel;
    forEachMeasuredField(in.cards, in.measures, [&](int i, int j, const FieldSpec& spec, const FieldMeasure& m) {
        const UsedField f{&spec, &m, fit::referenceOf(in, i, j)};
        if (!m.ok || (!in.refs.empty() && !f.ref))
            return;
        if (!isNeutral(spec)) {
            sel.colour.push_back(f);
            if (std::min({m.r, m.g, m.b}) < 0.01 || m.clip > 0.1)
                res.clippedColours.emplace_back(i, j);
        } else if (!fit::isExcluded(in, i)) {
            if (fit::isOutlier(check, i, j))
                ++res.outliers;
            else
                sel.neutral.push_back(f);
        }
    });
    return sel;
}

// One grey curve per channel through the neutral levels; false when a channel keeps fewer than two knots.
bool fitGreyCurves(const FitInput& in, const std::vector<UsedField>& neutral, fit::Model& model)
{
    struct Group {
        double x[3] = {0, 0, 0};
        double y[3] = {0, 0, 0};
        int count = 0;
    };
    std::map<double, Group> groups;
    for (const UsedField& f : neutral) {
        const double level = neutralTarget(*f.spec);
        Group& g = groups[levelKey(level)];
        const double mean[3] = {f.measure->r, f.measure->g, f.measure->b};
        for (int ch = 0; ch < 3; ++ch) {
            g.x[ch] += model.levelMap(mean[ch]);
            g.y[ch] += f.ref ? (*f.ref)[ch] : level * in.factor;
        }
        ++g.count;
    }
    if (groups.size() < 2)
        return false;
    for (int ch = 0; ch < 3; ++ch) {
        std::vector<fit::Knot> knots;
        for (const auto& [key, g] : groups)
            fit::addKnot(knots, {g.x[ch] / g.count, g.y[ch] / g.count, static_cast<double>(g.count)});
        if (knots.size() < 2)
            return false;
        model.curves[ch] = fit::monotoneCurve(knots);
    }
    return true;
}

std::vector<ColourEntry> colourEntries(const FitInput& in, const std::vector<UsedField>& colour,
                                       const fit::Model& model)
{
    std::vector<ColourEntry> out;
    for (const UsedField& f : colour) {
        ColourEntry e;
        const double mean[3] = {f.measure->r, f.measure->g, f.measure->b};
        double graded[3], ycc[3];
        model.grey(mean, graded);
        rgbToYcc(graded, ycc);
        e.m[0] = ycc[1];
        e.m[1] = ycc[2];
        if (f.ref) {
            rgbToYcc(f.ref->data(), ycc);
            e.t[0] = ycc[1];
            e.t[1] = ycc[2];
        } else {
            fit::scaledTargetChroma(*f.spec, in, e.t);
        }
        e.w = f.spec->kind != FieldKind::Rgb && f.spec->pct <= 80 ? 2 : 1;
        out.push_back(e);
    }
    return out;
}

void fitChroma(const std::vector<ColourEntry>& entries, fit::Model& model)
{
    fit::fitMatrix(entries, model.matrix);
    model.corrections = fit::hueCorrections(entries, model.matrix);
    double largest = 0;
    for (const fit::HueCorrection& k : model.corrections)
        largest = std::max(largest, k.w);
    model.prior = 0.05 * largest;
}

} // namespace

FitResult fitAutoLut(const FitInput& input)
{
    clearUpperVectorState();
    std::vector<CardMeasure> store;
    const FitInput in = sanitised(input, store);
    FitResult res;
    const NeutralCheck check = checkNeutrals(in.cards, measuresInMode(in));
    res.unsure = check.unsure;
    const Selection sel = selectFields(in, check, res);
    if (sel.neutral.empty()) {
        res.reason = sel.colour.empty() ? "nothing" : "neutral";
        return res;
    }
    fit::Model model;
    model.lift = in.lift;
    model.gain = in.gain;
    if (!fitGreyCurves(in, sel.neutral, model)) {
        res.reason = "neutral";
        return res;
    }
    const std::vector<ColourEntry> entries = colourEntries(in, sel.colour, model);
    fit::hueStatistics(entries, res);
    if (in.fullColour)
        fitChroma(entries, model);
    std::copy(model.matrix, model.matrix + 4, res.matrix);
    res.lut = fit::bakeModel(model);
    fit::reportFields(in, check, res);
    res.ok = true;
    return res;
}

} // namespace tintrel
