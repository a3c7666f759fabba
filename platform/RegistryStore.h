#pragma once

#include <QByteArray>
#include <QJsonObject>
#include <QString>
#include <QStringList>

#include <functional>
#include <optional>

namespace platform {

// The three roots of the store.
enum class Hive { CurrentUser, LocalMachine, ClassesRoot };

// One value as the store holds it: its kind and its bytes exactly as written (strings are UTF-16LE,
// numbers little-endian). Reading the bytes is the caller's business.
struct StoredValue {
    enum class Kind { String, ExpandString, Dword, Other };
    Kind kind = Kind::Other;
    QByteArray bytes;
};

// Why the last call of a RegistryStore failed.
enum class StoreError {
    None = 0,
    NotFound = 1,    // no such key or value
    BadName = 2,     // an empty component in a key path
    Unreadable = 3,  // the store file cannot be read or is damaged; it is left as it is
    Busy = 4,        // another program holds the store's lock
    WriteFailed = 5, // the new store could not be saved; the old one stands
};

// The stand-in for the system registry: one JSON file of keys (backslash-separated paths, names compared
// without regard to case) holding typed values under three hives. Every call reads the file afresh;
// every change locks it, reads it, and replaces it atomically. A damaged file is never overwritten.
class RegistryStore {
public:
    // The store file: the absolute path in TINTREL_REGISTRY_FILE when that is set, else
    // "Kestrane/Registry.json" in the user's configuration folder. Empty when the variable is not absolute.
    static QString location();

    std::optional<StoredValue> value(Hive hive, const QString& key, const QString& name);
    // Names of the key's direct sub-keys; nothing when the key does not exist.
    std::optional<QStringList> subKeys(Hive hive, const QString& key);
    // Creates the key (and its parents) when missing.
    bool setValue(Hive hive, const QString& key, const QString& name, const StoredValue& value);
    // False when the key or the value does not exist.
    bool removeValue(Hive hive, const QString& key, const QString& name);
    // Removes the key with everything below it; false when it does not exist.
    bool removeKey(Hive hive, const QString& key);

    StoreError error() const { return m_error; }
    QString errorText() const { return m_errorText; }

private:
    using Edit = std::function<bool(QJsonObject& node)>;

    bool fail(StoreError error, const QString& text);
    bool load(const QString& path, QJsonObject& root);
    std::optional<QJsonObject> findKey(Hive hive, const QString& key);
    bool change(Hive hive, const QStringList& path, bool create, const Edit& edit);

    StoreError m_error = StoreError::None;
    QString m_errorText;
};

} // namespace platform
