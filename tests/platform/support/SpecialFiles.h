#pragma once

// Special files for tests of walks that must never open them. Header-only, like RunningCopy.h.
#include <QFile>
#include <QString>

#include <sys/stat.h>

namespace testsupport {

// A FIFO at path; opening it for reading would block until a writer comes.
inline bool makeFifo(const QString& path)
{
    return ::mkfifo(QFile::encodeName(path).constData(), 0600) == 0;
}

} // namespace testsupport
