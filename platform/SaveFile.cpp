/*
 * Makes QSaveFile commits succeed only after a full write and a successful flush.
 */
#include "platform/SaveFile.h"

#include <QSaveFile>

namespace platform {

bool commitWhole(QSaveFile& file)
{
    return file.flush() && file.commit();
}

bool writeWhole(QSaveFile& file, const QByteArray& bytes)
{
    return file.write(bytes) == bytes.size() && commitWhole(file);
}

} // namespace platform
