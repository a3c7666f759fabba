#pragma once

#include <QLocale>
#include <QString>

namespace orvik {

// The locale of the UI language, without group separators.
QLocale uiLocale();

// Fixed-point text with exactly `decimals` digits in the UI locale.
QString fmtNum(double value, int decimals);

// The display name of a file: its name without the last extension, "-" for an empty path.
QString shortName(const QString& path);

// A play position as mm:ss.zzz with the UI locale's decimal point.
QString fmtTime(double seconds);

} // namespace orvik
