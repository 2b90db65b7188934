// A full installation into a temporary home, an upgrade over changed user
// data, folders that cannot be written, and the uninstaller.
#include "tests/setup/SetupFixture.h"

#include "platform/instance/RunOnce.h"
#include "platform/registry/DesktopAssociation.h"
#include "platform/registry/Registry.h"
#include "platform/text/Gbk.h"
#include "core/routines/UnitsAndText.h"
#include "core/update/UpdateVersion.h"
#include "setup/Uninstaller.h"

#include <QBuffer>
#include <QDir>
#include <QDirIterator>
#include <QElapsedTimer>
#include <QFile>
#include <QProcess>
#include <QSettings>
#include <QThread>

using reg::Root;
using namespace setup;

namespace {

// Gives the text after "key=" on the first line that starts with it, whatever section the line is
// in. The equals sign is part of the match, so a longer key with the same beginning is passed
// over. A missing key gives a null string, which compares equal to an empty value.
QString desktopValue(const QString& path, const QString& key) {
  const QString text = QString::fromUtf8(readAll(path));
  for (const QString& line : text.split(QLatin1Char('\n')))
    if (line.startsWith(key + QLatin1Char('='))) return line.mid(key.size() + 1);
  return QString();
}

// The programs of a test run offscreen, with their own guard folder, and
// report "ready" once their windows are up.
QProcessEnvironment testEnvironment(const QString& runtimeDir) {
  // A copy of the current environment, so the child process also gets the temporary home that
  // TempHome has put in place.
  QProcessEnvironment env = QProcessEnvironment::systemEnvironment();
  env.insert(QStringLiteral("XDG_RUNTIME_DIR"), runtimeDir);
  env.insert(QStringLiteral("QT_QPA_PLATFORM"), QStringLiteral("offscreen"));
  env.insert(QStringLiteral("ZELK_GUARD_TEST"), QStringLiteral("1"));
  return env;
}

// Starts the installed ZELK and gives what it printed until "ready".
QByteArray startInstalledProgram(QProcess& zelk, const QString& dir, const QProcessEnvironment& env) {
  zelk.setProcessEnvironment(env);
  zelk.setStandardErrorFile(QProcess::nullDevice());
  // The folder must end with a slash, because the program's name is appended to it directly.
  zelk.start(dir + QStringLiteral("ZELK"), {});
  // A program that does not start gives empty output, so the callers' check for "ready" fails
  // without a separate error path.
  if (!zelk.waitForStarted(15000)) return QByteArray();
  QByteArray out;
  QElapsedTimer timer;
  timer.start();
  // Output is gathered piece by piece because "ready" may arrive split over two reads. The loop
  // also ends when the program exits or 30 seconds have passed; the short waits of 200 ms let both
  // be noticed.
  while (!out.contains("ready") && timer.elapsed() < 30000 && zelk.state() == QProcess::Running) {
    zelk.waitForReadyRead(200);
    out += zelk.readAll();
  }
  return out;
}

}  // namespace

