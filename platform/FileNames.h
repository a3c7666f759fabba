#pragma once

#include <QString>

namespace platform {

// The file name of a program's executable for its base name: on Linux the base name itself
// (no ".exe"), for the tool and the host alike.
QString executableFileName(const QString& baseName);

// The file name of the script in a tool's root folder that starts its program from "bin". It must differ
// from the tool's own folder beside it, which carries the bare name.
QString rootLauncherFileName(const QString& baseName);

// How this platform's file system compares file names: case-sensitively on Linux.
Qt::CaseSensitivity fileNameCase();

// A path with the host's backslash separators turned into "/" (Qt keeps backslashes as name characters on Linux).
QString withForwardSlashes(const QString& path);

} // namespace platform
