#include "setup/Installer.h"

#include "core/routines/ShellRecords.h"
#include "platform/registry/DesktopAssociation.h"
#include "platform/registry/Registry.h"
#include "setup/Payload.h"

#include <QDir>
#include <QFile>
#include <QFileInfo>
#include <QSaveFile>
#include <QStandardPaths>

namespace setup {
namespace {

QString slash(const QString& dir) { return dir.endsWith(QLatin1Char('/')) ? dir : dir + QLatin1Char('/'); }

QString clean(const QString& path) { return QDir::cleanPath(QFileInfo(path).absoluteFilePath()); }

bool copyAtomically(const QString& from, const QString& to, bool executable) {
  QFile src(from);
  if (!src.open(QIODevice::ReadOnly)) return false;
  QSaveFile dst(to);
  if (!dst.open(QIODevice::WriteOnly)) return false;
  char buffer[65536];
  for (;;) {
    const qint64 n = src.read(buffer, sizeof buffer);
    if (n < 0) return false;
    if (n == 0) break;
    if (dst.write(buffer, n) != n) return false;
  }
  if (!dst.commit()) return false;
  QFileDevice::Permissions p = QFileDevice::ReadOwner | QFileDevice::WriteOwner | QFileDevice::ReadGroup |
                               QFileDevice::ReadOther;
  if (executable) p |= QFileDevice::ExeOwner | QFileDevice::ExeGroup | QFileDevice::ExeOther;
  return QFile::setPermissions(to, p);
}

// Desktop entry values: line breaks would end the value.
QString entryValue(QString text) {
  text.replace(QLatin1Char('\\'), QStringLiteral("\\\\"));
  text.replace(QLatin1Char('\n'), QStringLiteral("\\n"));
  return text;
}

}  // namespace

DesktopFolders DesktopFolders::current() {
  return {QStandardPaths::writableLocation(QStandardPaths::DesktopLocation),
          QStandardPaths::writableLocation(QStandardPaths::ApplicationsLocation)};
}

QString ProgramGroupFolder(const DesktopFolders& folders, const SetupIni& ini) {
  return slash(folders.applications) + ini.dirName;
}

QString DesktopShortcutPath(const DesktopFolders& folders, const SetupIni& ini) {
  QString name = ini.desktopLink;
  while (name.startsWith(QLatin1Char('\\')) || name.startsWith(QLatin1Char('/'))) name.remove(0, 1);
  name.replace(QLatin1Char('/'), QLatin1Char('_'));
  if (name.isEmpty()) name = QStringLiteral("Zelkor.desktop");
  return slash(folders.desktop) + name;
}

QString StatusPath(const QString& folder, const QString& fileName) {
  const QString full = folder + fileName;
  if (full.size() < 46) return full;
  return folder.left(17) + QStringLiteral("...") + QLatin1Char('/') + fileName;
}

bool IsUnderDesktop(const QString& path, const DesktopFolders& folders) {
  if (folders.desktop.isEmpty() || path.isEmpty()) return false;
  const QString p = clean(path);
  const QString d = clean(folders.desktop);
  if (d == clean(QDir::homePath())) return p == d;  // a desktop that is the home folder itself
  return p == d || p.startsWith(d + QLatin1Char('/'));
}

QString BackupFolderName(const QDateTime& when) {
  return QStringLiteral("Backup/") + when.toString(QStringLiteral("yyyyMMdd-HHmmss"));
}

bool WriteDesktopEntry(const QString& path, const QString& name, const QString& program,
                       const QString& workingDir, const QString& execArgs) {
  QString exec = reg::desktopExecQuote(program);
  if (!execArgs.isEmpty()) exec += QLatin1Char(' ') + execArgs;
  const QString text = QStringLiteral("[Desktop Entry]\nType=Application\nName=%1\nExec=%2\nPath=%3\nTerminal=false\n")
                           .arg(entryValue(name), exec, entryValue(workingDir));
  QDir().mkpath(QFileInfo(path).absolutePath());
  QSaveFile f(path);
  if (!f.open(QIODevice::WriteOnly)) return false;
  f.write(text.toUtf8());
  if (!f.commit()) return false;
  return QFile::setPermissions(path, QFileDevice::ReadOwner | QFileDevice::WriteOwner | QFileDevice::ExeOwner |
                                         QFileDevice::ReadGroup | QFileDevice::ReadOther);
}

Installer::Installer(SetupIni ini, Manifest manifest, QString payloadFolder, QString installDir,
                     DesktopFolders folders)
    : ini_(std::move(ini)),
      manifest_(std::move(manifest)),
      payload_(std::move(payloadFolder)),
      installDir_(slash(installDir)),
      folders_(std::move(folders)),
      now_(QDateTime::currentDateTime()) {}

void Installer::status(const QString& text) {
  if (onStatus) onStatus(text);
}

void Installer::progress(int value) {
  if (onProgress) onProgress(value);
}

bool Installer::step() {
  if (onStep && !onStep()) {
    result_.cancelled = true;
    return false;
  }
  return true;
}

void Installer::failed(const QString& path, const QString& message, bool showBox) {
  result_.failures.append({path, message});
  if (showBox && onError) onError(message);
}

bool Installer::ensureInstallDir() {
  if (QFileInfo(installDir_).isDir()) return true;
  status(QStringLiteral("安装主程序文件"));
  if (QDir().mkpath(installDir_)) return true;
  failed(installDir_, QStringLiteral("创建主文件夹\\") + installDir_ + QStringLiteral(" 失败"), true);
  return false;
}

bool Installer::ensureSubDir(const QString& folder) {
  if (folder.isEmpty()) return true;
  QString native = folder;
  native.replace(QLatin1Char('\\'), QLatin1Char('/'));
  const QString dir = installDir_ + native;
  if (QFileInfo(dir).isDir()) return true;
  // One message per folder; every line below it still counts as failed.
  const QString message = QStringLiteral("创建文件夹\\") + folder + QStringLiteral(" 失败");
  if (failedFolders_.contains(folder)) {
    failed(dir, message, false);
    return false;
  }
  status(QStringLiteral("创建文件夹\\") + folder);
  if (QDir().mkpath(dir)) return true;
  failedFolders_ << folder;
  failed(dir, message, true);
  return false;
}

bool Installer::writeEntry(const ManifestEntry& entry, const QString& target) {
  return copyAtomically(PayloadFile(payload_, entry), target, entry.type == QLatin1String("exename"));
}

// Every user-data file that the installation is about to replace is copied
// first, so that a reinstall never loses the user's dishes, lists or
// settings. Nothing is overwritten when the copy could not be made.
bool Installer::backUpUserData() {
  QString folder;
  for (const ManifestEntry& e : manifest_) {
    if (!IsUserDataPath(e.path)) continue;
    const QString existing = installDir_ + e.nativePath();
    if (!QFileInfo(existing).isFile()) continue;
    if (folder.isEmpty()) {
      // A second installation within the same second keeps the first copy.
      const QString base = installDir_ + BackupFolderName(now_);
      folder = base + QLatin1Char('/');
      for (int n = 2; QFileInfo::exists(folder); ++n) folder = base + QStringLiteral("-%1/").arg(n);
    }
    const QString copy = folder + e.nativePath();
    if (!QDir().mkpath(QFileInfo(copy).absolutePath()) || !copyAtomically(existing, copy, false)) {
      failed(copy, QStringLiteral("备份用户数据失败: ") + existing, true);
      return false;
    }
  }
  result_.backupFolder = folder;
  return true;
}

InstallResult Installer::run() {
  result_ = InstallResult();
  failedFolders_.clear();
  progress(1);
  status(StatusPath(installDir_, ini_.programFile));
  if (!ensureInstallDir()) return result_;
  if (!backUpUserData()) return result_;

  const auto exe = std::find_if(manifest_.begin(), manifest_.end(),
                                [](const ManifestEntry& e) { return e.name == QLatin1String("FileExe"); });
  if (exe == manifest_.end() || !writeEntry(*exe, programPath())) {
    result_.programBusy = true;
    failed(programPath(), QStringLiteral("所要安装的程序正在运行中,请退出后再安装!"), true);
    return result_;
  }
  progress(5);
  if (!step()) return result_;

  for (qsizetype n = 0; n < manifest_.size(); ++n) {
    const ManifestEntry& e = manifest_[n];
    if (ensureSubDir(e.folder())) {
      const QString target = installDir_ + e.nativePath();
      status(StatusPath(QFileInfo(target).path() + QLatin1Char('/'), QFileInfo(target).fileName()));
      if (!writeEntry(e, target)) failed(target, QStringLiteral("写入文件失败: ") + target, false);
      progress(int(n) + 5);
    }
    if (!step()) return result_;
  }

  status(QStringLiteral("创建反安装程序..."));
  writeUninstallRecord();
  const auto un = std::find_if(manifest_.begin(), manifest_.end(),
                               [](const ManifestEntry& e) { return e.name == QLatin1String("uninstall"); });
  if (un != manifest_.end() && !writeEntry(*un, installDir_ + kUninstallFile))
    failed(installDir_ + kUninstallFile, QStringLiteral("写入文件失败: ") + installDir_ + kUninstallFile, false);
  progress(87);
  if (!step()) return result_;

  status(QStringLiteral("创建桌面快捷方式"));
  createShortcut();
  progress(90);
  if (!step()) return result_;

  status(QStringLiteral("创建程序群组..."));
  createProgramGroup();
  progress(95);
  if (!step()) return result_;

  status(QStringLiteral("写入注册信息"));
  registerFileType();
  progress(100);
  if (!step()) return result_;
  status(QString());
  result_.completed = true;
  return result_;
}

void Installer::writeUninstallRecord() {
  using reg::Root;
  const QString dotted = DottedVersion(ini_.serial).value_or(ini_.version);
  const std::pair<const char*, QString> values[] = {
      {"displayname", QStringLiteral("Zelkor")},
      {"Publisher", ini_.publisher},
      {"DisplayVersion", dotted},
      {"URLInfoAbout", ini_.webAddress},
      {"uninstallstring", installDir_ + kUninstallFile},
  };
  for (const auto& [name, value] : values)
    if (!reg::writeString(Root::CurrentUser, kUninstallKey, QLatin1String(name), value))
      failed(reg::storePath(), QStringLiteral("写入注册信息失败: ") + QLatin1String(name), false);
}

void Installer::createShortcut() {
  if (!desktopShortcut_) return;
  const QString path = DesktopShortcutPath(folders_, ini_);
  if (!WriteDesktopEntry(path, ini_.caption, programPath(), installDir_))
    failed(path, QStringLiteral("创建桌面快捷方式失败: ") + path, false);
}

void Installer::createProgramGroup() {
  const QString group = ProgramGroupFolder(folders_, ini_) + QLatin1Char('/');
  struct Item {
    const char* file;
    QString name;
    QString program;
    QString args;
  };
  const Item items[] = {
      {"zelkor.desktop", ini_.caption, programPath(), QString()},
      {"zelkor-uninstall.desktop", QStringLiteral("卸载") + ini_.caption, installDir_ + kUninstallFile, QString()},
      {"zelkor-agreement.desktop", QStringLiteral("用户授权协议"), QStringLiteral("xdg-open"),
       reg::desktopExecQuote(installDir_ + kAgreementFile)},
  };
  for (const Item& item : items) {
    const QString path = group + QLatin1String(item.file);
    if (!WriteDesktopEntry(path, item.name, item.program, installDir_, item.args))
      failed(path, QStringLiteral("创建程序群组失败: ") + path, false);
  }
}

void Installer::registerFileType() {
  using reg::Root;
  if (!zelk::RegisterFileAssociation(QStringLiteral(".Zlk"), kTypeKey, ini_.caption, 0, programPath()))
    failed(reg::storePath(), QStringLiteral("写入注册信息失败: .Zlk"), false);
  const std::tuple<QString, const char*, QString> values[] = {
      {kPathKey, "Path", installDir_},
      {kSerialKey, "Serial", ini_.serial},
      {kVersionKey, "Version", ini_.version},
  };
  for (const auto& [key, name, value] : values)
    if (!reg::writeString(Root::CurrentUser, key, QLatin1String(name), value))
      failed(reg::storePath(), QStringLiteral("写入注册信息失败: ") + key, false);
}

}  // namespace setup
