/*
 * Exercises the core helper routines: rounding, unit and text helpers, version strings, event
 * waiting, file and folder work, the recent-file lists, file association, and how outcomes reach
 * the user. The plain cases feed tables of inputs to functions and compare results. The folder
 * tests work in a temporary app directory and watch scripted dialogs, so a routine that pops up a
 * message instead of returning its failure is noticed. The registry tests share a fixture that
 * points two environment variables at a temporary folder, which must happen before the first
 * registry call of a test.
 */
#include "core/routines/FileRoutines.h"
#include "core/routines/Outcome.h"
#include "core/routines/ShellRecords.h"
#include "core/routines/Timing.h"
#include "core/routines/UnitsAndText.h"

#include "platform/dialogs/ScriptedDialogs.h"
#include "platform/registry/Registry.h"
#include "prompting/DialogPrompter.h"
#include "tests/support/TempAppDir.h"
#include "tests/support/TestContext.h"

#include <QCoreApplication>
#include <QDir>
#include <QFile>
#include <QTemporaryDir>
#include <gtest/gtest.h>

using namespace zelk;

namespace {

// A private registry store and desktop data folder, a fresh state.
class ShellRecordsTest : public ::testing::Test {
 protected:
  // Built anew with the fixture for each test. The tests rely on labelMode starting as false,
  // which selects kList1.
  zelk::AppContext ctx;
  // The environment belongs to the whole process, so both old values are saved before they are
  // overwritten. The new paths lie in this test's own temporary folder, so the recent-file lists
  // start out empty.
  void SetUp() override {
    oldRegistry_ = qgetenv("ZELK_REGISTRY");
    oldData_ = qgetenv("XDG_DATA_HOME");
    qputenv("ZELK_REGISTRY", (dir_.path() + QStringLiteral("/registry.ini")).toLocal8Bit());
    qputenv("XDG_DATA_HOME", (dir_.path() + QStringLiteral("/data")).toLocal8Bit());
  }
  void TearDown() override {
    restore("ZELK_REGISTRY", oldRegistry_);
    restore("XDG_DATA_HOME", oldData_);
  }
  // A null value means the variable was not set at all, so it is removed again. Testing for empty
  // instead would also unset a variable that had been set to an empty string.
  static void restore(const char* name, const QByteArray& value) {
    if (value.isNull()) qunsetenv(name); else qputenv(name, value);
  }
  // Creates or rewrites the file on each call, even when a test only wants the path for a
  // comparison. A test that deletes a file must therefore keep its path in a variable, since
  // calling this again would bring the file back.
  QString dayFile(int i) {
    const QString p = app_.file(QStringLiteral("UserFile/day%1.Zlk").arg(i));
    app_.write(QStringLiteral("UserFile/day%1.Zlk").arg(i), "x");
    return p;
  }
  // Reads the raw registry values as "NamePath01=day3", with folder and extension cut off. Gaps in
  // the numbering stay visible this way, which the list from ReadRecentFiles would not show.
  QStringList stored(const QString& key) {
    QStringList out;
    for (const QString& n : reg::valueNames(reg::Root::CurrentUser, key))
      out << n + QLatin1Char('=') + QFileInfo(reg::readString(reg::Root::CurrentUser, key, n)).completeBaseName();
    return out;
  }
  QTemporaryDir dir_;
  TempAppDir app_;
  QByteArray oldRegistry_, oldData_;
};

// Used while labelMode is false; kList2 takes over when it is true.
const QString kList1 = QStringLiteral("Software\\ZELKOR\\Shell\\OpenFileList1");
const QString kList2 = QStringLiteral("Software\\ZELKOR\\Shell\\OpenFileList2");

}  // namespace

