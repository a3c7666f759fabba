/*
 * Reads and writes the card-set file as JSON, with each value type-checked and falling back to the
 * defaults of the card structs. Loading replaces `g_cardSets` only when the file holds a
 * "cardSets" array. An unreadable file is renamed aside, or, if that fails, kept and protected
 * from saving for the rest of the run. Saving goes through QSaveFile and warns at most once per
 * run when it fails.
 */
#include "app/cardsets/CardSetFile.h"
#include "app/Messages.h"

#include "kit/Localize.h"
#include "platform/SaveFile.h"
#include "runtime/Install.h"

#include <QDir>
#include <QFile>
#include <QFileInfo>
#include <QJsonArray>
#include <QJsonDocument>
#include <QJsonObject>
#include <QSaveFile>

#include <cmath>
#include <limits>

// Set when an unreadable file could not be moved aside; `saveCardSets` then writes nothing, so the
// file stays as found.
bool g_cardSetsKeepFile = false;
// Set by the first failed save, so later failures in the same run stay silent.
bool g_cardSetsSaveWarned = false;

namespace {

const QString kFileName = QStringLiteral("CardSets.json");
const QString kTitle = QStringLiteral("Tintrel");

bool renameFile(const QString& from, const QString& to)
{
    return QFile::rename(from, to);
}

// A key that is missing or not a string gives the fallback; `number` does the same for
// non-numbers.
QString text(const QJsonObject& o, const char* key, const QString& fallback = QString())
{
    const QJsonValue v = o.value(QLatin1String(key));
    return v.isString() ? v.toString() : fallback;
}

double number(const QJsonObject& o, const char* key, double fallback)
{
    const QJsonValue v = o.value(QLatin1String(key));
    return v.isDouble() ? v.toDouble() : fallback;
}

// Only a whole number that fits an int; anything else gives the fallback.
int whole(const QJsonObject& o, const char* key, int fallback)
{
    const QJsonValue v = o.value(QLatin1String(key));
    if (!v.isDouble())
        return fallback;
    const double d = v.toDouble();
    const bool fits = d >= std::numeric_limits<int>::min() && d <= std::numeric_limits<int>::max();
    // For example, 2 gives 2, while 2.5, 3e10 or a string give the fallback.
    return fits && d == std::trunc(d) ? int(d) : fallback;
}

QJsonArray array(const QJsonObject& o, const char* key)
{
    return o.value(QLatin1String(key)).toArray();
}

CardField readField(const QJsonObject& o)
{
    CardField f;
    f.name = text(o, "name");
    // Missing keys keep the defaults of a fresh CardField, except name and position, which fall
    // back to empty and 0.
    f.color = text(o, "color", f.color);
    f.pct = whole(o, "pct", f.pct);
    f.rgb = QColor::fromString(text(o, "rgb", QStringLiteral("#808080")));
    f.x = number(o, "x", 0);
    f.y = number(o, "y", 0);
    f.w = number(o, "w", f.w);
    f.h = number(o, "h", f.h);
    return f;
}

CardDef readCard(const QJsonObject& o)
{
    CardDef c;
    c.name = text(o, "name");
    c.w = number(o, "w", c.w);
    c.h = number(o, "h", c.h);
    for (const QJsonValue& f : array(o, "fields"))
        c.fields.push_back(readField(f.toObject()));
    return c;
}

CardSet readSet(const QJsonObject& o)
{
    CardSet s;
    s.name = text(o, "name");
    s.zoom = whole(o, "zoom", s.zoom);
    for (const QJsonValue& c : array(o, "cards"))
        s.cards.push_back(readCard(c.toObject()));
    // A set stored without cards gets one, as in the editor, which never holds a set without
    // cards.
    if (s.cards.empty())
        s.cards.push_back(newCard(orvik::L("Card %1").arg(1)));
    return s;
}

QJsonObject fieldObject(const CardField& f)
{
    return {{"name", f.name}, {"color", f.color},
            {"pct", f.pct},   {"rgb", f.rgb.isValid() ? f.rgb.name(QColor::HexRgb) : QStringLiteral("#000000")},
            {"x", f.x},       {"y", f.y},
            {"w", f.w},       {"h", f.h}};
}

QJsonObject cardObject(const CardDef& c)
{
    QJsonArray fields;
    for (const CardField& f : c.fields)
        fields.append(fieldObject(f));
    return {{"name", c.name}, {"w", c.w}, {"h", c.h}, {"fields", fields}};
}

QJsonObject setObject(const CardSet& s)
{
    QJsonArray cards;
    for (const CardDef& c : s.cards)
        cards.append(cardObject(c));
    return {{"name", s.name}, {"zoom", s.zoom}, {"cards", cards}};
}

QString native(const QString& path)
{
    return QDir::toNativeSeparators(path);
}

// "CardSets.unreadable.json", else "CardSets.unreadable-N.json" with the first free N from 2.
QString freeAsideName(const QString& folder)
{
    QString name = folder + QStringLiteral("/CardSets.unreadable.json");
    for (int n = 2; QFileInfo::exists(name); ++n)
        name = folder + QStringLiteral("/CardSets.unreadable-%1.json").arg(n);
    return name;
}

void moveAside(const QString& path)
{
    const QString aside = freeAsideName(QFileInfo(path).absolutePath());
    // Goes through the function pointer `g_moveCardSetsFile`, by default a plain rename, so the
    // move can be replaced.
    if (g_moveCardSetsFile(path, aside)) {
        showMessage(nullptr, kTitle,
                    orvik::L("CardSets.json could not be read:\n%1\nIt was kept as %2; Tintrel starts with the "
                             "supplied card set.")
                        .arg(native(path), native(aside)),
                    true);
        return;
    }
    g_cardSetsKeepFile = true;
    showMessage(nullptr, kTitle,
                orvik::L("CardSets.json could not be read:\n%1\nTintrel starts with the supplied card set and does "
                         "not overwrite the file in this run.")
                    .arg(native(path)),
                true);
}

bool writeAll(const QString& path, const QByteArray& bytes)
{
    if (path.isEmpty())
        return false;
    QSaveFile file(path);
    // An uncommitted save file is discarded, so a short write leaves the old file as it was.
    return file.open(QIODevice::WriteOnly) && platform::writeWhole(file, bytes);
}

} // namespace

