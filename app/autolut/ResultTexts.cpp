/*
 * Turns a fit result into the texts of the result panel. resultTable walks the fit's field reports
 * and maps each report's card index through usedCards to the set's card and spec. It fills one row
 * per field with target, measured value, deviation, Delta E and a match percentage, averages the
 * match of the counted fields into the overall score, and collects the unused fields. summaryLines
 * then builds the advice lines from the fit, that table and the run's facts, adding brightness,
 * grey-level, clipping, hue and card-orientation notes where they apply. Whether a reference
 * camera is matched changes which target and deviation are shown.
 */
#include "app/autolut/ResultTexts.h"

#include "engine/AutoLut.h"
#include "kit/Locale.h"
#include "kit/Localize.h"

#include <QColor>

#include <cmath>

namespace {

const QString kDash = QStringLiteral("–");

QString hexColour(double r, double g, double b)
{
    // Channels are taken as 0..1, and QColor::name gives the #rrggbb form.
    return QColor::fromRgbF(float(r), float(g), float(b), 1.0f).name();
}

QString percent(double value, int decimals)
{
    return orvik::fmtNum(value, decimals) + QStringLiteral(" %");
}

QString statusText(int status)
{
    // Any status without a case of its own, including unknown codes, reads as "outside".
    switch (status) {
    case tintrel::FieldMeasure::Uneven:
        return orvik::L("uneven");
    case tintrel::FieldMeasure::TooFew:
        return orvik::L("too small");
    case 4:
        return orvik::L("outlier");
    case 5:
        return orvik::L("not measured for the reference");
    default:
        return orvik::L("outside");
    }
}

// ΔE 1 and below is a full match, 5 and above none.
double matchOf(double dE)
{
    // The match runs linearly from 100 at ΔE 1 to 0 at ΔE 5: ΔE 3 gives t 0.5, i.e. 50. Below ΔE
    // 1, t exceeds 1 and the match is capped at 100.
    const double t = (5 - dE) * 0.25;
    return t > 1 ? 100 : t > 0 ? t * 100 : 0;
}

const CardField* fieldOf(const RunFacts& facts, int card, int field)
{
    if (!facts.set || card < 0 || card >= int(facts.usedCards.size()))
        return nullptr;
    // Report card indices count the used cards, not the set's cards: with usedCards {1}, report
    // card 0 is set card 1. Any index out of range gives null.
    const int c = facts.usedCards[card];
    if (c < 0 || c >= int(facts.set->cards.size()))
        return nullptr;
    const std::vector<CardField>& fields = facts.set->cards[c].fields;
    return field >= 0 && field < int(fields.size()) ? &fields[field] : nullptr;
}

const tintrel::FieldSpec* specOf(const RunFacts& facts, int card, int field)
{
    if (!facts.specs || card < 0 || card >= int(facts.usedCards.size()))
        return nullptr;
    const int c = facts.usedCards[card];
    if (c < 0 || c >= int(facts.specs->size()))
        return nullptr;
    const std::vector<tintrel::FieldSpec>& fields = (*facts.specs)[c].fields;
    return field >= 0 && field < int(fields.size()) ? &fields[field] : nullptr;
}

QString targetText(const tintrel::FieldReport& rep, const tintrel::FieldSpec& spec, const CardField& field,
                   const RunFacts& facts)
{
    const double f = facts.factor;
    // The target is chosen in this order. With a matched reference, a measured field shows the
    // report's target colour. Otherwise neutral fields show their grey target, RGB fields their
    // colour, and other fields their percentage, each scaled by the brightness factor.
    if (rep.measured && facts.matched)
        return hexColour(rep.targetRgb[0], rep.targetRgb[1], rep.targetRgb[2]);
    if (rep.neutral)
        return percent(tintrel::neutralTarget(spec) * f * 100, 0);
    if (spec.kind == tintrel::FieldKind::Rgb)
        return hexColour(spec.r * f, spec.g * f, spec.b * f);
    return percent(field.pct * f, 0);
}

// Measured value and deviation of a measured field.
std::pair<QString, QString> measuredTexts(const tintrel::FieldReport& rep, const tintrel::FieldSpec& spec,
                                          const RunFacts& facts)
{
    const QString lut = hexColour(rep.lutRgb[0], rep.lutRgb[1], rep.lutRgb[2]);
    const QString hue = sgnNum(rep.hueErr, 1) + QStringLiteral("°");
    if (facts.matched) {
        if (rep.neutral)
            return {lut, QStringLiteral("RGB %1").arg(orvik::fmtNum(rep.spreadPct, 1))};
        return {lut, hue};
    }
    if (rep.neutral) {
        // Suppose luma is 48.0 %, the neutral target is 0.5 and the factor is 0.9: the target
        // becomes 45 % and the deviation reads +3.0 %. The RGB spread is appended only above 1.
        QString dev = sgnNum(rep.lumaPct - tintrel::neutralTarget(spec) * facts.factor * 100, 1) + QStringLiteral(" %");
        if (rep.spreadPct > 1)
            dev += QStringLiteral("  RGB %1").arg(orvik::fmtNum(rep.spreadPct, 1));
        return {percent(rep.lumaPct, 1), dev};
    }
    if (spec.kind == tintrel::FieldKind::Rgb)
        return {lut, kDash};
    // Colour fields show their saturation, its deviation from the field's percentage times the
    // factor, and the hue error.
    return {percent(rep.satPct, 1), sgnNum(rep.satPct - rep.pct * facts.factor, 1) + QStringLiteral(" % / ") + hue};
}

QStringList fieldNames(const std::vector<std::pair<int, int>>& pairs, const RunFacts& facts)
{
    QStringList names;
    for (const auto& [card, field] : pairs) {
        const CardField* f = fieldOf(facts, card, field);
        // Pairs that cannot be resolved keep their slot as an empty name.
        names << (f ? f->name : QString());
    }
    return names;
}

QStringList brightnessLines(const RunFacts& facts)
{
    QStringList lines;
    const double f = facts.factor;
    // Returns nothing when a reference is matched, or when the picture's white level is not
    // positive (0, -1 or NaN).
    if (facts.matched || !(facts.levels.pictureWhite > 0))
        return lines;
    if (f < 0.98) {
        lines << orvik::L("Brightness from the picture: the card targets count %1 % (the brightest parts of the "
                          "picture count as white).")
                     .arg(orvik::fmtNum(f * 100, 0));
        // The partner line needs a linked camera and a factor below 0.98 times the white ratio.
        if (!facts.partnerId.isEmpty() && f < 0.98 * facts.levels.whiteRatio)
            lines << orvik::L("Common factor with the linked camera %1 (same card at the same moment).")
                         .arg(facts.partner);
    }
    // Warns when the partner's factor differs from this run's by more than 0.02, e.g. 0.90 against
    // 0.93.
    if (!facts.partnerId.isEmpty() && std::abs(facts.partnerShareFactor - f) > 0.02)
        lines << orvik::L("%1 was calculated with %2 % - calculate %1 again so that both cameras get the same "
                          "brightness.")
                     .arg(facts.partner, orvik::fmtNum(facts.partnerShareFactor * 100, 0));
    return lines;
}

} // namespace

