#pragma once
// The installation sequence: the program and every manifest file written
// from the extracted payload into the install folder, then the uninstall
// record, the desktop shortcut, the program group (desktop entries), the
// day-file type and the program's records in the registry store. The
// progress window drives it and shows its status; tests run it directly.
//
// Every file is first written beside its place under a staging name; only
// when all of them are written do they take their places, and only then are
// the records written. A cancelled or failed run removes what it wrote and
// the folders it made, and leaves an earlier installation and its records
// as they were. The user's data files that are already there stay.
#include "setup/Manifest.h"
#include "setup/SetupIni.h"

#include <QFileDevice>
#include <QString>
#include <QStringList>
#include <functional>

namespace setup {

// Where the desktop records go; the current user's folders by default.
struct DesktopFolders {
  QString desktop;       // the desktop folder
  QString applications;  // the XDG applications folder
  QString menus;         // the XDG merged-menus folder ("" writes no menu)
  QString directories;   // the XDG desktop-directories folder
  static DesktopFolders current();
};

struct InstallFailure {
  QString path;     // the file or folder that could not be written
  QString message;
};

struct InstallResult {
  bool completed = false;    // every step ran (failures may still be listed)
  bool cancelled = false;    // stopped by the user
  bool programBusy = false;  // the program file could not be written: the installer ends
  bool noRoom = false;       // a write failed for lack of space
  QList<InstallFailure> failures;
  QStringList kept;          // the user's data files left as they were
  bool succeeded() const { return completed && failures.isEmpty(); }
};

// Messages of a write that failed, by its cause.
QString NoRoomMessage(const QString& path);
QString WriteFailedMessage(const QString& path);

// The suffix of a file written but not yet in its place.
inline const QString kStagingSuffix = QStringLiteral(".zelk-new");

// Copies the device into the file (created or replaced); false with the
// file's error when a read or a write fails.
bool CopyInto(QIODevice& source, QFileDevice& target);

// Registry keys written by an installation.
inline const QString kUninstallKey = QStringLiteral("software\\microsoft\\windows\\currentversion\\uninstall\\Zelkor");
inline const QString kTypeKey = QStringLiteral("Software\\ZELKOR");
inline const QString kPathKey = QStringLiteral("Software\\ZELKOR\\Shell\\PathName");
inline const QString kSerialKey = QStringLiteral("Software\\ZELKOR\\Shell\\Serial");
inline const QString kVersionKey = QStringLiteral("Software\\ZELKOR\\Shell\\Version");

// The program group's folder under the applications folder and the three
// entries in it.
QString ProgramGroupFolder(const DesktopFolders& folders, const SetupIni& ini);
QString DesktopShortcutPath(const DesktopFolders& folders, const SetupIni& ini);
// The group's menu file and directory entry ("" without those folders), and
// the category its entries carry.
QString ProgramMenuFile(const DesktopFolders& folders, const SetupIni& ini);
QString ProgramDirectoryFile(const DesktopFolders& folders, const SetupIni& ini);
QString ProgramCategory(const SetupIni& ini);

// The program's icon in the application folder.
inline const QString kIconFile = QStringLiteral("Zelkor.svg");

// The status line's form of a path: shortened to the first 17 characters of
// the folder, "...\" and the file name when it has 46 characters or more.
QString StatusPath(const QString& folder, const QString& fileName);

// True for the desktop folder and anything below it.
bool IsUnderDesktop(const QString& path, const DesktopFolders& folders);

class Installer {
 public:
  Installer(SetupIni ini, Manifest manifest, QString payloadFolder, QString installDir,
            DesktopFolders folders = DesktopFolders::current());

  void setDesktopShortcut(bool on) { desktopShortcut_ = on; }

  // Status line text ("" hides it), progress value, an error box.
  std::function<void(const QString&)> onStatus;
  std::function<void(int)> onProgress;
  std::function<void(const QString&)> onError;
  // Called after every file; lets the window run (pause, messages) and
  // gives false when the user cancelled.
  std::function<bool()> onStep;

  InstallResult run();

  const QString& installDir() const { return installDir_; }
  QString programPath() const { return installDir_ + ini_.programFile; }

 private:
  bool step();
  void status(const QString& text);
  void progress(int value);
  void failed(const QString& path, const QString& message, bool showBox);
  bool makeFolders(const QString& dir);
  bool ensureInstallDir();
  bool ensureSubDir(const QString& folder);
  bool stage(const ManifestEntry& entry, const QString& target);
  void writeFailed(const QString& target, QFileDevice::FileError error);
  void rollBack();
  void commit();
  void writeUninstallRecord();
  QString iconPath() const;
  void createShortcut();
  void createProgramGroup();
  void registerFileType();

  SetupIni ini_;
  Manifest manifest_;
  QString payload_;
  QString installDir_;
  DesktopFolders folders_;
  bool desktopShortcut_ = true;
  InstallResult result_;
  QStringList failedFolders_;
  QStringList staged_;          // targets written under the staging name
  QStringList createdFolders_;  // folders this run made, outermost first
};

// A desktop entry of the installation. execArgs are appended to the quoted
// program path; an empty icon or category writes no such line.
struct DesktopEntry {
  QString name;
  QString program;
  QString workingDir;
  QString execArgs;
  QString icon;
  QString category;
};
bool WriteDesktopEntry(const QString& path, const DesktopEntry& entry);

}  // namespace setup
