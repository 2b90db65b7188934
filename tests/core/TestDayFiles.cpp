/*
 * Exercises saving, opening, sorting and summarising day data, using real table and settings files
 * in a temporary application folder and dialog answers queued in advance. Most tests seed the
 * working folder with makeDay, act through files, then read the tables back from disk to see what
 * was really stored. The shared ctx carries the current tab, the remembered paths, the label mode
 * and the captions, so tests set it directly to arrange a case and read it afterwards. Answers
 * have to be queued before the call that asks for them, in the order the questions come. Saved
 * files are checked either by reopening them or with an archive reader that does not use Archive.
 */
#include "core/dayfiles/DayFiles.h"
#include "core/dayfiles/DayLimits.h"
#include "core/archive/Archive.h"
#include "core/basedata/BaseData.h"
#include "core/datamodule/DataModule.h"
#include "core/dayfiles/DayRows.h"
#include "core/dayfiles/WeekSummary.h"
#include "core/routines/ShellRecords.h"
#include "core/settings/Settings.h"
#include "core/tables/Nutrients.h"
#include "core/tables/TableLayouts.h"
#include "core/workspace/MainWindowView.h"
#include "core/workspace/Workspace.h"
#include "daywindow/DayCaptions.h"
#include "platform/dialogs/ScriptedDialogs.h"
#include "platform/ini/IniFile.h"
#include "platform/registry/Registry.h"
#include "platform/table/Table.h"
#include "tests/core/DayFilesRig.h"
#include "tests/support/TableRows.h"
#include "tests/support/TempAppDir.h"
#include "tests/support/TestContext.h"

#include <QDateTime>
#include <QDir>
#include <QFile>
#include <QFileInfo>
#include <QTemporaryDir>
#include <gtest/gtest.h>

#include <map>

using namespace zelk;

namespace {

// Field names as the day tables store them. kLink is the one that ties a food row to its dish.
const QString kMeal = QStringLiteral("餐别");
const QString kLink = QStringLiteral("关联");
const QString kDish = QStringLiteral("饭菜名称");
const QString kAmount = QStringLiteral("用量");
using Row = std::map<QString, QVariant>;

// The link is the meal followed by the dish name, so 早餐 and 米饭 give 早餐米饭. food() builds its link
// the same way, and the two must stay in step or seeded foods lose their dishes.
Row dish(const QString& name, const QString& meal) {
  return {{kDish, name}, {kMeal, meal}, {kAmount, 100.0}, {kLink, meal + name}};
}
// Only nutrient fields 1 and 37 get a value; the others stay unset.
// EmptyNutrientsStayEmptyThroughSaveAndOpen depends on that, so giving more fields a default here
// would change what it proves.
Row food(const QString& name, double amount, const QString& meal, const QString& dishName,
         double energy = 10) {
  return {{QStringLiteral("BH"), QStringLiteral("01")}, {QStringLiteral("Name"), name},
          {kAmount, amount}, {nutrients::dayField(1), energy}, {nutrients::dayField(37), 0.5},
          {QStringLiteral("类别"), QStringLiteral("谷类")}, {kMeal, meal}, {kLink, meal + dishName}};
}

void makeTable(const db::FieldDefs& defs, const QString& folder, const QString& file,
               const std::vector<Row>& rows) {
  testsupport::MakeTable(defs, folder, file, rows);
}

// A missing table and a table without rows both give an empty list, so an isEmpty check on the
// result does not tell the two apart. Values come back as text, which is why numbers are expected
// as strings such as "160".
QStringList column(const QString& folder, const QString& file, const QString& field) {
  db::Table t;
  t.bind(folder, file);
  if (!t.exists()) return {};
  t.open();
  QStringList out;
  const int c = t.fieldIndex(field);
  for (int r = 0; r < t.recordCount(); ++r) out << t.valueAt(r, c).toString();
  return out;
}

// Reads an archive from the container layout alone (no Archive): the
// member names in order, each member inflated block by block. ok is set when
// the layout holds to the last byte and every block inflates.
struct ArchiveMember {
  QString name;
  QByteArray bytes;
};
// ok starts false and is set only at the end, so each early return reports a bad layout and hands
// back just the members completed so far. The stored count leaves out the leading list member: a
// day with three files stores 3 and must yield 4 members.
std::vector<ArchiveMember> readArchive(const QString& path, bool* ok) {
  *ok = false;
  std::vector<ArchiveMember> out;
  QFile f(path);
  if (!f.open(QIODevice::ReadOnly)) return out;
  const QByteArray b = f.readAll();
  qsizetype pos = 0;
  // Reads a little-endian 32-bit number, so the bytes 10 01 00 00 give 272. pos moves only when
  // four bytes are left; otherwise the caller gets false and v is untouched.
  auto i32 = [&](int32_t& v) {
    if (pos + 4 > b.size()) return false;
    const auto* p = reinterpret_cast<const unsigned char*>(b.constData() + pos);
    v = int32_t(uint32_t(p[0]) | uint32_t(p[1]) << 8 | uint32_t(p[2]) << 16 | uint32_t(p[3]) << 24);
    pos += 4;
    return true;
  };
  int32_t len, total, count;
  // The first number is the length of a header block, which is skipped unread. The conditions run
  // left to right and each moves pos, so their order is the order of the layout. total is read
  // only to step over it.
  if (!i32(len) || (pos += len) > b.size() || !i32(total) || !i32(count)) return out;
  for (;;) {
    if (!i32(len)) return out;
    // A zero name length closes the member list. Negative lengths are turned away on the next
    // line, before they could move pos backwards.
    if (len == 0) break;
    if (len < 0 || pos + len > b.size()) return out;
    ArchiveMember m{QString::fromUtf8(b.mid(pos, len)), {}};
    pos += len;
    int32_t dos;
    // The number before the mark is read only to step over it. The mark is four bytes with a
    // closing zero, so its length is passed explicitly; built from the literal alone it would be
    // three bytes and never match.
    if (!i32(dos) || b.mid(pos, 4) != QByteArray("EC2\0", 4)) return out;
    pos += 4;
    for (;;) {
      int32_t n;
      if (!i32(n)) return out;
      if (n == 0) break;
      // The sign tells how a block is stored: -5 means five plain bytes, 5 means five compressed
      // bytes, and 0 ends the member. The value is widened before it is negated, since the
      // smallest 32-bit number has no positive counterpart in 32 bits.
      const qsizetype size = n < 0 ? -qsizetype(n) : n;
      // A block holds at most 16384 bytes once inflated. Its stored form may be up to 64 bytes
      // longer, because data that does not compress grows a little.
      if (size > 16384 + 64 || pos + size > b.size()) return out;
      if (n < 0) {
        m.bytes += b.mid(pos, size);
      } else {
        // qUncompress takes a zlib stream behind its big-endian size.
        QByteArray z("\0\0\x40\0", 4);
        // The four bytes in front spell 0x4000, or 16384, the most a block can hold. qUncompress
        // takes that as the expected size, and a shorter last block still inflates to its real
        // length.
        z += b.mid(pos, size);
        const QByteArray block = qUncompress(z);
        // qUncompress reports bad data by returning an empty array, so an empty block counts as a
        // failure here.
        if (block.isEmpty() || block.size() > 16384) return out;
        m.bytes += block;
      }
      pos += size;
    }
    // Reached only through the block loop's zero terminator, so a member cut off in the middle is
    // never added.
    out.push_back(std::move(m));
  }
  *ok = pos == b.size() && int(out.size()) == count + 1;
  return out;
}

class DayFilesTest : public ::testing::Test, protected DayFilesRig {
 protected:
  QString working, temp, user;
  // Counts calls of the workspace's fatal error callback, so that a test can tell a fatal failure
  // from an ordinary refusal.
  int fatal = 0;

