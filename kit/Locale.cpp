#include "kit/Locale.h"

#include "kit/Style.h"

#include <QFileInfo>

namespace orvik {

QLocale uiLocale()
{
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
    const bool negative = seconds < 0;
    const auto total = static_cast<long long>((negative ? -seconds : seconds) * 1000 + 0.5);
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
