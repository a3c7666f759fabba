#pragma once

#include <QString>

// Kestrane's root as the tool knows it: the root of its start message, else the registry's, else the tool
// root when the tool runs from Kestrane's folder; empty when none is known.
QString kestraneRootFor(const QString& hostRoot);

// A camera's LUT path as the host names it (absolute, holding "%KestraneRoot%", or relative to Kestrane's
// "LUTs" folder) as a path with "/" separators. While no root is known the placeholder stays in the path, so
// that it names no file rather than one below "/".
QString resolveHostLut(const QString& lut, const QString& hostRoot);

// A written file's path as sent to the host: the part that is Kestrane's root replaced by "%KestraneRoot%".
QString hostFormOf(const QString& path, const QString& hostRoot);
