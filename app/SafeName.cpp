/*
 * Walks the name once and turns forbidden characters, control characters and each dot of a leading
 * run into "_": "../x" becomes "___x", while "a.b" stays as it is.
 */
#include "app/SafeName.h"

QString safeFileName(const QString& name)
{
    static const QString kForbidden = QStringLiteral("/\\:*?\"<>|");
    QString out = name;
    bool leading = true;
    for (QChar& c : out) {
        leading = leading && c == QLatin1Char('.');
        if (leading || kForbidden.contains(c) || c.category() == QChar::Other_Control)
            c = QLatin1Char('_');
    }
    return out;
}
