/*
 * Installs in two phases. Every file is first copied beside its target under a staging suffix;
 * only when all copies succeeded are they renamed into place, and then the uninstall record,
 * shortcut, menu group and file type are written. Until that switch a cancel or failure removes
 * the staged copies and the folders made in this run. staged_ and createdFolders_ remember what to
 * undo, while result_ collects failures and flags for the caller. The callbacks report progress
 * and can ask for a stop.
 */
#include "setup/Installer.h"

#include "core/routines/ShellRecords.h"
#include "platform/os/Slash.h"
#include "platform/registry/DesktopAssociation.h"
#include "platform/registry/Registry.h"
#include "setup/Payload.h"

#include <QDir>
#include <QFile>
#include <QFileInfo>
#include <QSaveFile>
#include <QStandardPaths>

#include <algorithm>
#include <cstdio>

namespace setup {
namespace {

using winpath::slash;

// Gives an absolute path without "..", doubled or trailing slashes, so that two paths can be
// compared as text. Symbolic links are not resolved.
QString clean(const QString& path) { return QDir::cleanPath(QFileInfo(path).absoluteFilePath()); }

// A staged file takes its place in one step, over the file it replaces
// (also a program file that is running).
bool putInPlace(const QString& from, const QString& to) {
  // rename replaces the target in one step only within one file system, which holds here because
  // the staged copy lies in the target's own folder.
  return ::rename(QFile::encodeName(from).constData(), QFile::encodeName(to).constData()) == 0;
}

// A text file of the desktop's, written atomically.
bool writeTextFile(const QString& path, const QString& text, bool executable) {
  // Its result is not needed: if the folder is missing, the open below fails.
  QDir().mkpath(QFileInfo(path).absolutePath());
  QSaveFile f(path);
  if (!f.open(QIODevice::WriteOnly)) return false;
  f.write(text.toUtf8());
  // QSaveFile remembers a failed write and makes commit return false, leaving the old file
  // untouched; the write itself therefore goes unchecked.
  if (!f.commit()) return false;
  QFileDevice::Permissions p = QFileDevice::ReadOwner | QFileDevice::WriteOwner | QFileDevice::ReadGroup |
                               QFileDevice::ReadOther;
  if (executable) p |= QFileDevice::ExeOwner;
  return QFile::setPermissions(path, p);
}

// Desktop entry values: line breaks would end the value.
QString entryValue(QString text) {
  // Backslashes go first. In the other order the backslash of a fresh "\n" would be doubled and
  // the line break would be lost.
  text.replace(QLatin1Char('\\'), QStringLiteral("\\\\"));
  text.replace(QLatin1Char('\n'), QStringLiteral("\\n"));
  return text;
}

}  // namespace

DesktopFolders DesktopFolders::current() {
  return {QStandardPaths::writableLocation(QStandardPaths::DesktopLocation),
          QStandardPaths::writableLocation(QStandardPaths::ApplicationsLocation),
          QStandardPaths::writableLocation(QStandardPaths::GenericConfigLocation) +
              QStringLiteral("/menus/applications-merged"),
          QStandardPaths::writableLocation(QStandardPaths::GenericDataLocation) +
              QStringLiteral("/desktop-directories")};
}

QString ProgramGroupFolder(const DesktopFolders& folders, const SetupIni& ini) {
  return slash(folders.applications) + ini.dirName;
}

// Makes the configured link a plain file name on the desktop: leading separators are dropped and
// inner slashes become underscores, so "\Tools/Zelkor.desktop" gives "Tools_Zelkor.desktop". A
// name with nothing left gets the default one.
QString DesktopShortcutPath(const DesktopFolders& folders, const SetupIni& ini) {
  QString name = ini.desktopLink;
  while (name.startsWith(QLatin1Char('\\')) || name.startsWith(QLatin1Char('/'))) name.remove(0, 1);
  name.replace(QLatin1Char('/'), QLatin1Char('_'));
  if (name.isEmpty()) name = QStringLiteral("Zelkor.desktop");
  return slash(folders.desktop) + name;
}

// Shortens a path of 46 characters or more for the status line, keeping the first 17 of the
// folder: "/home/user/programs/zelkor/data/tables/nutrients.db" becomes
// "/home/user/progra.../nutrients.db". The file name is never cut, so a long one can still exceed
// the limit.
QString StatusPath(const QString& folder, const QString& fileName) {
  const QString full = folder + fileName;
  if (full.size() < 46) return full;
  return folder.left(17) + QStringLiteral("...") + QLatin1Char('/') + fileName;
}

bool IsUnderDesktop(const QString& path, const DesktopFolders& folders) {
  if (folders.desktop.isEmpty() || path.isEmpty()) return false;
  const QString p = clean(path);
  const QString d = clean(folders.desktop);
  // Otherwise every folder in the user's home would count as lying on the desktop.
  if (d == clean(QDir::homePath())) return p == d;  // a desktop that is the home folder itself
  // The added slash keeps a neighbour such as "Desktop2" from matching "Desktop".
  return p == d || p.startsWith(d + QLatin1Char('/'));
}

QString NoRoomMessage(const QString& path) {
  return QStringLiteral("磁盘空间不足，无法写入 ") + path + QStringLiteral("\r请腾出磁盘空间后再安装。");
}

QString WriteFailedMessage(const QString& path) { return QStringLiteral("写入文件失败: ") + path; }

// Copies in blocks of 64 KiB from the current positions of two open files. A read error, a short
// write or a failed flush gives false, and what was written so far stays for the caller to remove.
bool CopyInto(QIODevice& source, QFileDevice& target) {
  char buffer[65536];
  for (;;) {
    const qint64 n = source.read(buffer, sizeof buffer);
    if (n < 0) return false;
    if (n == 0) break;
    if (target.write(buffer, n) != n) return false;
  }
  // Data may still sit in the buffer; flushing brings out a write error before success is
  // reported.
  return target.flush();
}

// The program path is quoted here, but execArgs is appended as it stands, so callers must quote it
// themselves.
bool WriteDesktopEntry(const QString& path, const DesktopEntry& entry) {
  QString exec = reg::desktopExecQuote(entry.program);
  if (!entry.execArgs.isEmpty()) exec += QLatin1Char(' ') + entry.execArgs;
  // All three values are filled in by one arg call, so a "%1" inside a caption or path is not
  // taken for a placeholder.
  QString text = QStringLiteral("[Desktop Entry]\nType=Application\nName=%1\nExec=%2\nPath=%3\nTerminal=false\n")
                     .arg(entryValue(entry.name), exec, entryValue(entry.workingDir));
  if (!entry.icon.isEmpty()) text += QStringLiteral("Icon=") + entryValue(entry.icon) + QLatin1Char('\n');
  if (!entry.category.isEmpty()) text += QStringLiteral("Categories=") + entryValue(entry.category) + QStringLiteral(";\n");
  return writeTextFile(path, text, true);
}

// The menu entries and the menu file must carry the same category, or the group would show up
// empty; both take it from here.
QString ProgramCategory(const SetupIni& ini) { return QStringLiteral("X-Zelkor-") + ini.dirName; }

// An empty result means there is no menu folder, and createProgramGroup then writes no menu of its
// own.
QString ProgramMenuFile(const DesktopFolders& folders, const SetupIni& ini) {
  if (folders.menus.isEmpty()) return QString();
  return slash(folders.menus) + QStringLiteral("zelkor-") + ini.dirName + QStringLiteral(".menu");
}

QString ProgramDirectoryFile(const DesktopFolders& folders, const SetupIni& ini) {
  if (folders.directories.isEmpty()) return QString();
  return slash(folders.directories) + QStringLiteral("zelkor-") + ini.dirName + QStringLiteral(".directory");
}

// The other methods append file names directly to installDir_, so it has to keep the ending that
// slash gives it.
Installer::Installer(SetupIni ini, Manifest manifest, QString payloadFolder, QString installDir,
                     DesktopFolders folders)
    : ini_(std::move(ini)),
      manifest_(std::move(manifest)),
      payload_(std::move(payloadFolder)),
      installDir_(slash(installDir)),
      folders_(std::move(folders)) {}

void Installer::status(const QString& text) {
  if (onStatus) onStatus(text);
}

void Installer::progress(int value) {
  if (onProgress) onProgress(value);
}

// Asks the caller whether to go on; without a callback the answer is yes. It only notes the
// cancel, and undoing the work is left to run.
bool Installer::step() {
  if (onStep && !onStep()) {
    result_.cancelled = true;
    return false;
  }
  return true;
}

// Every failure is recorded, but a box is shown only on request, so that many failing files do not
// bring up as many messages.
void Installer::failed(const QString& path, const QString& message, bool showBox) {
  result_.failures.append({path, message});
  if (showBox && onError) onError(message);
}

// Walks up from dir to the first folder that exists and lists the missing ones, outermost first.
// If only /opt exists, "/opt/a/b" lists /opt/a and then /opt/a/b. Even when mkpath fails halfway,
// the folders it did make are remembered for rollBack; those there before never enter the list.
bool Installer::makeFolders(const QString& dir) {
  QStringList missing;
  for (QString d = QDir::cleanPath(dir); !QFileInfo::exists(d); d = QFileInfo(d).path()) {
    missing.prepend(d);
    // The root is its own parent, so the walk has to end there.
    if (QFileInfo(d).path() == d) break;
  }
  const bool made = QDir().mkpath(dir);
  for (const QString& d : missing)
    if (QFileInfo(d).isDir()) createdFolders_ << d;
  return made;
}

bool Installer::ensureInstallDir() {
  if (QFileInfo(installDir_).isDir()) return true;
  status(QStringLiteral("安装主程序文件"));
  if (makeFolders(installDir_)) return true;
  failed(installDir_, QStringLiteral("创建主文件夹\\") + installDir_ + QStringLiteral(" 失败"), true);
  return false;
}

// Manifest folders use backslashes and the disk uses slashes. failedFolders_ keeps the manifest
// form, so its lookup compares with a backslash.
bool Installer::ensureSubDir(const QString& folder) {
  if (folder.isEmpty()) return true;
  QString native = folder;
  native.replace(QLatin1Char('\\'), QLatin1Char('/'));
  const QString dir = installDir_ + native;
  if (QFileInfo(dir).isDir()) return true;
  // One message per folder (a folder inside it included); every line below
  // it still counts as failed.
  const QString message = QStringLiteral("创建文件夹\\") + native + QStringLiteral(" 失败");
  const bool known = std::any_of(failedFolders_.cbegin(), failedFolders_.cend(), [&folder](const QString& f) {
    // After "Data" failed, "Data\Img" is counted without another box, while "Database" is still
    // tried.
    return folder == f || folder.startsWith(f + QLatin1Char('\\'));
  });
  if (known) {
    failed(dir, message, false);
    return false;
  }
  status(QStringLiteral("创建文件夹\\") + native);
  if (makeFolders(dir)) return true;
  failedFolders_ << folder;
  failed(dir, message, true);
  return false;
}

// Writes the staged copy of one entry and leaves the target itself alone. False means the failure
// is already recorded.
bool Installer::stage(const ManifestEntry& entry, const QString& target) {
  const QString staged = target + kStagingSuffix;
  QFile src(PayloadFile(payload_, entry));
  QFile dst(staged);
  if (!src.open(QIODevice::ReadOnly)) {
    failed(target, WriteFailedMessage(target), false);
    return false;
  }
  const bool opened = dst.open(QIODevice::WriteOnly | QIODevice::Truncate);
  // Noted as soon as the file exists, so rollBack also removes a copy that breaks off halfway.
  // Such a copy never reaches commit, since run commits only when there are no failures.
  if (opened) staged_ << target;
  if (!opened || !CopyInto(src, dst)) {
    writeFailed(target, dst.error());
    return false;
  }
  // Closing writes out what is left, so the error is checked after it. The permissions are set on
  // the staged file and move with it on the rename.
  dst.close();
  QFileDevice::Permissions p = QFileDevice::ReadOwner | QFileDevice::WriteOwner | QFileDevice::ReadGroup |
                               QFileDevice::ReadOther;
  if (entry.type == QLatin1String("exename")) p |= QFileDevice::ExeOwner | QFileDevice::ExeGroup | QFileDevice::ExeOther;
  if (dst.error() != QFileDevice::NoError || !QFile::setPermissions(staged, p)) {
    writeFailed(target, dst.error());
    return false;
  }
  return true;
}

void Installer::writeFailed(const QString& target, QFileDevice::FileError error) {
  // A full volume is told at once; the other files would only fail too.
  if (error == QFileDevice::ResourceError) {
    result_.noRoom = true;
    failed(target, NoRoomMessage(target), true);
  } else {
    failed(target, WriteFailedMessage(target), false);
  }
}

// Removes the staged copies first, since they may lie in folders that were there before, then the
// folders of this run from the latest back to the first. Files already in older folders stay as
// they were.
void Installer::rollBack() {
  for (const QString& target : std::as_const(staged_)) QFile::remove(target + kStagingSuffix);
  staged_.clear();
  for (auto it = createdFolders_.crbegin(); it != createdFolders_.crend(); ++it) {
    QDir(*it).removeRecursively();
  }
  createdFolders_.clear();
}

// Each rename stands by itself: one that fails drops its staged copy and is recorded, and the loop
// goes on with the rest.
void Installer::commit() {
  for (const QString& target : std::as_const(staged_))
    if (!putInPlace(target + kStagingSuffix, target)) {
      QFile::remove(target + kStagingSuffix);
      failed(target, WriteFailedMessage(target), false);
    }
  staged_.clear();
}

// The order of the steps matters: the program, the other files and the uninstaller are staged,
// then commit, then the records. completed means the run reached its end, not that it succeeded;
// the caller must look at failures as well.
InstallResult Installer::run() {
  // Clears what an earlier run left, so the same object can run again.
  result_ = InstallResult();
  failedFolders_.clear();
  staged_.clear();
  createdFolders_.clear();
  progress(1);
  status(StatusPath(installDir_, ini_.programFile));
  if (!ensureInstallDir()) return result_;

  auto stop = [this] {
    rollBack();
    return result_;
  };
  const auto isEntry = [](const char* name) {
    return [name](const ManifestEntry& e) { return e.name == QLatin1String(name); };
  };
  // The program is staged before all else, so a run that cannot provide it ends before the other
  // files are copied.
  const auto exe = std::find_if(manifest_.begin(), manifest_.end(), isEntry("FileExe"));
  if (exe == manifest_.end() || !stage(*exe, programPath())) {
    result_.programBusy = true;
    // A full volume has already shown its own message, so this second one is left out.
    if (!result_.noRoom) failed(programPath(), QStringLiteral("所要安装的程序正在运行中,请退出后再安装!"), true);
    return stop();
  }
  progress(5);
  if (!step()) return stop();

  // The bar reaches its end with the last line.
  const qsizetype lines = manifest_.size();
  for (qsizetype n = 0; n < lines; ++n) {
    const ManifestEntry& e = manifest_[n];
    const QString target = installDir_ + e.nativePath();
    // The program is staged already and the uninstaller follows after the loop under a fixed name;
    // both still count for the progress.
    const bool ownStep = target == programPath() || e.name == QLatin1String("uninstall");
    if (!ownStep && ensureSubDir(e.folder())) {
      status(StatusPath(QFileInfo(target).path() + QLatin1Char('/'), QFileInfo(target).fileName()));
      // A user's data file that exists is kept and listed, so installing again does not overwrite
      // it; a missing one is staged like any other file.
      if (IsUserDataPath(e.path) && QFileInfo(target).isFile())
        result_.kept << target;
      else
        stage(e, target);
    }
    // Multiplying before dividing keeps the small steps. With 40 lines the first gives 5 + 95 / 40
    // = 7, the twentieth 5 + 47 = 52 and the last 100.
    progress(int(5 + (n + 1) * 95 / lines));
    // An ordinary failure does not end the loop, so the result names all files that failed; a full
    // volume or a cancel does.
    if (result_.noRoom) return stop();
    if (!step()) return stop();
  }

  status(QStringLiteral("创建反安装程序..."));
  const auto un = std::find_if(manifest_.begin(), manifest_.end(), isEntry("uninstall"));
  // Goes directly into the install folder under kUninstallFile, the path the uninstall record and
  // the menu entry point to.
  if (un != manifest_.end()) stage(*un, installDir_ + kUninstallFile);
  progress(87);
  if (result_.noRoom) return stop();
  if (!step()) return stop();

  // Records only for a folder whose every file is in place.
  if (!result_.failures.isEmpty()) {
    // One failed file undoes the whole copy, so the files of an earlier installation stay together
    // as they were.
    rollBack();
    result_.completed = true;
    status(QString());
    return result_;
  }
  commit();
  // The folders now hold installed files and must no longer be on the list that rollBack deletes.
  createdFolders_.clear();
  writeUninstallRecord();
  // Past this point the installation is in place: the records are written
  // to the end, a late "取消" no longer stops them.
  const auto pump = [this] {
    // Still calls onStep so the caller gets its turn between the records, but ignores the answer.
    if (onStep) onStep();
  };

  status(QStringLiteral("创建桌面快捷方式"));
  createShortcut();
  progress(90);
  pump();

  status(QStringLiteral("创建程序群组..."));
  createProgramGroup();
  progress(95);
  pump();

  status(QStringLiteral("写入注册信息"));
  registerFileType();
  progress(100);
  pump();
  status(QString());
  result_.completed = true;
  return result_;
}

void Installer::writeUninstallRecord() {
  using reg::Root;
  // Falls back to the plain version text when the serial yields no dotted version.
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

// Looks for the file on disk, so it gives a result only after commit. An empty path makes the
// entry writers leave out the icon line.
QString Installer::iconPath() const {
  const QString icon = installDir_ + kIconFile;
  return QFileInfo(icon).isFile() ? icon : QString();
}

// The last field, the category, stays empty, so the desktop shortcut does not also belong to the
// menu group.
void Installer::createShortcut() {
  if (!desktopShortcut_) return;
  const QString path = DesktopShortcutPath(folders_, ini_);
  if (!WriteDesktopEntry(path, {ini_.caption, programPath(), installDir_, QString(), iconPath(), QString()}))
    failed(path, QStringLiteral("创建桌面快捷方式失败: ") + path, false);
}

void Installer::createProgramGroup() {
  const QString group = ProgramGroupFolder(folders_, ini_) + QLatin1Char('/');
  const QString category = ProgramCategory(ini_);
  struct Item {
    const char* file;
    DesktopEntry entry;
  };
  // The agreement is opened through xdg-open with its path as argument; the path is quoted here
  // because WriteDesktopEntry does not quote arguments.
  const Item items[] = {
      {"zelkor.desktop", {ini_.caption, programPath(), installDir_, QString(), iconPath(), category}},
      {"zelkor-uninstall.desktop",
       {QStringLiteral("卸载") + ini_.caption, installDir_ + kUninstallFile, installDir_, QString(), iconPath(), category}},
      {"zelkor-agreement.desktop",
       {QStringLiteral("用户授权协议"), QStringLiteral("xdg-open"), installDir_,
        reg::desktopExecQuote(installDir_ + kAgreementFile), QStringLiteral("text-x-generic"), category}},
  };
  for (const Item& item : items) {
    const QString path = group + QLatin1String(item.file);
    // A failed entry is recorded and the others are still written.
    if (!WriteDesktopEntry(path, item.entry)) failed(path, QStringLiteral("创建程序群组失败: ") + path, false);
  }
  // The group shows as a menu of its own: a directory entry names it, a
  // merged menu file gathers the entries of its category.
  const QString directory = ProgramDirectoryFile(folders_, ini_);
  const QString menu = ProgramMenuFile(folders_, ini_);
  // The entries above stay in place either way; only the menu of their own is left out.
  if (directory.isEmpty() || menu.isEmpty()) return;
  QString dirText = QStringLiteral("[Desktop Entry]\nType=Directory\nName=") + entryValue(ini_.caption) + QLatin1Char('\n');
  if (!iconPath().isEmpty()) dirText += QStringLiteral("Icon=") + entryValue(iconPath()) + QLatin1Char('\n');
  if (!writeTextFile(directory, dirText, false))
    failed(directory, QStringLiteral("创建程序群组失败: ") + directory, false);
  // The menu names the directory file by its file name alone and picks entries by category. The
  // values are escaped because a caption with "&" or "<" would break the XML.
  const QString menuText =
      QStringLiteral("<!DOCTYPE Menu PUBLIC \"-//freedesktop//DTD Menu 1.0//EN\"\n"
                     " \"http://www.freedesktop.org/standards/menu-spec/1.0/menu.dtd\">\n"
                     "<Menu>\n  <Name>Applications</Name>\n  <Menu>\n    <Name>%1</Name>\n"
                     "    <Directory>%2</Directory>\n    <Include><Category>%3</Category></Include>\n"
                     "  </Menu>\n</Menu>\n")
          .arg(ini_.caption.toHtmlEscaped(), QFileInfo(directory).fileName().toHtmlEscaped(), category.toHtmlEscaped());
  if (!writeTextFile(menu, menuText, false)) failed(menu, QStringLiteral("创建程序群组失败: ") + menu, false);
}

// Ties the .Zlk file type to the installed program, then stores the folder, serial and version
// under separate keys for the current user. The version is stored as configured, unlike the dotted
// form in the uninstall record. A failed write is recorded without a box and does not hold up the
// next one.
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