  void SetUp() override {
    ctx.appDir = app.path();
    ctx.baseCaption = QStringLiteral("Zelkor 2.73");
    working = app.mkdir(QStringLiteral("Working"));
    temp = app.mkdir(QStringLiteral("Temp_"));
    user = app.mkdir(QStringLiteral("UserFile"));
    ws.onFatalError = [this] { ++fatal; };
  }

  QString ini(int n) { return QDir(working).filePath(QStringLiteral("Zelk%1.ini").arg(n)); }
  // A day with its dishes out of meal order, two dishes sharing a link and
  // a food whose dish is gone.
  void makeDay(int n, const QString& energyUnit = QStringLiteral("Kcal")) {
    const QString name = QStringLiteral("Zelk%1").arg(n);
    makeTable(layouts::dayDishFields(), working, name + QStringLiteral("_M.dat"),
              {dish(QStringLiteral("白菜汤"), QStringLiteral("午餐")),
               dish(QStringLiteral("米饭"), QStringLiteral("早餐")),
               dish(QStringLiteral("米饭"), QStringLiteral("早餐"))});
    // 梨 links to 午餐水果, which no dish row carries, while 大米 links to 早餐米饭, which two dish rows
    // carry. Many expected lists below rest on these three foods and their order, so a change here
    // reaches far.
    makeTable(layouts::dayFoodFields(), working, name + QStringLiteral("_s.dat"),
              {food(QStringLiteral("白菜"), 100, QStringLiteral("午餐"), QStringLiteral("白菜汤")),
               food(QStringLiteral("梨"), 50, QStringLiteral("午餐"), QStringLiteral("水果")),
               food(QStringLiteral("大米"), 80, QStringLiteral("早餐"), QStringLiteral("米饭"))});
    ctx.ini.writeString(ini(n), QStringLiteral("能量单位"), QStringLiteral("Name"), energyUnit);
    ctx.ini.writeString(ini(n), QStringLiteral("重量单位"), QStringLiteral("Name"),
                        QStringLiteral("g"));
    ctx.ini.writeString(ini(n), QStringLiteral("就餐人数"), QStringLiteral("Int"),
                        QStringLiteral("2"));
    ctx.ini.writeString(ini(n), QStringLiteral("年龄段"), QStringLiteral("Int"),
                        QStringLiteral("18"));
  }
  // Reads both tables from disk on each call. Two results taken before and after an action
  // therefore show what the action did to the stored rows.
  DayRows rows(int n) {
    return ReadDayFiles(working, QStringLiteral("Zelk%1_M.dat").arg(n), QStringLiteral("Zelk%1_s.dat").arg(n));
  }
  QStringList foods(int n) { return column(working, QStringLiteral("Zelk%1_s.dat").arg(n), QStringLiteral("Name")); }
  QStringList dishes(int n) { return column(working, QStringLiteral("Zelk%1_M.dat").arg(n), kDish); }
  // Returns the path as it was answered. A name without an extension is written with .Zlk added,
  // so callers that pass "day" must append it themselves, while those that pass "keep.Zlk" use the
  // result as it is.
  QString saveDay0(const QString& name) {
    const QString path = QDir(user).filePath(name);
    dialogs->answer(path);
    const SaveResult saved = files.SaveDay(0, true);
    // The ASSERT macros return without a value and so cannot be used in a function that returns a
    // path. After a failure here the calling test goes on, and the outcome's texts are printed to
    // explain it.
    EXPECT_EQ(saved, SaveResult::Saved) << saved.outcome().texts().join('|').toStdString();
    return path;
  }
};

TEST_F(DayFilesTest, SortByMealKeepsSharedLinksOnceAndCarriesOrphans) {
  makeDay(0);
  const DayRows sorted = SortDayByMeal(
      ReadDayFiles(working, QStringLiteral("Zelk0_M.dat"), QStringLiteral("Zelk0_s.dat")),
      QStringLiteral("当日"), false);
  QStringList d, f;
  for (const auto& r : sorted.dishes) d << r.value(kDish).toString();
  for (const auto& r : sorted.foods) f << r.value(QStringLiteral("Name")).toString();
  // Both 米饭 dishes stay, and breakfast moves ahead of lunch.
  EXPECT_EQ(d, (QStringList{QStringLiteral("米饭"), QStringLiteral("米饭"), QStringLiteral("白菜汤")}));
  // Collecting foods dish by dish would give 大米 twice, once for each 米饭 with the link 早餐米饭; it has
  // to come once. 梨 has no dish to bring it in, yet it must still appear, after the lunch food
  // that has one.
  EXPECT_EQ(f, (QStringList{QStringLiteral("大米"), QStringLiteral("白菜"), QStringLiteral("梨")}));
}

// Checks the saved file in two ways: against the container layout through readArchive, then by
// opening it through files. The second check alone would also pass if writer and reader made the
// same mistake.
TEST_F(DayFilesTest, DayRoundTripIsAValidArchiveAndReopens) {
  makeDay(0);
  ctx.ini.writeString(ini(0), QStringLiteral("性别"), QStringLiteral("Name"), QStringLiteral("女"));
  const QString path = saveDay0(QStringLiteral("day"));
  ASSERT_TRUE(QFileInfo::exists(path + QStringLiteral(".Zlk")));
  bool ok;
  const std::vector<ArchiveMember> members = readArchive(path + QStringLiteral(".Zlk"), &ok);
  EXPECT_TRUE(ok);
  // Stops the test here if the number is wrong, because members are taken by index up to 3 below.
  ASSERT_EQ(members.size(), 4u);
  EXPECT_EQ(members[0].name, QStringLiteral("FILE:LIST"));
  QStringList bases;
  for (size_t i = 1; i < members.size(); ++i) bases << QFileInfo(members[i].name).fileName();
  // The order matters as well as the names: dishes, foods, settings. The next test takes the food
  // table as members[2].
  EXPECT_EQ(bases, (QStringList{QStringLiteral("zelk_m.dat"), QStringLiteral("zelk_s.dat"),
                                QStringLiteral("zelk.ini")}));
  // The list names every member with its size; the settings carry the tab.
  const QStringList lines = QString::fromUtf8(members[0].bytes).split(QStringLiteral("\r\n"), Qt::SkipEmptyParts);
  ASSERT_EQ(lines.size(), 3);
  for (int i = 0; i < 3; ++i) {
    // A list line begins with the member's name up to the first tab and ends with its size after
    // the last equals sign. Line i describes member i + 1, since the list does not name itself.
    EXPECT_EQ(lines[i].section(QLatin1Char('\t'), 0, 0), members[size_t(i) + 1].name);
    EXPECT_EQ(lines[i].section(QLatin1Char('='), -1).toLongLong(), members[size_t(i) + 1].bytes.size());
  }
  EXPECT_TRUE(members[3].bytes.contains("Page=0"));
  // This text opens every SQLite 3 database file, so the stored table is a complete database and
  // not an export of its rows.
  EXPECT_TRUE(members[1].bytes.startsWith("SQLite format 3"));
  // The saved day is kept in meal order.
  const QStringList sortedFoods = foods(0);
  EXPECT_EQ(sortedFoods.first(), QStringLiteral("大米"));
  // Taken after the save, because saving puts the day in meal order. A copy taken earlier would
  // hold the same rows in another order and fail the comparison below.
  const DayRows saved = rows(0);

  // Emptied, then opened again: the same rows and settings.
  ASSERT_TRUE(files.clearAll());
  // Without this check, rows left behind by clearAll could pass for rows read from the file.
  EXPECT_TRUE(foods(0).isEmpty());
  EXPECT_TRUE(files.OpenDataFile(path + QStringLiteral(".Zlk"), kOpenReplace, true));
  EXPECT_EQ(foods(0), sortedFoods);
  EXPECT_EQ(dishes(0).size(), 3);
  // Every field of every row comes back.
  EXPECT_EQ(rows(0).dishes, saved.dishes);
  EXPECT_EQ(rows(0).foods, saved.foods);
  EXPECT_EQ(ReadSex(ctx.ini, ini(0)), QStringLiteral("女"));
  // The tab remembers its path without the extension, even though the file was opened with it. The
  // recent files list keeps the full name.
  EXPECT_EQ(ctx.dayFilePaths[0], path);
  EXPECT_FALSE(QFileInfo::exists(files.lastStagingFolder()));
  EXPECT_EQ(ReadRecentFiles(ctx.labelMode).value(0), path + QStringLiteral(".Zlk"));
  // Appending keeps the rows and adds the file's.
  EXPECT_TRUE(files.OpenDataFile(path + QStringLiteral(".Zlk"), kOpenAppend, false));
  // Three rows were there and the file brings the same three, so 6 shows that appending neither
  // replaces rows nor drops repeated ones.
  EXPECT_EQ(foods(0).size(), 6);
}

TEST_F(DayFilesTest, ASavedDayTakesItsFoodTableFromAFreshScratchCopy) {
  makeDay(0);
  // A scratch food table of another layout left over in the staging folder.
  makeTable({db::str(QStringLiteral("Name"), 28), db::str(kMeal, 30)}, temp,
            ctx.prefixOfTab(0) + QStringLiteral("_S.dat"), {{{QStringLiteral("Name"), QStringLiteral("旧行")}, {kMeal, QStringLiteral("早餐")}}});
  // The expected order is worked out before the save. Afterwards the day is already sorted, and
  // the save would be compared with its own result.
  const std::vector<QVariantMap> sorted =
      SortDayByMeal(rows(0), QStringLiteral("当日"), false).foods;
  const QString path = saveDay0(QStringLiteral("fresh"));
  bool ok = false;
  const std::vector<ArchiveMember> members = readArchive(path + QStringLiteral(".Zlk"), &ok);
  ASSERT_TRUE(ok);
  ASSERT_EQ(members.size(), 4u);
  // The file's food table has the day layout and the day's foods alone,
  // and the workspace holds the same rows in meal order.
  QTemporaryDir out;
  // A table is opened by folder and file name, so the member's bytes have to be put in a file
  // first. It must be closed before the table is bound, or part of the bytes may still be in the
  // buffer.
  QFile member(out.filePath(QStringLiteral("x_s.dat")));
  ASSERT_TRUE(member.open(QIODevice::WriteOnly));
  member.write(members[2].bytes);
  member.close();
  db::Table saved;
  saved.bind(out.path(), QStringLiteral("x_s.dat"));
  saved.open();
  // The leftover scratch table had only the name and meal fields. Had the save reused it, its
  // two-field layout and the row 旧行 would show up in the file.
  EXPECT_EQ(saved.fieldDefs(), layouts::dayFoodFields());
  saved.close();
  // The folder holds no dish table, and "-" names none; only the foods are compared.
  const DayRows inFile = ReadDayFiles(out.path(), QStringLiteral("-"), QStringLiteral("x_s.dat"));
  EXPECT_EQ(inFile.foods, sorted);
  EXPECT_EQ(rows(0).foods, sorted);
}

TEST_F(DayFilesTest, MealFileHoldsOnlyThatMeal) {
  makeDay(0);
  const QString path = QDir(user).filePath(QStringLiteral("lunch.Zlk"));
  ctx.ini.writeString(ini(0), QStringLiteral("劳动强度"), QStringLiteral("Name"),
                      QStringLiteral("中体力"));
  // Collected from the stored rows before clearAll removes them, so whole rows can be compared
  // later and not just their names.
  std::vector<QVariantMap> lunch;
  for (const QVariantMap& f : rows(0).foods)
    if (f.value(kMeal) == QStringLiteral("午餐")) lunch.push_back(f);
  ASSERT_TRUE(files.WriteDayFile(path, QStringLiteral("午餐"), false, 0));
  ASSERT_TRUE(files.clearAll());
  EXPECT_TRUE(files.OpenDataFile(path, kOpenReplace, false));
  // 梨 belongs to lunch by its own meal field, although no dish links to it. Picking foods only
  // through the lunch dishes would lose it.
  EXPECT_EQ(foods(0), (QStringList{QStringLiteral("白菜"), QStringLiteral("梨")}));
  EXPECT_EQ(dishes(0), QStringList{QStringLiteral("白菜汤")});
  EXPECT_EQ(rows(0).foods, lunch);
  EXPECT_EQ(ReadActivityLevel(ctx.ini, ini(0)), QStringLiteral("中体力"));
}

TEST_F(DayFilesTest, WeekRoundTripAndDaySaveAfterItAsksForAName) {
  makeDay(0);
  makeDay(3);
  const QString week = QDir(user).filePath(QStringLiteral("week.Zlk"));
  dialogs->answer(week);
  ASSERT_EQ(files.SaveWeek(), SaveResult::Saved);
  // Both days are read after the save and before clearAll, so they are the rows the week file is
  // meant to give back.
  const DayRows d0 = rows(0), d3 = rows(3);
  // The settings are compared byte for byte, which also catches a key that is lost, added or
  // moved.
  const QByteArray ini3 = readAll(ini(3));
  ASSERT_TRUE(files.clearAll());
  EXPECT_TRUE(files.OpenDataFile(week, kOpenReplace, true));
  EXPECT_EQ(rows(0).foods, d0.foods);
  EXPECT_EQ(rows(0).dishes, d0.dishes);
  EXPECT_EQ(rows(3).foods, d3.foods);
  EXPECT_EQ(readAll(ini(3)), ini3);
  EXPECT_TRUE(QFileInfo::exists(ini(3)));
  EXPECT_EQ(ctx.weekGroupLoaded, 1);
  // The week's path is remembered with its extension, unlike a day's path.
  EXPECT_EQ(ctx.weekFilePath, week);

  // Day 0 now remembers the week's path; its save must not replace the week.
  const QByteArray before = [&] { QFile f(week); f.open(QIODevice::ReadOnly); return f.readAll(); }();
  WriteDialogFlag(ctx, QStringLiteral("0"), 0);
  ctx.weekFilePath.clear();      // as the save command does in day save mode
  dialogs->answer(QString());    // the name asked for: cancelled
  EXPECT_EQ(files.SaveDay(0, true), SaveResult::Cancelled);
  // back() on an empty list is undefined, so the test has to stop if no dialog was shown.
  ASSERT_FALSE(dialogs->calls().empty());
  // The last dialog has to be the one that asks for a file name. It shows that the save stopped at
  // a question and did not quietly reuse the remembered week path.
  EXPECT_EQ(dialogs->calls().back().kind, QStringLiteral("save"));
  QFile f(week);
  f.open(QIODevice::ReadOnly);
  EXPECT_EQ(f.readAll(), before);
}

TEST_F(DayFilesTest, RememberedCaptionIsNoPath) {
  EXPECT_TRUE(RememberedFile(ctx.labelMode, QStringLiteral("3日汇总结果")).isEmpty());
  EXPECT_TRUE(RememberedFile(ctx.labelMode, QStringLiteral("Zelkor 2.73")).isEmpty());
  EXPECT_EQ(RememberedFile(ctx.labelMode, QStringLiteral("/x/day")), QStringLiteral("/x/day.Zlk"));
  makeDay(0);
  // Puts a summary caption where a path is expected. The save has to ask for a name, and the empty
  // answer then cancels it; no file may be named after the caption.
  ctx.dayFilePaths[0] = QStringLiteral("3日汇总结果");
  WriteDialogFlag(ctx, QStringLiteral("0"), 0);
  dialogs->answer(QString());
  EXPECT_EQ(files.SaveDay(0, true), SaveResult::Cancelled);
  EXPECT_FALSE(QFileInfo::exists(app.file(QStringLiteral("3日汇总结果.Zlk"))));
}

TEST_F(DayFilesTest, FailedSaveKeepsTheOldFileAndTheChangeMark) {
  makeDay(0);
  const QString path = saveDay0(QStringLiteral("keep.Zlk"));
  QFile f(path);
  ASSERT_TRUE(f.open(QIODevice::ReadOnly));
  const QByteArray before = f.readAll();
  f.close();
  // Marks the day as changed. A failed save must leave the mark at 1, or the unsaved work could
  // later be dropped without a question.
  WriteSaveAlter(ctx, QStringLiteral("1"), 0);
  // A write that fails half-way (stopped while storing).
  ctx.backupFile1.OnProgress = [](Archive&, const QString&, int percent, bool& goOn) {
    // Lets the report at 0 percent pass and stops at the first one above it, so that the write has
    // begun when it is broken off.
    if (percent > 0) goOn = false;
  };
  dialogs->answer(path);
  const SaveResult failed = files.SaveDay(0, true);
  EXPECT_EQ(failed, SaveResult::Failed);
  // The callback has to go before the next saves. Otherwise they would fail because of it, and the
  // targets below would prove nothing.
  ctx.backupFile1.OnProgress = nullptr;
  ASSERT_TRUE(f.open(QIODevice::ReadOnly));
  EXPECT_EQ(f.readAll(), before);
  f.close();
  EXPECT_EQ(ReadSaveAlter(ctx, 0), 1);
  EXPECT_TRUE(failed.outcome().texts().contains(QStringLiteral("保存失败 Error: 0022")));

  // Targets that cannot be written: a missing parent, a parent that is a file.
  for (const QString& target : {QDir(user).filePath(QStringLiteral("none/x.Zlk")), path + QStringLiteral("/x.Zlk")}) {
    // The second target treats the saved file itself as a folder. That is why the file's bytes are
    // compared once more after the loop.
    dialogs->answer(target);
    EXPECT_EQ(files.SaveDay(0, true), SaveResult::Failed) << target.toStdString();
    EXPECT_EQ(ReadSaveAlter(ctx, 0), 1);
  }
  ASSERT_TRUE(f.open(QIODevice::ReadOnly));
  EXPECT_EQ(f.readAll(), before);
}

// A day as large as a table may be saves and opens again; one row more is
// refused, naming the limit, before anything is written.
TEST_F(DayFilesTest, ADayAtTheRowLimitSavesAndOpensAndOneRowMoreIsRefusedFirst) {
  makeDay(0);
  std::vector<Row> many;
  many.reserve(size_t(daylimits::kMaxTableRows));
  // The amounts run from 10 to 16 and start over every seven rows: row 8 gets 10 + 1 = 11. The row
  // number in the name keeps each food distinct.
  for (int i = 0; i < daylimits::kMaxTableRows; ++i)
    many.push_back(food(QStringLiteral("食物%1").arg(i), 10 + i % 7, QStringLiteral("午餐"), QStringLiteral("白菜汤")));
  makeTable(layouts::dayFoodFields(), working, QStringLiteral("Zelk0_s.dat"), many);
  const QString path = saveDay0(QStringLiteral("big.Zlk"));
  ASSERT_TRUE(files.clearAll());
  ASSERT_TRUE(files.OpenDataFile(path, kOpenReplace, true));
  EXPECT_EQ(foods(0).size(), daylimits::kMaxTableRows);
  EXPECT_EQ(dishes(0).size(), 3);

  QFile f(path);
  ASSERT_TRUE(f.open(QIODevice::ReadOnly));
  const QByteArray before = f.readAll();
  f.close();
  {
    // The extra row goes in through the table itself, which takes it to one above the limit. The
    // block ends the table's life before the save reads the same file.
    db::Table t;
    t.bind(working, QStringLiteral("Zelk0_s.dat"));
    t.open();
    t.append();
    t.setValue(QStringLiteral("Name"), QStringLiteral("再多一行"));
    t.setValue(kMeal, QStringLiteral("晚餐"));
    t.post();
  }
  // Taken after the extra row is posted, so a later time can only come from the save.
  const QDateTime written = QFileInfo(QDir(working).filePath(QStringLiteral("Zelk0_s.dat"))).lastModified();
  dialogs->answer(path);
  const SaveResult refused = files.SaveDay(0, true);
  EXPECT_EQ(refused, SaveResult::Failed);
  EXPECT_TRUE(refused.outcome().texts().join('|').contains(daylimits::rowsLimitText()))
      << refused.outcome().texts().join('|').toStdString();
  ASSERT_TRUE(f.open(QIODevice::ReadOnly));
  EXPECT_EQ(f.readAll(), before);
  // Neither the workspace nor the scratch folder was written.
  EXPECT_EQ(QFileInfo(QDir(working).filePath(QStringLiteral("Zelk0_s.dat"))).lastModified(), written);
  // The refusal must not trim the day to fit: the row above the limit is still there.
  EXPECT_EQ(foods(0).size(), daylimits::kMaxTableRows + 1);
  // With the scratch food table absent, the row count must have been checked before the scratch
  // copy was made.
  EXPECT_FALSE(QFileInfo::exists(QDir(temp).filePath(QStringLiteral("zelk_S.dat"))));
}

TEST_F(DayFilesTest, NewStopsWhenItsSaveIsCancelled) {
  makeDay(0);
  WriteSaveAlter(ctx, QStringLiteral("1"), 0);
  // Two answers are queued for two dialogs: Yes to the question about saving, then an empty file
  // name, which cancels the save. clearAll has to take that as a stop and keep the three foods.
  dialogs->answer(ui::MsgResult::Yes);
  dialogs->answer(QString());
  EXPECT_FALSE(files.clearAll());
  EXPECT_EQ(foods(0).size(), 3);
}

// The first text does three jobs: it selects how the file is built, names the file and names the
// test. The second is the message the refusal has to contain.
struct RefusedCase {
  const char* what;
  const char* message;
};

// WithParamInterface adds only the parameter. The fixture already derives from Test, so
// TestWithParam would bring in that base a second time.
class RefusedFile : public DayFilesTest, public ::testing::WithParamInterface<RefusedCase> {};

TEST_P(RefusedFile, LeavesTheWorkspaceAsItWas) {
  makeDay(0);
  const QString good = saveDay0(QStringLiteral("good.Zlk"));
  const QStringList before = foods(0);
  // A path that belongs to no real file here. If the refused open touched the remembered path, it
  // could not arrive at this value by chance.
  ctx.dayFilePaths[0] = QStringLiteral("/remembered/good");
  const QString iniBefore = [&] { QFile f(ini(0)); f.open(QIODevice::ReadOnly); return QString::fromUtf8(f.readAll()); }();
  const QString stage = app.mkdir(QStringLiteral("stage"));
  const QString what = QString::fromUtf8(GetParam().what);
  QString file = QDir(user).filePath(what + QStringLiteral(".Zlk"));
  if (what == QStringLiteral("truncated")) {
    QFile g(good);
    g.open(QIODevice::ReadOnly);
    const QByteArray bytes = g.readAll();
    QFile out(file);
    out.open(QIODevice::WriteOnly);
    // Half of a good archive: it starts correctly and breaks off before its end.
    out.write(bytes.left(bytes.size() / 2));
  } else {
    // The "oldest" case gets this extra table and also the ordinary dish table made further down,
    // so the table of the oldest layout has to be noticed beside a valid one. The "foreign" case
    // instead gets a dish table file filled with the letter D, which is no database.
    if (what == QStringLiteral("oldest"))
      makeTable(layouts::oldestDayFoodFields(), stage, QStringLiteral("Zelk.Dat"), {});
    if (what == QStringLiteral("foreign")) {
      QFile out(QDir(stage).filePath(QStringLiteral("Zelk_M.Dat")));
      out.open(QIODevice::WriteOnly);
      out.write(QByteArray(4096, 'D'));
    } else {
      makeTable(layouts::dayDishFields(), stage, QStringLiteral("Zelk_M.Dat"), {dish(QStringLiteral("x"), QStringLiteral("早餐"))});
    }
    ctx.ini.writeString(QDir(stage).filePath(QStringLiteral("Zelk.ini")),
                        QStringLiteral("ZElkOption"), QStringLiteral("Works"),
                        QStringLiteral("10"));
    Archive b;
    b.setSaveFileID(true);
    ASSERT_TRUE(b.pack({QDir(stage).filePath(QStringLiteral("*"))}, file));
  }
  const Outcome opened = files.OpenDataFile(file, kOpenReplace, true);
  EXPECT_EQ(foods(0), before);
  QFile f(ini(0));
  f.open(QIODevice::ReadOnly);
  EXPECT_EQ(QString::fromUtf8(f.readAll()), iniBefore);
  EXPECT_EQ(ctx.dayFilePaths[0], QStringLiteral("/remembered/good"));
  EXPECT_TRUE(opened.texts().contains(QString::fromUtf8(GetParam().message)))
      << opened.texts().join('|').toStdString();
  EXPECT_FALSE(QFileInfo::exists(files.lastStagingFolder()));
}

// googletest accepts only letters, digits and underscores in a parameter name, and each name must
// be unique. New cases have to keep to that in their first text.
INSTANTIATE_TEST_SUITE_P(
    Cases, RefusedFile,
    ::testing::Values(
        RefusedCase{"truncated", "无效的数据文件！ Error: 0102"},
        RefusedCase{"oldest", "这是v1.6版本的数据文件，现在的v2.73版本暂不兼容。\r若想打开此文件，可先用v2.70版本软件打开再保存数据后，才能用本版软件打开。"},
        RefusedCase{"foreign", "文件打开错误(该文件可能不存在或损坏) Error: 02101"}),
    [](const auto& info) { return std::string(info.param.what); });

TEST_F(DayFilesTest, OldLayoutIsConverted) {
  const QString stage = app.mkdir(QStringLiteral("stage"));
  db::FieldDefs old = {{QStringLiteral("BH"), db::FieldType::String, 8},
                       {QStringLiteral("Name"), db::FieldType::String, 28},
                       {kAmount, db::FieldType::Float, 0}};
  // The number is padded to two digits with zeros, so the old nutrient fields are called Y01, Y02
  // and so on.
  for (int i = 1; i <= nutrients::kOldCount; ++i)
    old.push_back({QStringLiteral("Y%1").arg(i, 2, 10, QLatin1Char('0')), db::FieldType::Float, 0});
  for (const char* f : {"类别", "餐别", "关联"}) old.push_back({QString::fromUtf8(f), db::FieldType::String, 60});
  Row r{{QStringLiteral("Name"), QStringLiteral("苹果")}, {kAmount, 100.0}, {kMeal, QStringLiteral("加餐")},
        {kLink, QStringLiteral("加餐水果")}};
  // Each old nutrient holds its own number: Y01 is 1, Y02 is 2. A value that lands in the wrong
  // field after the conversion is then recognised by its number.
  for (int i = 0; i < nutrients::kOldCount; ++i)
    r[QStringLiteral("Y%1").arg(i + 1, 2, 10, QLatin1Char('0'))] = double(i + 1);
  makeTable(old, stage, QStringLiteral("Zelk_S.Dat"), {r});
  makeTable(layouts::dayDishFields(), stage, QStringLiteral("Zelk_M.Dat"), {dish(QStringLiteral("水果"), QStringLiteral("加餐"))});
  ctx.ini.writeString(QDir(stage).filePath(QStringLiteral("Zelk.ini")),
                      QStringLiteral("ZElkOption"), QStringLiteral("Works"), QStringLiteral("10"));
  Archive b;
  b.setSaveFileID(true);
  const QString file = QDir(user).filePath(QStringLiteral("old.Zlk"));
  ASSERT_TRUE(b.pack({QDir(stage).filePath(QStringLiteral("*"))}, file));
  EXPECT_TRUE(files.OpenDataFile(file, kOpenReplace, false));
  EXPECT_EQ(foods(0), QStringList{QStringLiteral("苹果")});
  // The old meal name 加餐 becomes 午加餐. Foods and dishes must change alike, or the two tables would
  // disagree about the meal.
  EXPECT_EQ(column(working, QStringLiteral("Zelk0_s.dat"), kMeal), QStringList{QStringLiteral("午加餐")});
  EXPECT_EQ(column(working, QStringLiteral("Zelk0_M.dat"), kMeal), QStringList{QStringLiteral("午加餐")});
  for (int i = 0; i < nutrients::kOldCount; ++i) {
    // The index i counts old nutrients from 0, while the value stored for it was i + 1. For i = 0
    // the text "1" has to appear in whatever field currentFromOld gives.
    const int k = nutrients::currentFromOld(i);
    EXPECT_EQ(column(working, QStringLiteral("Zelk0_s.dat"), nutrients::dayField(k)).value(0),
              QString::number(i + 1)) << i;
  }
}

TEST_F(DayFilesTest, FilesAreClassifiedByTheMembersBaseNames) {
  // The day's files lie in a folder whose name looks like a week member.
  const QString stage = app.mkdir(QStringLiteral("stage/zelk0.ini"));
  makeTable(layouts::dayDishFields(), stage, QStringLiteral("Zelk_M.Dat"), {dish(QStringLiteral("粥"), QStringLiteral("早餐"))});
  makeTable(layouts::dayFoodFields(), stage, QStringLiteral("Zelk_S.Dat"),
            {food(QStringLiteral("小米"), 50, QStringLiteral("早餐"), QStringLiteral("粥"))});
  ctx.ini.writeString(QDir(stage).filePath(QStringLiteral("Zelk.ini")),
                      QStringLiteral("ZElkOption"), QStringLiteral("Works"), QStringLiteral("10"));
  Archive b;
  b.setSaveFileID(true);
  const QString file = QDir(user).filePath(QStringLiteral("folder.Zlk"));
  ASSERT_TRUE(b.pack({QDir(stage).filePath(QStringLiteral("*"))}, file));
  // Tab 2 separates the two possible readings. A day file goes to the current tab, so the food
  // must appear there, while tab 0 stays empty and no week counts as loaded.
  ctx.currentTab = 2;
  const Outcome opened = files.OpenDataFile(file, kOpenReplace, false);
  EXPECT_EQ(foods(2), QStringList{QStringLiteral("小米")})
      << opened.texts().join('|').toStdString();
  EXPECT_EQ(ctx.weekGroupLoaded, 0);
  EXPECT_TRUE(foods(0).isEmpty());
}

TEST_F(DayFilesTest, WeekFileIsRefusedInLabelMode) {
  makeDay(0);
  makeDay(3);
  const QString week = QDir(user).filePath(QStringLiteral("week.Zlk"));
  dialogs->answer(week);
  ASSERT_EQ(files.SaveWeek(), SaveResult::Saved);
  // Switched on only after the week has been saved, so that opening is the one step that runs in
  // label mode.
  ctx.labelMode = true;
  const Outcome opened = files.OpenDataFile(week, kOpenReplace, true);
  // value(0) gives an empty text when there is no message, so the comparison fails cleanly and
  // does not read past the end of the list.
  EXPECT_EQ(opened.texts().value(0),
            QStringLiteral("这是一个包含多日的营养计算文件，不能在营养标签功能下打开。"));
  EXPECT_EQ(ctx.weekGroupLoaded, 0);
  EXPECT_EQ(foods(3).size(), 3);
  EXPECT_TRUE(QFileInfo::exists(ini(0)));
  EXPECT_FALSE(QFileInfo::exists(files.lastStagingFolder()));
}

TEST_F(DayFilesTest, SaveStopsWhenTheScratchCopyFails) {
  makeDay(0);
  WriteSaveAlter(ctx, QStringLiteral("1"), 0);
  const QStringList before = foods(0);
  // A folder that bears the name of the scratch dish table keeps a file from being created there,
  // which makes the copy fail without any change of permissions.
  QDir().mkpath(QDir(temp).filePath(QStringLiteral("Zelk_M.dat")));
  const QString path = QDir(user).filePath(QStringLiteral("scratch.Zlk"));
  dialogs->answer(path);
  const SaveResult failed = files.SaveDay(0, false);
  EXPECT_EQ(failed, SaveResult::Failed);
  EXPECT_FALSE(QFileInfo::exists(path));
  // The day must keep its old order too. The save would normally store it in meal order, so an
  // unchanged list shows that it stopped before writing the day back.
  EXPECT_EQ(foods(0), before);
  EXPECT_EQ(ReadSaveAlter(ctx, 0), 1);
  EXPECT_TRUE(failed.outcome().texts().contains(QStringLiteral("保存失败 Error: 0022")));
}

TEST_F(DayFilesTest, DayFileTypeIsRegistered) {
  QTemporaryDir home;
  // The environment belongs to the whole process. Both variables are kept and put back at the end,
  // and only EXPECT checks stand in between, since an ASSERT would return before the restoring.
  const QByteArray oldReg = qgetenv("ZELK_REGISTRY"), oldData = qgetenv("XDG_DATA_HOME");
  qputenv("ZELK_REGISTRY", (home.path() + QStringLiteral("/registry.ini")).toLocal8Bit());
  qputenv("XDG_DATA_HOME", home.path().toLocal8Bit());
  ctx.versionText = QStringLiteral("2.7.3.0");
  ctx.versionNumber = QStringLiteral("02070300");
  EXPECT_TRUE(RegisterDayFileType(ctx));
  using reg::Root;
  // The entry for the extension names the key that the next line looks up; the two have to agree
  // for the extension to lead to its file type.
  EXPECT_EQ(reg::readString(Root::ClassesRoot, QStringLiteral(".Zlk"), QString()), QStringLiteral("Software\\ZELKOR"));
  EXPECT_EQ(reg::readString(Root::ClassesRoot, QStringLiteral("Software\\ZELKOR"), QString()), QStringLiteral("Zelkor"));
  const QString edition = QStringLiteral("Software\\ZELKOR\\Shell\\Edition");
  EXPECT_EQ(reg::readString(Root::CurrentUser, edition, QStringLiteral("Version Serial")), QStringLiteral("2.7.3.0"));
  EXPECT_EQ(reg::readString(Root::CurrentUser, edition, QStringLiteral("Version ID")), QStringLiteral("02070300"));
  EXPECT_EQ(reg::readString(Root::CurrentUser, QStringLiteral("Software\\ZELKOR\\Shell\\PathName"), QStringLiteral("Path")),
            app.path());
  auto restore = [](const char* name, const QByteArray& v) {
    // qgetenv returns an empty array both for an unset and for an empty variable. Either one is
    // restored as unset.
    if (v.isEmpty()) qunsetenv(name); else qputenv(name, v);
  };
  restore("ZELK_REGISTRY", oldReg);
  restore("XDG_DATA_HOME", oldData);
}

// ---- summary -------------------------------------------------------------------

struct SettingsCase {
  const char* name;
  // The three ref values go into the reference and the three day values into the day's settings
  // file. energy is the day's unit alone, as the reference always has Kcal.
  QString refBox, refStage, refLact, dayBox, dayStage, dayLact, energy;
  QStringList labels;
};

TEST_F(DayFilesTest, SummarySettingsDiffer) {
  // Box and stage share one label. In "box differs" both of them disagree, yet 孕期 is expected only
  // once.
  const SettingsCase cases[] = {
      {"same", "False", "无", "False", "False", "无", "False", "Kcal", {}},
      {"box differs", "True", "孕早期", "False", "False", "无", "False", "Kcal", {QStringLiteral("孕期")}},
      {"stage differs", "True", "孕早期", "False", "True", "孕中期", "False", "Kcal", {QStringLiteral("孕期")}},
      {"lactation differs", "True", "无", "True", "True", "无", "False", "Kcal", {QStringLiteral("乳母")}},
      {"energy unit", "False", "无", "False", "False", "无", "False", "kJ", {QStringLiteral("能量单位")}},
  };
  for (const SettingsCase& c : cases) {
    const QString day = QDir(working).filePath(QStringLiteral("d.ini"));
    // Starts each case from a new file, so no setting is carried over from the case before.
    QFile::remove(day);
    ctx.ini.writeString(day, QStringLiteral("能量单位"), QStringLiteral("Name"), c.energy);
    ctx.ini.writeString(day, QStringLiteral("孕妇Box"), QStringLiteral("Name"), c.dayBox);
    ctx.ini.writeString(day, QStringLiteral("孕妇"), QStringLiteral("YQ"), c.dayStage);
    ctx.ini.writeString(day, QStringLiteral("乳母"), QStringLiteral("Name"), c.dayLact);
    // Reading the reference from the day itself makes the two agree on whatever the cases do not
    // cover. The four values set afterwards are then the only possible differences.
    SummaryReference ref = ReadSummaryReference(ctx.ini, day);
    ref.energyUnit = QStringLiteral("Kcal");
    ref.pregnantBox = c.refBox;
    ref.pregnancyStage = c.refStage;
    ref.lactating = c.refLact;
    EXPECT_EQ(SummaryDifferences(ctx.ini, day, ref), c.labels) << c.name;
  }
}

TEST_F(DayFilesTest, SummaryMergesDaysAndReopensOnTheSummaryTab) {
  makeDay(0);
  makeDay(2);
  const Outcome built = files.summary().buildSummary();
  EXPECT_TRUE(files.summary().active()) << built.texts().join('|').toStdString();
  // The summary has a tab of its own, number 7, whose tables are Zelk7_M.dat and Zelk7_s.dat.
  EXPECT_EQ(ctx.currentTab, 7);
  EXPECT_EQ(DayCaptions::of(ctx.shown).windowCaption, QStringLiteral("2日汇总结果"));
  const QStringList names = column(working, QStringLiteral("Zelk7_s.dat"), QStringLiteral("Name"));
  EXPECT_EQ(names, (QStringList{QStringLiteral("大米"), QStringLiteral("白菜"), QStringLiteral("梨")}));
  // Each of the two days has 80 of 大米 at breakfast, and 80 + 80 = 160. Its value comes first
  // because breakfast sorts before lunch.
  EXPECT_EQ(column(working, QStringLiteral("Zelk7_s.dat"), kAmount).value(0), QStringLiteral("160"));
  // Each day has three dish rows, two of them the same 米饭. The six rows of both days come down to
  // two, 米饭 and 白菜汤.
  EXPECT_EQ(column(working, QStringLiteral("Zelk7_M.dat"), kDish).size(), 2);
  EXPECT_EQ(ReadIniWorks(ctx.ini, ini(7)), 2);
  // makeDay sets 2 people for a day, and two days give 2 + 2 = 4.
  EXPECT_EQ(ctx.ini.readInt(ini(7), QStringLiteral("总人数"), QStringLiteral("HZRS"), 0), 4);
  // Back from a day tab, the summary tab is titled as built.
  EXPECT_TRUE(ws.TabControl1Change(0));
  EXPECT_EQ(DayCaptions::of(ctx.shown).windowCaption, ctx.baseCaption);
  EXPECT_TRUE(ws.TabControl1Change(7));
  EXPECT_EQ(DayCaptions::of(ctx.shown).windowCaption, QStringLiteral("2日汇总结果"));
  // It has no file: the path panel shows its label alone.
  EXPECT_EQ(DayCaptions::of(ctx.shown).statusPanels[4], QStringLiteral(" 文件路径:"));

  // Saved, it opens on the summary tab whatever day tab is current.
  const QString path = QDir(user).filePath(QStringLiteral("sum.Zlk"));
  dialogs->answer(path);
  ASSERT_EQ(files.SaveDay(7, true), SaveResult::Saved);
  ASSERT_TRUE(QFileInfo::exists(path)) << QDir(user).entryList().join('|').toStdString();
  // The summary has to be ended and its tables seen empty before the file is opened; otherwise the
  // old rows could pass for reopened ones.
  files.summary().EndWeekSummary(0);
  EXPECT_FALSE(files.summary().active());
  EXPECT_TRUE(column(working, QStringLiteral("Zelk7_s.dat"), QStringLiteral("Name")).isEmpty());
  // Another day tab is made current, so that landing on tab 7 can only come from the file.
  ctx.currentTab = 1;
  const Outcome opened = files.OpenDataFile(path, kOpenReplace, false);
  EXPECT_EQ(ctx.currentTab, 7) << opened.texts().join('|').toStdString();
  EXPECT_EQ(column(working, QStringLiteral("Zelk7_s.dat"), QStringLiteral("Name")), names);
}

TEST_F(DayFilesTest, SummaryLeavesOutHiddenExtraMealDishesButNotTheirFoods) {
  makeDay(0);
  makeDay(2);
  Row biscuit = food(QStringLiteral("饼干"), 30, QStringLiteral("早加餐"), QStringLiteral("点心"));
  // The biscuit is stored without a category, unlike the other foods of both days.
  biscuit.erase(QStringLiteral("类别"));
  makeTable(layouts::dayDishFields(), working, QStringLiteral("Zelk2_M.dat"),
            {dish(QStringLiteral("米饭"), QStringLiteral("早餐")), dish(QStringLiteral("点心"), QStringLiteral("早加餐"))});
  makeTable(layouts::dayFoodFields(), working, QStringLiteral("Zelk2_s.dat"),
            {food(QStringLiteral("大米"), 80, QStringLiteral("早餐"), QStringLiteral("米饭")), biscuit});
  const Outcome built = files.summary().buildSummary();
  ASSERT_TRUE(files.summary().active()) << built.texts().join('|').toStdString();
  // Day 2 does not show its breakfast extra meal (no JC1 = 1).
  EXPECT_FALSE(column(working, QStringLiteral("Zelk7_M.dat"), kDish).contains(QStringLiteral("点心")));
  // The dish 点心 is left out while the food linked to it is kept, so a summary may hold foods that
  // have no dish of their own.
  EXPECT_TRUE(column(working, QStringLiteral("Zelk7_s.dat"), QStringLiteral("Name")).contains(QStringLiteral("饼干")));
  EXPECT_EQ(built.texts().filter(QStringLiteral("数据异常")).size(), 1);
  // The same food at another meal stays a row of its own; at the same meal
  // the amounts add up.
  const QStringList names = column(working, QStringLiteral("Zelk7_s.dat"), QStringLiteral("Name"));
  EXPECT_EQ(names.count(QStringLiteral("大米")), 1);
  // The row is found by name, so the check does not depend on where the biscuit is sorted. The
  // amount is again 80 + 80 = 160.
  EXPECT_EQ(column(working, QStringLiteral("Zelk7_s.dat"), kAmount).value(names.indexOf(QStringLiteral("大米"))),
            QStringLiteral("160"));
}

TEST_F(DayFilesTest, SummaryRefusesDifferentUnits) {
  makeDay(0);
  // Day 0 keeps Kcal and this day uses kJ. Sums of the two would mean nothing, so the summary must
  // not become active.
  makeDay(1, QStringLiteral("kJ"));
  const Outcome built = files.summary().buildSummary();
  EXPECT_FALSE(files.summary().active());
  EXPECT_TRUE(built.texts().value(0).startsWith(QStringLiteral("能量单位不统一，不能汇总。")));
}

TEST_F(DayFilesTest, FailedCopiesChangeNothing) {
  makeDay(0);
  const QStringList before = foods(0);
  // The scratch table cannot be made: the re-sort stops before the day.
  QDir().mkpath(QDir(temp).filePath(QStringLiteral("Zelk_M.dat")));
  EXPECT_FALSE(files.summary().ResortDayByMeal());
  EXPECT_EQ(foods(0), before);
  // A summary table that cannot be emptied is fatal, and Working\ stays.
  QDir().mkpath(QDir(working).filePath(QStringLiteral("Zelk7_M.dat")));
  EXPECT_FALSE(files.summary().EmptySummaryTables());
  // The count covers the whole test. One call in total means that only one of the two failures was
  // treated as fatal.
  EXPECT_EQ(fatal, 1);
  EXPECT_EQ(foods(0), before);
}

// Nutrients the foods give no value for stay empty in the saved day and
// after reopening: unknown is not read back as a zero intake. A marker
// ("—", stored as 3E-10) is a value.
TEST_F(DayFilesTest, EmptyNutrientsStayEmptyThroughSaveAndOpen) {
  makeDay(0);
  {
    db::Table t;
    t.bind(working, QStringLiteral("Zelk0_s.dat"));
    t.open();
    // If the row were not found, the edit below would change some other food, so the test stops
    // here.
    ASSERT_TRUE(t.locate({QStringLiteral("Name")}, {QStringLiteral("白菜")}));
    t.edit();
    t.setValue(nutrients::dayField(nutrients::VitaminD), 3e-10);
    t.post();
  }
  const QString path = saveDay0(QStringLiteral("nulls"));
  ASSERT_TRUE(files.clearAll());
  EXPECT_TRUE(files.OpenDataFile(path + QStringLiteral(".Zlk"), kOpenReplace, true));

  db::Table t;
  t.bind(working, QStringLiteral("Zelk0_s.dat"));
  t.open();
  ASSERT_EQ(t.recordCount(), 3);
  for (t.first(); !t.eof(); t.next()) {
    const QString name = t.field(QStringLiteral("Name")).asString();
    // makeDay gives no food a folate value, so the field must be null in all three rows. Reading
    // the number alone would not do, as a null could then look like 0.
    EXPECT_TRUE(t.field(nutrients::dayField(nutrients::Folate)).isNull()) << name.toStdString();
    EXPECT_FALSE(t.field(nutrients::dayField(nutrients::Energy)).isNull()) << name.toStdString();
    // The expected result differs by row: not null for 白菜, which holds the marker, and null for 大米
    // and 梨. The marker must neither vanish as a tiny number nor spread to other foods.
    EXPECT_EQ(t.field(nutrients::dayField(nutrients::VitaminD)).isNull(), name != QStringLiteral("白菜"))
        << name.toStdString();
  }
}

}  // namespace

