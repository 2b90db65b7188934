#include "core/dayfiles/DayRows.h"

#include "core/tables/DayFields.h"
#include "core/tables/Nutrients.h"
#include "core/tables/TableLayouts.h"
#include "platform/table/Table.h"
#include "tests/support/TableRows.h"
#include "tests/support/TempAppDir.h"

#include <QDir>
#include <QFile>
#include <gtest/gtest.h>
#include <sqlite3.h>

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

void storeEmptyText(const QString& path, const char* sql) {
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
  storeEmptyText(QDir(from).filePath(QStringLiteral("d_s.dat")),
                 "UPDATE zelk_data SET \"BH\"='', \"类别\"='' WHERE rowid=5");
  storeEmptyText(QDir(from).filePath(QStringLiteral("d_M.dat")), "UPDATE zelk_data SET \"关联\"='' WHERE rowid=2");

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

}  // namespace
