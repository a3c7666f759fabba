/*
 * Enforces how many still or recording files of one kind are kept in a folder. Each name is parsed
 * into a kind (camera plus suffix) and a fixed-width order key. After a file is saved, the other
 * files of its kind are sorted newest first, and those beyond the keep count are moved to the
 * trash one by one, with successes and failures reported separately.
 */
#include "hostlib/Stills.h"

#include "platform/Trash.h"

#include <QDir>
#include <QFileInfo>
#include <QRegularExpression>

#include <algorithm>
#include <vector>

namespace kestrane {

namespace {

const QRegularExpression& namePattern()
{
    // The camera part is greedy but the pattern is anchored, so a camera name that contains
    // hyphens still matches; the counter allows one to three digits.
    static const QRegularExpression re(
        QRegularExpression::anchoredPattern(R"((.+)-(\d{6})-(\d{4}|\d{6})(?: \((\d{1,3})\))?\.(png|mp4))"),
        QRegularExpression::CaseInsensitiveOption);
    return re;
}

struct Entry {
    QString order;
    qint64 modified = 0;
    QString path;
};

std::vector<Entry> entriesOfKind(const QDir& dir, const QString& kind)
{
    std::vector<Entry> entries;
    // Directories are skipped, and files that do not parse or belong to another kind are dropped
    // by the test below.
    const QFileInfoList files = dir.entryInfoList(QDir::Files | QDir::NoDotAndDotDot, QDir::NoSort);
    for (const QFileInfo& file : files) {
        QString fileKind;
        QString order;
        if (auxRecordingKey(file.fileName(), &fileKind, &order) && fileKind == kind)
            entries.push_back({order, file.lastModified().toMSecsSinceEpoch(), file.absoluteFilePath()});
    }
    return entries;
}

} // namespace

bool auxRecordingKey(const QString& fileName, QString* kind, QString* order)
{
    const QRegularExpressionMatch m = namePattern().match(fileName);
    if (!m.hasMatch())
        return false;
    if (kind)
        *kind = m.captured(1).toLower() + '.' + m.captured(5).toLower();
    if (order) {
        const QString time = m.captured(3);
        *order = m.captured(2) + (time.size() == 4 ? time + "00" : time) + m.captured(4).rightJustified(3, '0');
    }
    return true;
}

QStringList keepNewestAux(const QString& path, int keep, QStringList* failed)
{
    const QFileInfo saved(path);
    QString kind;
    if (!saved.isFile() || !auxRecordingKey(saved.fileName(), &kind))
        return {};

    std::vector<Entry> entries = entriesOfKind(saved.absoluteDir(), kind);
    // Sorts by key descending, so the text order of the fixed-width digits is age order. Files
    // with equal keys fall back to their modification time, newest first.
    std::sort(entries.begin(), entries.end(), [](const Entry& a, const Entry& b) {
        return a.order != b.order ? a.order > b.order : a.modified > b.modified;
    });

    QStringList moved;
    // A keep of 1 or less leaves count already at or above keep, so every other file of the kind
    // is moved.
    int count = 1; // the saved file
    for (const Entry& e : entries) {
        // Linux file names are case-sensitive: only the very same path is the saved file.
        if (e.path == saved.absoluteFilePath())
            continue;
        if (count < keep) {
            ++count;
            continue;
        }
        // A file that cannot be moved is counted neither as kept nor as moved; it only goes to
        // failed.
        if (platform::moveToTrash(e.path).ok)
            moved << e.path;
        else if (failed)
            *failed << e.path;
    }
    return moved;
}

} // namespace kestrane