// Open replaces the tab's day: a changed day is offered 保存 / 不保存 / 取消
// first; 取消 and a save whose name is not given keep it, and an unchanged
// day is replaced without a question.
TEST_F(DayFilesTest, OpenAsksBeforeReplacingAChangedDay) {
  makeDay(0);
  const QString file = saveDay0(QStringLiteral("other")) + QStringLiteral(".Zlk");
  const QStringList fileFoods = foods(0);
  const QString kept = QDir(user).filePath(QStringLiteral("kept"));
  struct Case {
    const char* what;
    bool changed;
    std::vector<QVariant> answers;  // int: the question's button, string: a file dialog
    bool replaced;
  };
  // The answers follow the course of the dialogs. In "save", 0 presses 保存, kept names the file to
  // save and file the one to open. In "cancel", 2 presses 取消 and no file dialog may follow.
  const Case cases[] = {
      {"unchanged", false, {file}, true},
      {"cancel", true, {2}, false},
      {"dont save", true, {1, file}, true},
      {"save", true, {0, kept, file}, true},
      {"save without a name", true, {0, QString()}, false},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.what);
    dialogs->clear();
    ws.CloseDayTables();
    // One egg takes the place of the day. It is not among the foods in the file, so the list read
    // at the end shows which of the two days is there.
    makeTable(layouts::dayFoodFields(), working, QStringLiteral("Zelk0_s.dat"),
              {food(QStringLiteral("鸡蛋"), 50, QStringLiteral("早餐"), QStringLiteral("米饭"))});
    WriteSaveAlter(ctx, c.changed ? QStringLiteral("1") : QStringLiteral("0"), 0);
    WriteDialogFlag(ctx, QStringLiteral("1"), 0);
    // The "save" case writes this file. Removing it first keeps the last check of each case from
    // seeing an earlier one's result.
    QFile::remove(kept + QStringLiteral(".Zlk"));
    for (const QVariant& a : c.answers) {
      if (a.typeId() == QMetaType::Int)
        dialogs->answer(a.toInt());
      else
        dialogs->answer(a.toString());
    }
    const Outcome opened = files.open(false);
    EXPECT_EQ(bool(opened), c.replaced) << opened.texts().join('|').toStdString();
    EXPECT_EQ(foods(0), c.replaced ? fileFoods : QStringList{QStringLiteral("鸡蛋")});
    // Together with the next check this fixes the number of dialogs: none was shown without an
    // answer, and no answer was left over.
    EXPECT_EQ(dialogs->unexpectedCalls(), 0);
    EXPECT_FALSE(dialogs->pending());
    ASSERT_FALSE(dialogs->calls().empty());
    const ui::DialogCall& first = dialogs->calls().front();
    EXPECT_EQ(first.kind, c.changed ? QStringLiteral("question") : QStringLiteral("open"));
    if (c.changed) {
      EXPECT_EQ(first.text, QStringLiteral("\n  周日数据已更改，是否保存？"));
      EXPECT_EQ(first.buttons, (QStringList{QStringLiteral("保存"), QStringLiteral("不保存"), QStringLiteral("取消")}));
    }
    // Only "save" has three answers, so only there may the changed day have been written to a
    // file.
    EXPECT_EQ(QFileInfo::exists(kept + QStringLiteral(".Zlk")), c.answers.size() == 3 && c.changed);
  }
}

