#pragma once

#include <QString>
#include <QStringList>
#include <QVersionNumber>

namespace platform {

// The file name under which programs load the Qt core library.
QString qtCoreLibraryName();

// The version of the Qt core library in folder: the highest X.Y.Z among the files named exactly
// "libQt6Core.so.X.Y.Z" there; empty when there is none.
QVersionNumber qtCoreVersionIn(const QString& folder);

// The runtime libraries a Qt program of ours loads from its own folder, in copy order.
QStringList qtRuntimeLibraries();

} // namespace platform