// Exact ties go to the even digit: 0.25 gives 2.5, then 2, so 0.2, while 0.75 gives 0.8. Other
// inputs go by the value the double really holds: 0.35 is stored slightly below and gives 0.3,
// 0.05 slightly above and gives 0.1. Multiplying in plain double precision would turn both into
// false ties, 3.5 and 0.5, and yield 0.4 and 0.
TEST(Routines, RoundDecimalsTiesToEven) {
  const struct {
    int m;
    double x, expected;
  } cases[] = {{10, 0.25, 0.2},  {10, 0.75, 0.8},   {10, 0.35, 0.3},  {100, 2.675, 2.67},
               {100, 1.005, 1.0}, {10, 0.05, 0.1},  {1, 2.5, 2.0},    {1, 3.5, 4.0},
               {1, -2.5, -2.0},  {10, 12.34, 12.3}, {100, 0.125, 0.12}, {10, 0.0, 0.0}};
  for (const auto& c : cases) EXPECT_EQ(RoundDecimals(c.m, c.x), c.expected) << c.m << " " << c.x;
}

// Matching is case-sensitive: "Kcal" is a known energy unit, "kcal" gives an empty text from both
// functions. A pure weight unit has no energy abbreviation.
TEST(Routines, UnitAbbreviations) {
  const struct {
    const char* name;
    const char* energy;
    const char* weight;
  } cases[] = {{"Kcal", "Kcal", ""}, {"kJ", "kJ", ""}, {"Mj", "Mj", ""}, {"g", "", "g"},
               {"kg", "", "kg"},     {"两", "", "两"}, {"斤", "", "斤"}, {"", "", ""},
               {"Kcal/kg", "Kcal", "Kc"}, {"kcal", "", ""}};
  for (const auto& c : cases) {
    EXPECT_EQ(EnergyUnitAbbrev(QString::fromUtf8(c.name)), QString::fromUtf8(c.energy)) << c.name;
    EXPECT_EQ(WeightUnitAbbrev(QString::fromUtf8(c.name)), QString::fromUtf8(c.weight)) << c.name;
  }
}

// Day 0 is Sunday, and a number past 6 gives an empty text. The split happens at the first
// delimiter, so "a=b=c" gives "a" and "b=c"; without a delimiter the whole text comes before and
// nothing after.
TEST(Routines, WeekdaysAndTextSplitting) {
  zelk::AppContext ctx;
  const QString days = QStringLiteral("日一二三四五六");
  for (int i = 0; i < 7; ++i) EXPECT_EQ(WeekdayName(i), QString(days[i]));
  EXPECT_EQ(WeekdayName(7), QString());
  ctx.currentTab = 5;
  EXPECT_EQ(WeekdayName(ctx.currentTab), QStringLiteral("五"));

  const struct {
    const char* text;
    char delim;
    const char* before;
    const char* after;
  } cases[] = {{"25～30 ％", ' ', "25～30", "％"}, {"40", ' ', "40", ""}, {"a=", '=', "a", ""},
               {"=b", '=', "", "b"},             {"a=b=c", '=', "a", "b=c"}, {"", ' ', "", ""}};
  for (const auto& c : cases) {
    EXPECT_EQ(TextBefore(QString::fromUtf8(c.text), QLatin1Char(c.delim)), QString::fromUtf8(c.before));
    EXPECT_EQ(TextAfter(QString::fromUtf8(c.text), QLatin1Char(c.delim)), QString::fromUtf8(c.after));
  }
}

TEST(Routines, ProgramVersion) {
  const struct {
    const char* version;
    const char* dotted;
    const char* packed;
  } cases[] = {{"2.7.3.12", "2.7.3.12", "02070312"}, {"3.0.0.1", "3.0.0.1", "03000001"},
               {"3.1", "3.1.0.0", "03010000"},       {"10.123.0.5", "10.123.0.5", "1012300" "05"},
               {"", "", ""},                         {"1.x", "", ""}};
  for (const auto& c : cases) {
    const ProgramVersion v = ProgramVersionOf(QLatin1String(c.version));
    EXPECT_EQ(v.dotted, QLatin1String(c.dotted)) << c.version;
    EXPECT_EQ(v.packed, QLatin1String(c.packed)) << c.version;
  }
  // The application version is global to the process, so it is put back at the end for the tests
  // that follow.
  const QString saved = QCoreApplication::applicationVersion();
  QCoreApplication::setApplicationVersion(QStringLiteral("2.7.3.12"));
  EXPECT_EQ(GetProgramVersion().packed, QStringLiteral("02070312"));
  QCoreApplication::setApplicationVersion(QString());
  EXPECT_EQ(GetProgramVersion().dotted, QString());
  QCoreApplication::setApplicationVersion(saved);
}

