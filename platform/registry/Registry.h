#pragma once
// A per-user store in place of the Windows registry: keys holding named text
// values, value names listed in the order they were written. It keeps what
// the program records there (its folder and version, the recent-file lists,
// the day-file association) in one UTF-8 INI file, one section per key.
//
// The file is $ZELK_REGISTRY when that is set (in a build with
// ZELK_TEST_HOOKS: tests give each process its own), else
// Zelkor/registry.ini in the user's configuration folder. Key and value names match regardless of
// ASCII case, as in the registry; the unnamed (default) value is "".
#include <QString>
#include <QStringList>
#include <optional>

namespace reg {

enum class Root { ClassesRoot, CurrentUser };

QString storePath();

// Creating a key that exists is no failure.
bool createKey(Root root, const QString& key);
bool keyExists(Root root, const QString& key);
// Removes the key with its values and every key below it.
bool deleteKey(Root root, const QString& key);

std::optional<QString> readValue(Root root, const QString& key, const QString& name);
QString readString(Root root, const QString& key, const QString& name,
                   const QString& defaultValue = QString());
// Creates the key when needed. Refuses values holding a line break.
bool writeString(Root root, const QString& key, const QString& name, const QString& value);
// Deleting a value that does not exist is no failure.
bool deleteValue(Root root, const QString& key, const QString& name);
QStringList valueNames(Root root, const QString& key);

}  // namespace reg
