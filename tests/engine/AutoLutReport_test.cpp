/*
 * Checks the per-field report of an automatic LUT fit through three engine calls. `evaluateField`
 * applies the pass/fail rules and computes the figures for one measured field. `reportFields`
 * gives every field of several cards a status and decides whether it is evaluated and counted,
 * then sums the counted fields into totals. `hueStatistics` turns weighted colour entries into a
 * mean and spread of hue turn. Helpers build measured fields either from a luma and a red/blue
 * spread or from a bar's chroma scaled and rotated, and each case runs against a 33-point identity
 * LUT.
 */
#include "engine/AutoLutReport.h"
#include "tests/engine/support/FitCards.h"

#include <gtest/gtest.h>

#include <cmath>
#include <numbers>
#include <sstream>
#include <string>

using namespace tintrel;
using namespace tintrel::fit;
using namespace tintrel::test;

namespace {

// Multiplier from degrees to radians, used by both rotations below.
const double kDeg = std::numbers::pi / 180;

// A neutral field of luma y whose red and blue lie spread / 2 above and below it.
MeasuredField spreadGrey(FieldKind kind, int pct, double y, double spread)
{
    // Red and blue sit symmetric about y, and green is solved from the BT.709 luma weights so the
    // field's luma is exactly y. For example, y 0.955 with spread 0.02 gives r 0.965, b 0.945 and
    // g ≈ 0.95304.
    const double r = y + spread / 2, b = y - spread / 2;
    return {kind, pct, r, (y - 0.2126 * r - 0.0722 * b) / 0.7152, b};
}

// A bar field whose chroma is chromaPct of the full bar over the zoom, turned by `turn` degrees.
MeasuredField bar(FieldKind kind, int pct, double chromaPct, int zoom, double turn)
{
    // `barChroma` fills the full bar's chroma pair for the kind, which is then rotated by `turn`
    // and scaled by k = chromaPct / 100 / zoom. For example, 75 at zoom 2 gives k 0.375, the 37.5
    // % case below; the third argument to `chromaField` is a fixed 0.3.
    double t[2];
    barChroma(kind, t[0], t[1]);
    const double k = chromaPct / 100 / zoom, c = std::cos(turn * kDeg), s = std::sin(turn * kDeg);
    return chromaField(kind, pct, 0.3, (t[0] * c - t[1] * s) * k, (t[0] * s + t[1] * c) * k);
}

TEST(AutoLutReport, FieldRules)
{
    struct Case {
        const char* name;
        MeasuredField field;
        int zoom;
        double factor;
        const Reference* ref;
        bool pass;
        double lumaPct, spreadPct, satPct, hueErr; // NaN: not checked
    };
    // A NaN expectation makes the figure loop skip that figure.
    const double any = std::nan("");
    // closeRef equals the measured values of the "reference colour met" field, so it passes;
    // farRef is compared with a 0.5 grey and misses.
    const Reference closeRef = {0.52, 0.5, 0.5};
    const Reference farRef = {0.6, 0.5, 0.45};
    const MeasuredField ownColour = {FieldKind::Rgb, 100, 0.7, 0.4, 0.2};
    const MeasuredField offOwnColour = {FieldKind::Rgb, 100, 0.7, 0.45, 0.2};
    // The pairs bracket each limit: luma 1.5 below the 97 target passes but 3.5 fails; spread 2
    // passes but 3.5 fails; a turn of -2.5° passes but 3.5° fails; chroma 81 where 75 is wanted
    // fails. At factor 0.5 the targets halve, so 48.5 luma passes.
    const Case cases[] = {
        {"white within 1.5 and spread 2", spreadGrey(FieldKind::White, 97, 0.955, 0.02), 1, 1, nullptr, true, 95.5, 2,
         0, 0},
        {"white 3.5 too dark", spreadGrey(FieldKind::White, 97, 0.935, 0), 1, 1, nullptr, false, 93.5, 0, 0, 0},
        {"white with spread 3.5", spreadGrey(FieldKind::White, 97, 0.97, 0.035), 1, 1, nullptr, false, 97, 3.5, 0, 0},
        {"white at factor 0.5", grey(FieldKind::White, 97, 0.485), 1, 0.5, nullptr, true, 48.5, 0, 0, 0},
        {"bar 3.5 degrees off", bar(FieldKind::Red, 75, 75, 1, 3.5), 1, 1, nullptr, false, any, 0, 75, 3.5},
        {"bar 2.5 degrees off", bar(FieldKind::Red, 75, 75, 1, -2.5), 1, 1, nullptr, true, any, 0, 75, -2.5},
        {"bar at zoom 2 with 37.5 % of the full chroma", bar(FieldKind::Red, 75, 75, 2, 0), 2, 1, nullptr, true, any, 0,
         75, 0},
        {"bar 6 % too saturated", bar(FieldKind::Red, 75, 81, 1, 0), 1, 1, nullptr, false, any, 0, 81, 0},
        {"bar at factor 0.5", bar(FieldKind::Green, 60, 30, 1, 0), 1, 0.5, nullptr, true, any, 0, 30, 0},
        {"RGB field on its colour", ownColour, 1, 1, nullptr, true, any, 0, any, 0},
        {"RGB field off its colour", offOwnColour, 1, 1, nullptr, false, any, 0, any, any},
        {"reference colour met", {FieldKind::Red, 75, 0.52, 0.5, 0.5}, 1, 1, &closeRef, true, any, 2, 0, 0},
        {"reference colour missed", grey(FieldKind::Grey, 50, 0.5), 1, 1, &farRef, false, any, 0, 0, 0},
    };
    // Through an identity LUT the fitted error dE must equal the unfitted dE0, which the last
    // check relies on.
    const Lut3D identity = Lut3D::identity(33);
    for (const Case& c : cases) {
        MeasuredCards one({{c.field}});
        // The spec is edited in place so the card's target matches the case before evaluation.
        FieldSpec& spec = one.cards[0].fields[0];
        if (spec.kind == FieldKind::Rgb)
            spec.r = ownColour.r, spec.g = ownColour.g, spec.b = ownColour.b;
        FitInput in;
        in.zoom = c.zoom;
        in.factor = c.factor;
        FieldReport rep;
        rep.neutral = isNeutral(spec);
        evaluateField(in, spec, one.measures[0].fields[0], c.ref, identity, rep);
        EXPECT_EQ(rep.pass, c.pass) << c.name;
        const std::pair<double, double> figures[] = {
            {rep.lumaPct, c.lumaPct}, {rep.spreadPct, c.spreadPct}, {rep.satPct, c.satPct}, {rep.hueErr, c.hueErr}};
        // Every figure whose expectation is not NaN must match to within 1e-3.
        for (const auto& [got, want] : figures) {
            if (!std::isnan(want)) {
                EXPECT_NEAR(got, want, 1e-3) << c.name;
            }
        }
        // Without a reference the report's target triple is expected to stay all zeros.
        const double target[3] = {c.ref ? (*c.ref)[0] : 0, c.ref ? (*c.ref)[1] : 0, c.ref ? (*c.ref)[2] : 0};
        EXPECT_EQ(std::vector<double>(rep.targetRgb, rep.targetRgb + 3), std::vector<double>(target, target + 3))
            << c.name;
        EXPECT_NEAR(rep.dE, rep.dE0, 1e-3) << c.name << ": the identity changes nothing";
    }
}

// Each field as its status and a mark: C counted, e evaluated but not counted, - not evaluated.
std::string statuses(const FitResult& res)
{
    // Each field prints its status number, then '-' if not measured, 'C' if counted or 'e' if
    // evaluated only, space-separated. The trailing space is dropped, and an empty result stays
    // empty.
    std::ostringstream out;
    for (const FieldReport& f : res.fields)
        out << f.status << (!f.measured ? '-' : f.counted ? 'C' : 'e') << ' ';
    std::string s = out.str();
    if (!s.empty())
        s.pop_back();
    return s;
}

TEST(AutoLutReport, StatusAndCountingOfEveryField)
{
    // Status `TooFew` shows up as "1-": reported, not evaluated.
    MeasuredField few = grey(FieldKind::Grey, 50, 0.5);
    few.status = FieldMeasure::TooFew;
    const std::vector<MeasuredField> full = {grey(FieldKind::White, 97, 0.97), few, bar(FieldKind::Red, 75, 75, 1, 0)};
    MeasuredCards c({full,
                     full,
                     {grey(FieldKind::Grey, 50, 0.5)},                                      // measure dropped below
                     {grey(FieldKind::Grey, 50, 0.5)},                                      // not found
                     {grey(FieldKind::White, 97, 0.97), grey(FieldKind::Black, 5, 0.05)}}); // black not measured
    c.measures[3].found = false;
    c.measures[4].fields.pop_back();

    // With this check the first field of card 0 reports status 4 and is not evaluated, while the
    // other fields keep their statuses.
    NeutralCheck outlierFirst;
    outlierFirst.outlier = {{1, 0, 0}, {0, 0, 0}};
    struct Case {
        const char* name;
        bool fullColour;
        std::vector<char> excluded;
        bool refsCard0;
        const NeutralCheck* check;
        const char* expected;
    };
    const NeutralCheck none;
    // In white balance the red bars are evaluated but not counted; full colour counts them.
    // Excluding card 1 demotes its fields to evaluated only. When references exist for card 0
    // only, the fields of the other found cards report status 5.
    const Case cases[] = {
        {"white balance", false, {}, false, &none, "0C 1- 0e 0C 1- 0e 3- 3- 0C 3-"},
        {"full colour", true, {}, false, &none, "0C 1- 0C 0C 1- 0C 3- 3- 0C 3-"},
        {"card 1 excluded", true, {0, 1}, false, &none, "0C 1- 0C 0e 1- 0e 3- 3- 0C 3-"},
        {"reference colours for card 0 only", true, {}, true, &none, "0C 1- 0C 5- 1- 5- 3- 3- 5- 3-"},
        {"neutral outlier", false, {}, false, &outlierFirst, "4- 1- 0e 0C 1- 0e 3- 3- 0C 3-"},
    };
    for (const Case& k : cases) {
        FitInput in = fitInput(c);
        // A null measure pointer stands for a card whose measure was dropped, giving status 3 to
        // its one field.
        in.measures[2] = nullptr;
        in.fullColour = k.fullColour;
        in.excluded = k.excluded;
        if (k.refsCard0) {
            // One reference triple per field of card 0, each marked usable in `refOk`.
            in.refs = {{{0.97, 0.97, 0.97}, {0.5, 0.5, 0.5}, {0.6, 0.2, 0.2}}};
            in.refOk = {{1, 1, 1}};
        }
        FitResult res;
        // `reportFields` evaluates through `res.lut`, so it must hold a usable table first.
        res.lut = Lut3D::identity(33);
        reportFields(in, *k.check, res);
        EXPECT_EQ(statuses(res), k.expected) << k.name;
        // Rebuilds the totals from the fields: only measured and counted fields enter; `allPass`
        // means none of them failed; `maxDE` is the largest fitted dE.
        int counted = 0, failed = 0;
        double sum = 0, sum0 = 0, largest = 0;
        for (const FieldReport& f : res.fields) {
            if (!f.measured || !f.counted)
                continue;
            ++counted;
            failed += f.pass ? 0 : 1;
            sum += f.dE;
            sum0 += f.dE0;
            largest = std::max(largest, f.dE);
        }
        EXPECT_EQ(res.counted, counted) << k.name;
        EXPECT_EQ(res.failed, failed) << k.name;
        EXPECT_EQ(res.allPass, failed == 0) << k.name;
        EXPECT_DOUBLE_EQ(res.meanDE, sum / counted) << k.name;
        EXPECT_DOUBLE_EQ(res.meanDE0, sum0 / counted) << k.name;
        EXPECT_EQ(res.maxDE, largest) << k.name;
    }
}

TEST(AutoLutReport, NotEvaluatedFieldKeepsItsDefaults)
{
    MeasuredField few = grey(FieldKind::Grey, 50, 0.5);
    few.status = FieldMeasure::TooFew;
    MeasuredCards c({{few, bar(FieldKind::Red, 75, 75, 1, 0)}});
    c.cards[0].fields[0].name = "grey";
    FitResult res;
    res.lut = Lut3D::identity(33);
    // A default `NeutralCheck` flags no outliers, so only the `TooFew` status keeps field 0 out.
    reportFields(fitInput(c), {}, res);
    ASSERT_EQ(res.fields.size(), 2u);
    const FieldReport& f = res.fields[0];
    EXPECT_EQ(f.name, "grey");
    EXPECT_EQ(f.pct, 50);
    EXPECT_TRUE(f.neutral);
    EXPECT_FALSE(f.measured);
    EXPECT_EQ(f.status, 1);
    // An unevaluated field keeps every figure at zero.
    const double values[] = {f.lumaPct, f.spreadPct, f.satPct, f.hueErr, f.lutRgb[0], f.dE, f.dE0};
    for (double v : values)
        EXPECT_EQ(v, 0);
    // White balance with colour fields alone: evaluated, never counted.
    EXPECT_TRUE(res.fields[1].measured);
    // With nothing counted, `allPass` is false and both means are 0 rather than the result of
    // dividing by zero.
    EXPECT_EQ(res.counted, 0);
    EXPECT_FALSE(res.allPass);
    EXPECT_EQ(res.meanDE, 0);
    EXPECT_EQ(res.meanDE0, 0);
}

TEST(AutoLutReport, HueFindings)
{
    // Every target has chroma 0.2 at 1 radian; the measured chroma has the given length and is
    // turned by `turn` degrees. Each entry weighs 2 unless given otherwise.
    auto entry = [](double turn, double length, double w = 2) {
        ColourEntry e;
        e.t[0] = 0.2 * std::cos(1.0), e.t[1] = 0.2 * std::sin(1.0);
        e.m[0] = length * std::cos(1.0 + turn * kDeg), e.m[1] = length * std::sin(1.0 + turn * kDeg);
        e.w = w;
        return e;
    };
    struct Case {
        const char* name;
        std::vector<ColourEntry> entries;
        double mean, std;
        bool rotated;
    };
    // Three entries turned 8° are not reported rotated but four are. A fourth entry of chroma
    // 0.0009 at 40° leaves the mean at 8. Weights 2 and 1 on turns 10 and 4 give a mean of 24 / 3
    // = 8 and a variance of (2·4 + 1·16) / 3 = 8. A turn of 190° reads as -170°, and chroma 0.0005
    // everywhere gives mean 0.
    const Case cases[] = {
        {"three turned by 8 degrees", {entry(8, 0.2), entry(8, 0.1), entry(8, 0.3)}, 8, 0, false},
        {"four turned by 8 degrees", {entry(8, 0.2), entry(8, 0.1), entry(8, 0.3), entry(8, 0.2)}, 8, 0, true},
        {"a fourth with too little chroma",
         {entry(8, 0.2), entry(8, 0.1), entry(8, 0.3), entry(40, 0.0009)},
         8,
         0,
         true},
        {"turned unevenly", {entry(2, 0.2), entry(14, 0.2), entry(2, 0.2), entry(14, 0.2)}, 8, 6, false},
        {"turned too little", {entry(4, 0.2), entry(4, 0.2), entry(4, 0.2), entry(4, 0.2)}, 4, 0, false},
        {"weighted", {entry(10, 0.2, 2), entry(4, 0.2, 1)}, 8, std::sqrt(8.0), false},
        {"turned the other way across the axis",
         {entry(-170, 0.2), entry(-170, 0.2), entry(-170, 0.2), entry(190, 0.2)},
         -170,
         0,
         true},
        {"no chroma", {entry(8, 0.0005), entry(8, 0.0005), entry(8, 0.0005), entry(8, 0.0005)}, 0, 0, false},
    };
    for (const Case& c : cases) {
        FitResult res;
        hueStatistics(c.entries, res);
        EXPECT_NEAR(res.hueMean, c.mean, 1e-9) << c.name;
        EXPECT_NEAR(res.hueStd, c.std, 1e-4) << c.name;
        EXPECT_EQ(res.hueRotated, c.rotated) << c.name;
    }
}

} // namespace
