#pragma once

#include <QString>

namespace platform {

// The user's preferred language for program texts, such as "de-DE"; empty when the system names none.
QString uiLanguage();

} // namespace platform
