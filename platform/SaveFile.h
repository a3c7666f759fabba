#pragma once

#include <QByteArray>

class QSaveFile;

namespace platform {

// Commits an open save file only once everything written to it has reached the file. Qt 6.4's QSaveFile::commit
// overlooks a buffered write that fails when it is flushed (a full disk) and puts the cut file in place of the
// old one; here the old file stays and the save file keeps the error.
bool commitWhole(QSaveFile& file);

// Writes bytes into an open save file and commits it with commitWhole: true only when every byte is in place.
bool writeWhole(QSaveFile& file, const QByteArray& bytes);

} // namespace platform
