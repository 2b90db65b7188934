/*
 * Checks an in-memory index of a food table against a plain pass over the same names. The fixture
 * builds a food composition table in a temporary folder and gives row i the code 1000 + i and
 * nutrient 1 the value 300 + i, so a row number from the index can be matched with its contents.
 * One test compares searches and lookups; the other changes the table behind the index and calls
 * update again.
 */
#include "core/datamodule/FoodTableIndex.h"

#include "core/calc/NutrientValues.h"
#include "core/tables/TableLayouts.h"
#include "platform/table/Table.h"
#include "tests/support/TempAppDir.h"

#include <gtest/gtest.h>

namespace {

class FoodTableIndexTest : public ::testing::Test {
 protected:
  TempAppDir app;
  db::Table foods;
  // The positions matter to the tests: 大米 stands at 0 and 4, an empty name at 5, and the name at 7
  // begins with a character that takes two UTF-16 units.
  const QStringList names{QStringLiteral("大米"), QStringLiteral("糯米粉"), QStringLiteral("小米"),
                          QStringLiteral("米饭"), QStringLiteral("大米"), QString(),
                          QStringLiteral("玉米面"), QStringLiteral("𠀀米")};

  void SetUp() override {
    app.mkdir(QStringLiteral("Temp_"));
    ASSERT_TRUE(layouts::createTable(layouts::Layout::FoodComposition, inApp(QStringLiteral("Temp_")),
                                     QStringLiteral("SWCF.dat")));
    foods.bind(inApp(QStringLiteral("Temp_")), QStringLiteral("SWCF.dat"));
    foods.open();
    for (int i = 0; i < names.size(); ++i) {
      foods.append();
      foods.setValue(QStringLiteral("编号"), QString::number(1000 + i));
      foods.setValue(QStringLiteral("食物名称"), names[i]);
      foods.setValue(calc::foodFieldName(1), 300.0 + i);
      foods.post();
    }
  }

  // What a pass over every row finds.
  std::vector<int> scan(const QString& part) const {
    std::vector<int> rows;
    // QString::contains is true for an empty part, which would list all rows; the index is
    // expected to return none.
    for (int i = 0; i < names.size(); ++i)
      if (!part.isEmpty() && names[i].contains(part)) rows.push_back(i);
    return rows;
  }
};

TEST_F(FoodTableIndexTest, FindsWhatAPassOverEveryRowFinds) {
  zelk::FoodTableIndex index;
  index.update(foods);
  ASSERT_EQ(index.count(), names.size());
  ASSERT_TRUE(index.hasCompositions());
  for (const QString& part : {QStringLiteral("米"), QStringLiteral("大米"), QStringLiteral("米粉"),
                              QStringLiteral("米饭x"), QStringLiteral("麦"), QString(), QStringLiteral("𠀀"),
                              QStringLiteral("饭米")})
    EXPECT_EQ(index.rowsContaining(part), scan(part)) << part.toStdString();
  // The first of two foods of a name, as a filter on the name finds it.
  EXPECT_EQ(index.firstNamed(QStringLiteral("大米")), 0);
  EXPECT_EQ(index.firstNamed(QStringLiteral("麦")), -1);
  EXPECT_EQ(index.composition(4).code, QStringLiteral("1004"));
  EXPECT_DOUBLE_EQ(index.composition(4).per100g[1], 304.0);
  EXPECT_TRUE(index.composition(4).per100g.isNull(0));
  EXPECT_EQ(index.listed(3)[1].toString(), QStringLiteral("米饭"));
}

TEST_F(FoodTableIndexTest, ReadsTheTableAnewOnlyAfterItChanged) {
  zelk::FoodTableIndex index;
  index.update(foods);
  // The table's own view is untouched.
  foods.applyFilter(db::Filter::equals(QStringLiteral("食物名称"), QStringLiteral("小米")));
  index.update(foods);
  EXPECT_EQ(foods.recordCount(), 1);
  EXPECT_EQ(index.count(), names.size());

  // The filter left row 2 current, so the edit lands there. firstNamed compares whole names, which
  // is why 小米 is then gone although 黄小米 contains it.
  foods.edit();
  foods.setValue(QStringLiteral("食物名称"), QStringLiteral("黄小米"));
  foods.post();
  index.update(foods);
  EXPECT_EQ(index.firstNamed(QStringLiteral("小米")), -1);
  EXPECT_EQ(index.firstNamed(QStringLiteral("黄小米")), 2);
  EXPECT_EQ(index.rowsContaining(QStringLiteral("黄")), std::vector<int>{2});
}

}  // namespace
