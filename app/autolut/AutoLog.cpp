/*
 * Builds the single-line info messages that the Auto-LUT page sends to the host's log: one after a
 * card is marked and measured, and one after a successful fit. Every number goes through logNum,
 * so the text does not depend on the UI locale. The fit line is built from three strings that are
 * joined in order, and it reads the fit result together with the run facts that runAutoLut
 * collects.
 */
#include "app/autolut/AutoLog.h"

#include <QLocale>
#include <QStringList>

QString logNum(double value, int decimals)
{
    // The C locale writes a point and no group separators, so logNum(1234.567, 1) gives "1234.6"
    // under any UI language.
    return QLocale::c().toString(value, 'f', decimals);
}

QString markLogLine(const QString& camId, int card, const tintrel::CardSpec& spec, const tintrel::CardMeasure& measure,
                    const tintrel::LevelResult& levels, const QString& warnings)
{
    QStringList whites;
    int uneven = 0;
    // Spec and measure fields are paired by index, and the loop stops at the shorter list, so a
    // count mismatch only drops the trailing fields from the log.
    for (size_t j = 0; j < spec.fields.size() && j < measure.fields.size(); ++j) {
        if (spec.fields[j].kind != tintrel::FieldKind::White)
            continue;
        const tintrel::FieldMeasure& m = measure.fields[j];
        // Rec. 709 luma weights turn the field's RGB into one brightness, scaled by 100 like the
        // other percentages; for example, r = g = b = 0.9 logs "90.0".
        QString entry = logNum((0.2126 * m.r + 0.7152 * m.g + 0.0722 * m.b) * 100, 1);
        if (!m.ok) {
            entry += QStringLiteral(" (reason %1)").arg(m.status);
            // Adding the bool counts only the failed white fields whose status is Uneven, while
            // other failures show just their reason in the list.
            uneven += m.status == tintrel::FieldMeasure::Uneven;
        }
        whites << entry;
    }
    // A pictureWhite of 0 or less means no picture white was measured, so the line says the
    // brightness came from the card.
    const QString picture = levels.pictureWhite > 0 ? logNum(levels.pictureWhite * 100, 1) + QStringLiteral(" %")
                                                    : QStringLiteral("- (from card)");
    QString menu = warnings;
    // Each warning sits on its own line; replacing the line breaks with " | " keeps the whole log
    // entry on one line.
    menu.replace(QLatin1Char('\n'), QStringLiteral(" | "));
    // The card index is 0-based, and the log counts cards from 1.
    return QStringLiteral("Tintrel: ") + camId + QStringLiteral(" card ") + QString::number(card + 1) +
           QStringLiteral(" marked: white fields [") + whites.join(QStringLiteral(", ")) +
           QStringLiteral("], uneven ") + QString::number(uneven) + QStringLiteral("; levels white ") +
           logNum(levels.cardWhite * 100, 1) + QStringLiteral(" % black ") + logNum(levels.cardBlack * 100, 1) +
           QStringLiteral(" % picture ") + picture + QStringLiteral(" factor ") + logNum(levels.factor, 3) +
           (levels.ok ? QString() : QStringLiteral(" (not valid)")) + QStringLiteral("; menu: ") +
           (menu.isEmpty() ? QStringLiteral("-") : menu);
}

QString fitLogLine(const tintrel::FitResult& fit, double overall, const RunFacts& facts)
{
    const bool reference = facts.matched;
    // A reference match rules out picture brightness even when a picture white was measured.
    const bool fromPicture = !reference && facts.levels.pictureWhite > 0;
    const QString mode = QLatin1String(facts.fullColour ? "full" : "grey only") +
                         (reference ? QStringLiteral(", match ") + facts.referenceId : QString());
    const QString fit1 = QStringLiteral("Tintrel: Auto-LUT fit (") + mode + QStringLiteral("): dE2000 mean ") +
                         logNum(fit.meanDE, 2) + QStringLiteral(" max ") + logNum(fit.maxDE, 2) +
                         QStringLiteral(" (before ") + logNum(fit.meanDE0, 2) + QStringLiteral("), ") +
                         QString::number(fit.counted) + QStringLiteral(" fields, ") + QString::number(fit.failed) +
                         QStringLiteral(" outside, lift ") + logNum(facts.lift, 1) + QStringLiteral(" gain ") +
                         logNum(facts.gain, 1) + QStringLiteral(", chroma [") + logNum(fit.matrix[0], 3) +
                         QLatin1Char(' ') + logNum(fit.matrix[1], 3) + QStringLiteral("; ") + logNum(fit.matrix[2], 3) +
                         QLatin1Char(' ') + logNum(fit.matrix[3], 3) + QLatin1Char(']');
    const QString fit2 = QStringLiteral("; outliers ") + QString::number(fit.outliers) + QStringLiteral(", disagree ") +
                         QString::number(fit.unsure.size()) + QStringLiteral(", clipped ") +
                         QString::number(fit.clippedColours.size()) + QStringLiteral(", hue mean ") +
                         logNum(fit.hueMean, 1) + QStringLiteral(" spread ") + logNum(fit.hueStd, 1) +
                         (fit.hueRotated ? QStringLiteral(" (hint)") : QString()) + QStringLiteral("; score ") +
                         logNum(overall, 1) + QStringLiteral(" %");
    // The partner is named only when brightness came from the picture and a partner id was
    // recorded.
    const QString linked = fromPicture && !facts.partnerId.isEmpty()
                               ? QStringLiteral(" (linked ") + facts.partnerId + QLatin1Char(')')
                               : QString();
    const QString fit3 = QStringLiteral("; brightness ") + QLatin1String(fromPicture ? "from picture" : "from card") +
                         QStringLiteral(", card white ") + logNum(facts.levels.cardWhite * 100, 1) +
                         QStringLiteral(" %, picture ") + logNum(facts.levels.pictureWhite * 100, 1) +
                         QStringLiteral(" %, targets x") + logNum(facts.factor, 3) + linked +
                         (facts.levels.blackCast ? QStringLiteral(", veil") : QString());
    return fit1 + fit2 + fit3;
}
