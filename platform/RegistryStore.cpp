/*
 * Keeps a registry-like tree of hives, keys and typed values in one JSON file and answers reads
 * and changes on it. Each read loads the whole file again through load(), which also checks each
 * hive's shape, and walks keys by case-insensitive name. Each change goes through change(), which
 * takes a lock file beside the store, reloads it, lets editKey() apply an edit at the key's path
 * and saves the whole tree. Failures are recorded in m_error and m_errorText by fail().
 */
#include "platform/RegistryStore.h"

#include "platform/SaveFile.h"

#include <QDir>
#include <QFile>
#include <QFileInfo>
#include <QJsonDocument>
#include <QLockFile>
#include <QSaveFile>
#include <QStandardPaths>

#include <algorithm>
#include <cctype>

namespace platform {

namespace {

// When set, this variable alone decides the store's file; a relative path leaves no usable
// location.
constexpr char kLocationVariable[] = "TINTREL_REGISTRY_FILE";
// How long change() waits on another holder of the lock file before reporting Busy.
constexpr int kLockWaitMs = 5000;

// Each key is an object with optional "keys" (sub-keys by name) and "values" (values by name);
// a value is {"type": ..., "data": hex bytes}.
const QString kKeys = QStringLiteral("keys");
const QString kValues = QStringLiteral("values");
const QString kType = QStringLiteral("type");
const QString kData = QStringLiteral("data");

struct KindName {
    StoredValue::Kind kind;
    const char* name;
};
// The type names written to the file; a kind not listed here is written as "other".
constexpr KindName kKindNames[] = {{StoredValue::Kind::String, "string"},
                                   {StoredValue::Kind::ExpandString, "expandString"},
                                   {StoredValue::Kind::Dword, "dword"}};

QString hiveName(Hive hive)
{
    switch (hive) {
    case Hive::LocalMachine:
        return QStringLiteral("HKEY_LOCAL_MACHINE");
    case Hive::ClassesRoot:
        return QStringLiteral("HKEY_CLASSES_ROOT");
    case Hive::CurrentUser:
        break;
    }
    return QStringLiteral("HKEY_CURRENT_USER");
}

// The components of a key path; nothing when one of them is empty ("a\\b", "\\a", "a\\").
std::optional<QStringList> keyPath(const QString& key)
{
    // An empty key names the hive's own top key, reached by an empty path.
    if (key.isEmpty())
        return QStringList();
    // For example "Software\Tools" gives ["Software", "Tools"], while "a\\b" splits into "a", ""
    // and "b" and is refused.
    const QStringList parts = key.split(QLatin1Char('\\'));
    for (const QString& part : parts)
        if (part.isEmpty())
            return std::nullopt;
    return parts;
}

// The stored spelling of a name in obj, compared without regard to case; a null string when absent.
QString storedName(const QJsonObject& obj, const QString& name)
{
    // When two names differ only in case, the first in the object's sorted key order is taken.
    for (auto it = obj.begin(); it != obj.end(); ++it)
        if (it.key().compare(name, Qt::CaseInsensitive) == 0)
            return it.key();
    return QString();
}

// Checks a key tree recursively: "values" and "keys", when present, must be objects. Each value
// must be an object, and each sub-key name must be non-empty and free of backslashes so that
// keyPath can reach it. A value's own members are not checked here; decodeValue copes with them.
bool wellFormedKey(const QJsonValue& node)
{
    if (!node.isObject())
        return false;
    const QJsonObject obj = node.toObject();
    if (obj.contains(kValues)) {
        if (!obj.value(kValues).isObject())
            return false;
        for (const QJsonValue& v : obj.value(kValues).toObject())
            if (!v.isObject())
                return false;
    }
    if (obj.contains(kKeys)) {
        if (!obj.value(kKeys).isObject())
            return false;
        const QJsonObject keys = obj.value(kKeys).toObject();
        for (auto it = keys.begin(); it != keys.end(); ++it)
            if (it.key().isEmpty() || it.key().contains(QLatin1Char('\\')) || !wellFormedKey(it.value()))
                return false;
    }
    return true;
}

StoredValue decodeValue(const QJsonObject& obj)
{
    StoredValue value;
    const QString type = obj.value(kType).toString();
    const QByteArray hex = obj.value(kData).toString().toLatin1();
    // The data counts only as even-length hex: "0a1" or "zz" leave the kind as StoredValue starts
    // it and the bytes empty, whatever the type says.
    const bool hexOk =
        hex.size() % 2 == 0 && std::all_of(hex.begin(), hex.end(), [](char c) { return std::isxdigit(uchar(c)) != 0; });
    for (const KindName& k : kKindNames)
        if (hexOk && type == QLatin1String(k.name))
            value.kind = k.kind;
    value.bytes = hexOk ? QByteArray::fromHex(hex) : QByteArray();
    return value;
}

QJsonObject encodeValue(const StoredValue& value)
{
    QString type = QStringLiteral("other");
    for (const KindName& k : kKindNames)
        if (value.kind == k.kind)
            type = QLatin1String(k.name);
    // For the bytes 0x01 0xFF, the data is written as "01ff".
    return QJsonObject{{kType, type}, {kData, QString::fromLatin1(value.bytes.toHex())}};
}

// Runs edit on the key at path below node, creating missing keys when create is set.
bool editKey(QJsonObject& node, const QStringList& path, bool create, const std::function<bool(QJsonObject&)>& edit)
{
    // QJsonObject members come out as copies, so each level edits its copy of the child and
    // inserts it back on the way up. A failure returns before any insert and leaves node
    // unchanged.
    if (path.isEmpty())
        return edit(node);
    QJsonObject keys = node.value(kKeys).toObject();
    QString name = storedName(keys, path.first());
    if (name.isNull()) {
        if (!create)
            return false;
        // A created key takes the spelling the caller used.
        name = path.first();
    }
    QJsonObject child = keys.value(name).toObject();
    if (!editKey(child, path.mid(1), create, edit))
        return false;
    keys.insert(name, child);
    node.insert(kKeys, keys);
    return true;
}

} // namespace

QString RegistryStore::location()
{
    if (qEnvironmentVariableIsSet(kLocationVariable)) {
        const QString path = qEnvironmentVariable(kLocationVariable);
        return QDir::isAbsolutePath(path) ? QDir::cleanPath(path) : QString();
    }
    const QString config = QStandardPaths::writableLocation(QStandardPaths::GenericConfigLocation);
    // Without the variable, the file lies in a fixed subfolder of the generic config folder; if
    // that folder is unknown, there is no location.
    return config.isEmpty() ? QString() : config + QStringLiteral("/Kestrane/Registry.json");
}

bool RegistryStore::fail(StoreError error, const QString& text)
{
    m_error = error;
    m_errorText = text;
    return false;
}

bool RegistryStore::load(const QString& path, QJsonObject& root)
{
    // Cleared first, so a successful call leaves no error behind from an earlier one.
    m_error = StoreError::None;
    m_errorText.clear();
    if (path.isEmpty())
        return fail(StoreError::Unreadable, QStringLiteral("No registry store: %1 must name an absolute file path")
                                                .arg(QLatin1String(kLocationVariable)));
    QFile file(path);
    // A store never written is empty, not unreadable; reads then report NotFound.
    if (!file.exists()) {
        root = QJsonObject();
        return true;
    }
    if (!file.open(QIODevice::ReadOnly))
        return fail(StoreError::Unreadable,
                    QStringLiteral("Cannot read the registry store %1: %2").arg(path, file.errorString()));
    QJsonParseError parseError;
    const QJsonDocument doc = QJsonDocument::fromJson(file.readAll(), &parseError);
    const QString damaged = QStringLiteral("The registry store %1 is damaged (%2); it is left as it is");
    // Valid JSON that is not an object, such as an array, has no parse error, hence the second
    // reason.
    if (!doc.isObject())
        return fail(StoreError::Unreadable, damaged.arg(path, parseError.error != QJsonParseError::NoError
                                                                  ? parseError.errorString()
                                                                  : QStringLiteral("not a JSON object")));
    root = doc.object();
    // Only the three hive members are checked; any other top-level members are kept and saved back
    // unchanged.
    for (const Hive hive : {Hive::CurrentUser, Hive::LocalMachine, Hive::ClassesRoot})
        if (root.contains(hiveName(hive)) && !wellFormedKey(root.value(hiveName(hive))))
            return fail(StoreError::Unreadable, damaged.arg(path, hiveName(hive)));
    return true;
}

std::optional<QJsonObject> RegistryStore::findKey(Hive hive, const QString& key)
{
    QJsonObject root;
    if (!load(location(), root))
        return std::nullopt;
    const std::optional<QStringList> path = keyPath(key);
    if (!path) {
        fail(StoreError::BadName, QStringLiteral("Bad registry key name: %1").arg(key));
        return std::nullopt;
    }
    // A missing hive reads as an empty key: an empty key name still finds it, and any longer path
    // gives NotFound.
    QJsonObject node = root.value(hiveName(hive)).toObject();
    for (const QString& part : *path) {
        const QJsonObject keys = node.value(kKeys).toObject();
        const QString name = storedName(keys, part);
        if (name.isNull()) {
            fail(StoreError::NotFound, QStringLiteral("No registry key %1\\%2").arg(hiveName(hive), key));
            return std::nullopt;
        }
        node = keys.value(name).toObject();
    }
    return node;
}

std::optional<StoredValue> RegistryStore::value(Hive hive, const QString& key, const QString& name)
{
    const std::optional<QJsonObject> node = findKey(hive, key);
    if (!node)
        return std::nullopt;
    const QJsonObject values = node->value(kValues).toObject();
    const QString stored = storedName(values, name);
    if (stored.isNull()) {
        fail(StoreError::NotFound, QStringLiteral("No registry value %1 under %2").arg(name, key));
        return std::nullopt;
    }
    return decodeValue(values.value(stored).toObject());
}

std::optional<QStringList> RegistryStore::subKeys(Hive hive, const QString& key)
{
    const std::optional<QJsonObject> node = findKey(hive, key);
    if (!node)
        return std::nullopt;
    // The stored spellings of the direct sub-keys, in the object's sorted order; empty when there
    // are none.
    return node->value(kKeys).toObject().keys();
}

bool RegistryStore::setValue(Hive hive, const QString& key, const QString& name, const StoredValue& value)
{
    const std::optional<QStringList> path = keyPath(key);
    if (!path)
        return fail(StoreError::BadName, QStringLiteral("Bad registry key name: %1").arg(key));
    // Missing keys on the path are created; a value whose name differs only in case is replaced
    // under its stored spelling.
    return change(hive, *path, true, [&](QJsonObject& node) {
        QJsonObject values = node.value(kValues).toObject();
        const QString stored = storedName(values, name);
        values.insert(stored.isNull() ? name : stored, encodeValue(value));
        node.insert(kValues, values);
        return true;
    });
}

bool RegistryStore::removeValue(Hive hive, const QString& key, const QString& name)
{
    const std::optional<QStringList> path = keyPath(key);
    if (!path)
        return fail(StoreError::BadName, QStringLiteral("Bad registry key name: %1").arg(key));
    // Nothing is created: a missing key or value makes editKey fail and change() report NotFound.
    return change(hive, *path, false, [&](QJsonObject& node) {
        QJsonObject values = node.value(kValues).toObject();
        const QString stored = storedName(values, name);
        if (stored.isNull())
            return false;
        values.remove(stored);
        node.insert(kValues, values);
        return true;
    });
}

bool RegistryStore::removeKey(Hive hive, const QString& key)
{
    const std::optional<QStringList> path = keyPath(key);
    // An empty key would name the whole hive, which is never removed this way.
    if (!path || path->isEmpty())
        return fail(StoreError::BadName, QStringLiteral("Bad registry key name: %1").arg(key));
    // The edit runs on the parent: for "a\b\c" it finds "a\b" and removes "c", in any spelling of
    // case, with all its sub-keys and values.
    return change(hive, path->mid(0, path->size() - 1), false, [&](QJsonObject& parent) {
        QJsonObject keys = parent.value(kKeys).toObject();
        const QString stored = storedName(keys, path->last());
        if (stored.isNull())
            return false;
        keys.remove(stored);
        parent.insert(kKeys, keys);
        return true;
    });
}

bool RegistryStore::change(Hive hive, const QStringList& path, bool create, const Edit& edit)
{
    const QString file = location();
    QJsonObject root;
    if (file.isEmpty())
        return load(file, root); // reports the unusable location
    // The folder must exist before the lock file or the store can be created in it.
    if (!QDir().mkpath(QFileInfo(file).absolutePath()))
        return fail(StoreError::WriteFailed, QStringLiteral("Cannot create the folder of %1").arg(file));
    // Kestrane changes the same store: read, change and replace it under one lock.
    QLockFile lock(file + QStringLiteral(".lock"));
    if (!lock.tryLock(kLockWaitMs))
        return fail(StoreError::Busy, QStringLiteral("The registry store %1 is locked by another program").arg(file));
    // The store is loaded only under the lock, so a change another program saved meanwhile is
    // kept, not overwritten.
    if (!load(file, root))
        return false;
    QJsonObject hiveKey = root.value(hiveName(hive)).toObject();
    if (!editKey(hiveKey, path, create, edit))
        return fail(StoreError::NotFound, QStringLiteral("No such registry key or value under %1\\%2")
                                              .arg(hiveName(hive), path.join(QLatin1Char('\\'))));
    root.insert(hiveName(hive), hiveKey);

    // QSaveFile replaces the store only when committed, so a save that stops part way leaves the
    // old file as it was.
    QSaveFile save(file);
    if (!save.open(QIODevice::WriteOnly) || !writeWhole(save, QJsonDocument(root).toJson()))
        return fail(StoreError::WriteFailed,
                    QStringLiteral("Cannot save the registry store %1: %2").arg(file, save.errorString()));
    // The QLockFile is released when lock leaves scope, which is after the save.
    return true;
}

} // namespace platform
