#pragma once

#include <QString>
#include <QStringList>

// Retention of a camera's stills and recordings: files named "<camera>-<yyMMdd>-<HHmm[ss]>[ (n)].png|mp4" in one
// folder; after a new one is saved only the newest few of its kind stay, the older ones go to the trash.
namespace kestrane {

// Whether fileName (no folder) is such a file. kind gets "<camera>.<suffix>" in lower case, order the 15-digit
// key (date, time with seconds, three-digit counter) that sorts the files of one kind by age as text.
// Outputs that are null or a name that does not match leave them untouched.
bool auxRecordingKey(const QString& fileName, QString* kind = nullptr, QString* order = nullptr);

// Keeps the saved file at path and the keep - 1 newest other files of its kind in its folder; moves the rest
// to the trash, never deleting anything. Returns the absolute paths moved, newest first; those that could
// not be moved go to failed.
QStringList keepNewestAux(const QString& path, int keep, QStringList* failed = nullptr);

} // namespace kestrane
