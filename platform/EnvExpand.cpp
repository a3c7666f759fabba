/*
 * Replaces %NAME% references with the values of environment variables that are set, and copies all
 * other text unchanged.
 */
#include "platform/EnvExpand.h"

#include <QtGlobal>

namespace platform {

QString expandEnvironment(const QString& text)
{
    QString out;
    qsizetype pos = 0;
    while (pos < text.size()) {
        const qsizetype open = text.indexOf(QLatin1Char('%'), pos);
        const qsizetype close = open < 0 ? -1 : text.indexOf(QLatin1Char('%'), open + 1);
        // With no closing "%", the rest of the text is copied as it is, including a lone "%".
        if (close < 0) {
            out += QStringView(text).mid(pos);
            break;
        }
        out += QStringView(text).mid(pos, open - pos);
        const QString name = text.mid(open + 1, close - open - 1);
        if (!name.isEmpty() && qEnvironmentVariableIsSet(name.toLocal8Bit().constData())) {
            out += qEnvironmentVariable(name.toLocal8Bit().constData());
            pos = close + 1;
        } else {
            // Not a variable: keep the first "%" and look for a reference starting at the second.
            out += QLatin1Char('%');
            out += name;
            // Restarting at the second "%" lets it open the next reference: in "a%x%HOME%" with x
            // unset and HOME set, "a%x" is kept and HOME is expanded.
            pos = close;
        }
    }
    return out;
}

} // namespace platform
