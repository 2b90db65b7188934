// A full installation into a temporary home, an upgrade over changed user
// data, folders that cannot be written, and the uninstaller.
#include "tests/setup/SetupFixture.h"

#include "platform/instance/RunOnce.h"
#include "platform/registry/DesktopAssociation.h"
#include "platform/registry/Registry.h"
#include "platform/text/Gbk.h"
#include "setup/Uninstaller.h"

#include <QDir>
#include <QDirIterator>
#include <QElapsedTimer>
#include <QFile>
#include <QProcess>
#include <QSettings>

using reg::Root;
using namespace setup;

namespace {

QString desktopValue(const QString& path, const QString& key) {
  const QString text = QString::fromUtf8(readAll(path));
  for (const QString& line : text.split(QLatin1Char('\n')))
    if (line.startsWith(key + QLatin1Char('='))) return line.mid(key.size() + 1);
  return QString();
}

}  // namespace

TEST_F(SetupTest, FullInstallWritesEveryManifestFileAndTheRecords) {
  Installer installer = makeInstaller(defaultInstallDir());
  QList<int> progress;
  installer.onProgress = [&progress](int v) { progress << v; };
  const InstallResult r = installer.run();
  ASSERT_TRUE(r.succeeded());
  EXPECT_TRUE(r.backupFolder.isEmpty());
  const QString dir = defaultInstallDir();

  for (const ManifestEntry& e : manifest_) {
    SCOPED_TRACE(e.path.toStdString());
    ASSERT_TRUE(QFileInfo(dir + e.nativePath()).isFile());
    EXPECT_EQ(readAll(dir + e.nativePath()), readAll(PayloadFile(scratch_.path(), e)));
  }
  EXPECT_EQ(readAll(dir + kManifestFile), EncodeManifest(manifest_));
  EXPECT_EQ(readAll(dir + kManifestFile), readAll(buildDir() + QStringLiteral("/setup/payload/Setup.log")));
  EXPECT_FALSE(readAll(dir + kManifestFile).endsWith("\n"));
  EXPECT_TRUE(QFileInfo(dir + QStringLiteral("ZELK")).isExecutable());
  EXPECT_TRUE(QFileInfo(dir + kUninstallFile).isExecutable());
  EXPECT_EQ(progress.first(), 1);
  EXPECT_EQ(progress.last(), 100);
  EXPECT_TRUE(progress.contains(87));

  const QString program = dir + QStringLiteral("ZELK");
  struct Value {
    Root root;
    QString key, name, value;
  };
  const Value values[] = {
      {Root::CurrentUser, kUninstallKey, "displayname", "Zelkor"},
      {Root::CurrentUser, kUninstallKey, "DisplayVersion", "2.7.3.12"},
      {Root::CurrentUser, kUninstallKey, "Publisher", ini_.publisher},
      {Root::CurrentUser, kUninstallKey, "URLInfoAbout", ini_.webAddress},
      {Root::CurrentUser, kUninstallKey, "uninstallstring", dir + "Uninstall"},
      {Root::ClassesRoot, ".Zlk", "", "Software\\ZELKOR"},
      {Root::ClassesRoot, "Software\\ZELKOR", "", ini_.caption},
      {Root::ClassesRoot, "Software\\ZELKOR\\DefaultIcon", "", program + ",0"},
      {Root::ClassesRoot, "Software\\ZELKOR\\Shell\\Open", "", "&Open"},
      {Root::ClassesRoot, "Software\\ZELKOR\\Shell\\Open\\Command", "", program + " %1"},
      {Root::CurrentUser, "Software\\ZELKOR\\Shell\\PathName", "Path", dir},
      {Root::CurrentUser, "Software\\ZELKOR\\Shell\\Serial", "Serial", "02070312"},
      {Root::CurrentUser, "Software\\ZELKOR\\Shell\\Version", "Version", ini_.version},
  };
  for (const Value& v : values) {
    SCOPED_TRACE((v.key + QLatin1Char(' ') + v.name).toStdString());
    EXPECT_EQ(reg::readValue(v.root, v.key, v.name).value_or(QStringLiteral("<missing>")), v.value);
  }

  const DesktopFolders folders = home_.folders();
  EXPECT_EQ(folders.desktop, home_.path() + QStringLiteral("Desktop"));
  const QString shortcut = DesktopShortcutPath(folders, ini_);
  EXPECT_EQ(desktopValue(shortcut, QStringLiteral("Name")), ini_.caption);
  EXPECT_EQ(desktopValue(shortcut, QStringLiteral("Exec")), reg::desktopExecQuote(program));
  EXPECT_EQ(desktopValue(shortcut, QStringLiteral("Path")), dir);
  const QString group = ProgramGroupFolder(folders, ini_) + QLatin1Char('/');
  EXPECT_EQ(desktopValue(group + QStringLiteral("zelkor.desktop"), QStringLiteral("Exec")), reg::desktopExecQuote(program));
  EXPECT_EQ(desktopValue(group + QStringLiteral("zelkor-uninstall.desktop"), QStringLiteral("Name")),
            QStringLiteral("卸载") + ini_.caption);
  EXPECT_EQ(desktopValue(group + QStringLiteral("zelkor-agreement.desktop"), QStringLiteral("Name")),
            QStringLiteral("用户授权协议"));
  // The file type the program registers itself.
  const QString dataHome = home_.path() + QStringLiteral(".local/share/");
  EXPECT_TRUE(QFileInfo::exists(dataHome + QStringLiteral("mime/packages/zelkor-zlk.xml")));
  EXPECT_TRUE(desktopValue(dataHome + QStringLiteral("applications/zelkor.desktop"), QStringLiteral("MimeType"))
                  .contains(QStringLiteral("application/x-zelkor-zlk")));
}