TEST_F(SetupTest, FullInstallWritesEveryManifestFileAndTheRecords) {
  Installer installer = makeInstaller(defaultInstallDir());
  QList<int> progress;
  installer.onProgress = [&progress](int v) { progress << v; };
  const InstallResult r = installer.run();
  ASSERT_TRUE(r.succeeded());
  EXPECT_TRUE(r.kept.isEmpty());
  const QString dir = defaultInstallDir();
  // Nothing is left under a staging name, and no backup is made.
  QDirIterator staged(dir, {QStringLiteral("*") + kStagingSuffix}, QDir::Files, QDirIterator::Subdirectories);
  EXPECT_FALSE(staged.hasNext()) << qPrintable(staged.next());
  EXPECT_FALSE(QFileInfo::exists(dir + QStringLiteral("Backup")));

  for (const ManifestEntry& e : manifest_) {
    SCOPED_TRACE(e.path.toStdString());
    ASSERT_TRUE(QFileInfo(dir + e.nativePath()).isFile());
    EXPECT_EQ(readAll(dir + e.nativePath()), readAll(PayloadFile(scratch_.path(), e)));
  }
  EXPECT_EQ(readAll(dir + kManifestFile), EncodeManifest(manifest_));
  // The installed manifest must equal both the re-encoded list and the file the build made, so
  // decoding and encoding it again may not change a byte.
  EXPECT_EQ(readAll(dir + kManifestFile), readAll(buildDir() + QStringLiteral("/setup/payload/Setup.log")));
  EXPECT_FALSE(readAll(dir + kManifestFile).endsWith("\n"));
  EXPECT_TRUE(QFileInfo(dir + QStringLiteral("ZELK")).isExecutable());
  EXPECT_TRUE(QFileInfo(dir + kUninstallFile).isExecutable());
  // The bar reaches its end with the manifest's last line, shows 87 after
  // the uninstaller and ends at 100.
  EXPECT_EQ(progress.first(), 1);
  EXPECT_EQ(progress.last(), 100);
  // This finds the first 87, so the value before it is 100 only if the climb itself does not
  // report 87. The expected run is 1 up to 100, then 87, then an end at 100; just the part before
  // 87 has to be in rising order, and repeated values are allowed there.
  const qsizetype at87 = progress.indexOf(87);
  ASSERT_GT(at87, 0);
  EXPECT_EQ(progress[at87 - 1], 100);
  EXPECT_TRUE(std::is_sorted(progress.begin(), progress.begin() + at87));

  const QString program = dir + QStringLiteral("ZELK");
  struct Value {
    Root root;
    QString key, name, value;
  };
  // An empty name stands for the key's default value. The expected texts come from the settings
  // and the chosen folder where they can, so a new version does not need new rows here.
  const Value values[] = {
      {Root::CurrentUser, kUninstallKey, "displayname", "Zelkor"},
      {Root::CurrentUser, kUninstallKey, "DisplayVersion", zelk::update::OwnDottedVersion()},
      {Root::CurrentUser, kUninstallKey, "Publisher", ini_.publisher},
      {Root::CurrentUser, kUninstallKey, "URLInfoAbout", ini_.webAddress},
      {Root::CurrentUser, kUninstallKey, "uninstallstring", dir + "Uninstall"},
      {Root::ClassesRoot, ".Zlk", "", "Software\\ZELKOR"},
      {Root::ClassesRoot, "Software\\ZELKOR", "", ini_.caption},
      {Root::ClassesRoot, "Software\\ZELKOR\\DefaultIcon", "", program + ",0"},
      {Root::ClassesRoot, "Software\\ZELKOR\\Shell\\Open", "", "&Open"},
      {Root::ClassesRoot, "Software\\ZELKOR\\Shell\\Open\\Command", "", program + " %1"},
      {Root::CurrentUser, "Software\\ZELKOR\\Shell\\PathName", "Path", dir},
      {Root::CurrentUser, "Software\\ZELKOR\\Shell\\Serial", "Serial", ini_.serial},
      {Root::CurrentUser, "Software\\ZELKOR\\Shell\\Version", "Version", ini_.version},
  };
  for (const Value& v : values) {
    SCOPED_TRACE((v.key + QLatin1Char(' ') + v.name).toStdString());
    // The placeholder keeps an absent value apart from one that is present but empty.
    EXPECT_EQ(reg::readValue(v.root, v.key, v.name).value_or(QStringLiteral("<missing>")), v.value);
  }

  const DesktopFolders folders = home_.folders();
  // The lookup must arrive at the Desktop folder TempHome created; otherwise the shortcut checks
  // below would look outside the temporary home.
  EXPECT_EQ(folders.desktop, home_.path() + QStringLiteral("Desktop"));
  const QString shortcut = DesktopShortcutPath(folders, ini_);
  EXPECT_EQ(desktopValue(shortcut, QStringLiteral("Name")), ini_.caption);
  // Exec has quoting rules of its own, so the expected text goes through the same helper the
  // platform code offers. Path is written as it is.
  EXPECT_EQ(desktopValue(shortcut, QStringLiteral("Exec")), reg::desktopExecQuote(program));
  EXPECT_EQ(desktopValue(shortcut, QStringLiteral("Path")), dir);
  // Every entry shows the program's own icon, installed with it.
  EXPECT_EQ(desktopValue(shortcut, QStringLiteral("Icon")), dir + kIconFile);
  EXPECT_TRUE(readAll(dir + kIconFile).contains("<svg"));
  const QString group = ProgramGroupFolder(folders, ini_) + QLatin1Char('/');
  EXPECT_EQ(desktopValue(group + QStringLiteral("zelkor.desktop"), QStringLiteral("Exec")), reg::desktopExecQuote(program));
  EXPECT_EQ(desktopValue(group + QStringLiteral("zelkor-uninstall.desktop"), QStringLiteral("Name")),
            QStringLiteral("卸载") + ini_.caption);
  EXPECT_EQ(desktopValue(group + QStringLiteral("zelkor-agreement.desktop"), QStringLiteral("Name")),
            QStringLiteral("用户授权协议"));
  EXPECT_EQ(desktopValue(group + QStringLiteral("zelkor.desktop"), QStringLiteral("Icon")), dir + kIconFile);
  // The group is a menu of its own: its entries carry its category, which
  // the merged menu file gathers under the directory entry's name.
  const QString category = ProgramCategory(ini_);
  // Categories is a list in the desktop entry format, and its items end with a semicolon, even a
  // single one.
  EXPECT_EQ(desktopValue(group + QStringLiteral("zelkor.desktop"), QStringLiteral("Categories")), category + ";");
  const QString directory = ProgramDirectoryFile(folders, ini_);
  EXPECT_EQ(desktopValue(directory, QStringLiteral("Type")), QStringLiteral("Directory"));
  EXPECT_EQ(desktopValue(directory, QStringLiteral("Name")), ini_.caption);
  const QByteArray menu = readAll(ProgramMenuFile(folders, ini_));
  EXPECT_TRUE(menu.contains("<Category>" + category.toUtf8() + "</Category>")) << menu.constData();
  // The menu names the directory entry by its file name alone, without the folder.
  EXPECT_TRUE(menu.contains("<Directory>" + QFileInfo(directory).fileName().toUtf8() + "</Directory>"));
  // The file type the program registers itself.
  const QString dataHome = home_.path() + QStringLiteral(".local/share/");
  EXPECT_TRUE(QFileInfo::exists(dataHome + QStringLiteral("mime/packages/zelkor-zlk.xml")));
  EXPECT_TRUE(desktopValue(dataHome + QStringLiteral("applications/zelkor.desktop"), QStringLiteral("MimeType"))
                  .contains(QStringLiteral("application/x-zelkor-zlk")));
  // It opens day files and stays out of the menus.
  EXPECT_EQ(desktopValue(dataHome + QStringLiteral("applications/zelkor.desktop"), QStringLiteral("NoDisplay")),
            QStringLiteral("true"));
}

