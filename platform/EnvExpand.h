#pragma once

#include <QString>

namespace platform {

// The text with every %NAME% replaced by the environment variable NAME. References to variables that
// are not set, and a lone "%", stay as they are.
QString expandEnvironment(const QString& text);

} // namespace platform
