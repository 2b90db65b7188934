#pragma once
// What the installer's windows share while it runs: its settings, the
// extracted payload, the chosen folder and the flags of the wizard.
#include "setup/Installer.h"
#include "setup/Manifest.h"
#include "setup/SetupIni.h"

#include <QString>
#include <functional>

namespace setup {

struct SetupSession {
  SetupIni ini;
  Manifest manifest;
  QString payloadFolder;
  QString agreementText;
  QString installDir;         // with a trailing '/'
  bool desktopShortcut = true;
  bool runAfterInstall = true;
  bool installStarted = false;
  bool versionChecked = false;
  int pauseMs = 50;           // after every file, so the progress can be followed
  DesktopFolders folders = DesktopFolders::current();
  InstallResult result;
  // Starts the installed program after "完毕" (program, working folder).
  std::function<bool(const QString&, const QString&)> startProgram;
};

}  // namespace setup
