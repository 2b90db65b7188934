#pragma once
// Removes an installation: the files its manifest (Setup.log) lists, the
// desktop shortcut, the program group, the day-file type and the records in
// the registry store. The user's data files stay unless asked for.
#include "setup/Installer.h"

namespace setup {

struct UninstallResult {
  int removed = 0;
  QStringList kept;      // user-data files left in place
  QStringList failures;  // files that could not be removed
  bool ok() const { return failures.isEmpty(); }
};

// False when the folder holds no readable manifest.
bool IsInstallFolder(const QString& installDir);

UninstallResult Uninstall(const QString& installDir, bool removeUserData,
                          const DesktopFolders& folders = DesktopFolders::current());

}  // namespace setup
