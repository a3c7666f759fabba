/*
 * A spin box that shows its value in the UI language but reads typed text through parseNum, so
 * either separator is a decimal point. Text that may still become valid is held as Intermediate
 * rather than refused.
 */
#include "app/cardsets/LocSpin.h"

#include "kit/Locale.h"

#include <QLocale>

#include <cmath>

bool parseNum(QString text, double& out)
{
    text = text.trimmed();
    // "1,5" becomes "1.5"; a grouped "1.234,5" becomes "1.234.5", which the C locale does not
    // read.
    text.replace(QLatin1Char(','), QLatin1Char('.'));
    // The C locale, not the process's: Qt sets LC_NUMERIC from the user's language.
    bool ok = false;
    const double value = QLocale::c().toDouble(text, &ok);
    if (!ok || !std::isfinite(value))
        return false;
    out = value;
    return true;
}

LocSpin::LocSpin(QWidget* parent) : QDoubleSpinBox(parent)
{
    setLocale(orvik::uiLocale());
}

QString LocSpin::bare(QString text) const
{
    if (!suffix().isEmpty())
        text.remove(suffix());
    if (!prefix().isEmpty())
        text.remove(prefix());
    return text;
}

QValidator::State LocSpin::validate(QString& text, int&) const
{
    const QString rest = bare(text).trimmed();
    if (rest.isEmpty() || rest == QLatin1String("-") || rest == QLatin1String("+"))
        return QValidator::Intermediate;
    if (rest.endsWith(QLatin1Char(',')) || rest.endsWith(QLatin1Char('.')))
        return QValidator::Intermediate;
    double value = 0;
    if (!parseNum(rest, value))
        return QValidator::Invalid;
    // A value out of range is Intermediate, not Invalid, so typing 1 on the way to 15 with minimum
    // 10 is not blocked.
    return value >= minimum() && value <= maximum() ? QValidator::Acceptable : QValidator::Intermediate;
}

double LocSpin::valueFromText(const QString& text) const
{
    double value = 0;
    // Text that cannot be read gives 0.
    return parseNum(bare(text), value) ? value : 0;
}

QString LocSpin::textFromValue(double value) const
{
    return orvik::fmtNum(value, decimals());
}

void LocSpin::fixup(QString&) const {}
