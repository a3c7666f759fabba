#include "platform/Trash.h"

#include <QDir>
#include <QFile>
#include <QFileInfo>
#include <QStandardPaths>
#include <QStorageInfo>
#include <QTemporaryFile>

#include <cerrno>
#include <climits>
#include <cstring>
#include <sys/stat.h>
#include <unistd.h>

// QFile::moveToTrash picks the trash folder itself and then loops until it can create the file's info file:
// a name too long for that, or an info folder it cannot write to, makes it spin for ever, and a missing home
// trash makes it work in the current folder. So everything it relies on is checked here first.
namespace platform {

namespace {

QString errnoText(int code)
{
    return QString::fromLocal8Bit(std::strerror(code));
}

bool isRealDir(const QString& path)
{
    struct stat st {};
    return ::lstat(QFile::encodeName(path).constData(), &st) == 0 && S_ISDIR(st.st_mode);
}

// Creates dir (owner only) when missing; true when it is a folder afterwards.
bool ensureDir(const QString& path)
{
    if (::mkdir(QFile::encodeName(path).constData(), 0700) != 0 && errno != EEXIST)
        return false;
    return QFileInfo(path).isDir();
}

// The trash Qt uses for a file: a per-user trash at the top of another file system when there is a usable one,
// otherwise the home trash. Mirrors Qt's choice so that the folder checked is the folder used.
QString trashFolderFor(const QString& absPath)
{
    const QStorageInfo source(absPath);
    if (source.isValid() && source != QStorageInfo(QDir::home())) {
        const QString top = source.rootPath();
        const QString uid = QString::number(::getuid());
        const QString shared = top + "/.Trash";
        struct stat st {};
        if (::lstat(QFile::encodeName(shared).constData(), &st) == 0 && S_ISDIR(st.st_mode) && (st.st_mode & S_ISVTX) &&
            ensureDir(shared + '/' + uid))
            return shared + '/' + uid;
        if (ensureDir(top + "/.Trash-" + uid))
            return top + "/.Trash-" + uid;
    }
    const QString data = QStandardPaths::writableLocation(QStandardPaths::GenericDataLocation);
    if (data.isEmpty() || !QDir().mkpath(data))
        return {};
    return ensureDir(data + "/Trash") ? data + "/Trash" : QString();
}

// Creates and removes a scratch file in dir: the same kind of create Qt's info file needs.
QString createProblemIn(const QString& dir)
{
    QTemporaryFile probe(dir + "/.probe-XXXXXX");
    return probe.open() ? QString() : probe.errorString();
}

// Why the trash folder cannot take a file named name, or empty when it can.
QString trashProblem(const QString& trash, const QString& name)
{
    if (trash.isEmpty())
        return QStringLiteral("no trash folder could be set up");
    for (const char* sub : {"files", "info"}) {
        const QString dir = trash + '/' + sub;
        if (::mkdir(QFile::encodeName(dir).constData(), 0700) != 0 && errno != EEXIST)
            return QStringLiteral("cannot create %1: %2").arg(dir, errnoText(errno));
        if (!isRealDir(dir))
            return QStringLiteral("the trash is broken: %1 is not a folder").arg(dir);
        const QString problem = createProblemIn(dir);
        if (!problem.isEmpty())
            return QStringLiteral("cannot write to %1: %2").arg(dir, problem);
    }
    const QByteArray infoPath = QFile::encodeName(trash + "/info/" + name + "-0000.trashinfo");
    if (infoPath.size() >= PATH_MAX)
        return QStringLiteral("the path in the trash would be too long");
    // Some file systems allow names shorter than 255 bytes; the info file's name must still fit.
    const long nameMax = ::pathconf(QFile::encodeName(trash + "/info").constData(), _PC_NAME_MAX);
    const int extraBytes = 255 - kMaxTrashNameBytes;
    if (nameMax > 0 && QFile::encodeName(name).size() + extraBytes > nameMax)
        return QStringLiteral("the file name is too long for the trash on this file system");
    return {};
}

} // namespace

TrashResult moveToTrash(const QString& path)
{
    const QFileInfo info(QDir::cleanPath(path));
    if (!info.exists() && !info.isSymLink())
        return {false, {}, QStringLiteral("%1 does not exist").arg(path)};
    const QString absPath = info.absoluteFilePath();
    const QString name = info.fileName();
    if (name.isEmpty())
        return {false, {}, QStringLiteral("%1 cannot be moved to the trash").arg(path)};
    if (QFile::encodeName(name).size() > kMaxTrashNameBytes)
        return {false, {}, QStringLiteral("the file name is too long for the trash: %1").arg(path)};
    const QString problem = trashProblem(trashFolderFor(absPath), name);
    if (!problem.isEmpty())
        return {false, {}, problem};
    QString trashed;
    if (!QFile::moveToTrash(absPath, &trashed))
        return {false, {}, QStringLiteral("%1 could not be moved to the trash").arg(path)};
    return {true, trashed, {}};
}

} // namespace platform
