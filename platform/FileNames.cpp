/*
 * Linux file-name rules: an executable keeps its bare base name, the root launcher adds ".sh",
 * names compare case-sensitively, and backslashes become "/".
 */
#include "platform/FileNames.h"

namespace platform {

QString executableFileName(const QString& baseName)
{
    return baseName;
}

QString rootLauncherFileName(const QString& baseName)
{
    return baseName + QStringLiteral(".sh");
}

Qt::CaseSensitivity fileNameCase()
{
    return Qt::CaseSensitive;
}

QString withForwardSlashes(const QString& path)
{
    return QString(path).replace(QLatin1Char('\\'), QLatin1Char('/'));
}

} // namespace platform