QString sgnNum(double value, int decimals)
{
    const double scale = std::pow(10.0, decimals);
    const double rounded = std::round(value * scale) / scale;
    // A value that rounds to zero prints as +0, so -0.04 with one decimal gives "+0.0" rather than
    // "-0.0". Positive values get a plus sign, and negative values keep their own minus.
    if (rounded == 0)
        return QStringLiteral("+") + orvik::fmtNum(0, decimals);
    if (rounded > 0)
        return QStringLiteral("+") + orvik::fmtNum(rounded, decimals);
    return orvik::fmtNum(rounded, decimals);
}

ResultTable resultTable(const tintrel::FitResult& fit, const RunFacts& facts)
{
    ResultTable table;
    double sum = 0;
    int rated = 0;
    for (const tintrel::FieldReport& rep : fit.fields) {
        const CardField* field = fieldOf(facts, rep.card, rep.field);
        const tintrel::FieldSpec* spec = specOf(facts, rep.card, rep.field);
        // Reports whose card or field cannot be resolved get no row at all.
        if (!field || !spec)
            continue;
        ResultRow row;
        row.name = field->name;
        row.target = targetText(rep, *spec, *field, facts);
        // Unmeasured fields show their status as the deviation and are also listed in notUsed for
        // the summary.
        if (!rep.measured) {
            row.measured = kDash;
            row.deviation = statusText(rep.status);
            row.deltaE = kDash;
            table.notUsed << QStringLiteral("%1 (%2)").arg(field->name, row.deviation);
        } else {
            std::tie(row.measured, row.deviation) = measuredTexts(rep, *spec, facts);
            row.deltaE = orvik::fmtNum(rep.dE, 1);
            row.state = rep.pass ? 1 : 0;
            // Only counted fields get a match and enter the average. Measured but uncounted fields
            // are greyed with state -1 whatever their pass result.
            if (rep.counted) {
                row.match = matchOf(rep.dE);
                sum += row.match;
                ++rated;
            } else {
                row.state = -1;
            }
        }
        table.rows << row;
    }
    if (rated > 0) {
        // The overall score is the plain mean of the counted matches: 100 and 50 give 75, shown as
        // "about 75 %".
        table.overall = sum / rated;
        table.headline = orvik::L("Match: about %1 %.").arg(qint64(std::round(table.overall)));
    } else {
        table.headline = orvik::L("No rated fields.");
    }
    return table;
}

