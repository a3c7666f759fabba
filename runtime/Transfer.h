#pragma once

#include <QJsonObject>
#include <QList>
#include <QString>
#include <QStringList>

// Moving or copying the user's data into another installation without destroying what is already there:
// identical files are not duplicated, other clashes get free names, and the JSON files named in the tool's
// mergeFiles are merged entry by entry.
namespace orvik {

// One folder to move or copy.
struct Transfer {
    QString src;
    QString dst;             // created as needed
    QStringList nameFilters; // empty: every file of the whole tree; else only matching files directly in src
};

// The outcome of transferTree runs; start with a default-constructed one.
struct TreeStats {
    int files = 0;      // moved or copied
    int renamed = 0;    // went to a free " (n)" name
    int merged = 0;     // JSON files merged into an existing target
    int identical = 0;  // not transferred: the target holds the same bytes
    QStringList failed; // native paths of source files that could not be moved or copied
};

// Copies source to target, replacing a file already there, and creates the target's folder. False when
// source is no readable file or an existing target cannot be removed; a target that is the source itself is
// left as it is.
bool copyOver(const QString& source, const QString& target);

// object without its "name".
QJsonObject withoutName(QJsonObject object);

// What travels from one installation to another, in order: the data folder, the own files matching the tool's
// ownFilePatterns, and each of its ownFolders; only those holding at least one file.
QList<Transfer> dataTransfers(const QString& sourceRoot, const QString& sourceOwn, const QString& targetRoot,
                              const QString& targetOwn);

// Moves (move) or copies the regular files of src into dst; the counts and failures add into stats. After a
// move of a whole tree, the sub-folders it emptied are removed.
void transferTree(const QString& src, const QString& dst, bool move, TreeStats& stats,
                  const QStringList& nameFilters = {});

// Merges the array of named objects under key in the JSON file source into the one in target and saves target.
// False, leaving target as it was, when either file is no JSON object, source's key holds no array of objects,
// target's key holds something other than an array, or the save fails.
bool mergeJsonFile(const QString& source, const QString& target, const QString& key);

} // namespace orvik