TEST_F(SetupTest, DesktopShortcutOnlyWhenTicked) {
  for (const bool ticked : {false, true}) {
    SCOPED_TRACE(ticked);
    QFile::remove(DesktopShortcutPath(home_.folders(), ini_));
    Installer installer = makeInstaller(defaultInstallDir());
    installer.setDesktopShortcut(ticked);
    ASSERT_TRUE(installer.run().succeeded());
    EXPECT_EQ(QFileInfo::exists(DesktopShortcutPath(home_.folders(), ini_)), ticked);
    // The program group is created either way.
    EXPECT_TRUE(QFileInfo::exists(ProgramGroupFolder(home_.folders(), ini_) + QStringLiteral("/zelkor.desktop")));
  }
}

TEST_F(SetupTest, UpgradeKeepsTheReplacedUserDataInADatedBackupFolder) {
  const QString dir = defaultInstallDir();
  ASSERT_TRUE(makeInstaller(dir).run().succeeded());
  const QStringList changed = {QStringLiteral("Options.ini"), QStringLiteral("CYLib/CYBaseM.dat"),
                               QStringLiteral("SdbFile/QLr1.txt"), QStringLiteral("SdbFile/Foodrank.dat"),
                               QStringLiteral("SdbFile/RyRNI.dat")};
  for (const QString& f : changed) {
    QFile file(dir + f);
    ASSERT_TRUE(file.open(QIODevice::WriteOnly | QIODevice::Truncate));
    file.write("user's own " + f.toUtf8());
  }
  Installer again = makeInstaller(dir);
  const QDateTime when(QDate(2026, 12, 16), QTime(1, 2, 3));
  again.setNow(when);
  const InstallResult r = again.run();
  ASSERT_TRUE(r.succeeded());
  EXPECT_EQ(r.backupFolder, dir + QStringLiteral("Backup/20261216-010203/"));
  for (const QString& f : changed) {
    SCOPED_TRACE(f.toStdString());
    EXPECT_EQ(readAll(r.backupFolder + f), "user's own " + f.toUtf8());
    EXPECT_NE(readAll(dir + f), "user's own " + f.toUtf8());
  }
  // Only user data is kept; the program is simply replaced.
  EXPECT_FALSE(QFileInfo::exists(r.backupFolder + QStringLiteral("ZELK")));

  // Once more within the same second: the first copy stays as it was.
  Installer third = makeInstaller(dir);
  third.setNow(when);
  const InstallResult r3 = third.run();
  ASSERT_TRUE(r3.succeeded());
  EXPECT_EQ(r3.backupFolder, dir + QStringLiteral("Backup/20261216-010203-2/"));
  EXPECT_EQ(readAll(r.backupFolder + QStringLiteral("Options.ini")), "user's own Options.ini");
}

