/*
 * Returns the first of the system locale's ordered UI languages, or empty.
 */
#include "platform/UiLanguage.h"

#include <QLocale>

namespace platform {

QString uiLanguage()
{
    const QStringList languages = QLocale::system().uiLanguages();
    return languages.isEmpty() ? QString() : languages.first();
}

} // namespace platform
