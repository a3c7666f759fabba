/*
 * Builds the per-field report of a finished fit. reportFields walks every field of every card and
 * decides whether it counts as measured, as a rejected neutral outlier, or as lacking a reference.
 * For measured fields, evaluateField samples the fitted LUT at the measured mean and picks one
 * judge. A reference colour overrides the field's own rule. Otherwise neutrals are judged on luma
 * and channel spread, RGB fields on ΔE, and other colour fields on hue and saturation. Only
 * counted fields enter the ΔE means and the failure count. hueStatistics separately summarises the
 * hue offsets of the colour entries.
 */
#include "engine/AutoLutReport.h"

#include "engine/AutoLut.h"
#include "engine/AutoLutInternal.h"

#include <algorithm>
#include <cmath>

namespace tintrel::fit {

namespace {

// Hue difference of two chroma pairs, in degrees within (−180, 180].
double hueDifference(const double a[2], const double b[2])
{
    return degrees(wrapAngle(hueOf(a) - hueOf(b)));
}

double spreadPct(const double rgb[3])
{
    // For example, (0.50, 0.52, 0.49) gives a spread of 3.
    const auto [lo, hi] = std::minmax({rgb[0], rgb[1], rgb[2]});
    return (hi - lo) * 100;
}

// The colour of luma y and chroma t, clamped to 0..1.
void colourOf(double y, const double t[2], double rgb[3])
{
    const double ycc[3] = {y, t[0], t[1]};
    yccToRgb(ycc, rgb);
    for (int ch = 0; ch < 3; ++ch)
        rgb[ch] = std::clamp(rgb[ch], 0.0, 1.0);
}

void judgeAgainstReference(const double mean[3], const Reference& ref, const double lutYcc[3], FieldReport& rep)
{
    // With a reference, ΔE and pass use the reference colour, and only colour fields get a hue
    // error.
    std::copy(ref.begin(), ref.end(), rep.targetRgb);
    rep.spreadPct = spreadPct(rep.lutRgb);
    if (!rep.neutral) {
        double ycc[3];
        rgbToYcc(ref.data(), ycc);
        rep.hueErr = hueDifference(lutYcc + 1, ycc + 1);
    }
    rep.dE = deltaE2000(rep.lutRgb, ref.data());
    rep.dE0 = deltaE2000(mean, ref.data());
    rep.pass = rep.dE <= 2;
}

void judgeNeutral(const FitInput& in, const FieldSpec& spec, const double mean[3], FieldReport& rep)
{
    // The target is the nominal level times the brightness factor. Passing needs luma and spread
    // each within 3 points, and ΔE is only reported.
    const double t = neutralTarget(spec) * in.factor;
    const double grey[3] = {t, t, t};
    rep.spreadPct = spreadPct(rep.lutRgb);
    rep.dE = deltaE2000(rep.lutRgb, grey);
    rep.dE0 = deltaE2000(mean, grey);
    rep.pass = std::abs(rep.lumaPct - 100 * t) <= 3 && rep.spreadPct <= 3;
}

void judgeColour(const FitInput& in, const FieldSpec& spec, const double mean[3], const double lutYcc[3],
                 FieldReport& rep)
{
    double t[2];
    scaledTargetChroma(spec, in, t);
    double bar[2];
    barChroma(spec.kind, bar[0], bar[1]);
    const double barLength = lengthOf(bar);
    // Saturation is the LUT chroma length relative to the bar chroma of the field's kind, times
    // zoom, in percent. It is 0 when that kind has no bar chroma.
    rep.satPct = barLength > 0 ? lengthOf(lutYcc + 1) / barLength * in.zoom * 100 : 0;
    rep.hueErr = hueDifference(lutYcc + 1, t);
    if (spec.kind == FieldKind::Rgb) {
        const double target[3] = {spec.r * in.factor, spec.g * in.factor, spec.b * in.factor};
        rep.dE = deltaE2000(rep.lutRgb, target);
        rep.dE0 = deltaE2000(mean, target);
        rep.pass = rep.dE <= 2;
        return;
    }
    double target[3];
    // The target colour takes the output's luma for dE and the measured luma for dE0, so both
    // compare chroma at the brightness actually present.
    colourOf(lutYcc[0], t, target);
    rep.dE = deltaE2000(rep.lutRgb, target);
    colourOf(luma709(mean[0], mean[1], mean[2]), t, target);
    rep.dE0 = deltaE2000(mean, target);
    // Passing needs hue within 3° and saturation within 5 points of pct times the brightness
    // factor.
    rep.pass = std::abs(rep.hueErr) <= 3 && std::abs(rep.satPct - spec.pct * in.factor) <= 5;
}

} // namespace

bool isExcluded(const FitInput& in, std::size_t card)
{
    return card < in.excluded.size() && in.excluded[card] != 0;
}

const Reference* referenceOf(const FitInput& in, std::size_t card, std::size_t field)
{
    // Both refs and refOk are bounds-checked, so short or ragged tables simply yield no reference.
    if (card >= in.refs.size() || card >= in.refOk.size())
        return nullptr;
    if (field >= in.refs[card].size() || field >= in.refOk[card].size() || in.refOk[card][field] == 0)
        return nullptr;
    return &in.refs[card][field];
}

bool isOutlier(const NeutralCheck& check, std::size_t card, std::size_t field)
{
    return card < check.outlier.size() && field < check.outlier[card].size() && check.outlier[card][field] != 0;
}

void scaledTargetChroma(const FieldSpec& spec, const FitInput& in, double t[2])
{
    targetChroma(spec, in.zoom, t[0], t[1]);
    t[0] *= in.factor;
    t[1] *= in.factor;
}

void hueStatistics(const std::vector<ColourEntry>& entries, FitResult& res)
{
    double sumW = 0, sumD = 0, sumD2 = 0;
    for (const ColourEntry& e : entries) {
        // Skips near-zero chroma, where the hue is undefined, and weights each offset by its
        // entry's weight.
        if (lengthOf(e.m) < 0.001 || lengthOf(e.t) < 0.001)
            continue;
        const double d = hueDifference(e.m, e.t);
        sumW += e.w;
        sumD += e.w * d;
        sumD2 += e.w * d * d;
    }
    if (!(sumW > 0))
        return;
    res.hueMean = sumD / sumW;
    // The variance comes from the weighted mean of d² minus the squared mean, floored at 0 against
    // rounding.
    const double variance = sumD2 / sumW - res.hueMean * res.hueMean;
    res.hueStd = variance > 0 ? std::sqrt(variance) : 0;
    // The entry count includes skipped entries; a rotation also needs a mean offset of at least 5°
    // and a spread of at most 5°.
    res.hueRotated = entries.size() > 3 && std::abs(res.hueMean) >= 5 && res.hueStd <= 5;
}

void evaluateField(const FitInput& in, const FieldSpec& spec, const FieldMeasure& fm, const Reference* ref,
                   const Lut3D& lut, FieldReport& rep)
{
    const double mean[3] = {fm.r, fm.g, fm.b};
    const float lutIn[3] = {static_cast<float>(fm.r), static_cast<float>(fm.g), static_cast<float>(fm.b)};
    float lutOut[3];
    lut.sample(lutIn, lutOut);
    std::copy(lutOut, lutOut + 3, rep.lutRgb);
    double ycc[3];
    rgbToYcc(rep.lutRgb, ycc);
    rep.lumaPct = 100 * ycc[0];
    if (ref)
        judgeAgainstReference(mean, *ref, ycc, rep);
    else if (rep.neutral)
        judgeNeutral(in, spec, mean, rep);
    else
        judgeColour(in, spec, mean, ycc, rep);
}

void reportFields(const FitInput& in, const NeutralCheck& check, FitResult& res)
{
    double sumDE = 0, sumDE0 = 0;
    // Cards beyond the shorter list are not reported, and null cards give no rows at all.
    const std::size_t cards = std::min(in.cards.size(), in.measures.size());
    for (std::size_t i = 0; i < cards; ++i) {
        const CardSpec* card = in.cards[i];
        if (!card)
            continue;
        const CardMeasure* cm = in.measures[i];
        for (std::size_t j = 0; j < card->fields.size(); ++j) {
            const FieldSpec& spec = card->fields[j];
            FieldReport rep;
            rep.card = static_cast<int>(i);
            rep.field = static_cast<int>(j);
            rep.name = spec.name;
            rep.kind = spec.kind;
            rep.pct = spec.pct;
            rep.neutral = isNeutral(spec);
            // A field without a found card measurement is reported as Outside and never evaluated.
            if (!cm || !cm->found || j >= cm->fields.size()) {
                rep.status = FieldMeasure::Outside;
                res.fields.push_back(rep);
                continue;
            }
            const FieldMeasure& fm = cm->fields[j];
            rep.measured = fm.ok;
            rep.status = fm.status;
            const Reference* ref = referenceOf(in, i, j);
            // Status 4 marks a neutral rejected as an outlier. Status 5 marks a field without a
            // reference while references are in use. Neither is evaluated.
            if (rep.neutral && fm.ok && isOutlier(check, i, j)) {
                rep.measured = false;
                rep.status = 4;
            } else if (fm.ok && !in.refs.empty() && !ref) {
                rep.measured = false;
                rep.status = 5;
            }
            if (rep.measured) {
                // Colour fields count only with fullColour; fields of excluded cards are evaluated
                // but never counted.
                rep.counted = (rep.neutral || in.fullColour) && !isExcluded(in, i);
                evaluateField(in, spec, fm, ref, res.lut, rep);
                if (rep.counted) {
                    ++res.counted;
                    res.failed += rep.pass ? 0 : 1;
                    sumDE += rep.dE;
                    sumDE0 += rep.dE0;
                    res.maxDE = std::max(res.maxDE, rep.dE);
                }
            }
            res.fields.push_back(rep);
        }
    }
    // With nothing counted, the means and allPass keep their initial values.
    if (res.counted > 0) {
        res.meanDE = sumDE / res.counted;
        res.meanDE0 = sumDE0 / res.counted;
        res.allPass = res.failed == 0;
    }
}

} // namespace tintrel::fit
