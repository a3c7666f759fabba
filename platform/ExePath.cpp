#include "platform/ExePath.h"

#include <QFile>

#include <string>
#include <sys/stat.h>
#include <unistd.h>

namespace platform {

namespace {

// The kernel marks the link of an unlinked binary with this suffix.
constexpr char kDeletedMark[] = " (deleted)";

QString readExeLink(const char* link)
{
    std::string target(256, '\0');
    for (;;) {
        const ssize_t n = ::readlink(link, target.data(), target.size());
        if (n < 0)
            return {};
        if (static_cast<size_t>(n) < target.size()) {
            target.resize(static_cast<size_t>(n));
            break;
        }
        target.resize(target.size() * 2);
    }
    // Strip the mark only when no file of the marked name exists (a file may really be called so).
    struct stat st;
    const size_t mark = sizeof(kDeletedMark) - 1;
    if (target.size() > mark && target.compare(target.size() - mark, mark, kDeletedMark) == 0 &&
        ::lstat(target.c_str(), &st) != 0)
        target.resize(target.size() - mark);
    return QFile::decodeName(QByteArray::fromStdString(target));
}

} // namespace

QString executablePath()
{
    return readExeLink("/proc/self/exe");
}

QString executablePathOf(qint64 pid)
{
    const std::string link = "/proc/" + std::to_string(pid) + "/exe";
    return readExeLink(link.c_str());
}

} // namespace platform