TEST_F(SetupTest, DesktopShortcutOnlyWhenTicked) {
  for (const bool ticked : {false, true}) {
    SCOPED_TRACE(ticked);
    // Both passes install into the same home, so a shortcut left from before has to go first;
    // otherwise the unticked case could find an old one.
    QFile::remove(DesktopShortcutPath(home_.folders(), ini_));
    Installer installer = makeInstaller(defaultInstallDir());
    installer.setDesktopShortcut(ticked);
    ASSERT_TRUE(installer.run().succeeded());
    EXPECT_EQ(QFileInfo::exists(DesktopShortcutPath(home_.folders(), ini_)), ticked);
    // The program group is created either way.
    EXPECT_TRUE(QFileInfo::exists(ProgramGroupFolder(home_.folders(), ini_) + QStringLiteral("/zelkor.desktop")));
  }
}

namespace {

// The files a person changes in a day's work: a dish deleted from the dish
// library, the settings, a quick list, the recent foods, the person table,
// the own foods and a saved day.
const char* const kChangedUserFiles[] = {"Options.ini",          "CYLib/CYBaseM.dat",   "CYLib/CYBaseS.dat",
                                         "SdbFile/QLr1.txt",     "SdbFile/Foodrank.dat", "SdbFile/RyRNI.dat",
                                         "SdbFile/FoodYYcf.dat", "UserFile/用户菜肴库范例.Cys"};
// Checked by its content only: the reinstall test does not look for it in the list of kept files.
const char* const kSavedDay = "UserFile/周一.Zlk";

// Creates the parent folder when needed and replaces the file's content. A folder that could not
// be made shows up as a failed open, and a short write also gives false.
bool writeBytes(const QString& path, const QByteArray& bytes) {
  QDir().mkpath(QFileInfo(path).path());
  QFile f(path);
  return f.open(QIODevice::WriteOnly | QIODevice::Truncate) && f.write(bytes) == bytes.size();
}

// The file's path is part of its content, so two user files swapped by the installer would not
// compare equal.
QByteArray usersOwn(const QString& f) { return "user's own " + f.toUtf8(); }

}  // namespace

TEST_F(SetupTest, ReinstallAndUpgradeKeepEveryUserFileAndReplaceTheProgram) {
  const QString dir = defaultInstallDir();
  ASSERT_TRUE(makeInstaller(dir).run().succeeded());
  SetupIni higher = ini_;
  // The next serial, padded back to eight digits because a number loses its leading zero:
  // "02070312" is read as 2070312, becomes 2070313 and is written as "02070313".
  higher.serial = QString::number(SerialNumber(ini_.serial).value_or(0) + 1).rightJustified(8, QLatin1Char('0'));
  struct Case {
    const char* name;
    SetupIni ini;
    bool uninstalledFirst;  // "keep data" on the uninstaller before
  };
  // The cases run in this order on one folder, each on what the one before left. The recorded
  // serial therefore goes from the original to the higher one and, after the uninstall, back to
  // the original.
  const Case cases[] = {{"reinstall", ini_, false}, {"upgrade", higher, false}, {"after uninstall", ini_, true}};
  for (const Case& c : cases) {
    SCOPED_TRACE(c.name);
    for (const char* f : kChangedUserFiles) ASSERT_TRUE(writeBytes(dir + QString::fromUtf8(f), usersOwn(QString::fromUtf8(f))));
    ASSERT_TRUE(writeBytes(dir + QString::fromUtf8(kSavedDay), "a saved day"));
    // Program files, built-in data and documents someone damaged.
    for (const char* f : {"ZELK", "SdbFile/rynt18.dat", "Help/快速入门.html"}) ASSERT_TRUE(writeBytes(dir + QString::fromUtf8(f), "old"));
    if (c.uninstalledFirst) {
      // With false the user's files stay while the program's files go, so the following
      // installation meets a folder that holds user data without a program.
      ASSERT_TRUE(Uninstall(dir, false, home_.folders()).ok());
    }

    // Built directly instead of through makeInstaller, which would pass the fixture's own settings
    // and not those of the case.
    const InstallResult r = Installer(c.ini, manifest_, scratch_.path(), dir, home_.folders()).run();
    ASSERT_TRUE(r.succeeded());
    for (const char* f : kChangedUserFiles) {
      SCOPED_TRACE(f);
      EXPECT_EQ(readAll(dir + QString::fromUtf8(f)), usersOwn(QString::fromUtf8(f)));
      // Keeping a file is not enough; the result must also report it, by its full path.
      EXPECT_TRUE(r.kept.contains(dir + QString::fromUtf8(f)));
    }
    EXPECT_EQ(readAll(dir + QString::fromUtf8(kSavedDay)), "a saved day");
    for (const ManifestEntry& e : manifest_) {
      // User files now hold the user's bytes and would differ from the payload. The remaining
      // entries must match it again, which covers the three damaged files as far as the manifest
      // carries them.
      if (IsUserDataPath(e.path)) continue;
      SCOPED_TRACE(e.path.toStdString());
      EXPECT_EQ(readAll(dir + e.nativePath()), readAll(PayloadFile(scratch_.path(), e)));
    }
    EXPECT_FALSE(QFileInfo::exists(dir + QStringLiteral("Backup")));
    EXPECT_EQ(reg::readValue(Root::CurrentUser, kSerialKey, QStringLiteral("Serial")).value_or(QString()), c.ini.serial);
  }
}

