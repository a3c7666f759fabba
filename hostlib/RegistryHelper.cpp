/*
 * Reads and writes single registry values through a platform store opened afresh for each call,
 * converting between stored bytes and text or numbers. Store failures other than a missing key or
 * value are logged as warnings. On top of this sit the App Paths lookup, which checks the
 * local-machine hive before the current user, and a shared walk over the current user's
 * notification-icon settings. That walk deletes each sub-key whose executable path a caller-given
 * predicate picks and logs every deletion or failure.
 */
#include "hostlib/RegistryHelper.h"

#include "hostlib/Logger.h"
#include "platform/EnvExpand.h"
#include "platform/FileNames.h"
#include "platform/RegistryStore.h"

#include <QDir>
#include <QFileInfo>
#include <QtEndian>

#include <functional>

namespace kestrane::registry {

namespace {

using platform::StoredValue;

const QString kAppPaths = QStringLiteral("SOFTWARE\\Microsoft\\Windows\\CurrentVersion\\App Paths\\");
const QString kNotifyIconSettings = QStringLiteral("Control Panel\\NotifyIconSettings");
const QString kTrayCategory = QStringLiteral("tray-icon-cleanup");
// Expanded text longer than this, with its terminator, is not used.
constexpr qsizetype kExpandLimitUnits = 4096;

// An out-of-range Hive value falls through to CurrentUser, the same as Hive::CurrentUser itself.
platform::Hive storeHive(Hive hive)
{
    switch (hive) {
    case Hive::LocalMachine:
        return platform::Hive::LocalMachine;
    case Hive::ClassesRoot:
        return platform::Hive::ClassesRoot;
    default:
        return platform::Hive::CurrentUser;
    }
}

// A damaged, locked or unwritable store is worth a line; a missing key or value is not.
void logStoreTrouble(const platform::RegistryStore& store)
{
    switch (store.error()) {
    case platform::StoreError::None:
    case platform::StoreError::NotFound:
        return;
    default:
        logMessage(LogLevel::Warn, QStringLiteral("registry"), store.errorText());
    }
}

// The text of a string value: its bytes as whole UTF-16LE units (an odd last byte is ignored) without
// the trailing NULs, however many were stored. Absent for a value of another kind.
std::optional<QString> stringOf(const std::optional<StoredValue>& value)
{
    if (!value || (value->kind != StoredValue::Kind::String && value->kind != StoredValue::Kind::ExpandString))
        return std::nullopt;
    // Integer division drops a trailing odd byte: bytes "A\0B\0\0\0" give 3 units, the text
    // "AB\0", and then "AB" once the trailing NUL is chopped.
    const qsizetype units = value->bytes.size() / 2;
    QString text(units, Qt::Uninitialized);
    for (qsizetype i = 0; i < units; ++i)
        text[i] = QChar(qFromLittleEndian<quint16>(value->bytes.constData() + 2 * i));
    while (!text.isEmpty() && text.back().isNull())
        text.chop(1);
    return text;
}

// A string as written: UTF-16LE with one terminating NUL.
QByteArray stringBytes(const QString& text)
{
    // The buffer starts zeroed and holds one extra unit, which stays the terminator: "AB" becomes
    // 6 bytes, "A\0B\0\0\0".
    QByteArray bytes((text.size() + 1) * 2, '\0');
    for (qsizetype i = 0; i < text.size(); ++i)
        qToLittleEndian<quint16>(text[i].unicode(), bytes.data() + 2 * i);
    return bytes;
}

std::optional<QString> readStringValue(platform::Hive hive, const QString& key, const QString& name)
{
    // Each read uses its own store, so the error checked next belongs to this read alone.
    platform::RegistryStore store;
    const std::optional<QString> text = stringOf(store.value(hive, key, name));
    logStoreTrouble(store);
    return text;
}

bool writeValue(const QString& key, const QString& name, const StoredValue& value)
{
    platform::RegistryStore store;
    const bool written = store.setValue(platform::Hive::CurrentUser, key, name, value);
    logStoreTrouble(store);
    return written;
}

// Equal paths, or, when both exist, equal canonical paths, or, when neither exists, equal absolute paths.
bool sameFolder(const QString& a, const QString& b)
{
    // The case rule comes from the platform, so a plain text match can settle equality before any
    // disk access.
    const Qt::CaseSensitivity cs = platform::fileNameCase();
    if (a.compare(b, cs) == 0)
        return true;
    const QFileInfo fa(a);
    const QFileInfo fb(b);
    // An existing folder never equals a missing one, even if the two paths would resolve to the
    // same place.
    if (fa.exists() != fb.exists())
        return false;
    if (fa.exists())
        return fa.canonicalFilePath().compare(fb.canonicalFilePath(), cs) == 0;
    return fa.absoluteFilePath().compare(fb.absoluteFilePath(), cs) == 0;
}

// Removes each entry of the notification-icon settings whose executable path pick chooses; returns how many.
int walkNotifyIconSettings(const std::function<bool(const QString& subKey, const QString& exePath)>& pick)
{
    const platform::Hive cu = platform::Hive::CurrentUser;
    platform::RegistryStore store;
    // The sub-key names are fetched once up front, so deleting sub-keys inside the loop does not
    // disturb the iteration.
    const std::optional<QStringList> names = store.subKeys(cu, kNotifyIconSettings);
    if (!names) {
        logStoreTrouble(store);
        return 0;
    }
    int removed = 0;
    for (const QString& name : *names) {
        const QString subKey = kNotifyIconSettings + QLatin1Char('\\') + name;
        // Entries without a string ExecutablePath, or with an empty one, are skipped and never
        // removed.
        const std::optional<QString> stored = stringOf(store.value(cu, subKey, QStringLiteral("ExecutablePath")));
        if (!stored || stored->isEmpty())
            continue;
        // The predicate receives forward slashes, matching the paths QFileInfo and QDir produce
        // elsewhere in this file.
        const QString exePath = platform::withForwardSlashes(*stored);
        if (!pick(name, exePath))
            continue;
        if (store.removeKey(cu, subKey)) {
            ++removed;
            logMessage(LogLevel::Info, kTrayCategory,
                       QStringLiteral("Removed stale NotifyIconSettings entry for %1").arg(exePath));
        } else {
            // The store's error value is logged as eight zero-padded hex digits, for example 5
            // becomes "00000005".
            const QString code = QStringLiteral("%1").arg(static_cast<int>(store.error()), 8, 16, QLatin1Char('0'));
            logMessage(LogLevel::Warn, kTrayCategory,
                       QStringLiteral("RegDeleteTree failed for %1 (0x%2)").arg(exePath, code));
            logStoreTrouble(store);
        }
    }
    return removed;
}

} // namespace

std::optional<QString> getString(const QString& key, const QString& name)
{
    return readStringValue(platform::Hive::CurrentUser, key, name);
}

std::optional<QString> getString(Hive hive, const QString& key, const QString& name)
{
    return readStringValue(storeHive(hive), key, name);
}

std::optional<quint32> getDword(const QString& key, const QString& name)
{
    platform::RegistryStore store;
    const std::optional<StoredValue> value = store.value(platform::Hive::CurrentUser, key, name);
    logStoreTrouble(store);
    // Data longer than four bytes is refused. Shorter data is padded with zeros below, so the two
    // bytes 0x34 0x12 read as 0x1234.
    if (!value || value->kind != StoredValue::Kind::Dword || value->bytes.size() > 4)
        return std::nullopt;
    QByteArray four = value->bytes;
    four.resize(4, '\0');
    return qFromLittleEndian<quint32>(four.constData());
}

bool setString(const QString& key, const QString& name, const QString& value)
{
    return writeValue(key, name, StoredValue{StoredValue::Kind::String, stringBytes(value)});
}

bool setDword(const QString& key, const QString& name, quint32 value)
{
    QByteArray bytes(4, '\0');
    qToLittleEndian<quint32>(value, bytes.data());
    return writeValue(key, name, StoredValue{StoredValue::Kind::Dword, bytes});
}

bool removeValue(const QString& key, const QString& name)
{
    platform::RegistryStore store;
    const bool removed = store.removeValue(platform::Hive::CurrentUser, key, name);
    logStoreTrouble(store);
    return removed;
}

QString appPath(const QString& exeName)
{
    // Surrounding spaces are trimmed before the name becomes part of the key path.
    const QString name = exeName.trimmed();
    // The name is one key name: a backslash would reach into another key.
    if (name.isEmpty() || name.contains(QLatin1Char('\\')))
        return QString();
    // The local-machine entry wins, and the current user's is consulted only when that entry is
    // missing or names no existing file.
    for (const Hive hive : {Hive::LocalMachine, Hive::CurrentUser}) {
        // The empty name selects the key's default value, which holds the program's path.
        const std::optional<QString> value = getString(hive, kAppPaths + name, QString());
        if (!value)
            continue;
        // Quotes are removed wherever they occur, not only at the ends, so "\"C:\\A B\\x.exe\""
        // becomes C:\A B\x.exe.
        QString path = QString(*value).remove(QLatin1Char('"')).trimmed();
        if (path.contains(QLatin1Char('%'))) {
            const QString expanded = platform::expandEnvironment(path);
            // An expansion that needs more than 4095 units plus its terminator is discarded, and
            // the unexpanded text goes on to the file check.
            if (expanded.size() + 1 <= kExpandLimitUnits)
                path = expanded;
        }
        path = platform::withForwardSlashes(path);
        // Only an existing regular file counts; a folder, or a path that still has unexpanded
        // variables, moves the search to the next hive.
        if (!path.isEmpty() && QFileInfo(path).isFile())
            return path;
    }
    return QString();
}

int pruneStaleTrayIconEntries(const QStringList& exeNames)
{
    if (exeNames.isEmpty())
        return 0;
    // An entry is removed only when both conditions hold: its file name is one of exeNames,
    // compared without case, and the file no longer exists.
    return walkNotifyIconSettings([&](const QString&, const QString& exePath) {
        const QFileInfo exe(exePath);
        return exeNames.contains(exe.fileName(), Qt::CaseInsensitive) && !exe.exists();
    });
}

int removeTrayIconEntriesForDir(const QString& folder)
{
    if (folder.isEmpty())
        return 0;
    // Both sides are cleaned with QDir::cleanPath, so "C:/Apps/" and "C:\\Apps" compare equal.
    // Only an executable whose own folder equals the target matches, never one in a subfolder.
    const QString target = QDir::cleanPath(platform::withForwardSlashes(folder));
    return walkNotifyIconSettings([&](const QString&, const QString& exePath) {
        return sameFolder(QDir::cleanPath(QFileInfo(exePath).absolutePath()), target);
    });
}

} // namespace kestrane::registry
