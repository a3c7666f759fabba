#pragma once

#include <QString>

class QFile;

namespace platform {

// Opens path for appending (created when missing) so that several processes can append to it at once: every
// write lands whole at the file's current end, whoever wrote last. file takes over the handle; on failure
// it stays closed.
bool openSharedAppend(QFile& file, const QString& path);

// Whether the open file is still the file at path: false once another process renamed or removed it.
bool isStillAt(const QFile& file, const QString& path);

} // namespace platform