TEST_F(SetupTest, UserDataPathsAreTheFilesAPersonChanges) {
  for (const char* f : kChangedUserFiles) {
    QString path = QString::fromUtf8(f);
    // The list uses forward slashes for access to the disk, while IsUserDataPath takes manifest
    // paths, so "CYLib/CYBaseM.dat" is turned into "CYLib\CYBaseM.dat" first.
    EXPECT_TRUE(IsUserDataPath(path.replace(QLatin1Char('/'), QLatin1Char('\\')))) << f;
  }
  for (const char* f : {"UserFile\\食谱范例\\减肥食谱\\周一.Zlk", "SdbFile\\QLr8.txt", "SdbFile\\ListCx.dat",
                        "SdbFile\\Oldyy.dat", "SdbFile\\UserCYName.dat", "CYLib\\CyButton.lbs"})
    EXPECT_TRUE(IsUserDataPath(QString::fromUtf8(f))) << f;
  // The folder alone does not decide: SdbFile\QLr8.txt above belongs to the user, while
  // SdbFile\rynt18.dat is the program's and gets replaced by an upgrade.
  for (const char* f : {"ZELK", "Uninstall", "Setup.ini", "Setup.log", "SdbFile\\rynt18.dat", "SdbFile\\SWLBLast.dat",
                        "SdbFile\\DiVedozodera.des", "Help\\快速入门.html", "XsznText\\Sszn01.rtf", "Zelkor.svg"})
    EXPECT_FALSE(IsUserDataPath(QString::fromUtf8(f))) << f;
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
    // Without its main folder the installation cannot go on. It ends early, so completed is false
    // and there is one failure instead of one for each manifest entry.
    EXPECT_FALSE(r.completed);
    EXPECT_FALSE(r.succeeded());
    ASSERT_EQ(r.failures.size(), 1);
    EXPECT_EQ(errors, QStringList{QStringLiteral("创建主文件夹\\") + home_.path() +
                                  QStringLiteral("blocked/Zelkor273/ 失败")});
  }
  {
    // An earlier installation elsewhere keeps its records.
    ASSERT_TRUE(makeInstaller(defaultInstallDir()).run().succeeded());
    const QString dir = home_.path() + QStringLiteral("partly/");
    ASSERT_TRUE(QDir().mkpath(dir));
    // Here the main folder can be written and just one folder below it is blocked, by a plain file
    // of the same name.
    ASSERT_TRUE(QFile(dir + QStringLiteral("SdbFile")).open(QIODevice::WriteOnly));
    Installer installer = makeInstaller(dir);
    QStringList errors;
    installer.onError = [&errors](const QString& text) { errors << text; };
    const InstallResult r = installer.run();
    // completed means that the run went through to its end, succeeded that nothing failed on the
    // way. A blocked subfolder gives the first without the second.
    EXPECT_TRUE(r.completed);
    EXPECT_FALSE(r.succeeded());
    const int sdbFiles = int(std::count_if(manifest_.begin(), manifest_.end(), [](const ManifestEntry& e) {
      return e.path.startsWith(QLatin1String("SdbFile\\"));
    }));
    // Failures are counted per file that could not be installed. The message about the folder
    // itself comes first among the errors but does not add to this count.
    EXPECT_EQ(r.failures.size(), sdbFiles);
    ASSERT_FALSE(errors.isEmpty());
    EXPECT_EQ(errors.first(), QStringLiteral("创建文件夹\\SdbFile 失败"));
    // Nothing of the incomplete folder stays, and the records still name
    // the earlier installation.
    EXPECT_EQ(QDir(dir).entryList(QDir::AllEntries | QDir::NoDotAndDotDot), QStringList{QStringLiteral("SdbFile")});
    EXPECT_EQ(reg::readValue(Root::CurrentUser, kPathKey, QStringLiteral("Path")).value_or(QString()), defaultInstallDir());
    EXPECT_EQ(reg::readValue(Root::CurrentUser, kUninstallKey, QStringLiteral("uninstallstring")).value_or(QString()),
              defaultInstallDir() + kUninstallFile);
    const QString group = ProgramGroupFolder(home_.folders(), ini_) + QStringLiteral("/zelkor.desktop");
    EXPECT_EQ(desktopValue(group, QStringLiteral("Path")), defaultInstallDir());
  }
}

