#pragma once

#include <QString>

namespace platform {

// Renames from to to, replacing a file already at to. The file's data and its new name are on disk when
// it returns true. (QFile::rename refuses an existing target.)
bool moveReplacing(const QString& from, const QString& to);

// Moves from to to and never replaces anything already at to. Within one file system the file is renamed; across
// file systems a regular file is copied, synced to disk and found whole before from is removed (anything else is
// not opened and stays). False when it could not be moved: from is then as it was and nothing is left at to.
bool moveWithoutReplacing(const QString& from, const QString& to);

} // namespace platform
