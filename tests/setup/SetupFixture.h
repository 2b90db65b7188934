#pragma once
// A temporary home for installation tests: HOME and the XDG folders point
// into it while the fixture lives, and the installer's payload (as built
// into ZelkorSetup) is extracted once per test.
#include "setup/Installer.h"
#include "setup/Payload.h"
#include "setup/SetupChoices.h"
#include "tests/support/TempAppDir.h"

#include <QTemporaryDir>
#include <gtest/gtest.h>

#include <optional>

class TempHome {
 public:
  TempHome();
  ~TempHome();
  QString path() const { return dir_.path() + QLatin1Char('/'); }
  setup::DesktopFolders folders() const { return setup::DesktopFolders::current(); }

 private:
  QTemporaryDir dir_;
  std::vector<std::pair<QByteArray, std::optional<QByteArray>>> saved_;
};

class SetupTest : public ::testing::Test {
 protected:
  void SetUp() override;
  QString payloadArchive() const { return buildDir() + QStringLiteral("/setup/payload/") + setup::kPayloadArchive; }
  setup::Installer makeInstaller(const QString& installDir);
  QString defaultInstallDir() const { return setup::DefaultInstallDir(ini_); }

  TempHome home_;
  QTemporaryDir scratch_;
  setup::SetupIni ini_;
  setup::Manifest manifest_;
};