bool (*g_moveCardSetsFile)(const QString& from, const QString& to) = renameFile;

std::optional<std::vector<CardSet>> readCardSets(const QByteArray& bytes)
{
    // Bytes that are not a JSON object give an empty object and thus no "cardSets" array; an empty
    // array is valid and gives no sets.
    const QJsonObject root = QJsonDocument::fromJson(bytes).object();
    const QJsonValue list = root.value(QLatin1String("cardSets"));
    // A "cardSets" of another type would read as no sets, and the next save would overwrite the file.
    if (!list.isArray())
        return std::nullopt;
    std::vector<CardSet> sets;
    for (const QJsonValue& s : list.toArray())
        sets.push_back(readSet(s.toObject()));
    return sets;
}

QByteArray writeCardSets(const std::vector<CardSet>& sets)
{
    QJsonArray list;
    for (const CardSet& s : sets)
        list.append(setObject(s));
    // The file gets "version" 1 beside the list, indented.
    return QJsonDocument(QJsonObject{{"version", 1}, {"cardSets", list}}).toJson(QJsonDocument::Indented);
}

QString cardSetsPath()
{
    // An empty data folder gives an empty path, which both loading and saving treat as no file;
    // otherwise the folder is created first.
    const QString folder = orvik::dataDir();
    if (folder.isEmpty())
        return QString();
    QDir().mkpath(folder);
    return QFileInfo(folder + QLatin1Char('/') + kFileName).absoluteFilePath();
}

bool parseCardSets(const QByteArray& bytes)
{
    std::optional<std::vector<CardSet>> sets = readCardSets(bytes);
    if (!sets)
        return false;
    // The file stores no uids, so every set read gets a fresh one from the shared counter.
    for (CardSet& s : *sets)
        s.uid = ++g_cardSetUid;
    g_cardSets = std::move(*sets);
    return true;
}

bool loadCardSets()
{
    const QString path = cardSetsPath();
    // A missing file is not an error and is left alone.
    if (path.isEmpty() || !QFileInfo::exists(path))
        return false;
    {
        QFile file(path);
        if (file.open(QIODevice::ReadOnly) && parseCardSets(file.readAll()))
            return true;
    }
    // Reached when the file exists but cannot be opened or parsed; `g_cardSets` is unchanged then.
    moveAside(path);
    return false;
}

void saveCardSets()
{
    if (g_cardSetsKeepFile)
        return;
    const QString path = cardSetsPath();
    // A successful write returns at once; after the first warning, failures return without a
    // message.
    if (writeAll(path, writeCardSets(g_cardSets)) || g_cardSetsSaveWarned)
        return;
    g_cardSetsSaveWarned = true;
    // With no path the message names only the file.
    const QString shown = path.isEmpty() ? kFileName : native(path);
    showMessage(nullptr, kTitle,
                orvik::L("Could not save:\n%1\nIs the folder write-protected? The change only lasts until the "
                         "program is closed.")
                    .arg(shown),
                true);
}
