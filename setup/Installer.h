#pragma once
// The installation sequence: the program and every manifest file written
// from the extracted payload into the install folder, then the uninstall
// record, the desktop shortcut, the program group (desktop entries), the
// day-file type and the program's records in the registry store. The
// progress window drives it and shows its status; tests run it directly.
#include "setup/Manifest.h"
#include "setup/SetupIni.h"

#include <QDateTime>
#include <QString>
#include <QStringList>
#include <functional>

namespace setup {

// Where the desktop records go; the current user's folders by default.
struct DesktopFolders {
  QString desktop;       // the desktop folder
  QString applications;  // the XDG applications folder
  static DesktopFolders current();
};

struct InstallFailure {
  QString path;     // the file or folder that could not be written
  QString message;
};

struct InstallResult {
  bool completed = false;    // every step ran (failures may still be listed)
  bool cancelled = false;    // stopped by the user
  bool programBusy = false;  // the program file could not be written
  QList<InstallFailure> failures;
  QString backupFolder;      // where the replaced user data went, if any
  bool succeeded() const { return completed && failures.isEmpty(); }
};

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

// The status line's form of a path: shortened to the first 17 characters of
// the folder, "...\" and the file name when it has 46 characters or more.
QString StatusPath(const QString& folder, const QString& fileName);

// True for the desktop folder and anything below it.
bool IsUnderDesktop(const QString& path, const DesktopFolders& folders);

// A folder for a user-data backup, named after the time, below the install
// folder.
QString BackupFolderName(const QDateTime& when);

class Installer {
 public:
  Installer(SetupIni ini, Manifest manifest, QString payloadFolder, QString installDir,
            DesktopFolders folders = DesktopFolders::current());

  void setDesktopShortcut(bool on) { desktopShortcut_ = on; }
  void setNow(const QDateTime& now) { now_ = now; }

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
  bool ensureInstallDir();
  bool ensureSubDir(const QString& folder);
  bool writeEntry(const ManifestEntry& entry, const QString& target);
  bool backUpUserData();
  void writeUninstallRecord();
  void createShortcut();
  void createProgramGroup();
  void registerFileType();

  SetupIni ini_;
  Manifest manifest_;
  QString payload_;
  QString installDir_;
  DesktopFolders folders_;
  bool desktopShortcut_ = true;
  QDateTime now_;
  InstallResult result_;
  QStringList failedFolders_;
};

// Writes a desktop entry (atomically). execArgs are appended to the quoted
// program path.
bool WriteDesktopEntry(const QString& path, const QString& name, const QString& program,
                       const QString& workingDir, const QString& execArgs = QString());

}  // namespace setup