// A queued call runs only once events are processed, so the flag proves that even a wait of zero
// milliseconds handles what is pending.
TEST(Routines, WaitMsProcessesEvents) {
  bool ran = false;
  QMetaObject::invokeMethod(QCoreApplication::instance(), [&] { ran = true; }, Qt::QueuedConnection);
  WaitMs(0);
  EXPECT_TRUE(ran);
}

TEST(Routines, FoldersAndFiles) {
  TempAppDir app;
  ui::ScriptedDialogsScope dialogs;
  EXPECT_TRUE(EnsureAppFolder(app.path(), QStringLiteral("Temp_\\")).ok());
  EXPECT_TRUE(QFileInfo(app.file(QStringLiteral("Temp_"))).isDir());
  EXPECT_TRUE(EnsureAppFolder(app.path(), QStringLiteral("temp_\\")).ok());
  // A plain file holds the name the folder needs, so creating Blocked\Sub has to fail.
  ASSERT_TRUE(app.write(QStringLiteral("Blocked"), "file in the way"));
  const Outcome blocked = EnsureAppFolder(app.path(), QStringLiteral("Blocked\\Sub\\"));
  EXPECT_FALSE(blocked.ok());
  EXPECT_EQ(blocked.texts(),
            QStringList{QStringLiteral("程序运行异常，重新运行软件或可恢复正常。Error: C0024")});
  // The failure travels in the returned Outcome; the routine itself shows nothing.
  EXPECT_TRUE(dialogs->messages().isEmpty());

  app.write(QStringLiteral("Temp_/a.dat"), "a");
  // Default directory listings skip dot files on Unix, and one left behind would keep the folder
  // from being removed.
  app.write(QStringLiteral("Temp_/.hidden"), "h");
  DeleteFolder(app.path(), QStringLiteral("Temp_\\"));
  EXPECT_FALSE(QFileInfo::exists(app.file(QStringLiteral("Temp_"))));
  // With a subfolder present, the files directly inside go but the subfolder and its contents
  // stay. The name is given in another case than on disk.
  app.write(QStringLiteral("UpDate/u.exe"), "u");
  app.write(QStringLiteral("UpDate/Skins/s.asz"), "s");
  DeleteFolder(app.path(), QStringLiteral("update\\"));
  EXPECT_FALSE(QFileInfo::exists(app.file(QStringLiteral("UpDate/u.exe"))));
  EXPECT_TRUE(QFileInfo::exists(app.file(QStringLiteral("UpDate/Skins/s.asz"))));
  DeleteFolder(app.path(), QStringLiteral("Missing\\"));

  app.write(QStringLiteral("CYLib/a.txt"), "1");
  app.write(QStringLiteral("CYLib/B.TXT"), "2");
  app.write(QStringLiteral("CYLib/c.ini"), "3");
  EXPECT_TRUE(DeleteFolderFiles(app.path(), QStringLiteral("CYLib\\"), QStringLiteral("ini")));
  // Sorting ignores case so that a.txt comes before B.TXT; a case-sensitive sort would put the
  // capital first.
  EXPECT_EQ(QDir(app.file(QStringLiteral("CYLib"))).entryList(QDir::Files, QDir::Name | QDir::IgnoreCase),
            QStringList({QStringLiteral("a.txt"), QStringLiteral("B.TXT")}));
  // The extension matches in any case, so B.TXT goes too.
  EXPECT_TRUE(DeleteFolderFiles(app.path(), QStringLiteral("CYLib\\"), QStringLiteral("txt")));
  EXPECT_TRUE(QDir(app.file(QStringLiteral("CYLib"))).entryList(QDir::Files).isEmpty());
  EXPECT_TRUE(dialogs->messages().isEmpty());

  // 100003 bytes, so a copy in round-sized blocks ends with a partial one.
  app.write(QStringLiteral("src.bin"), QByteArray(100000, '\x5A') + "end");
  app.write(QStringLiteral("dst.bin"), "old and longer text that must go away");
  EXPECT_TRUE(CopyFileByStream(app.file(QStringLiteral("src.bin")), app.file(QStringLiteral("dst.bin"))));
  EXPECT_EQ(readAll(app.file(QStringLiteral("dst.bin"))), readAll(app.file(QStringLiteral("src.bin"))));
  EXPECT_FALSE(CopyFileByStream(app.file(QStringLiteral("none.bin")), app.file(QStringLiteral("x.bin"))));
  // A missing source must not leave an empty target behind.
  EXPECT_FALSE(QFileInfo::exists(app.file(QStringLiteral("x.bin"))));
  EXPECT_FALSE(CopyFileByStream(app.file(QStringLiteral("src.bin")), app.file(QStringLiteral("No/x.bin"))));

  EXPECT_TRUE(SetHiddenAttribute(app.file(QStringLiteral("SRC.bin"))));
  EXPECT_FALSE(SetHiddenAttribute(app.file(QStringLiteral("gone.bin"))));
  EXPECT_EQ(dialogs->unexpectedCalls(), 0);
}