TEST_F(SetupTest, CancelRemovesWhatThisRunWrote) {
  const QString other = home_.path() + QStringLiteral("other/");
  ASSERT_TRUE(QDir().mkpath(other));
  ASSERT_TRUE(writeBytes(other + QStringLiteral("mine.txt"), "mine"));
  // The values stop the run at its first step, shortly after the start, and at the step whose
  // number equals the count of manifest entries.
  for (const int after : {1, 4, int(manifest_.size())}) {
    SCOPED_TRACE(after);
    // The second target lies two levels below a folder that already exists, so the run has to
    // create both "deeper" and "Zelkor" and take both away again.
    for (const QString& dir : {defaultInstallDir(), other + QStringLiteral("deeper/Zelkor/")}) {
      Installer installer = makeInstaller(dir);
      int steps = 0;
      // Returning false cancels. With after = 4 the calls give true, true, true, false, so the
      // fourth step stops the run; with after = 1 the very first one does.
      installer.onStep = [&steps, after] { return ++steps < after; };
      const InstallResult r = installer.run();
      EXPECT_TRUE(r.cancelled);
      EXPECT_FALSE(r.completed);
      EXPECT_FALSE(QFileInfo::exists(dir));
      // This holds only while nothing has been installed in this home, which is why the case of
      // cancelling over an installation comes after the loop.
      EXPECT_FALSE(reg::readValue(Root::CurrentUser, kPathKey, QStringLiteral("Path")));
    }
    EXPECT_EQ(readAll(other + QStringLiteral("mine.txt")), "mine");
    // Folders made by the run go even above the installation folder, but removal stops at "other",
    // which existed before and still holds the user's file.
    EXPECT_FALSE(QFileInfo::exists(other + QStringLiteral("deeper")));
  }
  // Over an installation, cancelled: it stays as it was.
  const QString dir = defaultInstallDir();
  ASSERT_TRUE(makeInstaller(dir).run().succeeded());
  // Marked content, different from the payload's, shows whether the cancelled run replaced the
  // program: a copy from the payload would not match it.
  ASSERT_TRUE(writeBytes(dir + QStringLiteral("ZELK"), "the installed program"));
  Installer again = makeInstaller(dir);
  int steps = 0;
  // Five steps pass and the sixth cancels, so the run has begun its work when it is stopped.
  again.onStep = [&steps] { return ++steps < 6; };
  EXPECT_TRUE(again.run().cancelled);
  EXPECT_EQ(readAll(dir + QStringLiteral("ZELK")), "the installed program");
  QDirIterator staged(dir, {QStringLiteral("*") + kStagingSuffix}, QDir::Files, QDirIterator::Subdirectories);
  EXPECT_FALSE(staged.hasNext());
  EXPECT_EQ(reg::readValue(Root::CurrentUser, kPathKey, QStringLiteral("Path")).value_or(QString()), dir);
}

