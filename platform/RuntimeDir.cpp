/*
 * Picks the per-user runtime folder. It uses XDG_RUNTIME_DIR when that names an existing absolute
 * folder. Otherwise it makes a fallback folder in the temporary folder and returns it only after
 * an lstat check of owner and mode.
 */
#include "platform/RuntimeDir.h"

#include <QDir>
#include <QFile>
#include <QFileInfo>

#include <cerrno>
#include <sys/stat.h>
#include <unistd.h>

namespace platform {

namespace {

// A folder another user made or can enter could hold a planted lock or socket.
bool isPrivateFolder(const QByteArray& path)
{
    struct stat st {};
    return ::lstat(path.constData(), &st) == 0 && S_ISDIR(st.st_mode) && st.st_uid == ::geteuid() &&
           (st.st_mode & (S_IRWXG | S_IRWXO)) == 0;
}

} // namespace

QString userRuntimeDir()
{
    const QString xdg = qEnvironmentVariable("XDG_RUNTIME_DIR");
    if (!xdg.isEmpty() && QDir::isAbsolutePath(xdg) && QFileInfo(xdg).isDir())
        return QDir::cleanPath(xdg);

    const QString own = QDir::cleanPath(QDir::tempPath()) + "/tintrel-" + QString::number(::geteuid());
    const QByteArray encoded = QFile::encodeName(own);
    // EEXIST is accepted so a folder made on an earlier run is reused. isPrivateFolder still
    // rejects a symlink or a folder that is not private.
    if (::mkdir(encoded.constData(), 0700) != 0 && errno != EEXIST)
        return {};
    return isPrivateFolder(encoded) ? own : QString();
}

} // namespace platform
