/*
 * Works out where the tool and the Kestrane host live on disk, using the running executable's
 * path, the registry store and the ToolInfo saved by setToolInfo. Every location is computed again
 * on each call from exeFile. Each one passes through clean and is joined with below, so an unknown
 * folder gives an empty string, not a path under the file system's root. toolRoot, insideKestrane
 * and ownDir build on one another. integratedIn, dataDir, settingsPath and rootLauncher read the
 * stored ToolInfo, so setToolInfo has to run first for them to give real names.
 */
#include "runtime/Install.h"

#include "hostlib/Processes.h"
#include "hostlib/RegistryHelper.h"
#include "platform/ExePath.h"
#include "platform/FileNames.h"

#include <QDir>
#include <QFileInfo>

namespace orvik {

namespace {

// Overwritten as a whole by setToolInfo. Every lookup that uses the name, the data folder or the
// file lists reads this copy.
ToolInfo g_info;

bool isBinFolder(const QString& dir)
{
    // Only the last path component is compared. So "C:/Tools/BIN" counts and "C:/bin/x" does not,
    // and an empty dir has an empty name and gives false.
    return QFileInfo(dir).fileName().compare(QLatin1String("bin"), Qt::CaseInsensitive) == 0;
}

// name in folder; empty when the folder is unknown, so that nothing lands in the file system's root.
QString below(const QString& folder, const QString& name)
{
    if (folder.isEmpty())
        return {};
    // Example: below("C:/K", "bin") gives "C:/K/bin", and below("C:/", "bin") gives "C:/bin"
    // without a doubled slash. An empty folder stays empty through nested calls such as binFile's.
    return folder.endsWith(QLatin1Char('/')) ? folder + name : folder + QLatin1Char('/') + name;
}

const QString kKestrane = QStringLiteral("Kestrane");

} // namespace

QString binFile(const QString& root, const QString& baseName)
{
    return below(below(root, QStringLiteral("bin")), platform::executableFileName(baseName));
}

QString rootLauncher(const QString& root)
{
    return below(root, platform::rootLauncherFileName(g_info.name));
}

void setToolInfo(const ToolInfo& info)
{
    g_info = info;
}

const ToolInfo& toolInfo()
{
    return g_info;
}

QString clean(const QString& path)
{
    // QDir::cleanPath resolves "." and ".." and collapses doubled separators. The loop then strips
    // trailing slashes only from texts longer than three characters, which keeps a drive root like
    // "C:/" intact.
    QString out = QDir::cleanPath(platform::withForwardSlashes(path.trimmed()));
    while (out.size() > 3 && out.endsWith(QLatin1Char('/')))
        out.chop(1);
    return out;
}

bool samePath(const QString& a, const QString& b)
{
    const Qt::CaseSensitivity cs = platform::fileNameCase();
    // canonicalFilePath is empty for a path that does not exist. So links are resolved only when
    // both sides exist, and otherwise the cleaned texts are compared.
    const QString ca = QFileInfo(a).canonicalFilePath();
    const QString cb = QFileInfo(b).canonicalFilePath();
    if (!ca.isEmpty() && !cb.isEmpty())
        return ca.compare(cb, cs) == 0;
    return clean(a).compare(clean(b), cs) == 0;
}

bool insideOrSame(const QString& path, const QString& folder)
{
    const Qt::CaseSensitivity cs = platform::fileNameCase();
    const QString cp = QFileInfo(path).canonicalFilePath();
    const QString cf = QFileInfo(folder).canonicalFilePath();
    // A missing path or folder has no canonical form and never counts as inside.
    if (cp.isEmpty() || cf.isEmpty())
        return false;
    // A root folder already ends with its separator: everything lies below it.
    const QString prefix = cf.endsWith(QLatin1Char('/')) ? cf : cf + QLatin1Char('/');
    // Adding the separator keeps "/a/bc" from counting as inside "/a/b".
    return cp.compare(cf, cs) == 0 || cp.startsWith(prefix, cs);
}

QString exeFile()
{
    return clean(platform::executablePath());
}

QString exeDir()
{
    const QString exe = exeFile();
    return exe.isEmpty() ? QString() : clean(QFileInfo(exe).absolutePath());
}

QString toolRoot()
{
    const QString dir = exeDir();
    // Example: "/opt/K/bin/Tool" gives exeDir "/opt/K/bin" and toolRoot "/opt/K", while
    // "/home/u/Tool" gives "/home/u" for both.
    return isBinFolder(dir) ? clean(QFileInfo(dir).absolutePath()) : dir;
}

bool insideKestrane()
{
    // A standalone tool may also run from a "bin" folder; only the Kestrane program beside it
    // marks an installation.
    return isBinFolder(exeDir()) && QFileInfo::exists(binFile(toolRoot(), kKestrane));
}

bool integratedIn(const QString& root)
{
    const QString r = clean(root);
    if (r.isEmpty())
        return false;
    // isFile, not exists, so a folder bearing the tool's name in bin does not count.
    return QFileInfo(binFile(r, g_info.name)).isFile();
}

QString dataDir()
{
    return g_info.dataFolder.isEmpty() ? QString() : below(toolRoot(), g_info.dataFolder);
}

QString settingsPath()
{
    // The settings file follows ownDir, so it sits in the tool's own folder once the tool runs
    // inside Kestrane.
    return below(ownDir(), g_info.name + QStringLiteral(".json"));
}

QString ownDir()
{
    return insideKestrane() ? below(toolRoot(), g_info.name) : toolRoot();
}

bool kestraneRunning()
{
    return kestrane::processes::isRunning(platform::executableFileName(kKestrane));
}

QString kestraneRoot()
{
    const std::optional<QString> stored =
        kestrane::registry::getString(QStringLiteral("Software\\Kestrane"), QStringLiteral("InstallPath"));
    if (!stored)
        return QString();
    // A relative folder would depend on where the program was started from: not an installation.
    const QString root = clean(*stored);
    if (root.isEmpty() || !QFileInfo(root).isAbsolute())
        return QString();
    // The stored folder counts only when the Kestrane program is actually in its bin folder.
    return QFileInfo::exists(binFile(root, kKestrane)) ? root : QString();
}

QString expandRoot(const QString& text, const QString& root)
{
    // An explicit root wins over the registry. If every source is empty, the placeholder is
    // replaced with nothing, so "%KestraneRoot%/data" becomes "/data".
    QString chosen = clean(root.isEmpty() ? kestraneRoot() : root);
    if (chosen.isEmpty() && insideKestrane())
        chosen = toolRoot();
    return platform::withForwardSlashes(
        QString(text).replace(QStringLiteral("%KestraneRoot%"), chosen, Qt::CaseInsensitive));
}

} // namespace orvik
