#include "core/dayfiles/DayRows.h"

#include "core/tables/DayFields.h"
#include "core/tables/Nutrients.h"
#include "core/tables/TableLayouts.h"
#include "platform/table/Table.h"
#include "tests/support/TableRows.h"
#include "tests/support/TempAppDir.h"

#include <QDir>
#include <QFile>
#include <QFileInfo>
#include <gtest/gtest.h>
#include <sqlite3.h>

#include <cstring>
#include <optional>
#include <string>

using namespace zelk;
using dayfields::kAmount;
using dayfields::kLink;
using dayfields::kMeal;
using dayfields::kName;

namespace {

// Every value of a table file as the engine reads it, by field name.
std::vector<QVariantMap> fileRows(const QString& folder, const QString& file) {
  db::Table t;
  t.bind(folder, file);
  t.open();
  std::vector<QVariantMap> out;
  for (int r = 0; r < t.recordCount(); ++r) {
    QVariantMap row;
    for (int c = 0; c < t.fieldCount(); ++c) row.insert(t.fieldDefs()[size_t(c)].name, t.valueAt(r, c));
    out.push_back(row);
  }
  return out;
}

void runSql(const QString& path, const char* sql) {
  sqlite3* db = nullptr;
  ASSERT_EQ(sqlite3_open(QFile::encodeName(path).constData(), &db), SQLITE_OK);
  ASSERT_EQ(sqlite3_exec(db, sql, nullptr, nullptr, nullptr), SQLITE_OK);
  sqlite3_close(db);
}

class DayRowsTest : public ::testing::Test {
 protected:
  TempAppDir app;
  QString from, to;
  void SetUp() override {
    from = app.mkdir(QStringLiteral("from"));
    to = app.mkdir(QStringLiteral("to"));
  }
};

TEST_F(DayRowsTest, ADaySavedByPositionReopensFieldForFieldWithNullsAndEmptyTexts) {
  QVariantMap full{{QStringLiteral("BH"), QStringLiteral("01")}, {kName, QStringLiteral("大米")},
                   {kAmount, 80.0}, {QStringLiteral("类别"), QStringLiteral("谷类")},
                   {kMeal, QStringLiteral("早餐")}, {kLink, QStringLiteral("早餐米饭")}};
  for (int k = 0; k < nutrients::kCount; ++k) full.insert(nutrients::dayField(k), 0.25 * k);
  testsupport::MakeTable(layouts::dayFoodFields(), from, QStringLiteral("d_s.dat"),
                         std::vector<QVariantMap>{
                             full,
                             {{kName, QStringLiteral("梨")}, {kMeal, QStringLiteral("加餐")}, {nutrients::dayField(4), 3.5}},
                             {{kName, QStringLiteral("无餐别")}, {kAmount, 5.0}},
                             {{kMeal, QStringLiteral("午餐")}, {kAmount, 5.0}},
                             {{QStringLiteral("BH"), QStringLiteral("02")}, {kName, QStringLiteral("白菜")},
                              {kMeal, QStringLiteral("午餐")}}});
  testsupport::MakeTable(layouts::dayDishFields(), from, QStringLiteral("d_M.dat"),
                         std::vector<QVariantMap>{{{dayfields::kDishName, QStringLiteral("水果")},
                                                   {kMeal, QStringLiteral("加餐")}},
                                                  {{dayfields::kDishName, QStringLiteral("汤")}}});
  // Empty texts another program left: read as no value.
  runSql(QDir(from).filePath(QStringLiteral("d_s.dat")),
         "UPDATE zelk_data SET \"BH\"='', \"类别\"='' WHERE rowid=5");
  runSql(QDir(from).filePath(QStringLiteral("d_M.dat")),
         "UPDATE zelk_data SET \"关联\"='' WHERE rowid=2");

  const DayRows read = ReadDayFiles(from, QStringLiteral("d_M.dat"), QStringLiteral("d_s.dat"));
  // Rows without a name or a meal are left out; "加餐" is the midday extra meal.
  ASSERT_EQ(read.foods.size(), 3u);
  ASSERT_EQ(read.dishes.size(), 2u);
  EXPECT_EQ(read.foods[0], full);  // Y01 of 0 is a value, not none
  EXPECT_EQ(read.foods[1], (QVariantMap{{kName, QStringLiteral("梨")}, {kMeal, QStringLiteral("午加餐")},
                                        {nutrients::dayField(4), 3.5}}));
  EXPECT_EQ(read.foods[2], (QVariantMap{{kName, QStringLiteral("白菜")}, {kMeal, QStringLiteral("午餐")}}));
  EXPECT_EQ(read.dishes[0].value(kMeal), QVariant(QStringLiteral("午加餐")));
  EXPECT_EQ(read.dishes[1], (QVariantMap{{dayfields::kDishName, QStringLiteral("汤")}}));
  EXPECT_TRUE(read.foods.value(2, QStringLiteral("BH")).isNull());

  // Written by position, as a workspace pair and as a scratch pair: the
  // files hold the same values field for field, nulls where none was.
  for (const bool scratch : {false, true}) {
    WriteDayFiles(to, QStringLiteral("d_M.dat"), QStringLiteral("d_s.dat"), read, scratch);
    const DayRows again = ReadDayFiles(to, QStringLiteral("d_M.dat"), QStringLiteral("d_s.dat"));
    EXPECT_EQ(again.foods, read.foods) << scratch;
    EXPECT_EQ(again.dishes, read.dishes) << scratch;
    const std::vector<QVariantMap> stored = fileRows(to, QStringLiteral("d_s.dat"));
    ASSERT_EQ(stored.size(), 3u);
    for (size_t r = 0; r < stored.size(); ++r)
      for (auto it = stored[r].begin(); it != stored[r].end(); ++it)
        EXPECT_EQ(it.value(), read.foods.value(r, it.key())) << scratch << " row " << r << " " << it.key().toStdString();
    EXPECT_TRUE(stored[2].value(QStringLiteral("类别")).isNull());
    EXPECT_EQ(stored[0].value(nutrients::dayField(0)).metaType(), QMetaType::fromType<double>());
  }
}

TEST_F(DayRowsTest, AnOlderLayoutIsConvertedAndWrittenInTheCurrentOne) {
  db::FieldDefs old = {db::str(QStringLiteral("BH"), 8), db::str(kName, 28), db::flt(kAmount)};
  for (int i = 1; i <= nutrients::kOldCount; ++i)
    old.push_back(db::flt(QStringLiteral("y%1").arg(i, 2, 10, QLatin1Char('0'))));
  for (const QString& f : {QStringLiteral("类别"), kMeal, kLink}) old.push_back(db::str(f, 60));
  std::array<std::optional<double>, nutrients::kOldCount> values;
  QVariantMap row{{kName, QStringLiteral("苹果")}, {kAmount, 100.0}, {kMeal, QStringLiteral("加餐")}};
  for (int i = 0; i < nutrients::kOldCount; ++i)
    if (i != 3) {
      values[size_t(i)] = 0.5 + i;
      row.insert(QStringLiteral("y%1").arg(i + 1, 2, 10, QLatin1Char('0')), 0.5 + i);
    }
  testsupport::MakeTable(old, from, QStringLiteral("d_s.dat"), std::vector<QVariantMap>{row, {{kName, QStringLiteral("无餐别")}}});

  const DayRows read = ReadDayFiles(from, QStringLiteral("-"), QStringLiteral("d_s.dat"));
  ASSERT_EQ(read.foods.size(), 1u);
  QVariantMap expected{{kName, QStringLiteral("苹果")}, {kAmount, 100.0}, {kMeal, QStringLiteral("午加餐")}};
  const auto current = nutrients::fromOldOrder(values);
  for (int k = 0; k < nutrients::kCount; ++k)
    if (current[size_t(k)]) expected.insert(nutrients::dayField(k), *current[size_t(k)]);
  EXPECT_EQ(read.foods[0], expected);

  WriteDayFiles(to, QStringLiteral("d_M.dat"), QStringLiteral("d_s.dat"), read, false);
  db::Table t;
  t.bind(to, QStringLiteral("d_s.dat"));
  t.open();
  EXPECT_EQ(t.fieldDefs(), layouts::dayFoodFields());
  t.close();
  EXPECT_EQ(ReadDayFiles(to, QStringLiteral("d_M.dat"), QStringLiteral("d_s.dat")).foods, read.foods);
}

TEST_F(DayRowsTest, RowsOfOtherFieldsAreAppendedAndComparedByName) {
  DayTable a(QStringList{kName, kMeal});
  const QVariant first[] = {QStringLiteral("甲"), QStringLiteral("早餐")};
  a.appendRow(first);
  DayTable b(QStringList{kMeal, kAmount, kName});
  const QVariant second[] = {QStringLiteral("午餐"), 5.0, QString()};
  b.appendRow(second);
  a.append(b);
  a.push_back({{kName, QStringLiteral("丙")}, {QStringLiteral("类别"), QStringLiteral("")}});
  EXPECT_EQ(a.fields(), (QStringList{kName, kMeal, kAmount, QStringLiteral("类别")}));
  const std::vector<QVariantMap> expected{{{kName, QStringLiteral("甲")}, {kMeal, QStringLiteral("早餐")}},
                                          {{kMeal, QStringLiteral("午餐")}, {kAmount, 5.0}},
                                          {{kName, QStringLiteral("丙")}}};
  EXPECT_EQ(a, expected);
  EXPECT_EQ(a, DayTable::of(expected));
  EXPECT_FALSE(a == DayTable::of({expected[0], expected[1]}));
  EXPECT_FALSE(a == DayTable::of({expected[0], expected[2], expected[1]}));
}

// Every stored value of a table file in rowid order, with its storage class,
// as SQLite holds it (a real by its bits).
std::vector<QStringList> storedRows(const QString& path) {
  std::vector<QStringList> out;
  sqlite3* db = nullptr;
  sqlite3_stmt* st = nullptr;
  if (sqlite3_open_v2(QFile::encodeName(path).constData(), &db, SQLITE_OPEN_READONLY, nullptr) ==
          SQLITE_OK &&
      sqlite3_prepare_v2(db, "SELECT * FROM zelk_data ORDER BY rowid", -1, &st, nullptr) ==
          SQLITE_OK) {
    while (sqlite3_step(st) == SQLITE_ROW) {
      QStringList row;
      for (int c = 0; c < sqlite3_column_count(st); ++c) {
        switch (sqlite3_column_type(st, c)) {
          case SQLITE_NULL: row << QStringLiteral("null"); break;
          case SQLITE_INTEGER:
            row << QStringLiteral("int %1").arg(sqlite3_column_int64(st, c));
            break;
          case SQLITE_FLOAT: {
            const double d = sqlite3_column_double(st, c);
            quint64 bits;
            std::memcpy(&bits, &d, sizeof bits);
            row << QStringLiteral("real %1").arg(bits, 16, 16, QLatin1Char('0'));
            break;
          }
          default:
            row << QStringLiteral("%1 %2").arg(
                sqlite3_column_type(st, c) == SQLITE_TEXT ? "text" : "blob",
                QString::fromUtf8(reinterpret_cast<const char*>(sqlite3_column_text(st, c))));
        }
      }
      out.push_back(row);
    }
  }
  sqlite3_finalize(st);
  sqlite3_close(db);
  return out;
}

QVariantMap foodRow(const QString& name, const QString& meal, const QString& dishName,
                    double amount) {
  QVariantMap row{
      {QStringLiteral("BH"), QStringLiteral("01")},     {kName, name}, {kAmount, amount},
      {QStringLiteral("类别"), QStringLiteral("谷类")}, {kMeal, meal}, {kLink, meal + dishName}};
  for (int k = 0; k < nutrients::kCount; ++k)
    if (k % 5 != 3) row.insert(nutrients::dayField(k), k == 0 ? 100.0 : 0.1 * k + amount / 7);
  return row;
}

// A day with its dishes out of meal order, two dishes sharing a link, a
// food whose dish is gone, a food of no known meal, a food of one meal under
// a dish of another, and rows never entered (unless left out); its foods come
// again and again.
void makeUnsortedDay(const QString& folder, bool withRowsNeverEntered = true) {
  testsupport::MakeTable(layouts::dayDishFields(), folder, QStringLiteral("d_M.dat"),
                         std::vector<QVariantMap>{{{dayfields::kDishName, QStringLiteral("汤")},
                                                   {kMeal, QStringLiteral("晚餐")},
                                                   {kAmount, 300.0},
                                                   {kLink, QStringLiteral("晚餐汤")}},
                                                  {{dayfields::kDishName, QStringLiteral("米饭")},
                                                   {kMeal, QStringLiteral("早餐")},
                                                   {kAmount, 150.0},
                                                   {kLink, QStringLiteral("早餐米饭")}},
                                                  {{dayfields::kDishName, QStringLiteral("米饭")},
                                                   {kMeal, QStringLiteral("早餐")},
                                                   {kLink, QStringLiteral("早餐米饭")}},
                                                  {{dayfields::kDishName, QStringLiteral("面")},
                                                   {kMeal, QStringLiteral("午餐")},
                                                   {kAmount, 200.5},
                                                   {kLink, QStringLiteral("晚餐汤")}},
                                                  {{dayfields::kDishName, QStringLiteral("果")},
                                                   {kMeal, QStringLiteral("午加餐")},
                                                   {kLink, QStringLiteral("午加餐果")}}});
  const std::vector<QVariantMap> foods{
          foodRow(QStringLiteral("白菜"), QStringLiteral("晚餐"), QStringLiteral("汤"), 100),
          foodRow(QStringLiteral("梨"), QStringLiteral("午餐"), QStringLiteral("水果"), 50),
          {{kName, QStringLiteral("无餐别")}, {kAmount, 5.0}},
          foodRow(QStringLiteral("大米"), QStringLiteral("早餐"), QStringLiteral("米饭"), 80),
          foodRow(QStringLiteral("苹果"), QStringLiteral("午加餐"), QStringLiteral("果"), 120),
          foodRow(QStringLiteral("豆腐"), QStringLiteral("夜宵"), QStringLiteral("豆腐"), 60),
          {{kMeal, QStringLiteral("午餐")}, {kAmount, 5.0}},
          foodRow(QStringLiteral("面条"), QStringLiteral("晚餐"), QStringLiteral("汤"), 90),
          foodRow(QStringLiteral("小米"), QStringLiteral("早餐"), QStringLiteral("粥"), 30)};
  // As many foods entered as a day copied inside the engine holds.
  std::vector<QVariantMap> day;
  for (int entered = 0; entered < MealOrderedDay::kFewestRows;)
    for (const QVariantMap& food : foods) {
      const bool wasEntered = food.contains(kName) && food.contains(kMeal);
      entered += wasEntered;
      if (withRowsNeverEntered || wasEntered) day.push_back(food);
    }
  testsupport::MakeTable(layouts::dayFoodFields(), folder, QStringLiteral("d_s.dat"), day);
}

void makeOlderLayoutDay(const QString& folder) {
  makeUnsortedDay(folder);
  db::FieldDefs old = {db::str(QStringLiteral("BH"), 8), db::str(kName, 28), db::flt(kAmount)};
  for (int i = 1; i <= nutrients::kOldCount; ++i)
    old.push_back(db::flt(QStringLiteral("Y%1").arg(i, 2, 10, QLatin1Char('0'))));
  for (const QString& f : {QStringLiteral("类别"), kMeal, kLink}) old.push_back(db::str(f, 60));
  testsupport::MakeTable(
      old, folder, QStringLiteral("d_s.dat"),
      std::vector<QVariantMap>{{{kName, QStringLiteral("苹果")},
                                {kAmount, 100.0},
                                {kMeal, QStringLiteral("午餐")},
                                {QStringLiteral("Y02"), 3.5}},
                               {{kName, QStringLiteral("米")}, {kMeal, QStringLiteral("早餐")}}});
}

struct OrderedCopyCase {
  const char* what;
  QString kind;
  bool labelMode;
  // Spoils the day after it was made (a file of the pair, by SQL).
  const char* foodSql;
  const char* dishSql;
  bool older;
  bool copiedInEngine;
  // The day was saved before: its pair is in meal order already.
  bool presorted = false;
};

class MealOrderedCopy : public DayRowsTest,
                        public ::testing::WithParamInterface<OrderedCopyCase> {};

// The day copied inside the engine in meal order holds, in the scratch pair
// and in the rewritten pair, the very rows of the row by row path: the same
// rows in the same order, each value with the same storage class; a day the
// engine cannot copy so takes that path.
TEST_P(MealOrderedCopy, StoresWhatTheRowPathStores) {
  const OrderedCopyCase& c = GetParam();
  const QString rowPath = app.mkdir(QStringLiteral("rows")),
                rowScratch = app.mkdir(QStringLiteral("rows_temp"));
  const QString copied = app.mkdir(QStringLiteral("copied")),
                copiedScratch = app.mkdir(QStringLiteral("copied_temp"));
  for (const QString& folder : {rowPath, copied}) {
    if (c.older)
      makeOlderLayoutDay(folder);
    else
      makeUnsortedDay(folder);
    if (c.presorted)
      WriteDayFiles(folder, QStringLiteral("d_M.dat"), QStringLiteral("d_s.dat"),
                    SortDayByMeal(ReadDayFiles(folder, QStringLiteral("d_M.dat"), QStringLiteral("d_s.dat")),
                                  c.kind, c.labelMode),
                    false);
    if (c.foodSql) runSql(QDir(folder).filePath(QStringLiteral("d_s.dat")), c.foodSql);
    if (c.dishSql) runSql(QDir(folder).filePath(QStringLiteral("d_M.dat")), c.dishSql);
  }
  const QString dishFile = QStringLiteral("d_M.dat"), foodFile = QStringLiteral("d_s.dat");
  const QString scratchDish = QStringLiteral("x_M.dat"), scratchFood = QStringLiteral("x_S.dat");

  const DayRows sorted =
      SortDayByMeal(ReadDayFiles(rowPath, dishFile, foodFile), c.kind, c.labelMode);
  const QString rowFoods = WriteDayFiles(rowScratch, scratchDish, scratchFood, sorted, true);
  WriteDayFiles(rowPath, dishFile, foodFile, sorted, false, nullptr, rowFoods);

  MealOrderedDay day(copied, dishFile, foodFile, c.kind, c.labelMode);
  EXPECT_EQ(day.dishCount(), sorted.dishes.size());
  EXPECT_EQ(day.foodCount(), sorted.foods.size());
  const QString copiedFoods = day.writeScratch(copiedScratch, scratchDish, scratchFood);
  EXPECT_EQ(day.copiedInEngine(), c.copiedInEngine);
  EXPECT_FALSE(copiedFoods.isEmpty());
  day.rewrite(copiedFoods);

  for (const auto& [a, b] :
       {std::pair{QDir(rowScratch).filePath(scratchDish),
                  QDir(copiedScratch).filePath(scratchDish)},
        std::pair{QDir(rowScratch).filePath(scratchFood),
                  QDir(copiedScratch).filePath(scratchFood)},
        std::pair{QDir(rowPath).filePath(dishFile), QDir(copied).filePath(dishFile)},
        std::pair{QDir(rowPath).filePath(foodFile), QDir(copied).filePath(foodFile)}}) {
    const std::vector<QStringList> expected = storedRows(a);
    EXPECT_FALSE(expected.empty()) << a.toStdString();
    EXPECT_EQ(storedRows(b), expected) << c.what << ": " << QFileInfo(b).fileName().toStdString();
  }
  // And it reads back as the pair the row path wrote, field for field.
  const DayRows again = ReadDayFiles(copied, dishFile, foodFile);
  const DayRows expected = ReadDayFiles(rowPath, dishFile, foodFile);
  EXPECT_EQ(again.dishes, expected.dishes);
  EXPECT_EQ(again.foods, expected.foods);
  EXPECT_EQ(again.foods.size(), sorted.foods.size());
}

INSTANTIATE_TEST_SUITE_P(
    Days, MealOrderedCopy,
    ::testing::Values(
        OrderedCopyCase{"whole_day", QStringLiteral("当日"), false, nullptr, nullptr, false, true},
        OrderedCopyCase{"one_meal", QStringLiteral("午餐"), false, nullptr, nullptr, false, true},
        OrderedCopyCase{"label_mode", QStringLiteral("全日"), true, nullptr, nullptr, false, true},
        OrderedCopyCase{"old_extra_meal", QStringLiteral("当日"), false, nullptr,
                        "UPDATE zelk_data SET \"餐别\"='加餐' WHERE rowid=5", false, false},
        OrderedCopyCase{"empty_text", QStringLiteral("当日"), false,
                        "UPDATE zelk_data SET \"类别\"='' WHERE rowid=1", nullptr, false, false},
        OrderedCopyCase{"text_in_a_number_field", QStringLiteral("当日"), false,
                        "UPDATE zelk_data SET \"Y05\"='12x' WHERE rowid=4", nullptr, false, false},
        OrderedCopyCase{"blob_in_a_text_field", QStringLiteral("当日"), false,
                        "UPDATE zelk_data SET \"BH\"=x'3132' WHERE rowid=4", nullptr, false, false},
        OrderedCopyCase{
            "text_wider_than_its_field", QStringLiteral("当日"), false, nullptr,
            "UPDATE zelk_data SET \"饭菜名称\"='一二三四五六七八九十一二' WHERE rowid=2", false,
            false},
        OrderedCopyCase{"older_food_layout", QStringLiteral("当日"), false, nullptr, nullptr, true,
                        false},
        // Free pages: the pages are not read, the statements look at every value.
        OrderedCopyCase{"free_pages", QStringLiteral("当日"), false,
                        "DELETE FROM zelk_data WHERE rowid BETWEEN 100 AND 160", nullptr, false, true},
        // Texts as wide as their fields: the rewritten pair takes its dishes
        // from the scratch copy.
        OrderedCopyCase{"texts_of_full_width", QStringLiteral("当日"), false,
                        "UPDATE zelk_data SET \"Name\"='一二三四五六七八九十一二三四' WHERE rowid=1",
                        "UPDATE zelk_data SET \"饭菜名称\"='一二三四五六七八九十' WHERE rowid=2", false,
                        true},
        OrderedCopyCase{"saved_before", QStringLiteral("当日"), false, nullptr, nullptr, false, true, true},
        OrderedCopyCase{"saved_before_label_mode", QStringLiteral("全日"), true, nullptr, nullptr, false, true,
                        true},
        OrderedCopyCase{"saved_before_then_spoilt", QStringLiteral("当日"), false, nullptr,
                        "UPDATE zelk_data SET \"饭菜名称\"='一二三四五六七八九十一二' WHERE rowid=2", false,
                        false, true}),
    [](const auto& info) { return std::string(info.param.what); });

// A day out of meal order whose records go straight into the pages of the
// new tables holds, in the scratch pair and in the rewritten pair, what the
// engine's copy of the same rows holds, and the order found off the pages
// is the one found from the tables: the same pair whose files have free
// pages, which the page reader leaves to the statements.
TEST_F(DayRowsTest, RecordsWrittenInMealOrderHoldWhatTheEngineCopyHolds) {
  const char* freePages =
      "INSERT INTO zelk_data(rowid,\"餐别\") VALUES(900000,zeroblob(20000)); DELETE FROM zelk_data WHERE rowid=900000";
  const QString dishFile = QStringLiteral("d_M.dat"), foodFile = QStringLiteral("d_s.dat");
  const QString scratchDish = QStringLiteral("x_M.dat"), scratchFood = QStringLiteral("x_S.dat");
  int n = 0;
  for (const auto& [kind, labelMode] : {std::pair{QStringLiteral("当日"), false}, std::pair{QStringLiteral("午餐"), false},
                                        std::pair{QStringLiteral("全日"), true}}) {
    SCOPED_TRACE(kind.toStdString());
    const QString records = app.mkdir(QStringLiteral("records%1").arg(n)),
                  recordsScratch = app.mkdir(QStringLiteral("records_temp%1").arg(n));
    const QString engine = app.mkdir(QStringLiteral("engine%1").arg(n)),
                  engineScratch = app.mkdir(QStringLiteral("engine_temp%1").arg(n));
    ++n;
    makeUnsortedDay(records);
    makeUnsortedDay(engine);
    runSql(QDir(engine).filePath(foodFile), freePages);
    runSql(QDir(engine).filePath(dishFile), freePages);
    // The pair held open by tables of the workspace while the order is
    // found, as a save finds it.
    std::optional<MealOrderedDay> byRecords;
    {
      db::Table dishes, foods;
      dishes.bind(records, dishFile);
      foods.bind(records, foodFile);
      dishes.open();
      foods.open();
      byRecords.emplace(records, dishFile, foodFile, kind, labelMode);
    }
    MealOrderedDay byEngine(engine, dishFile, foodFile, kind, labelMode);
    EXPECT_TRUE(byRecords->plannedByPages());
    EXPECT_FALSE(byEngine.plannedByPages());
    EXPECT_EQ(byRecords->dishCount(), byEngine.dishCount());
    EXPECT_EQ(byRecords->foodCount(), byEngine.foodCount());
    const QString recordFoods = byRecords->writeScratch(recordsScratch, scratchDish, scratchFood);
    const QString engineFoods = byEngine.writeScratch(engineScratch, scratchDish, scratchFood);
    EXPECT_TRUE(byRecords->copiedInEngine());
    EXPECT_TRUE(byEngine.copiedInEngine());
    EXPECT_EQ(byRecords->recordsWritten(), 2);
    EXPECT_EQ(byEngine.recordsWritten(), 0);
    for (const QString& file : {scratchDish, scratchFood}) {
      QString error;
      EXPECT_TRUE(db::Table::verifyFile(QDir(recordsScratch).filePath(file), &error)) << error.toStdString();
    }
    byRecords->rewrite(recordFoods);
    byEngine.rewrite(engineFoods);
    for (const auto& [a, b] :
         {std::pair{QDir(engineScratch).filePath(scratchDish), QDir(recordsScratch).filePath(scratchDish)},
          std::pair{QDir(engineScratch).filePath(scratchFood), QDir(recordsScratch).filePath(scratchFood)},
          std::pair{QDir(engine).filePath(dishFile), QDir(records).filePath(dishFile)},
          std::pair{QDir(engine).filePath(foodFile), QDir(records).filePath(foodFile)}}) {
      const std::vector<QStringList> expected = storedRows(a);
      EXPECT_FALSE(expected.empty()) << a.toStdString();
      EXPECT_EQ(storedRows(b), expected) << QFileInfo(b).fileName().toStdString();
    }
  }
}

// ---- a day restored from a file --------------------------------------------------------

struct RestoredCase {
  const char* what;
  // Spoils the restored pair (a file of it, by SQL).
  const char* foodSql;
  const char* dishSql;
  bool byPages;
  // The value check passes the rows.
  bool sane = true;
};

class RestoredDayPair : public DayRowsTest, public ::testing::WithParamInterface<RestoredCase> {};

// A restored pair whose pages show it as the read keeps it goes into the
// workspace as the very rows the read and the row by row write store; any
// other takes that path.
TEST_P(RestoredDayPair, StoresWhatTheReadAndTheRowPathStore) {
  const RestoredCase& c = GetParam();
  // A saved day: its rows in meal order, in the scratch layouts a save packs.
  const QString made = app.mkdir(QStringLiteral("made"));
  makeUnsortedDay(made, false);
  const QString dishFile = QStringLiteral("Zelk_M.Dat"), foodFile = QStringLiteral("Zelk_S.Dat");
  WriteDayFiles(from, dishFile, foodFile,
                SortDayByMeal(ReadDayFiles(made, QStringLiteral("d_M.dat"), QStringLiteral("d_s.dat")),
                              QStringLiteral("当日"), false),
                true);
  if (c.foodSql) runSql(QDir(from).filePath(foodFile), c.foodSql);
  if (c.dishSql) runSql(QDir(from).filePath(dishFile), c.dishSql);
  const QString dishPath = QDir(from).filePath(dishFile), foodPath = QDir(from).filePath(foodFile);

  std::optional<RestoredDay> paged = RestoredDay::ofPages(dishPath, foodPath);
  EXPECT_EQ(paged.has_value(), c.byPages);
  db::Table dishes, foods;
  dishes.bind(from, dishFile);
  foods.bind(from, foodFile);
  dishes.open();
  foods.open();
  if (!c.sane) {
    EXPECT_THROW(ReadCheckedDayRows(dishes, foods), db::Error);
    return;
  }
  const DayRows read = ReadCheckedDayRows(dishes, foods);
  dishes.close();
  foods.close();
  const QString rowPath = app.mkdir(QStringLiteral("rows"));
  WriteDayFiles(rowPath, QStringLiteral("w_M.dat"), QStringLiteral("w_s.dat"), read, false);
  if (!paged) return;
  EXPECT_EQ(paged->dishCount(), read.dishes.size());
  EXPECT_EQ(paged->foodCount(), read.foods.size());
  paged->write(to, QStringLiteral("w_M.dat"), QStringLiteral("w_s.dat"));
  EXPECT_TRUE(paged->byPages());
  for (const QString& file : {QStringLiteral("w_M.dat"), QStringLiteral("w_s.dat")}) {
    const std::vector<QStringList> expected = storedRows(QDir(rowPath).filePath(file));
    EXPECT_FALSE(expected.empty());
    EXPECT_EQ(storedRows(QDir(to).filePath(file)), expected) << file.toStdString();
  }
  // The rows a caller asks for are those read.
  EXPECT_EQ(paged->rows().foods, read.foods);
  EXPECT_EQ(paged->rows().dishes, read.dishes);
}

INSTANTIATE_TEST_SUITE_P(
    Days, RestoredDayPair,
    ::testing::Values(
        RestoredCase{"saved_day", nullptr, nullptr, true},
        RestoredCase{"old_extra_meal_of_a_dish", nullptr, "UPDATE zelk_data SET \"餐别\"='加餐' WHERE rowid=2",
                     false},
        RestoredCase{"old_extra_meal_of_a_food", "UPDATE zelk_data SET \"餐别\"='加餐' WHERE rowid=3", nullptr,
                     false},
        RestoredCase{"a_food_never_entered", "UPDATE zelk_data SET Name=NULL WHERE rowid=3", nullptr, false},
        RestoredCase{"a_food_of_no_meal", "UPDATE zelk_data SET \"餐别\"=NULL WHERE rowid=3", nullptr, false},
        RestoredCase{"an_empty_text", "UPDATE zelk_data SET \"类别\"='' WHERE rowid=1", nullptr, false},
        RestoredCase{"an_amount_beyond_its_bound", "UPDATE zelk_data SET \"用量\"=2e9 WHERE rowid=4", nullptr,
                     false, false},
        RestoredCase{"a_negative_nutrient", "UPDATE zelk_data SET Y05=-0.5 WHERE rowid=4", nullptr, false, false},
        RestoredCase{"text_in_a_number_field", "UPDATE zelk_data SET Y05='12x' WHERE rowid=4", nullptr, false,
                     false},
        RestoredCase{"free_pages", "DELETE FROM zelk_data WHERE rowid BETWEEN 100 AND 160", nullptr, false}),
    [](const auto& info) { return std::string(info.param.what); });

// ---- a restored pair copied whole ----------------------------------------------------------

// The schema, the metadata rows and the rowids of a table file, as SQLite
// holds them.
QStringList fileMakeup(const QString& path) {
  QStringList out;
  sqlite3* db = nullptr;
  if (sqlite3_open_v2(QFile::encodeName(path).constData(), &db, SQLITE_OPEN_READONLY, nullptr) == SQLITE_OK) {
    for (const char* sql : {"SELECT type || ' ' || name || ' ' || tbl_name || ' ' || ifnull(sql, '-') FROM "
                            "sqlite_master ORDER BY name",
                            "SELECT key || '=' || value FROM zelk_meta ORDER BY key",
                            "SELECT rowid FROM zelk_data ORDER BY rowid"}) {
      sqlite3_stmt* st = nullptr;
      if (sqlite3_prepare_v2(db, sql, -1, &st, nullptr) == SQLITE_OK)
        while (sqlite3_step(st) == SQLITE_ROW)
          out << QString::fromUtf8(reinterpret_cast<const char*>(sqlite3_column_text(st, 0)));
      sqlite3_finalize(st);
    }
  }
  sqlite3_close(db);
  return out;
}

struct WholeCase {
  const char* what;
  // The restored dishes in the workspace layout, not the scratch one a day
  // file packs.
  bool workspaceDishes;
  // The restored foods with a wider 类别 than the workspace's.
  bool widerFoodField;
  const char* foodSql;
  // How many of the two tables go over as copies of their files.
  int filesCopied;
};

class RestoredPairCopiedWhole : public DayRowsTest, public ::testing::WithParamInterface<WholeCase> {};

// A restored table file that holds what its new workspace table would hold
// becomes that table as a copy of the file; one of another layout or
// numbering takes the record copy. Either way the workspace pair holds what
// the row by row write stores, in the same files.
TEST_P(RestoredPairCopiedWhole, HoldsWhatTheRowPathWrites) {
  const WholeCase& c = GetParam();
  const QString made = app.mkdir(QStringLiteral("made"));
  makeUnsortedDay(made, false);
  const DayRows sorted = SortDayByMeal(
      ReadDayFiles(made, QStringLiteral("d_M.dat"), QStringLiteral("d_s.dat")), QStringLiteral("当日"), false);
  const QString dishFile = QStringLiteral("Zelk_M.Dat"), foodFile = QStringLiteral("Zelk_S.Dat");
  WriteDayFiles(from, dishFile, foodFile, sorted, !c.workspaceDishes);
  if (c.widerFoodField) {
    db::FieldDefs wider = layouts::dayFoodFields();
    for (db::FieldDef& f : wider)
      if (f.name == QStringLiteral("类别")) f.size = 40;
    QFile::remove(QDir(from).filePath(foodFile));
    testsupport::MakeTable(wider, from, foodFile, sorted.foods.maps());
  }
  if (c.foodSql) runSql(QDir(from).filePath(foodFile), c.foodSql);

  std::optional<RestoredDay> paged =
      RestoredDay::ofPages(QDir(from).filePath(dishFile), QDir(from).filePath(foodFile));
  ASSERT_TRUE(paged.has_value());
  const QString rowPath = app.mkdir(QStringLiteral("rows"));
  WriteDayFiles(rowPath, QStringLiteral("w_M.dat"), QStringLiteral("w_s.dat"),
                ReadDayFiles(from, dishFile, foodFile), false);
  paged->write(to, QStringLiteral("w_M.dat"), QStringLiteral("w_s.dat"));
  EXPECT_EQ(paged->filesCopied(), c.filesCopied);
  for (const QString& file : {QStringLiteral("w_M.dat"), QStringLiteral("w_s.dat")}) {
    const std::vector<QStringList> expected = storedRows(QDir(rowPath).filePath(file));
    EXPECT_FALSE(expected.empty());
    EXPECT_EQ(storedRows(QDir(to).filePath(file)), expected) << file.toStdString();
    EXPECT_EQ(fileMakeup(QDir(to).filePath(file)), fileMakeup(QDir(rowPath).filePath(file))) << file.toStdString();
  }
  EXPECT_TRUE(QDir(to).entryList({QStringLiteral("*.rewrite*"), QStringLiteral("rewrite.journal*")}).isEmpty());
  // The restored pair is left as it was.
  EXPECT_TRUE(QFileInfo::exists(QDir(from).filePath(foodFile)));
}

INSTANTIATE_TEST_SUITE_P(
    Pairs, RestoredPairCopiedWhole,
    ::testing::Values(WholeCase{"saved_day", false, false, nullptr, 1},
                      WholeCase{"workspace_pair", true, false, nullptr, 2},
                      WholeCase{"rows_numbered_from_two", true, false, "DELETE FROM zelk_data WHERE rowid=1", 0},
                      WholeCase{"a_wider_food_field", true, true, nullptr, 0}),
    [](const auto& info) { return std::string(info.param.what); });

}  // namespace