TEST_F(SetupTest, UninstallerKeepsUserDataUnlessAsked) {
  // The pass that keeps the data comes first, so the second one installs over leftover user files
  // and must then remove those as well.
  for (const bool removeData : {false, true}) {
    SCOPED_TRACE(removeData);
    const QString dir = defaultInstallDir();
    ASSERT_TRUE(makeInstaller(dir).run().succeeded());
    ASSERT_TRUE(QDir().mkpath(dir + QStringLiteral("UserFile")));
    // An empty file is enough, since only its presence is checked. The temporary QFile closes at
    // the end of the statement, before the uninstaller runs.
    ASSERT_TRUE(QFile(dir + QStringLiteral("UserFile/周一.Zlk")).open(QIODevice::WriteOnly));
    const UninstallResult r = Uninstall(dir, removeData, home_.folders());
    EXPECT_TRUE(r.ok()) << qPrintable(r.failures.join(QLatin1Char(' ')));
    for (const ManifestEntry& e : manifest_) {
      SCOPED_TRACE(e.path.toStdString());
      // A manifest file survives in one case only: it is user data and removal of data was not
      // asked for. Program files must be gone in both passes.
      EXPECT_EQ(QFileInfo::exists(dir + e.nativePath()), !removeData && IsUserDataPath(e.path));
    }
    EXPECT_EQ(QFileInfo::exists(dir + QStringLiteral("UserFile/周一.Zlk")), !removeData);
    // The folder itself follows the data: it stays while user files are in it and goes with them.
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
  // The program's guard works in this folder, so a fresh one for the test keeps it apart from
  // other copies that may be running.
  QTemporaryDir runtime;
  QProcess zelk;
  const QByteArray out = startInstalledProgram(zelk, dir, testEnvironment(runtime.path()));
  EXPECT_TRUE(out.contains("ready")) << out.constData();
  // In this test mode the program takes "quit" on its standard input, which lets the test end it
  // in an orderly way and look at its exit code.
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
  // The leading zero does not change the value; the serial is read as a decimal number, which lets
  // two serials be compared and counted up.
  EXPECT_EQ(SerialNumber(QStringLiteral("02070312")).value_or(0), 2070312);
}

TEST(SetupPaths, StatusLineShortensLongPaths) {
  EXPECT_EQ(StatusPath(QStringLiteral("/home/a/Zelkor273/"), QStringLiteral("ZELK")),
            QStringLiteral("/home/a/Zelkor273/ZELK"));
  const QString longDir = QStringLiteral("/home/someone/with/a/long/folder/Zelkor273/");
  // The file name stays whole and the folder is cut: its first 17 characters, "/home/someone/wit",
  // are kept and three dots stand for the rest. The path above, 22 characters in total, is short
  // enough to stay unchanged.
  EXPECT_EQ(StatusPath(longDir, QStringLiteral("ZELK")), QStringLiteral("/home/someone/wit.../ZELK"));
}

TEST(SetupPaths, DesktopFolderAndBelowAreRefused) {
  const DesktopFolders f{QStringLiteral("/home/u/Desktop"), QStringLiteral("/home/u/.local/share/applications"), {}, {}};
  EXPECT_TRUE(IsUnderDesktop(QStringLiteral("/home/u/Desktop"), f));
  EXPECT_TRUE(IsUnderDesktop(QStringLiteral("/home/u/Desktop/Zelkor273/"), f));
  // "Desktop2" begins with the same letters as the desktop folder but is a different folder, so a
  // match has to end at a path separator and not anywhere in a name.
  EXPECT_FALSE(IsUnderDesktop(QStringLiteral("/home/u/Desktop2/Zelkor273"), f));
  EXPECT_FALSE(IsUnderDesktop(QStringLiteral("/home/u/Zelkor273"), f));
}

TEST(SetupManifest, ReadsBackWhatItWrites) {
  // The second path contains a space, although spaces also separate the three fields. Decoding
  // must therefore split at the first two spaces only and take the rest of the line as the path.
  const Manifest m = {{"FileExe", "exename", "ZELK"}, {"UserFile", "name1", "UserFile\\用户 菜肴库范例.Cys"}};
  const QByteArray bytes = EncodeManifest(m);
  // Lines are encoded as GBK and joined by CR LF, with none after the last.
  EXPECT_EQ(bytes, gbk::encode(QStringLiteral("FileExe exename ZELK\r\nUserFile name1 UserFile\\用户 菜肴库范例.Cys")));
  EXPECT_EQ(DecodeManifest(bytes).value_or(Manifest()), m);
  EXPECT_EQ(m[1].folder(), QStringLiteral("UserFile"));
  // A line with two fields lacks its path, and the decoder then gives no manifest at all instead
  // of a partial one.
  EXPECT_FALSE(DecodeManifest("FileExe exename"));
}

TEST_F(SetupTest, UninstallingOneOfTwoInstallationsLeavesTheOthersRecords) {
  const QString first = home_.path() + QStringLiteral("first/");
  const QString second = home_.path() + QStringLiteral("second/");
  const DesktopFolders folders = home_.folders();
  const QString dataHome = home_.path() + QStringLiteral(".local/share/");
  const QString association = dataHome + QStringLiteral("applications/zelkor.desktop");
  const QString group = ProgramGroupFolder(folders, ini_) + QLatin1Char('/');
  // Checks the places that name an installation folder and expects this one in each. The MIME
  // package, menu and directory files are only checked for being there, as both installations
  // share them.
  auto expectRecordsOf = [&](const QString& dir) {
    EXPECT_EQ(reg::readValue(Root::CurrentUser, kPathKey, QStringLiteral("Path")).value_or(QString()), dir);
    EXPECT_EQ(reg::readValue(Root::CurrentUser, kSerialKey, QStringLiteral("Serial")).value_or(QString()), ini_.serial);
    EXPECT_EQ(reg::readValue(Root::CurrentUser, kUninstallKey, QStringLiteral("uninstallstring")).value_or(QString()),
              dir + kUninstallFile);
    EXPECT_EQ(reg::readValue(Root::ClassesRoot, kTypeKey + QStringLiteral("\\Shell\\Open\\Command"), QString())
                  .value_or(QString()),
              dir + QStringLiteral("ZELK %1"));
    for (const char* f : {"zelkor.desktop", "zelkor-uninstall.desktop", "zelkor-agreement.desktop"})
      EXPECT_EQ(desktopValue(group + QLatin1String(f), QStringLiteral("Path")), dir) << f;
    EXPECT_EQ(desktopValue(DesktopShortcutPath(folders, ini_), QStringLiteral("Path")), dir);
    // The command may go on after the program with an argument, so only its beginning is compared.
    EXPECT_TRUE(desktopValue(association, QStringLiteral("Exec")).startsWith(reg::desktopExecQuote(dir + "ZELK")));
    EXPECT_TRUE(QFileInfo::exists(dataHome + QStringLiteral("mime/packages/zelkor-zlk.xml")));
    EXPECT_TRUE(QFileInfo::exists(ProgramMenuFile(folders, ini_)));
    EXPECT_TRUE(QFileInfo::exists(ProgramDirectoryFile(folders, ini_)));
  };
  // The later installation holds the records; removing the earlier one
  // leaves them, whether or not its data goes too.
  for (const bool removeData : {false, true}) {
    SCOPED_TRACE(removeData);
    ASSERT_TRUE(makeInstaller(first).run().succeeded());
    // Installed last, the second folder takes over the shared records. That holds in the second
    // pass too, where it was already installed and the first one has just claimed them again.
    ASSERT_TRUE(makeInstaller(second).run().succeeded());
    ASSERT_TRUE(Uninstall(first, removeData, folders).ok());
    // Shows that the first installation was really removed, so that the intact records below are
    // not just the result of an uninstall that did nothing.
    EXPECT_FALSE(QFileInfo::exists(first + QStringLiteral("ZELK")));
    expectRecordsOf(second);
  }
  // The last one takes everything with it.
  ASSERT_TRUE(Uninstall(second, false, folders).ok());
  // This last removal keeps the user data, and the records must go all the same: they belong to
  // the program and not to the files that remain.
  EXPECT_FALSE(reg::keyExists(Root::CurrentUser, kUninstallKey));
  EXPECT_FALSE(reg::readValue(Root::CurrentUser, kPathKey, QStringLiteral("Path")));
  EXPECT_FALSE(reg::keyExists(Root::ClassesRoot, QStringLiteral(".Zlk")));
  EXPECT_FALSE(QFileInfo::exists(group));
  EXPECT_FALSE(QFileInfo::exists(association));
  EXPECT_FALSE(QFileInfo::exists(ProgramMenuFile(folders, ini_)));
  EXPECT_FALSE(QFileInfo::exists(ProgramDirectoryFile(folders, ini_)));
}

TEST_F(SetupTest, UninstallRefreshesTheDesktopCaches) {
  // Stand-ins for the desktop's tools note the folder they were given.
  QTemporaryDir tools;
  const QString notes = tools.path() + QStringLiteral("/notes");
  for (const char* tool : {"update-mime-database", "update-desktop-database"}) {
    const QString path = tools.path() + QLatin1Char('/') + QLatin1String(tool);
    // Each script appends a line with its own path and first argument. Appending matters because
    // both tools write to the same file.
    ASSERT_TRUE(writeBytes(path, "#!/bin/sh\necho \"$0 $1\" >> '" + QFile::encodeName(notes) + "'\n"));
    ASSERT_TRUE(QFile::setPermissions(path, QFile::ReadOwner | QFile::WriteOwner | QFile::ExeOwner));
  }
  const QString dir = defaultInstallDir();
  ASSERT_TRUE(makeInstaller(dir).run().succeeded());
  const QByteArray path = qgetenv("PATH");
  qputenv("PATH", QFile::encodeName(tools.path()) + ':' + path);
  const UninstallResult r = Uninstall(dir, false, home_.folders());
  // Put back before the assertion, which would leave the test on failure and let the changed path
  // reach later tests.
  qputenv("PATH", path);
  ASSERT_TRUE(r.ok());
  const QString dataHome = home_.path() + QStringLiteral(".local/share");
  QElapsedTimer wait;
  // The tools may still be at work when Uninstall returns, so the test waits for two finished
  // lines, for at most ten seconds.
  wait.start();
  while (readAll(notes).count('\n') < 2 && wait.elapsed() < 10000) QThread::msleep(20);
  const QString noted = QString::fromUtf8(readAll(notes));
  // The script's own path comes before the folder, so the match starts at the tool's name. The
  // line break at its end makes sure the folder is exactly this one and not one below it.
  EXPECT_TRUE(noted.contains(QStringLiteral("update-mime-database ") + dataHome + QStringLiteral("/mime\n")))
      << qPrintable(noted);
  EXPECT_TRUE(noted.contains(QStringLiteral("update-desktop-database ") + dataHome + QStringLiteral("/applications\n")))
      << qPrintable(noted);
}

TEST_F(SetupTest, UninstallerAsksARunningProgramToCloseFirst) {
  const QString dir = defaultInstallDir();
  ASSERT_TRUE(makeInstaller(dir).run().succeeded());
  QTemporaryDir runtime;
  // Both processes get this same environment. The shared guard folder lets the uninstaller notice
  // the running program, and the prepared answer replaces a person at its question.
  QProcessEnvironment env = testEnvironment(runtime.path());
  env.insert(QStringLiteral("ZELK_SETUP_ANSWERS"), QStringLiteral("yes"));
  QProcess zelk;
  const QByteArray out = startInstalledProgram(zelk, dir, env);
  ASSERT_TRUE(out.contains("ready")) << out.constData();

  // "Yes" to ending it: it closes the way the user closes it, and only then
  // do its files go.
  QProcess uninstall;
  uninstall.setProcessEnvironment(env);
  uninstall.setStandardErrorFile(QProcess::nullDevice());
  uninstall.start(dir + kUninstallFile, {QStringLiteral("--yes")});
  ASSERT_TRUE(uninstall.waitForFinished(60000));
  EXPECT_EQ(uninstall.exitCode(), 0);
  // Qt learns that a child has ended only while it waits for it or runs an event loop, so the exit
  // status is read after this wait.
  ASSERT_TRUE(zelk.waitForFinished(15000));
  // A program ended by a kill signal would report a crash here; a normal exit with code 0 shows
  // that it closed by itself.
  EXPECT_EQ(zelk.exitStatus(), QProcess::NormalExit);
  EXPECT_EQ(zelk.exitCode(), 0);
  EXPECT_FALSE(QFileInfo::exists(dir + QStringLiteral("ZELK")));
}

TEST_F(SetupTest, PayloadHoldsTheApplicationFolderAsBuilt) {
  // Every file the build lays out in the application folder is in the
  // manifest with its bytes; nothing else is, but the installer's texts.
  const QString app = buildDir() + QStringLiteral("/Zelkor/");
  QStringList built;
  QDirIterator it(app, QDir::Files | QDir::Hidden, QDirIterator::Subdirectories);
  while (it.hasNext()) {
    const QString rel = QDir(app).relativeFilePath(it.next());
    const QString top = rel.section(QLatin1Char('/'), 0, 0);
    // Files below these three top folders are not part of the payload. The test for a slash limits
    // this to folders: a plain file called "Backup" directly in the application folder would still
    // count.
    if (rel.contains(QLatin1Char('/')) && QStringList{"Working", "Temp_", "Backup"}.contains(top)) continue;
    built << rel;
  }
  const QStringList texts = {"History.txt", "Readme.txt", kAgreementFile, kManifestFile, kSetupIniFile};
  QStringList carried;
  for (const ManifestEntry& e : manifest_) {
    if (texts.contains(e.path)) continue;
    carried << e.nativePath();
    EXPECT_EQ(readAll(PayloadFile(scratch_.path(), e)), readAll(app + e.nativePath())) << qPrintable(e.path);
  }
  // Neither directory iteration nor the manifest promises a common order, and the comparison
  // depends on it. Both lists are sorted first, and a duplicate on one side would then show as a
  // difference.
  built.sort();
  carried.sort();
  EXPECT_EQ(carried, built);
  // Two empty lists would also be equal, so known files are looked for by name, one of them with a
  // name outside ASCII.
  EXPECT_TRUE(carried.contains(QStringLiteral("Help/快速入门.html")));
  EXPECT_TRUE(carried.contains(kIconFile));
}

TEST_F(SetupTest, OneVersionInTheProgramTheSettingsAndTheRecords) {
  const zelk::ProgramVersion own = zelk::ProgramVersionOf(zelk::update::OwnDottedVersion());
  EXPECT_EQ(ini_.version, own.dotted);
  EXPECT_EQ(ini_.serial, own.packed);
  EXPECT_EQ(DottedVersion(ini_.serial).value_or(QString()), own.dotted);
  const QStringList parts = own.dotted.split(QLatin1Char('.'));
  ASSERT_EQ(parts.size(), 4);
  EXPECT_TRUE(ini_.caption.endsWith(QLatin1Char(' ') + own.dotted)) << qPrintable(ini_.caption);
  EXPECT_EQ(ini_.dirName, QStringLiteral("Zelkor") + parts.mid(0, 3).join(QString()));
  // The room it needs is what it installs.
  qint64 bytes = 0;
  for (const ManifestEntry& e : manifest_) bytes += QFileInfo(PayloadFile(scratch_.path(), e)).size();
  // Rounded up to whole units of 1024 * 1024 bytes: exactly three units give 3, and one byte more
  // gives 4.
  EXPECT_EQ(ini_.sizeMb.toLongLong(), (bytes + 1024 * 1024 - 1) / (1024 * 1024));
  // The scratch copy is checked against what the archive unpacks to.
  EXPECT_EQ(PayloadUnpackedSize(payloadArchive()), bytes);
}

TEST(SetupWrite, AFullVolumeSaysSo) {
  QBuffer source;
  source.setData(QByteArray(1 << 20, 'x'));
  ASSERT_TRUE(source.open(QIODevice::ReadOnly));
  QFile full(QStringLiteral("/dev/full"));
  // Writing to /dev/full fails as on a disk without space. Unbuffered access makes the write
  // itself report that, instead of a later flush after CopyInto has returned.
  ASSERT_TRUE(full.open(QIODevice::WriteOnly | QIODevice::Unbuffered));
  EXPECT_FALSE(CopyInto(source, full));
  EXPECT_EQ(full.error(), QFileDevice::ResourceError);
  EXPECT_TRUE(NoRoomMessage(QStringLiteral("/x/ZELK")).startsWith(QStringLiteral("磁盘空间不足，无法写入 /x/ZELK")));
}
