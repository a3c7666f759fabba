#pragma once

#include "platform/ProcessTable.h"

#include <QHash>
#include <QList>
#include <QString>
#include <QtGlobal>

// The machine's running processes, looked up by executable file name. Every call takes a fresh snapshot.
namespace kestrane::processes {

// One running process: pid, parentPid and exe (the executable's file name, no folder).
using Entry = platform::ProcessInfo;

// The running processes in snapshot order; ok (when given) tells whether the snapshot could be taken.
QList<Entry> snapshot(bool* ok = nullptr);
QHash<quint32, QString> exeByPid();

// Names match whole and without regard to case; an empty name matches nothing and takes no snapshot.
quint32 firstPidOf(const QString& exeName);
QList<quint32> pidsOf(const QString& exeName);
bool isRunning(const QString& exeName);

} // namespace kestrane::processes
