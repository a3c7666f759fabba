#pragma once

#include "platform/FileMove.h"

#include <QString>
#include <QVersionNumber>

#include <functional>

// Placing a standalone tool into Kestrane's installation, and exporting a standalone copy from a tool that runs
// inside it. None of these shows a message; a failure comes back as one translated text.
namespace orvik {

// The version of the Qt core library in Kestrane's "bin" folder; empty when it cannot be read.
QVersionNumber kestraneQtVersion(const QString& root);

// --install-into: the program copy into the Kestrane installation at folder, then the data moved along.
bool installInto(const QString& folder, QString* error = nullptr);

// --export: a standalone copy of the running tool, with Qt's libraries and plugins from Kestrane's "bin"
// folder, its settings and its data, in folder + "/" + the tool name.
bool exportTool(const QString& folder, QString* error = nullptr);

// Kestrane's Qt is at least the one this program was built with.
bool qtCompatible(const QString& root, QString& error);

// Renames a file over whatever is at the target; copyProgram's tests make it fail on purpose.
using ReplacingMove = std::function<bool(const QString& from, const QString& to)>;

// Copies the root launcher, the executable and the tool's programFiles into Kestrane's root and "bin" folder:
// all staged as ".new" files first, then swapped in with the replaced files kept as ".old" until all are in
// place, and everything put back when a step fails. Also gives the installation the standalone settings
// file when it has none.
bool copyProgram(const QString& root, QString& error, const ReplacingMove& move = platform::moveReplacing);

} // namespace orvik