// The path panel shows the tab's own file or none: a file appended to a day
// that has none is not that day's file.
TEST_F(DayFilesTest, PathPanelNamesOnlyTheTabsOwnFile) {
  makeDay(0);
  const QString path = saveDay0(QStringLiteral("own"));
  const QString file = path + QStringLiteral(".Zlk");
  auto panel = [&] { return DayCaptions::of(ctx.shown).statusPanels[4]; };
  ASSERT_TRUE(files.OpenDataFile(file, kOpenReplace, false));
  EXPECT_EQ(panel(), QStringLiteral(" 文件路径: ") + file);
  // Tab 1 has no file of its own. Appending another day's file must leave its remembered path
  // empty, so the panel shows the label alone.
  ctx.currentTab = 1;
  ASSERT_TRUE(files.OpenDataFile(file, kOpenAppend, false));
  EXPECT_EQ(ctx.dayFilePaths[1], QString());
  EXPECT_EQ(panel(), QStringLiteral(" 文件路径:"));
  EXPECT_EQ(DayCaptions::of(ctx.shown).windowCaption, ctx.baseCaption);
}

// Summed values keep the decimals of their field: no binary noise reaches
// the stored summary (and so its grid, lists and workbook).
TEST_F(DayFilesTest, SummarySumsKeepTheDecimalsOfTheirField) {
  // In binary floating point 3.3 + 6.6 gives 9.899999999999999 and 0.1 + 0.2 gives
  // 0.30000000000000004. Plain sums would therefore not match the expected "9.9" and "0.3".
  const double amounts[] = {3.3, 6.6};
  const double energies[] = {0.1, 0.2};
  for (int i = 0; i < 2; ++i) {
    // The two rounds fill days 0 and 2. makeDay must come first, as it supplies dishes and
    // settings; the food table it wrote is then replaced by a single row.
    const int n = i * 2;
    makeDay(n);
    makeTable(layouts::dayFoodFields(), working, QStringLiteral("Zelk%1_s.dat").arg(n),
              {food(QStringLiteral("大米"), amounts[i], QStringLiteral("早餐"), QStringLiteral("米饭"), energies[i])});
  }
  const Outcome built = files.summary().buildSummary();
  ASSERT_TRUE(files.summary().active()) << built.texts().join('|').toStdString();
  EXPECT_EQ(column(working, QStringLiteral("Zelk7_s.dat"), kAmount), QStringList{QStringLiteral("9.9")});
  EXPECT_EQ(column(working, QStringLiteral("Zelk7_s.dat"), nutrients::dayField(1)), QStringList{QStringLiteral("0.3")});
}