TEST_F(SetupTest, FolderThatCannotBeWrittenIsCountedAndListed) {
  // Running as any user, a plain file in the place of a folder cannot be
  // made into one.
  ASSERT_TRUE(QFile(home_.path() + QStringLiteral("blocked")).open(QIODevice::WriteOnly));
  {
    Installer installer = makeInstaller(home_.path() + QStringLiteral("blocked/Zelkor273/"));
    QStringList errors;
    installer.onError = [&errors](const QString& text) { errors << text; };
    const InstallResult r = installer.run();
    EXPECT_FALSE(r.completed);
    EXPECT_FALSE(r.succeeded());
    ASSERT_EQ(r.failures.size(), 1);
    EXPECT_EQ(errors, QStringList{QStringLiteral("创建主文件夹\\") + home_.path() +
                                  QStringLiteral("blocked/Zelkor273/ 失败")});
  }
  {
    const QString dir = home_.path() + QStringLiteral("partly/");
    ASSERT_TRUE(QDir().mkpath(dir));
    ASSERT_TRUE(QFile(dir + QStringLiteral("SdbFile")).open(QIODevice::WriteOnly));
    Installer installer = makeInstaller(dir);
    QStringList errors;
    installer.onError = [&errors](const QString& text) { errors << text; };
    const InstallResult r = installer.run();
    EXPECT_TRUE(r.completed);
    EXPECT_FALSE(r.succeeded());
    const int sdbFiles = int(std::count_if(manifest_.begin(), manifest_.end(), [](const ManifestEntry& e) {
      return e.path.startsWith(QLatin1String("SdbFile\\"));
    }));
    EXPECT_EQ(r.failures.size(), sdbFiles);
    ASSERT_FALSE(errors.isEmpty());
    EXPECT_EQ(errors.first(), QStringLiteral("创建文件夹\\SdbFile 失败"));
    EXPECT_TRUE(QFileInfo(dir + QStringLiteral("CYLib/CYBaseM.dat")).isFile());
  }
}

TEST_F(SetupTest, CancelStopsAfterTheFileBeingWritten) {
  Installer installer = makeInstaller(defaultInstallDir());
  int steps = 0;
  installer.onStep = [&steps] { return ++steps < 4; };
  const InstallResult r = installer.run();
  EXPECT_TRUE(r.cancelled);
  EXPECT_FALSE(r.completed);
  EXPECT_TRUE(QFileInfo::exists(defaultInstallDir() + QStringLiteral("ZELK")));
  EXPECT_FALSE(reg::readValue(Root::CurrentUser, kPathKey, QStringLiteral("Path")));
}

TEST_F(SetupTest, UninstallerKeepsUserDataUnlessAsked) {
  for (const bool removeData : {false, true}) {
    SCOPED_TRACE(removeData);
    const QString dir = defaultInstallDir();
    ASSERT_TRUE(makeInstaller(dir).run().succeeded());
    ASSERT_TRUE(QDir().mkpath(dir + QStringLiteral("UserFile")));
    ASSERT_TRUE(QFile(dir + QStringLiteral("UserFile/周一.Zlk")).open(QIODevice::WriteOnly));
    const UninstallResult r = Uninstall(dir, removeData, home_.folders());
    EXPECT_TRUE(r.ok()) << qPrintable(r.failures.join(QLatin1Char(' ')));
    for (const ManifestEntry& e : manifest_) {
      SCOPED_TRACE(e.path.toStdString());
      EXPECT_EQ(QFileInfo::exists(dir + e.nativePath()), !removeData && IsUserDataPath(e.path));
    }
    EXPECT_EQ(QFileInfo::exists(dir + QStringLiteral("UserFile/周一.Zlk")), !removeData);
    EXPECT_EQ(QFileInfo::exists(dir), !removeData);
    EXPECT_FALSE(QFileInfo::exists(DesktopShortcutPath(home_.folders(), ini_)));
    EXPECT_FALSE(QFileInfo::exists(ProgramGroupFolder(home_.folders(), ini_)));
    EXPECT_FALSE(reg::keyExists(Root::CurrentUser, kUninstallKey));
    EXPECT_FALSE(reg::keyExists(Root::ClassesRoot, QStringLiteral(".Zlk")));
    EXPECT_FALSE(reg::readValue(Root::CurrentUser, kPathKey, QStringLiteral("Path")));
  }
}

