#pragma once

#include <QStringList>

namespace platform {

// The arguments the process was started with, the program first, read from the kernel so that they are
// at hand before any application object exists. Empty when they cannot be read.
QStringList processArguments();

} // namespace platform
