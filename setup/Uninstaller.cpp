/*
 * Takes one installation apart, using its manifest as the list of files and comparing each shared
 * record with the install folder before deleting it. Uninstall reads the manifest and the setup
 * ini first, since the later steps take their names from them. Desktop entries and registry keys
 * go next, then the listed files, then the manifest and the folders left empty. One
 * UninstallResult collects the outcome along the way, and a file that can't be removed is noted
 * there without stopping the run.
 */
#include "setup/Uninstaller.h"

#include "platform/os/Slash.h"
#include "platform/registry/DesktopAssociation.h"
#include "platform/registry/Registry.h"
#include "setup/Payload.h"

#include <QDir>
#include <QDirIterator>
#include <QFile>
#include <QFileInfo>
#include <QStandardPaths>

#include <algorithm>

namespace setup {
namespace {

using winpath::slash;

QString dataHome() {
  const QString env = qEnvironmentVariable("XDG_DATA_HOME");
  if (!env.isEmpty()) return env;
  return QStandardPaths::writableLocation(QStandardPaths::GenericDataLocation);
}

void removeFile(const QString& path, UninstallResult& r) {
  // exists() follows links and is false for a dangling one, so the link itself is tested too. A
  // path already gone counts neither as removed nor as a failure.
  if (!QFileInfo::exists(path) && !QFileInfo(path).isSymLink()) return;
  if (QFile::remove(path))
    ++r.removed;
  else
    r.failures << path;
}

// Folders left empty by the removal go too, deepest first.
void removeEmptyFolders(const QString& root) {
  QStringList dirs;
  QDirIterator it(root, QDir::Dirs | QDir::NoDotAndDotDot | QDir::Hidden, QDirIterator::Subdirectories);
  while (it.hasNext()) dirs << it.next();
  // A child's path is longer than its parent's, so sorting by length empties "a/b/c" before "a/b".
  // rmdir refuses a folder that still holds something, which keeps the folders of kept files.
  std::sort(dirs.begin(), dirs.end(), [](const QString& a, const QString& b) { return a.size() > b.size(); });
  for (const QString& d : dirs) QDir().rmdir(d);
  QDir().rmdir(root);
}

// A value of a desktop entry's main group ("" when it has none).
QString entryValue(const QString& path, const QString& key) {
  QFile f(path);
  if (!f.open(QIODevice::ReadOnly)) return QString();
  for (const QString& line : QString::fromUtf8(f.readAll()).split(QLatin1Char('\n')))
    if (line.startsWith(key + QLatin1Char('='))) return line.mid(key.size() + 1);
  return QString();
}

bool sameFolder(const QString& a, const QString& b) {
  // Cleaning makes "/opt/x/../zelk" equal to "/opt/zelk". An empty path matches nothing, so an
  // entry without a Path line is left alone.
  return !a.isEmpty() && slash(QDir::cleanPath(a)) == slash(QDir::cleanPath(b));
}

// An entry of this installation: it works in its folder. Another
// installation's entry of the same name stays.
void removeOwnEntry(const QString& path, const QString& dir, UninstallResult& r) {
  if (sameFolder(entryValue(path, QStringLiteral("Path")), dir)) removeFile(path, r);
}

bool removeData(const QString& manifestPath, bool removeUserData) {
  return removeUserData || !IsUserDataPath(manifestPath);
}

}  // namespace

bool IsInstallFolder(const QString& installDir) {
  return ReadManifest(slash(installDir) + kManifestFile).has_value();
}

UninstallResult Uninstall(const QString& installDir, bool removeUserData, const DesktopFolders& folders) {
  using reg::Root;
  UninstallResult r;
  const QString dir = slash(installDir);
  const auto manifest = ReadManifest(dir + kManifestFile);
  // Without a manifest nothing has been touched yet, and the result names the manifest as the one
  // failure.
  if (!manifest) {
    r.failures << dir + kManifestFile;
    return r;
  }
  const SetupIni ini = SetupIni::read(dir + kSetupIniFile);

  // Only the records that name this folder: another installation keeps its own.
  const QString program = dir + (ini.programFile.isEmpty() ? QStringLiteral("ZELK") : ini.programFile);
  removeOwnEntry(DesktopShortcutPath(folders, ini), dir, r);
  const QString group = ProgramGroupFolder(folders, ini);
  for (const char* f : {"zelkor.desktop", "zelkor-uninstall.desktop", "zelkor-agreement.desktop"})
    removeOwnEntry(group + QLatin1Char('/') + QLatin1String(f), dir, r);
  QDir().rmdir(group);
  // The group folder survives rmdir while it holds another installation's entries, and then the
  // shared menu files must stay.
  if (!QFileInfo::exists(group)) {
    // The menu goes with the last of its entries.
    for (const QString& f : {ProgramMenuFile(folders, ini), ProgramDirectoryFile(folders, ini)})
      if (!f.isEmpty()) removeFile(f, r);
  }
  const QString association = dataHome() + QStringLiteral("/applications/zelkor.desktop");
  // Only the start is compared, because arguments may follow the quoted program. This is read
  // before the removal below deletes the entry.
  const bool ownAssociation = entryValue(association, QStringLiteral("Exec")).startsWith(reg::desktopExecQuote(program));
  if (ownAssociation) {
    removeFile(dataHome() + QStringLiteral("/mime/packages/zelkor-zlk.xml"), r);
    removeFile(association, r);
    reg::refreshDesktopDatabases();
  }

  // A missing value reads as empty and so can't equal the full paths compared here.
  const auto named = [](Root root, const QString& key, const QString& name, const QString& value) {
    return reg::readValue(root, key, name).value_or(QString()) == value;
  };
  if (named(Root::CurrentUser, kUninstallKey, QStringLiteral("uninstallstring"), dir + kUninstallFile))
    reg::deleteKey(Root::CurrentUser, kUninstallKey);
  if (named(Root::ClassesRoot, kTypeKey + QStringLiteral("\\Shell\\Open\\Command"), QString(),
            program + QStringLiteral(" %1"))) {
    reg::deleteKey(Root::ClassesRoot, QStringLiteral(".Zlk"));
    reg::deleteKey(Root::ClassesRoot, kTypeKey);
  }
  const auto path = reg::readValue(Root::CurrentUser, kPathKey, QStringLiteral("Path"));
  if (path && sameFolder(*path, dir)) {
    if (removeUserData) {
      reg::deleteKey(Root::CurrentUser, kTypeKey);  // the recent files go with the data
    } else {
      for (const QString& key : {kPathKey, kSerialKey, kVersionKey}) reg::deleteKey(Root::CurrentUser, key);
    }
  }

  // Setup.log last, so that an interrupted removal can be run again.
  for (const ManifestEntry& e : *manifest) {
    if (e.path == kManifestFile) continue;
    const QString path = dir + e.nativePath();
    if (!removeData(e.path, removeUserData)) {
      // Only files that exist are reported as kept, not everything the manifest lists.
      if (QFileInfo::exists(path)) r.kept << path;
      continue;
    }
    removeFile(path, r);
  }
  if (removeUserData) {
    // These folders go whole, including files the manifest never listed, and don't add to the
    // removed count.
    for (const char* folder : {"UserFile", "Working", "Temp_", "Backup"}) {
      QDir d(dir + QLatin1String(folder));
      if (d.exists() && !d.removeRecursively()) r.failures << d.path();
    }
  }
  removeFile(dir + kManifestFile, r);
  removeEmptyFolders(dir);
  return r;
}

}  // namespace setup