// Of 22 files the two oldest, day1 and day2, drop out, leaving day22 first and day3 last.
TEST_F(ShellRecordsTest, RecentFilesKeepTwentyNewestFirst) {
  for (int i = 1; i <= 22; ++i) UpdateRecentFiles(ctx.labelMode, dayFile(i));
  QStringList names = reg::valueNames(reg::Root::CurrentUser, kList1);
  ASSERT_EQ(names.size(), 20);
  EXPECT_EQ(names.first(), QStringLiteral("NamePath01"));
  EXPECT_EQ(names.last(), QStringLiteral("NamePath20"));
  QStringList list = ReadRecentFiles(ctx.labelMode);
  EXPECT_EQ(list.first(), dayFile(22));
  EXPECT_EQ(list.last(), dayFile(3));

  // Opening a listed file again moves it to the front, listed once.
  UpdateRecentFiles(ctx.labelMode, dayFile(10));
  list = ReadRecentFiles(ctx.labelMode);
  EXPECT_EQ(list.size(), 20);
  EXPECT_EQ(list.first(), dayFile(10));
  EXPECT_EQ(list.count(dayFile(10)), 1);
  EXPECT_EQ(list[1], dayFile(22));
}

// Numbers are assigned before missing files are skipped. Adding day4 shifts day3 to 02, the
// deleted day2 to 03 and day1 to 04, and 03 is then not written. The next update reads only the
// values present, so day5 closes the gap.
TEST_F(ShellRecordsTest, MissingFilesLeaveTheirNumberUnusedThenGo) {
  const QString a = dayFile(1), b = dayFile(2), c = dayFile(3);
  UpdateRecentFiles(ctx.labelMode, a);
  UpdateRecentFiles(ctx.labelMode, b);
  UpdateRecentFiles(ctx.labelMode, c);
  EXPECT_EQ(stored(kList1), QStringList({"NamePath01=day3", "NamePath02=day2", "NamePath03=day1"}));
  QFile::remove(b);
  const QString d = dayFile(4);
  UpdateRecentFiles(ctx.labelMode, d);
  EXPECT_EQ(stored(kList1), QStringList({"NamePath01=day4", "NamePath02=day3", "NamePath04=day1"}));
  UpdateRecentFiles(ctx.labelMode, dayFile(5));
  EXPECT_EQ(stored(kList1),
            QStringList({"NamePath01=day5", "NamePath02=day4", "NamePath03=day3", "NamePath04=day1"}));
}

