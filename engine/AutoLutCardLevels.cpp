// Card white and black from the usable neutral fields, and the lift and gain that bring them to their targets.

#include "engine/AutoLut.h"
#include "engine/AutoLutInternal.h"

#include <algorithm>

namespace tintrel {

namespace {

// A field counts as clipped when its clip value is above 0.25 or its brightest channel mean is at
// or above 0.995.
constexpr double kMaxClip = 0.25;
constexpr double kClippedMean = 0.995;

struct LevelEntry {
    FieldKind kind;
    bool uneven; // an uneven white field serves only the clipping test
    double luma;
    double target;
    double maxChannel;
    double clip;
    double rgb[3];

    bool clipped() const { return clip > kMaxClip || maxChannel >= kClippedMean; }
    bool usable() const { return !uneven && !clipped(); }
    // For example, rgb (0.10, 0.06, 0.05) has a spread of 0.05.
    double spread() const { return maxChannel - std::min({rgb[0], rgb[1], rgb[2]}); }
};

std::vector<LevelEntry> levelEntries(const std::vector<const CardSpec*>& cards,
                                     const std::vector<const CardMeasure*>& measures, const NeutralCheck& check)
{
    std::vector<LevelEntry> entries;
    forEachMeasuredField(cards, measures, [&](int i, int j, const FieldSpec& spec, const FieldMeasure& m) {
        const bool unevenWhite = spec.kind == FieldKind::White && m.status == FieldMeasure::Uneven;
        // A field is kept only when it is not an outlier, is neutral, has enough pixels, and is
        // either ok or an uneven White; an uneven White is kept with its uneven flag set.
        if (check.outlier[i][j] || !isNeutral(spec) || m.count < kMinFieldPixels || !(m.ok || unevenWhite))
            return;
        entries.push_back({spec.kind,
                           unevenWhite,
                           luma709(m.r, m.g, m.b),
                           neutralTarget(spec),
                           std::max({m.r, m.g, m.b}),
                           m.clip,
                           {m.r, m.g, m.b}});
    });
    return entries;
}

// The darkest usable step carries a cast when it is clearly coloured while the brightest is not.
void findBlackCast(const std::vector<LevelEntry>& entries, LevelResult& out)
{
    const LevelEntry* dark = nullptr;
    const LevelEntry* bright = nullptr;
    for (const LevelEntry& e : entries) {
        if (!e.usable())
            continue;
        // Steps below 0.04 luma are never chosen as dark, since they are too dim to judge for
        // colour.
        if (e.luma >= 0.04 && (!dark || e.luma < dark->luma))
            dark = &e;
        if (!bright || e.luma > bright->luma)
            bright = &e;
    }
    // A cast needs two different usable entries at least 0.3 apart in luma.
    if (!dark || !bright || dark == bright || bright->luma - dark->luma < 0.3)
        return;
    const double spread = dark->spread();
    // For dark (0.10, 0.06, 0.05), luma ≈ 0.068 and spread 0.05 passes the first two tests; for
    // bright (0.80, 0.80, 0.79), 3 × 0.01 / 0.799 ≈ 0.038, which is at most 0.05, so a cast is
    // set.
    if (spread >= 0.05 && spread >= 0.25 * dark->luma && spread >= 3 * bright->spread() / bright->luma) {
        out.blackCast = true;
        std::copy(dark->rgb, dark->rgb + 3, out.cast);
    }
}

// Mean luma and target of the entries of one kind; false when there is none.
bool meanOfKind(const std::vector<LevelEntry>& entries, FieldKind kind, double& luma, double& target)
{
    int n = 0;
    double sumLuma = 0, sumTarget = 0;
    for (const LevelEntry& e : entries) {
        // Uneven entries are skipped here, so an uneven White never sets the card white.
        if (e.kind != kind || e.uneven)
            continue;
        sumLuma += e.luma;
        sumTarget += e.target;
        ++n;
    }
    if (n == 0)
        return false;
    luma = sumLuma / n;
    target = sumTarget / n;
    return true;
}

// The even entry with the highest (or lowest) target, the first on equal targets.
const LevelEntry* extremeTarget(const std::vector<LevelEntry>& entries, bool highest)
{
    const LevelEntry* pick = nullptr;
    for (const LevelEntry& e : entries)
        if (!e.uneven && (!pick || (highest ? e.target > pick->target : e.target < pick->target)))
            pick = &e;
    return pick;
}

void findWhite(const std::vector<LevelEntry>& entries, LevelResult& out)
{
    // Every White is tested here, uneven ones included, because they serve the clipping test.
    for (const LevelEntry& e : entries)
        if (e.kind == FieldKind::White && e.clipped())
            out.whiteClipped = true;
    // The mean of the even Whites is used when there is one; otherwise the even entry with the
    // highest target is used, or 0 when there is none.
    if (meanOfKind(entries, FieldKind::White, out.cardWhite, out.targetWhite))
        return;
    const LevelEntry* e = extremeTarget(entries, true);
    out.cardWhite = e ? e->luma : 0;
    out.targetWhite = e ? e->target : 0;
    if (e && e->clipped())
        out.whiteClipped = true;
}

void findBlack(const std::vector<LevelEntry>& entries, LevelResult& out)
{
    if (meanOfKind(entries, FieldKind::Black, out.cardBlack, out.targetBlack))
        return;
    const LevelEntry* e = extremeTarget(entries, false);
    out.cardBlack = e ? e->luma : 0;
    out.targetBlack = e ? e->target : 0;
}

// A picture brighter than the card white lowers the targets by the ratio, or by the given factor when lower.
void applyBrightness(double pictureWhite, double factor, LevelResult& out)
{
    out.pictureWhite = pictureWhite;
    // The negated test also returns on NaN and on the -1 that means nothing was sampled, leaving
    // the factor and the targets as they were.
    if (!(pictureWhite > 0))
        return;
    // With card white 0.8, picture white 1.0 and factor 0.9, the ratio is 0.8, so the factor
    // becomes 0.8 and both targets are scaled by 0.8.
    if (out.cardWhite > 0 && pictureWhite > out.cardWhite) {
        out.whiteRatio = out.cardWhite / pictureWhite;
        factor = std::min(factor, out.whiteRatio);
    }
    out.factor = std::clamp(factor, 0.05, 1.0);
    out.targetWhite *= out.factor;
    out.targetBlack *= out.factor;
}

void findLiftGain(LevelResult& out)
{
    // Both the card and the target span must be at least 0.02; otherwise ok keeps its default and
    // lift and gain are not set.
    if (!(out.cardWhite - out.cardBlack >= 0.02 && out.targetWhite - out.targetBlack >= 0.02))
        return;
    out.ok = true;
    // Card 0.1..0.8 mapped to target 0.05..0.9 gives m ≈ 1.214, lift ≈ -7.1 and gain ≈ 114.3; gain
    // is the output at input 1, in percent.
    const double m = (out.targetWhite - out.targetBlack) / (out.cardWhite - out.cardBlack);
    out.lift = 100 * (out.targetBlack - out.cardBlack * m);
    out.gain = 100 * (m + out.targetBlack - out.cardBlack * m);
}

} // namespace

LevelResult measureLevels(const std::vector<const CardSpec*>& cards, const std::vector<const CardMeasure*>& measures,
                          double pictureWhite, double factor)
{
    LevelResult out;
    // The outlier flags that checkNeutrals returns decide which fields are dropped.
    const std::vector<LevelEntry> entries = levelEntries(cards, measures, checkNeutrals(cards, measures));
    // With no usable entries, the default result is returned unchanged.
    if (entries.empty())
        return out;
    findBlackCast(entries, out);
    findWhite(entries, out);
    findBlack(entries, out);
    // This step must follow findWhite and findBlack: it needs the card white and scales the
    // targets that findLiftGain then uses.
    applyBrightness(pictureWhite, factor, out);
    findLiftGain(out);
    return out;
}

} // namespace tintrel
