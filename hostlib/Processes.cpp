/*
 * Looks up running processes by executable file name, reading a fresh platform process table on
 * every call. A failed read becomes an empty list, reported through ok, and lookups take their
 * matches in table order.
 */
#include "hostlib/Processes.h"

namespace kestrane::processes {

namespace {

bool matches(const Entry& entry, const QString& exeName)
{
    // Compares whole names and ignores case: "App.EXE" matches "app.exe", but "app" does not.
    return entry.exe.compare(exeName, Qt::CaseInsensitive) == 0;
}

} // namespace

QList<Entry> snapshot(bool* ok)
{
    const std::optional<QList<platform::ProcessInfo>> table = platform::processTable();
    if (ok)
        *ok = table.has_value();
    return table.value_or(QList<Entry>());
}

QHash<quint32, QString> exeByPid()
{
    QHash<quint32, QString> byPid;
    // If a pid appears twice, insert overwrites the earlier entry, so the last name wins.
    for (const Entry& e : snapshot())
        byPid.insert(e.pid, e.exe);
    return byPid;
}

quint32 firstPidOf(const QString& exeName)
{
    if (exeName.isEmpty())
        return 0;
    for (const Entry& e : snapshot())
        if (matches(e, exeName))
            return e.pid;
    return 0;
}

QList<quint32> pidsOf(const QString& exeName)
{
    QList<quint32> pids;
    if (exeName.isEmpty())
        return pids;
    for (const Entry& e : snapshot())
        if (matches(e, exeName))
            pids.append(e.pid);
    return pids;
}

bool isRunning(const QString& exeName)
{
    return firstPidOf(exeName) != 0;
}

} // namespace kestrane::processes
