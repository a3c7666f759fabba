/*
 * Formats numbers and play positions in the locale of the current UI language. File names are
 * shortened to their base name for display.
 */
#include "kit/Locale.h"

#include "kit/Style.h"

#include <QFileInfo>

#include <algorithm>
#include <cmath>

namespace orvik {

QLocale uiLocale()
{
    // `langIndex()` picks German, English or French by position.
    static const QLocale::Language languages[3] = {QLocale::German, QLocale::English, QLocale::French};
    QLocale locale(languages[langIndex()], QLocale::AnyScript, QLocale::AnyTerritory);
    locale.setNumberOptions(QLocale::OmitGroupSeparator);
    return locale;
}

QString fmtNum(double value, int decimals)
{
    return uiLocale().toString(value, 'f', decimals);
}

QString shortName(const QString& path)
{
    if (path.isEmpty())
        return QStringLiteral("-");
    return QFileInfo(path).completeBaseName();
}

QString fmtTime(double seconds)
{
    // A position that is not a number shows as zero; a huge one is capped well inside the integer range.
    constexpr double kMaxMs = 1e15;
    const bool negative = seconds < 0;
    // 75.4321 s gives 75432.6 ms, truncated to 75432, shown as 01:15.432. NaN gives zero and an
    // infinity gives the cap.
    const double ms = std::isfinite(seconds) ? std::abs(seconds) * 1000 + 0.5 : (std::isnan(seconds) ? 0 : kMaxMs);
    const auto total = static_cast<long long>(std::min(ms, kMaxMs));
    const long long minutes = total / 60000;
    const long long rest = total % 60000;
    return QStringLiteral("%1%2:%3%4%5")
        .arg(negative ? QStringLiteral("-") : QString())
        .arg(minutes, 2, 10, QLatin1Char('0'))
        .arg(rest / 1000, 2, 10, QLatin1Char('0'))
        .arg(uiLocale().decimalPoint())
        .arg(rest % 1000, 3, 10, QLatin1Char('0'));
}

} // namespace orvik