QStringList summaryLines(const tintrel::FitResult& fit, const ResultTable& table, const RunFacts& facts)
{
    QStringList lines;
    lines << orvik::L("Delta E 2000: mean %1, maximum %2 (before: mean %3). Lift %4 %, gain %5 %.")
                 .arg(orvik::fmtNum(fit.meanDE, 2), orvik::fmtNum(fit.maxDE, 2), orvik::fmtNum(fit.meanDE0, 2),
                      orvik::fmtNum(facts.lift, 1), orvik::fmtNum(facts.gain, 1));
    if (!table.notUsed.isEmpty())
        lines
            << orvik::L("Not used (outlined in red in the picture): %1.").arg(table.notUsed.join(QStringLiteral(", ")));
    if (facts.matched)
        lines << orvik::L("Target: match to %1 - as %1 shows the same card with its LUT (limit Delta E 2).")
                     .arg(facts.reference);
    if (!facts.fullColour)
        lines << orvik::L("Correction: white balance + greyscale only - the colours stay as the camera shows them "
                          "(colour fields only measured, grey).");
    lines << brightnessLines(facts);
    if (fit.outliers > 0)
        lines << orvik::L("Outliers: %1 grey field(s) differ clearly from equal grey levels (gloss or shadow) and "
                          "were not used.")
                     .arg(fit.outliers);
    if (!fit.unsure.empty())
        lines << orvik::L("Equal grey levels differ from each other: %1 - uneven light or gloss on the card?")
                     .arg(fieldNames(fit.unsure, facts).join(QStringLiteral(", ")));
    if (!fit.clippedColours.empty())
        lines << orvik::L("The camera clips colours (%1): lower the saturation in the camera.")
                     .arg(fieldNames(fit.clippedColours, facts).join(QStringLiteral(", ")));
    if (fit.hueRotated) {
        // A positive mean hue error reads as orange and advises turning towards magenta or pink;
        // zero or negative reads as pink and advises yellow.
        const bool orange = fit.hueMean > 0;
        lines << orvik::L("All hues are rotated by about %1 degrees (red looks %2). If the camera has a hue control: "
                          "turn it a little towards %3.")
                     .arg(orvik::fmtNum(std::abs(fit.hueMean), 0),
                          orange ? orvik::L("rather orange") : orvik::L("rather pink"),
                          orange ? orvik::L("magenta/pink") : orvik::L("yellow"));
    }
    // orients and usedCards run in parallel, and the loop stops at the shorter of the two.
    for (size_t k = 0; k < facts.usedCards.size() && k < facts.orients.size(); ++k) {
        const int orient = facts.orients[k];
        const int c = facts.usedCards[k];
        if (orient == 0 || !facts.set || c >= int(facts.set->cards.size()))
            continue;
        // Orientation 0 is skipped. Values above 3 count as mirrored, and the angle is the
        // orientation modulo 4 times 90, so 5 reads as 90 degrees and mirrored.
        const QString text = orient > 3
                                 ? orvik::L("Card \"%1\": corner assignment detected as rotated by %2 degrees and "
                                            "mirrored.")
                                 : orvik::L("Card \"%1\": corner assignment detected as rotated by %2 degrees.");
        lines << text.arg(facts.set->cards[c].name, QString::number(orient % 4 * 90));
    }
    return lines;
}
