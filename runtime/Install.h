#pragma once

#include <QString>
#include <QStringList>

namespace orvik {

// What a tool built on the kit says about itself; filled by main() before anything else runs.
struct ToolInfo {
    QString name;                // executable, settings file, own folder under the host root
    QString version;             // shown by --version and sent in the host greeting
    QString dataFolder;          // below the tool root
    QStringList mergeFiles;      // "relative/path.json:arrayKey" merged when data moves
    QStringList ownFilePatterns; // user files of the own folder that move with the data
    QStringList ownFolders;      // sub-folders of the own folder that move with the data
    QStringList programFiles;    // further files beside the executable copied with the program
    QStringList exportFiles;     // further files copied only on export
};

void setToolInfo(const ToolInfo& info);
// Empty until the first setToolInfo.
const ToolInfo& toolInfo();

// Locations, asked afresh on every call. Forward slashes, cleaned, no trailing slash; empty when unknown.
QString exeFile();
QString exeDir();
// The executable's folder, or its parent when that folder is named "bin" (any case).
QString toolRoot();
// The program runs from the "bin" folder of a Kestrane installation.
bool insideKestrane();
// The tool's executable lies in root's "bin" folder.
bool integratedIn(const QString& root);
// The tool root and the data folder name; empty when there is none. Not created here.
QString dataDir();
QString settingsPath();
// The tool's own folder under Kestrane's root when inside Kestrane, else the tool root.
QString ownDir();
bool kestraneRunning();
// Kestrane's install folder from the registry store, or empty when it is not installed there.
QString kestraneRoot();
// text with "%KestraneRoot%" (any case) replaced by root, else Kestrane's root, else the tool root when
// running inside Kestrane, else nothing; the result has forward slashes.
QString expandRoot(const QString& text, const QString& root);

// The program named baseName in root's "bin" folder.
QString binFile(const QString& root, const QString& baseName);
// The script in root that starts the tool's program from root's "bin" folder.
QString rootLauncher(const QString& root);

// Path rules of the runtime and install code.
// Trimmed, forward slashes, "." and ".." resolved, no doubled or trailing separators.
QString clean(const QString& path);
// The two paths name the same file or folder (canonical paths when both exist, else cleaned texts).
bool samePath(const QString& a, const QString& b);
// path exists and is folder or lies below it.
bool insideOrSame(const QString& path, const QString& folder);

} // namespace orvik
