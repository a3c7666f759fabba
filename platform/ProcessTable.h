#pragma once

#include <QList>
#include <QString>
#include <QtGlobal>

#include <optional>

namespace platform {

// One running process as the process table shows it.
struct ProcessInfo {
    quint32 pid = 0;
    quint32 parentPid = 0;
    QString exe; // the executable's file name, no folder
};

// The processes running now, in ascending id order; nothing when the process table cannot be read.
// The file name is the executable's real one (not the kernel's 15-character short name); a process
// whose executable cannot be read (a kernel thread, another user's process) shows its short name.
std::optional<QList<ProcessInfo>> processTable();

} // namespace platform