TEST_F(SetupTest, InstalledProgramStartsAndShowsItsWindow) {
  const QString dir = defaultInstallDir();
  ASSERT_TRUE(makeInstaller(dir).run().succeeded());
  QTemporaryDir runtime;
  QProcess zelk;
  QProcessEnvironment env = QProcessEnvironment::systemEnvironment();
  env.insert(QStringLiteral("XDG_RUNTIME_DIR"), runtime.path());
  env.insert(QStringLiteral("QT_QPA_PLATFORM"), QStringLiteral("offscreen"));
  env.insert(QStringLiteral("ZELK_GUARD_TEST"), QStringLiteral("1"));
  zelk.setProcessEnvironment(env);
  zelk.setStandardErrorFile(QProcess::nullDevice());
  zelk.start(dir + QStringLiteral("ZELK"), {});
  ASSERT_TRUE(zelk.waitForStarted(15000));
  QByteArray out;
  QElapsedTimer timer;
  timer.start();
  while (!out.contains("ready") && timer.elapsed() < 30000 && zelk.state() == QProcess::Running) {
    zelk.waitForReadyRead(200);
    out += zelk.readAll();
  }
  EXPECT_TRUE(out.contains("ready")) << out.constData();
  zelk.write("quit\n");
  EXPECT_TRUE(zelk.waitForFinished(15000));
  EXPECT_EQ(zelk.exitCode(), 0);

}

struct VersionCase {
  const char* serial;
  const char* dotted;  // null: none
};

TEST(SetupVersion, DisplayVersionIsTheDottedSerial) {
  const VersionCase cases[] = {{"02070312", "2.7.3.12"}, {"03000001", "3.0.0.1"}, {"2070312", nullptr},
                               {"0207031x", nullptr},     {"", nullptr},          {" 2070312", nullptr}};
  for (const VersionCase& c : cases) {
    SCOPED_TRACE(c.serial);
    const auto dotted = DottedVersion(QLatin1String(c.serial));
    if (c.dotted)
      EXPECT_EQ(dotted.value_or(QString()), QLatin1String(c.dotted));
    else
      EXPECT_FALSE(dotted);
  }
  EXPECT_FALSE(SerialNumber(QStringLiteral("2.7.3")));
  EXPECT_EQ(SerialNumber(QStringLiteral("02070312")).value_or(0), 2070312);
}

TEST(SetupPaths, StatusLineShortensLongPaths) {
  EXPECT_EQ(StatusPath(QStringLiteral("/home/a/Zelkor273/"), QStringLiteral("ZELK")),
            QStringLiteral("/home/a/Zelkor273/ZELK"));
  const QString longDir = QStringLiteral("/home/someone/with/a/long/folder/Zelkor273/");
  EXPECT_EQ(StatusPath(longDir, QStringLiteral("ZELK")), QStringLiteral("/home/someone/wit.../ZELK"));
}

TEST(SetupPaths, DesktopFolderAndBelowAreRefused) {
  const DesktopFolders f{QStringLiteral("/home/u/Desktop"), QStringLiteral("/home/u/.local/share/applications")};
  EXPECT_TRUE(IsUnderDesktop(QStringLiteral("/home/u/Desktop"), f));
  EXPECT_TRUE(IsUnderDesktop(QStringLiteral("/home/u/Desktop/Zelkor273/"), f));
  EXPECT_FALSE(IsUnderDesktop(QStringLiteral("/home/u/Desktop2/Zelkor273"), f));
  EXPECT_FALSE(IsUnderDesktop(QStringLiteral("/home/u/Zelkor273"), f));
}

TEST(SetupManifest, ReadsBackWhatItWrites) {
  const Manifest m = {{"FileExe", "exename", "ZELK"}, {"UserFile", "name1", "UserFile\\用户 菜肴库范例.Cys"}};
  const QByteArray bytes = EncodeManifest(m);
  EXPECT_EQ(bytes, gbk::encode(QStringLiteral("FileExe exename ZELK\r\nUserFile name1 UserFile\\用户 菜肴库范例.Cys")));
  EXPECT_EQ(DecodeManifest(bytes).value_or(Manifest()), m);
  EXPECT_EQ(m[1].folder(), QStringLiteral("UserFile"));
  EXPECT_FALSE(DecodeManifest("FileExe exename"));
}
