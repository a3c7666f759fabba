/*
 * Builds a snapshot of the running processes from /proc. Numeric folder names give the ids, and
 * each id's stat file gives its parent and short name. When the executable link is readable, its
 * file name replaces the short name. A process that ends between the listing and its stat read is
 * left out.
 */
#include "platform/ProcessTable.h"

#include "platform/ExePath.h"

#include <QFile>
#include <QFileInfo>

#include <algorithm>
#include <charconv>
#include <dirent.h>
#include <string_view>

namespace platform {

namespace {

std::optional<quint32> parsePid(std::string_view text)
{
    quint32 value = 0;
    const auto [end, ec] = std::from_chars(text.data(), text.data() + text.size(), value);
    // Only all-digit names pass: "self", "123abc" or an empty name give nothing.
    if (ec != std::errc() || end != text.data() + text.size() || text.empty())
        return std::nullopt;
    return value;
}

// Reads "pid (short name) state ppid ..." from /proc/<pid>/stat. The short name may itself hold
// blanks and parentheses, so it ends at the last ")".
std::optional<ProcessInfo> readStat(quint32 pid)
{
    QFile file(QStringLiteral("/proc/%1/stat").arg(pid));
    if (!file.open(QIODevice::ReadOnly))
        return std::nullopt;
    const QByteArray stat = file.readAll();
    const qsizetype open = stat.indexOf('(');
    const qsizetype close = stat.lastIndexOf(')');
    if (open < 0 || close < open)
        return std::nullopt;
    // For "42 (a b) c) S 1 ...", close is the last ")", rest is "S 1 ...", and rest[1] = "1" is
    // the parent.
    const QList<QByteArray> rest = stat.mid(close + 1).trimmed().split(' ');
    if (rest.size() < 2)
        return std::nullopt;
    const std::optional<quint32> parent = parsePid(std::string_view(rest[1].constData(), rest[1].size()));
    if (!parent)
        return std::nullopt;
    ProcessInfo info;
    info.pid = pid;
    info.parentPid = *parent;
    info.exe = QString::fromUtf8(stat.mid(open + 1, close - open - 1));
    return info;
}

} // namespace

std::optional<QList<ProcessInfo>> processTable()
{
    DIR* proc = ::opendir("/proc");
    if (!proc)
        return std::nullopt;
    QList<quint32> pids;
    while (const dirent* entry = ::readdir(proc)) {
        if (const std::optional<quint32> pid = parsePid(entry->d_name))
            pids.append(*pid);
    }
    ::closedir(proc);
    // readdir does not list by id, so the ids are sorted here.
    std::sort(pids.begin(), pids.end());

    QList<ProcessInfo> table;
    for (const quint32 pid : pids) {
        std::optional<ProcessInfo> info = readStat(pid); // gone since the listing: skipped
        if (!info)
            continue;
        const QString exe = executablePathOf(pid);
        if (!exe.isEmpty())
            info->exe = QFileInfo(exe).fileName();
        table.append(*info);
    }
    return table;
}

} // namespace platform
