/*
 * Points the home and XDG variables at a temporary folder while the fixture lives, and before each
 * test unpacks the payload and reads the setup settings out of it. SetUp has to run before
 * makeInstaller, which hands the loaded settings and manifest to the installer.
 */
#include "tests/setup/SetupFixture.h"

#include <QDir>

TempHome::TempHome() {
  auto set = [this](const char* name, const QString& value) {
    const QByteArray key(name);
    // An unset variable is saved as nullopt, apart from one set to an empty value, so the
    // destructor knows whether to restore it or remove it.
    saved_.emplace_back(key, qEnvironmentVariableIsSet(name) ? std::optional<QByteArray>(qgetenv(name)) : std::nullopt);
    qputenv(name, QFile::encodeName(value));
  };
  const QString home = dir_.path();
  set("HOME", home);
  set("XDG_CONFIG_HOME", home + QStringLiteral("/.config"));
  set("XDG_DATA_HOME", home + QStringLiteral("/.local/share"));
  set("ZELK_REGISTRY", home + QStringLiteral("/.config/Zelkor/registry.ini"));
  QDir().mkpath(home + QStringLiteral("/Desktop"));
}

TempHome::~TempHome() {
  for (auto it = saved_.rbegin(); it != saved_.rend(); ++it) {
    if (it->second)
      qputenv(it->first.constData(), *it->second);
    else
      qunsetenv(it->first.constData());
  }
}

void SetupTest::SetUp() {
  ASSERT_TRUE(scratch_.isValid());
  QString error;
  auto manifest = setup::ExtractPayload(payloadArchive(), scratch_.path(), &error);
  ASSERT_TRUE(manifest) << qPrintable(error);
  manifest_ = *manifest;
  for (const setup::ManifestEntry& e : manifest_)
    if (e.path == setup::kSetupIniFile) ini_ = setup::SetupIni::read(setup::PayloadFile(scratch_.path(), e));
  ASSERT_FALSE(ini_.caption.isEmpty());
}

setup::Installer SetupTest::makeInstaller(const QString& installDir) {
  return setup::Installer(ini_, manifest_, scratch_.path(), installDir, home_.folders());
}
