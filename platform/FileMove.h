#pragma once

#include <QString>

namespace platform {

// Renames from to to, replacing a file already at to. The file's data and its new name are on disk when
// it returns true. (QFile::rename refuses an existing target.)
bool moveReplacing(const QString& from, const QString& to);

} // namespace platform
