#include "runtime/Transfer.h"

#include "platform/FileMove.h"
#include "platform/SaveFile.h"
#include "runtime/Install.h"

#include <QDir>
#include <QDirIterator>
#include <QFile>
#include <QFileInfo>
#include <QJsonArray>
#include <QJsonDocument>
#include <QSaveFile>
#include <QSet>

#include <algorithm>
#include <optional>

namespace orvik {

namespace {

constexpr qint64 kCompareBlock = 1048576;

// Also true for a link that points nowhere: a name that is taken all the same.
bool taken(const QString& path)
{
    const QFileInfo info(path);
    return info.exists() || info.isSymLink();
}

// The regular files of dir (hidden ones included; FIFOs, sockets and devices never), at any depth when
// recursive. Folder links are not followed.
QStringList regularFiles(const QString& dir, const QStringList& nameFilters, bool recursive)
{
    QStringList files;
    QDirIterator it(dir, nameFilters, QDir::Files | QDir::Hidden,
                    recursive ? QDirIterator::Subdirectories : QDirIterator::NoIteratorFlags);
    while (it.hasNext()) {
        const QString path = it.next();
        if (it.fileInfo().isFile())
            files.append(path);
    }
    return files;
}

bool holdsFile(const QString& dir, const QStringList& nameFilters, bool recursive)
{
    return QFileInfo(dir).isDir() && !regularFiles(dir, nameFilters, recursive).isEmpty();
}

std::optional<QJsonObject> readObject(const QString& path)
{
    if (!QFileInfo(path).isFile())
        return std::nullopt;
    QFile file(path);
    if (!file.open(QIODevice::ReadOnly))
        return std::nullopt;
    QJsonParseError error;
    const QJsonDocument doc = QJsonDocument::fromJson(file.readAll(), &error);
    if (error.error != QJsonParseError::NoError || !doc.isObject())
        return std::nullopt;
    return doc.object();
}

bool isArrayOfObjects(const QJsonValue& value)
{
    if (!value.isArray())
        return false;
    const QJsonArray array = value.toArray();
    return std::all_of(array.begin(), array.end(), [](const QJsonValue& v) { return v.isObject(); });
}

QString nameOf(const QJsonValue& element)
{
    return element.toObject().value(QLatin1String("name")).toString();
}

// candidate is name itself or name followed by " (n)" with a whole number n.
bool isNameOrNumbered(const QString& candidate, const QString& name)
{
    if (candidate == name)
        return true;
    const QString open = name + QStringLiteral(" (");
    if (!candidate.startsWith(open) || !candidate.endsWith(QLatin1Char(')')))
        return false;
    const QString number = candidate.mid(open.size(), candidate.size() - open.size() - 1);
    return !number.isEmpty() && std::all_of(number.begin(), number.end(), [](QChar c) { return c >= '0' && c <= '9'; });
}

// Appends s to a unless an element of the same name (or a numbered variant of it) holds the same content; a
// clash of names gives s the first free "name (n)".
void mergeElement(QJsonObject s, QJsonArray& a, QSet<QString>& names)
{
    const QString sName = s.value(QLatin1String("name")).toString();
    const QJsonObject content = withoutName(s);
    bool nameTaken = false;
    for (const QJsonValue& d : a) {
        const QString dName = nameOf(d);
        nameTaken = nameTaken || dName == sName;
        if (isNameOrNumbered(dName, sName) && withoutName(d.toObject()) == content)
            return;
    }
    if (nameTaken) {
        for (int n = 2;; ++n) {
            const QString candidate = QStringLiteral("%1 (%2)").arg(sName, QString::number(n));
            if (!names.contains(candidate)) {
                s.insert(QLatin1String("name"), candidate);
                break;
            }
        }
    }
    names.insert(s.value(QLatin1String("name")).toString());
    a.append(s);
}

// The array key under which the file at rel (relative to the transfer's source) merges; the last entry wins.
QString mergeKeyFor(const QString& rel)
{
    QString key;
    for (const QString& entry : toolInfo().mergeFiles) {
        const qsizetype colon = entry.indexOf(QLatin1Char(':'));
        if (colon > 0 && entry.left(colon).compare(rel, Qt::CaseInsensitive) == 0)
            key = entry.mid(colon + 1);
    }
    return key;
}

// Both are regular files with the same bytes; a special file is never opened.
bool sameBytes(const QString& a, const QString& b)
{
    const QFileInfo ia(a);
    const QFileInfo ib(b);
    if (!ia.isFile() || !ib.isFile() || ia.size() != ib.size())
        return false;
    QFile fa(a);
    QFile fb(b);
    if (!fa.open(QIODevice::ReadOnly) || !fb.open(QIODevice::ReadOnly))
        return false;
    while (!fa.atEnd()) {
        // A read that brings nothing before the end (an I/O error, a file shorter than its size says) would
        // otherwise compare two empty blocks for ever.
        const QByteArray block = fa.read(kCompareBlock);
        if (block.isEmpty() || block != fb.read(kCompareBlock))
            return false;
    }
    return true;
}

// The first "base (n).suffix" beside path at which nothing exists.
QString freeName(const QString& path)
{
    const QFileInfo info(path);
    const QString suffix = info.suffix().isEmpty() ? QString() : QLatin1Char('.') + info.suffix();
    const QString base = info.suffix().isEmpty() ? info.fileName() : info.completeBaseName();
    for (int n = 2;; ++n) {
        const QString candidate =
            QStringLiteral("%1/%2 (%3)%4").arg(info.absolutePath(), base, QString::number(n), suffix);
        if (!taken(candidate))
            return candidate;
    }
}

// Removes the folders below src that are empty at their turn, deepest first; src itself stays.
void removeEmptyFolders(const QString& src)
{
    QStringList folders;
    QDirIterator it(src, QDir::Dirs | QDir::Hidden | QDir::NoDotAndDotDot | QDir::NoSymLinks,
                    QDirIterator::Subdirectories);
    while (it.hasNext())
        folders.append(it.next());
    std::stable_sort(folders.begin(), folders.end(),
                     [](const QString& a, const QString& b) { return a.size() > b.size(); });
    for (const QString& folder : folders)
        QDir().rmdir(folder);
}

} // namespace

bool copyOver(const QString& source, const QString& target)
{
    QDir().mkpath(QFileInfo(target).absolutePath());
    // Checked first so that a missing source does not cost the target.
    if (!QFileInfo(source).isFile())
        return false;
    if (taken(target)) {
        if (samePath(source, target))
            return true;
        if (!QFile::remove(target))
            return false;
    }
    return QFile::copy(source, target);
}

QJsonObject withoutName(QJsonObject object)
{
    object.remove(QLatin1String("name"));
    return object;
}

QList<Transfer> dataTransfers(const QString& sourceRoot, const QString& sourceOwn, const QString& targetRoot,
                              const QString& targetOwn)
{
    const ToolInfo& info = toolInfo();
    QList<Transfer> transfers;
    if (!info.dataFolder.isEmpty()) {
        const QString data = sourceRoot + QLatin1Char('/') + info.dataFolder;
        if (holdsFile(data, {}, true))
            transfers.append({data, targetRoot + QLatin1Char('/') + info.dataFolder, {}});
    }
    if (!info.ownFilePatterns.isEmpty() && holdsFile(sourceOwn, info.ownFilePatterns, false))
        transfers.append({sourceOwn, targetOwn, info.ownFilePatterns});
    for (const QString& folder : info.ownFolders) {
        const QString own = sourceOwn + QLatin1Char('/') + folder;
        if (holdsFile(own, {}, true))
            transfers.append({own, targetOwn + QLatin1Char('/') + folder, {}});
    }
    return transfers;
}

void transferTree(const QString& src, const QString& dst, bool move, TreeStats& stats, const QStringList& nameFilters)
{
    const QDir source(src);
    // Listed before anything moves, so that files arriving in a target below src are not walked again.
    const QStringList files = regularFiles(src, nameFilters, nameFilters.isEmpty());
    for (const QString& file : files) {
        const QString rel = source.relativeFilePath(file);
        QString target = dst + QLatin1Char('/') + rel;
        QDir().mkpath(QFileInfo(target).absolutePath());
        if (taken(target)) {
            // The target folder reaches the source through a link: the file is already there, and removing the
            // "other" copy would remove the only one.
            if (samePath(file, target)) {
                ++stats.identical;
                continue;
            }
            const QString key = mergeKeyFor(rel);
            if (!key.isEmpty() && mergeJsonFile(file, target, key)) {
                ++stats.merged;
                if (move)
                    QFile::remove(file);
                continue;
            }
            if (sameBytes(file, target)) {
                ++stats.identical;
                if (move)
                    QFile::remove(file);
                continue;
            }
            target = freeName(target);
            ++stats.renamed;
        }
        if (move ? platform::moveWithoutReplacing(file, target) : QFile::copy(file, target))
            ++stats.files;
        else
            stats.failed.append(QDir::toNativeSeparators(file));
    }
    if (move && nameFilters.isEmpty())
        removeEmptyFolders(src);
}

bool mergeJsonFile(const QString& source, const QString& target, const QString& key)
{
    const std::optional<QJsonObject> from = readObject(source);
    std::optional<QJsonObject> into = readObject(target);
    if (!from || !into)
        return false;
    // Anything else would be reported merged while nothing was taken over, or would overwrite the target's value.
    const QJsonValue incoming = from->value(key);
    const QJsonValue present = into->value(key);
    if (!isArrayOfObjects(incoming) || !(present.isArray() || present.isUndefined()))
        return false;

    QJsonArray merged = present.toArray();
    QSet<QString> names;
    for (const QJsonValue& d : merged) {
        if (d.isObject())
            names.insert(nameOf(d));
    }
    for (const QJsonValue& s : incoming.toArray())
        mergeElement(s.toObject(), merged, names);
    into->insert(key, merged);

    QSaveFile save(target);
    return save.open(QIODevice::WriteOnly) &&
           platform::writeWhole(save, QJsonDocument(*into).toJson(QJsonDocument::Indented));
}

} // namespace orvik