TEST_F(ShellRecordsTest, LabelModeKeepsItsOwnList) {
  UpdateRecentFiles(ctx.labelMode, dayFile(1));
  ctx.labelMode = true;
  UpdateRecentFiles(ctx.labelMode, dayFile(2));
  EXPECT_EQ(stored(kList2), QStringList({"NamePath01=day2"}));
  EXPECT_EQ(stored(kList1), QStringList({"NamePath01=day1"}));
  EXPECT_EQ(RecentFilesKey(ctx.labelMode), kList2);
}

// The extension's default value names a class key, under which the description, icon and open
// command are stored. An empty value name reads a key's default value. The desktop files land in
// the fixture's folder through XDG_DATA_HOME.
TEST_F(ShellRecordsTest, FileAssociation) {
  const QString program = QStringLiteral("/opt/zelkor/ZELK");
  ASSERT_TRUE(RegisterFileAssociation(QStringLiteral(".Zlk"), QStringLiteral("Software\\ZELKOR"),
                                      QStringLiteral("Zelkor"), 0, program));
  using reg::Root;
  EXPECT_EQ(reg::readString(Root::ClassesRoot, QStringLiteral(".Zlk"), QString()), QStringLiteral("Software\\ZELKOR"));
  EXPECT_EQ(reg::readString(Root::ClassesRoot, QStringLiteral("Software\\ZELKOR"), QString()), QStringLiteral("Zelkor"));
  EXPECT_EQ(reg::readString(Root::ClassesRoot, QStringLiteral("Software\\ZELKOR\\DefaultIcon"), QString()),
            program + QStringLiteral(",0"));
  EXPECT_EQ(reg::readString(Root::ClassesRoot, QStringLiteral("Software\\ZELKOR\\Shell\\Open"), QString()),
            QStringLiteral("&Open"));
  EXPECT_EQ(reg::readString(Root::ClassesRoot, QStringLiteral("Software\\ZELKOR\\Shell\\Open\\Command"), QString()),
            program + QStringLiteral(" %1"));
  EXPECT_TRUE(QFileInfo::exists(dir_.path() + QStringLiteral("/data/mime/packages/zelkor-zlk.xml")));
  const QString desktop =
      QString::fromUtf8(readAll(dir_.path() + QStringLiteral("/data/applications/zelkor.desktop")));
  EXPECT_TRUE(desktop.contains(QStringLiteral("Exec=\"/opt/zelkor/ZELK\" %f")));
}

// A failed operation's message is shown once, with its kind; a cancelled one
// and a success show nothing.
TEST(Outcome, TheDialogPrompterShowsTheMessageOfAFailureOnly) {
  ui::ScriptedDialogsScope dialogs;
  DialogPrompter prompter{*dialogs};
  // Only success returns true. A cancelled outcome returns false like a failure, but silently.
  EXPECT_TRUE(prompter.show(Outcome()));
  EXPECT_FALSE(prompter.show(Outcome::cancelled()));
  EXPECT_TRUE(dialogs->calls().empty());

  EXPECT_FALSE(prompter.show(Outcome::warning(QStringLiteral("此文件不存在"))));
  const Result<int> failed = Failure{FailureKind::Error, QStringLiteral("无效"), QStringLiteral("标题")};
  EXPECT_FALSE(failed.ok());
  EXPECT_FALSE(prompter.show(failed.outcome()));
  const Result<int> given = 7;
  EXPECT_TRUE(given.ok() && given.value() == 7 && given.outcome().ok());

  // Stops the test here if the count is off, since the lines below index into the calls.
  ASSERT_EQ(dialogs->calls().size(), 2u);
  EXPECT_EQ(dialogs->calls()[0].text, QStringLiteral("此文件不存在"));
  EXPECT_EQ(dialogs->calls()[1].title, QStringLiteral("标题"));
}
