#include "setup/Uninstaller.h"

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

QString slash(const QString& dir) { return dir.endsWith(QLatin1Char('/')) ? dir : dir + QLatin1Char('/'); }

QString dataHome() {
  const QString env = qEnvironmentVariable("XDG_DATA_HOME");
  if (!env.isEmpty()) return env;
  return QStandardPaths::writableLocation(QStandardPaths::GenericDataLocation);
}

void removeFile(const QString& path, UninstallResult& r) {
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
  std::sort(dirs.begin(), dirs.end(), [](const QString& a, const QString& b) { return a.size() > b.size(); });
  for (const QString& d : dirs) QDir().rmdir(d);
  QDir().rmdir(root);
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
  if (!manifest) {
    r.failures << dir + kManifestFile;
    return r;
  }
  const SetupIni ini = SetupIni::read(dir + kSetupIniFile);

  removeFile(DesktopShortcutPath(folders, ini), r);
  const QString group = ProgramGroupFolder(folders, ini);
  for (const char* f : {"zelkor.desktop", "zelkor-uninstall.desktop", "zelkor-agreement.desktop"})
    removeFile(group + QLatin1Char('/') + QLatin1String(f), r);
  QDir().rmdir(group);
  removeFile(dataHome() + QStringLiteral("/mime/packages/zelkor-zlk.xml"), r);
  removeFile(dataHome() + QStringLiteral("/applications/zelkor.desktop"), r);

  reg::deleteKey(Root::CurrentUser, kUninstallKey);
  reg::deleteKey(Root::ClassesRoot, QStringLiteral(".Zlk"));
  reg::deleteKey(Root::ClassesRoot, kTypeKey);
  if (removeUserData) {
    reg::deleteKey(Root::CurrentUser, kTypeKey);  // the recent files go with the data
  } else {
    for (const QString& key : {kPathKey, kSerialKey, kVersionKey}) reg::deleteKey(Root::CurrentUser, key);
  }

  // Setup.log last, so that an interrupted removal can be run again.
  for (const ManifestEntry& e : *manifest) {
    if (e.path == kManifestFile) continue;
    const QString path = dir + e.nativePath();
    if (!removeData(e.path, removeUserData)) {
      if (QFileInfo::exists(path)) r.kept << path;
      continue;
    }
    removeFile(path, r);
  }
  if (removeUserData) {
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
