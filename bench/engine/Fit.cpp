// The Auto-LUT fit in full-colour mode on two cards with 40 fields, and the bake of its 35,937 entries alone
// (the part that grows with the LUT, run on the GUI thread).

#include "engine/AutoLut.h"
#include "engine/AutoLutInternal.h"
#include "engine/AutoLutModel.h"

#include <benchmark/benchmark.h>

#include <cmath>

namespace {

using namespace tintrel;

// A camera with its own gain and gamma per channel and a chroma turned by 10 degrees.
FieldMeasure seen(double r, double g, double b)
{
    // With these numbers a grey scene value of 0.5 keeps zero chroma through the rotation and
    // comes out as r = (0.5 × 0.95)^0.9 ≈ 0.512, g = 0.45 and b = 0.4^1.1 ≈ 0.365, so the grey
    // curves must undo a different tone curve on each channel.
    const double gain[3] = {0.95, 0.9, 0.8};
    const double gamma[3] = {0.9, 1.0, 1.1};
    const double scene[3] = {r, g, b};
    double ycc[3], rgb[3];
    rgbToYcc(scene, ycc);
    // The turn is applied to the (Cb, Cr) pair only; luma stays as it was, so neutral fields are
    // not touched by it.
    const double cb = ycc[1], cr = ycc[2], c = std::cos(0.1745), s = std::sin(0.1745);
    ycc[1] = cb * c - cr * s;
    ycc[2] = cb * s + cr * c;
    yccToRgb(ycc, rgb);
    FieldMeasure m;
    m.ok = true;
    m.status = FieldMeasure::Measured;
    // Each field reports the same fixed count of 400 pixels and is marked as measured.
    m.count = 400;
    // The clamp runs before pow so that the base always lies in 0..1, whatever the rotation did to
    // the channel.
    m.r = std::pow(std::clamp(rgb[0] * gain[0], 0.0, 1.0), gamma[0]);
    m.g = std::pow(std::clamp(rgb[1] * gain[1], 0.0, 1.0), gamma[1]);
    m.b = std::pow(std::clamp(rgb[2] * gain[2], 0.0, 1.0), gamma[2]);
    return m;
}

// A grey card of 16 steps and a colour card of the six bars at four saturations.
struct TwoCards {
    CardSpec cards[2];
    CardMeasure measures[2];

    TwoCards()
    {
        // pct = 3 + 6i gives steps of 3, 9, …, 93 percent: step 0 is the Black field and step 15
        // is the White field.
        for (int i = 0; i < 16; ++i) {
            FieldSpec f;
            f.kind = i == 0 ? FieldKind::Black : i == 15 ? FieldKind::White : FieldKind::Grey;
            f.pct = 3 + i * 6;
            const double v = f.pct / 100.0;
            add(0, f, seen(v, v, v));
        }
        // The kind is found by its offset from FieldKind::Magenta, so these rows must follow the
        // enum's order from Magenta on.
        const double full[6][3] = {{1, 0, 1}, {1, 0, 0}, {1, 1, 0}, {0, 1, 0}, {0, 1, 1}, {0, 0, 1}};
        for (int kind = 0; kind < 6; ++kind) {
            for (int pct = 25; pct <= 100; pct += 25) {
                FieldSpec f;
                f.kind = static_cast<FieldKind>(static_cast<int>(FieldKind::Magenta) + kind);
                f.pct = pct;
                // At pct 50, k is 0.35, so the red bar's scene colour is (0.5, 0.15, 0.15); at 100
                // the lit channels reach 0.85.
                const double k = 0.7 * pct / 100;
                add(1, f, seen(0.15 + k * full[kind][0], 0.15 + k * full[kind][1], 0.15 + k * full[kind][2]));
            }
        }
    }

    // The spec and the measure are pushed together, so cards[c].fields[i] and
    // measures[c].fields[i] always describe the same field.
    void add(int card, const FieldSpec& f, const FieldMeasure& m)
    {
        cards[card].fields.push_back(f);
        measures[card].found = true;
        measures[card].fields.push_back(m);
    }

    // The input holds pointers into this object, so the TwoCards must outlive any use of the
    // FitInput.
    FitInput input() const
    {
        FitInput in;
        in.cards = {&cards[0], &cards[1]};
        in.measures = {&measures[0], &measures[1]};
        in.fullColour = true;
        return in;
    }
};

void fitTwoCards(benchmark::State& state)
{
    // The cards are built once, before timing starts, so only fitAutoLut is measured.
    const TwoCards cards;
    const FitInput in = cards.input();
    for (auto _ : state) {
        FitResult res = fitAutoLut(in);
        benchmark::DoNotOptimize(res.lut.data.data());
    }
}
BENCHMARK(fitTwoCards)->Unit(benchmark::kMillisecond);

// A model of the size the fit above builds: 16 knots per channel and 24 local corrections.
fit::Model fullModel()
{
    const TwoCards cards;
    fit::Model model;
    for (int ch = 0; ch < 3; ++ch) {
        std::vector<fit::Knot> knots;
        for (std::size_t i = 0; i < cards.cards[0].fields.size(); ++i) {
            const FieldMeasure& m = cards.measures[0].fields[i];
            const double mean[3] = {m.r, m.g, m.b};
            fit::addKnot(knots, {mean[ch], neutralTarget(cards.cards[0].fields[i]), 1});
        }
        model.curves[ch] = fit::monotoneCurve(knots);
    }
    std::vector<fit::ColourEntry> entries;
    for (std::size_t i = 0; i < cards.cards[1].fields.size(); ++i) {
        const FieldMeasure& m = cards.measures[1].fields[i];
        const double mean[3] = {m.r, m.g, m.b};
        double graded[3], ycc[3];
        // Colour fields first pass through the grey curves, so the matrix and the corrections fit
        // only the chroma that is left after the tone correction.
        model.grey(mean, graded);
        rgbToYcc(graded, ycc);
        fit::ColourEntry e;
        e.m[0] = ycc[1], e.m[1] = ycc[2];
        targetChroma(cards.cards[1].fields[i], 1, e.t[0], e.t[1]);
        entries.push_back(e);
    }
    fit::fitMatrix(entries, model.matrix);
    model.corrections = fit::hueCorrections(entries, model.matrix);
    model.prior = 0.05 * 2;
    return model;
}

void bake33(benchmark::State& state)
{
    const fit::Model model = fullModel();
    // The number of corrections is reported beside the time, because the bake cost depends on it.
    state.counters["corrections"] = static_cast<double>(model.corrections.size());
    for (auto _ : state) {
        Lut3D lut = fit::bakeModel(model);
        benchmark::DoNotOptimize(lut.data.data());
    }
}
BENCHMARK(bake33)->Unit(benchmark::kMillisecond);

} // namespace
