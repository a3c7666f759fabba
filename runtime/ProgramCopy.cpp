/*
 * Copies the tool's program files into a Kestrane installation, and exports a tool running inside
 * Kestrane to a standalone folder. copyProgram works in two phases. It first copies every file to
 * a ".new" name beside its target, then swaps each one in, moving an existing target to ".old"
 * first. If the first phase fails, the ".new" files are removed; if a swap fails, rollBack
 * restores the earlier targets. installInto adds the location and Qt checks before copyProgram and
 * moves the data afterward. exportTool copies the launcher, program, Qt libraries, plugins,
 * settings and data out of the installation.
 */
#include "runtime/ProgramCopy.h"

#include "kit/Localize.h"
#include "platform/QtLibraries.h"
#include "runtime/BuildInfo.h"
#include "runtime/Install.h"
#include "runtime/Transfer.h"

#include <QDir>
#include <QDirIterator>
#include <QFile>
#include <QFileInfo>

namespace orvik {

namespace {

// Suffixes for the staged copy and for the previous file set aside during the swap.
const QString kNew = QStringLiteral(".new");
const QString kOld = QStringLiteral(".old");

// One program file and where it goes; hadPrevious: the swap replaced a file that was there.
struct ProgramFile {
    QString source;
    QString target;
    bool hadPrevious = false;
};

QString native(const QString& path)
{
    return QDir::toNativeSeparators(path);
}

QString copyError(const QString& source, const QString& target)
{
    return L("Could not copy:\n%1\n->\n%2").arg(native(source), native(target));
}

bool taken(const QString& path)
{
    const QFileInfo info(path);
    // A dangling link reports exists() false but still occupies the name, so isSymLink counts it
    // too.
    return info.exists() || info.isSymLink();
}

QString settingsFileIn(const QString& folder)
{
    // Example: folder "/opt/K/Tool" with the name "Tool" gives "/opt/K/Tool/Tool.json".
    return folder + QLatin1Char('/') + toolInfo().name + QStringLiteral(".json");
}

QList<ProgramFile> programFiles(const QString& root)
{
    const ToolInfo& info = toolInfo();
    // The launcher comes first and the executable second. The launcher is taken from the current
    // tool root; the extra programFiles come from beside the executable and go into root's bin.
    QList<ProgramFile> files{{rootLauncher(toolRoot()), rootLauncher(root)}, {exeFile(), binFile(root, info.name)}};
    for (const QString& f : info.programFiles)
        files.append({exeDir() + QLatin1Char('/') + f, root + QStringLiteral("/bin/") + f});
    return files;
}

// Puts the installation back as it was before the swap of file i, and names the ".old" files that had to be
// kept because they could not be moved back: they are then the only copy of the old program.
QString rollBack(const QList<ProgramFile>& files, qsizetype i, const ReplacingMove& move)
{
    // i is the file whose swap failed. Files before i are fully swapped, file i may already be at
    // ".old", and files after i exist only as ".new" copies.
    QStringList kept;
    const auto restore = [&](const ProgramFile& f) {
        if (!move(f.target + kOld, f.target))
            kept.append(f.target + kOld);
    };
    // File i is restored only if its ".old" was made and the target name is free, meaning the
    // failure came on the second move.
    if (files[i].hadPrevious && !taken(files[i].target))
        restore(files[i]);
    // Earlier files get their previous version back, or are deleted when there was none before.
    for (qsizetype j = 0; j < i; ++j) {
        if (files[j].hadPrevious)
            restore(files[j]);
        else
            QFile::remove(files[j].target);
    }
    // Example with three files and i = 1: the ".new" copies of files 1 and 2 are removed. The
    // ".old" of files 0 and 1 are removed unless they are now the only copy left.
    for (qsizetype j = 0; j < files.size(); ++j) {
        if (j >= i)
            QFile::remove(files[j].target + kNew);
        if (j <= i && !kept.contains(files[j].target + kOld))
            QFile::remove(files[j].target + kOld);
    }
    QString error = copyError(files[i].source, files[i].target);
    if (!kept.isEmpty()) {
        QStringList shown;
        for (const QString& k : kept)
            shown.append(native(k));
        error += QLatin1Char('\n') + L("The previous file was kept as %1.").arg(shown.join(QStringLiteral(", ")));
    }
    return error;
}

// The regular files of a plugin folder at any depth, hidden ones and folder links left out.
QStringList pluginFiles(const QString& folder)
{
    QStringList files;
    // Without FollowSymlinks, the iterator does not descend into linked folders, and QDir::Files
    // without Hidden skips hidden files.
    QDirIterator it(folder, QDir::Files, QDirIterator::Subdirectories);
    while (it.hasNext()) {
        const QString path = it.next();
        if (it.fileInfo().isFile())
            files.append(path);
    }
    return files;
}

bool exportFailure(QString* error, const QString& text)
{
    // error may be null. The result is always false, so callers can return it directly.
    if (error)
        *error = text;
    return false;
}

// The export folder would be Kestrane's root or lie in it.
bool insideHost(const QString& target, const QString& exportDir, const QString& root)
{
    // The case-insensitive prefix test catches a target inside root even when the folders do not
    // exist yet, because insideOrSame needs both folders to exist.
    return samePath(target, root) || insideOrSame(target, root) ||
           target.startsWith(clean(root) + QLatin1Char('/'), Qt::CaseInsensitive) || samePath(exportDir, root) ||
           insideOrSame(exportDir, root);
}

} // namespace

QVersionNumber kestraneQtVersion(const QString& root)
{
    return platform::qtCoreVersionIn(root + QStringLiteral("/bin"));
}

bool qtCompatible(const QString& root, QString& error)
{
    const QVersionNumber host = kestraneQtVersion(root);
    // Without a readable host version, compatibility cannot be shown and the move stops.
    if (host.isNull()) {
        error = L("The Qt version of Kestrane could not be determined:\n%1")
                    .arg(native(root + QStringLiteral("/bin/") + platform::qtCoreLibraryName()));
        return false;
    }
    const QString required = builtQtVersion();
    // Example: a build for Qt 6.5.3 refuses a Kestrane with 6.5.0 but accepts 6.5.3 or 6.6.0.
    if (QVersionNumber::fromString(required) > host) {
        error = L("Kestrane uses Qt %1, %2 needs Qt %3. Please update Kestrane first.")
                    .arg(host.toString(), toolInfo().name, required);
        return false;
    }
    return true;
}

bool copyProgram(const QString& root, QString& error, const ReplacingMove& move)
{
    QList<ProgramFile> files = programFiles(root);
    // Phase one: a missing source counts as a failure. All ".new" files so far are removed,
    // including a possibly partial one for file i.
    for (qsizetype i = 0; i < files.size(); ++i) {
        if (QFileInfo::exists(files[i].source) && copyOver(files[i].source, files[i].target + kNew))
            continue;
        for (qsizetype j = 0; j <= i; ++j)
            QFile::remove(files[j].target + kNew);
        error = copyError(files[i].source, files[i].target);
        return false;
    }
    for (qsizetype i = 0; i < files.size(); ++i) {
        ProgramFile& f = files[i];
        // A leftover ".old" from an earlier run is removed so the set-aside move gets a free name.
        QFile::remove(f.target + kOld);
        f.hadPrevious = taken(f.target);
        // Phase two for each file: the old target goes to ".old", then ".new" goes to the target.
        // Either failure hands this index to rollBack.
        if ((f.hadPrevious && !move(f.target, f.target + kOld)) || !move(f.target + kNew, f.target)) {
            error = rollBack(files, i, move);
            return false;
        }
    }
    // The previous versions are deleted only after every swap succeeded.
    for (const ProgramFile& f : files)
        QFile::remove(f.target + kOld);
    const QString own = root + QLatin1Char('/') + toolInfo().name;
    // Creates root/name, the tool's own folder in Kestrane, even when there is no settings file to
    // copy.
    QDir().mkpath(own);
    // A settings file already in the installation is never replaced.
    const QString settings = settingsFileIn(toolRoot());
    if (QFileInfo::exists(settings) && !taken(settingsFileIn(own)))
        copyOver(settings, settingsFileIn(own));
    return true;
}

bool installInto(const QString& folder, QString* error)
{
    QString local;
    // err refers to the caller's string, or to a local one when error is null, so every check
    // below writes to one place.
    QString& err = error ? *error : local;
    const QString root = clean(folder);
    const QString name = toolInfo().name;
    if (root.isEmpty() || !QFileInfo::exists(binFile(root, QStringLiteral("Kestrane")))) {
        err = L("No Kestrane found in %1.").arg(native(root));
        return false;
    }
    // Installing into the folder it already runs from would copy the program onto itself.
    if (samePath(toolRoot(), root)) {
        err = L("%1 already runs from this Kestrane folder.").arg(name);
        return false;
    }
    if (!qtCompatible(root, err) || !copyProgram(root, err))
        return false;
    const QList<Transfer> transfers = dataTransfers(toolRoot(), toolRoot(), root, root + QLatin1Char('/') + name);
    // Stops at the first transfer with failures and reports its first failed path. Transfers done
    // before it are not undone.
    for (const Transfer& t : transfers) {
        TreeStats stats;
        transferTree(t.src, t.dst, true, stats, t.nameFilters);
        if (!stats.failed.isEmpty()) {
            err = L("Some files could not be moved:\n%1").arg(stats.failed.first());
            return false;
        }
    }
    return true;
}

bool exportTool(const QString& folder, QString* error)
{
    // Built once on the first call. Only the libraries actually present in Kestrane's bin are
    // copied.
    static const QStringList dlls = platform::qtRuntimeLibraries();
    static const QStringList pluginDirs = {QStringLiteral("platforms"), QStringLiteral("styles"),
                                           QStringLiteral("imageformats"), QStringLiteral("iconengines"),
                                           QStringLiteral("generic")};
    const QString root = toolRoot();
    const QString name = toolInfo().name;
    // Export needs the installation layout: the launcher in root, and the program and Qt files in
    // root's bin.
    if (!insideKestrane())
        return exportFailure(error, L("This program does not run from a Kestrane folder."));
    if (folder.trimmed().isEmpty())
        return exportFailure(error, L("No target folder given."));
    // A relative folder names a place below the caller's working folder: the checks below need where it lies.
    const QString target = clean(QFileInfo(clean(folder)).absoluteFilePath());
    const QString out = target + QLatin1Char('/') + name;
    // Both the target and the export folder are checked, so neither may be Kestrane's root or lie
    // inside it.
    if (insideHost(target, out, root)) {
        return exportFailure(
            error, L("The target folder lies inside this Kestrane folder:\n%1\nPlease choose a folder outside of it.")
                       .arg(native(target)));
    }
    const QString outBin = out + QStringLiteral("/bin");
    // mkpath creates out together with out/bin.
    if (!QDir().mkpath(outBin))
        return exportFailure(error, L("The target folder could not be created:\n%1").arg(native(out)));

    // (source, target, the target as the message names it)
    struct Copy {
        QString source;
        QString target;
        QString shown;
    };
    // shown differs from target only for the extra files and the libraries, whose error names the
    // bin folder instead of the file.
    QList<Copy> copies{{rootLauncher(root), rootLauncher(out), rootLauncher(out)},
                       {binFile(root, name), binFile(out, name), binFile(out, name)}};
    for (const QString& f : toolInfo().programFiles + toolInfo().exportFiles)
        copies.append({exeDir() + QLatin1Char('/') + f, outBin + QLatin1Char('/') + f, outBin});
    const QString rootBin = root + QStringLiteral("/bin");
    for (const QString& lib : dlls) {
        if (QFileInfo::exists(rootBin + QLatin1Char('/') + lib))
            copies.append({rootBin + QLatin1Char('/') + lib, outBin + QLatin1Char('/') + lib, outBin});
    }
    for (const QString& dir : pluginDirs) {
        const QString plugins = rootBin + QLatin1Char('/') + dir;
        if (!QFileInfo(plugins).isDir())
            continue;
        for (const QString& file : pluginFiles(plugins)) {
            // Each plugin keeps its path below its category; for example
            // rootBin/imageformats/a/b.dll goes to outBin/imageformats/a/b.dll.
            const QString to =
                outBin + QLatin1Char('/') + dir + QLatin1Char('/') + QDir(plugins).relativeFilePath(file);
            copies.append({file, to, to});
        }
    }
    // The first failed copy ends the export; files already copied stay in the target.
    for (const Copy& c : copies) {
        if (!copyOver(c.source, c.target))
            return exportFailure(error, copyError(c.source, c.shown));
    }

    // Settings are read from the tool's own folder inside Kestrane and written to the export root,
    // where a standalone ownDir finds them. A failed settings copy is ignored.
    const QString settings = settingsFileIn(root + QLatin1Char('/') + name);
    if (QFileInfo::exists(settings))
        copyOver(settings, settingsFileIn(out));

    for (const Transfer& t : dataTransfers(root, root + QLatin1Char('/') + name, out, out)) {
        TreeStats stats;
        // Passes false where installInto passes true. The first failure ends the export, naming
        // the failed path and the transfer's target.
        transferTree(t.src, t.dst, false, stats, t.nameFilters);
        if (!stats.failed.isEmpty())
            return exportFailure(error, copyError(stats.failed.first(), t.dst));
    }
    return true;
}

} // namespace orvik
