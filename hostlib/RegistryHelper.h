#pragma once

#include <QString>
#include <QStringList>
#include <QtGlobal>

#include <optional>

// Single values of the registry store, a program's registered path, and the clean-up of stale
// notification-icon entries. Every call opens the store afresh; nothing is cached.
namespace kestrane::registry {

// Root of a key; any other value reads as CurrentUser.
enum class Hive { CurrentUser = 0, LocalMachine = 1, ClassesRoot = 2 };

// A string or expandable-string value as stored (no expansion); absent when the key or value is
// missing, unreadable or not a string. Key paths use backslashes; an empty name is the key's default value.
std::optional<QString> getString(const QString& key, const QString& name);
std::optional<QString> getString(Hive hive, const QString& key, const QString& name);
// A 32-bit number; absent unless the value is one and fits in four bytes.
std::optional<quint32> getDword(const QString& key, const QString& name);

// Under the current user, creating the key when missing; true when written.
bool setString(const QString& key, const QString& name, const QString& value);
bool setDword(const QString& key, const QString& name, quint32 value);
// False when the key or the value does not exist or cannot be removed.
bool removeValue(const QString& key, const QString& name);

// The registered path of a program (App Paths), forward slashes, or empty when none names an existing file.
QString appPath(const QString& exeName);

// Remove notification-icon entries of the named programs whose executable is gone; returns how many.
int pruneStaleTrayIconEntries(const QStringList& exeNames);
// Remove notification-icon entries of programs lying directly in folder; returns how many.
int removeTrayIconEntriesForDir(const QString& folder);

} // namespace kestrane::registry
