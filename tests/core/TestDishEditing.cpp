// The dish library window's logic: the nutrient panel per reference weight,
// the selling price, the ingredient lookup, the refresh of every dish with
// its resume row, naming and deleting dishes.
#include "core/dishes/DishEditing.h"
#include "tests/core/DataModuleFixture.h"

namespace {

using namespace dmtest;

// Builds the 38 nutrient slots from the few a case needs. A slot not named stays an invalid
// QVariant, which means no data and is different from 0.
std::array<QVariant, 38> values(std::map<int, double> v) {
  std::array<QVariant, 38> out;
  for (const auto& [k, x] : v) out[size_t(k)] = x;
  return out;
}

// The inverse of PanelNutrient: the panel column that shows nutrient k. It returns -1 for a
// nutrient the panel lacks, and callers use the result as an array index, so they must pass
// nutrients that are shown.
int column(int k) {
  for (int c = 0; c < zelk::kPanelColumns; ++c)
    if (zelk::PanelNutrient(c) == k) return c;
  return -1;
}

TEST(DishPanel, ValuesPerReferenceWeightRoundHalfToEvenByNutrient) {
  struct Case {
    int reference;
    QVariant total;
    int k;
    double value;
    const char* shown;
  };
  // The scaled figure is value × reference / total: 20.25 × 100 / 250 = 8.1. Decimals depend on
  // the nutrient, and a tie goes to the even digit: 0.125 gives 0.12 but 0.375 gives 0.38. A zero
  // or negative total gives "0", an unknown total an empty text.
  const Case cases[] = {
      {100, 250.0, 1, 500, "200"},     {100, 250.0, 2, 20.25, "8.1"},
      {100, 250.0, 11, 0.125, "0.05"}, {100, 100.0, 11, 0.125, "0.12"},
      {100, 100.0, 11, 0.375, "0.38"}, {100, 100.0, 2, 0.25, "0.2"},
      {100, 100.0, 6, 2.5, "2"},       {100, 0.0, 1, 500, "0"},
      {100, -5.0, 3, 1, "0"},          {150, 300.0, 0, 200, "100"},
      {100, QVariant(), 1, 500, ""},
  };
  for (const Case& c : cases) {
    const zelk::DishPanel p = zelk::MakeDishPanel(c.total, values({{c.k, c.value}}), c.reference);
    EXPECT_EQ(p.scaled[size_t(column(c.k))], QString::fromUtf8(c.shown)) << c.k << " " << c.value;
  }
  // A value without data shows "－" in both rows, never 0 nor the figure of
  // another dish.
  const zelk::DishPanel p = zelk::MakeDishPanel(250.0, values({{1, 500}}), 100);
  EXPECT_EQ(p.actual[size_t(column(1))], QStringLiteral("500"));
  EXPECT_EQ(p.actual[size_t(column(2))], QStringLiteral("－"));
  EXPECT_EQ(p.scaled[size_t(column(2))], QStringLiteral("－"));
  // Missing data wins over the zero total: the cell shows the dash, not the "0" that a known value
  // gets there.
  EXPECT_EQ(zelk::MakeDishPanel(0.0, values({}), 100).scaled[size_t(column(8))],
            QStringLiteral("－"));
  EXPECT_EQ(p.total, QStringLiteral("250"));
  EXPECT_EQ(column(0), 28);  // water comes last
  EXPECT_EQ(zelk::PanelTitles(QStringLiteral("kJ")).first(), QStringLiteral("能量(kJ)"));
  EXPECT_EQ(zelk::PanelTitles(QStringLiteral("kJ")).size(), zelk::kPanelColumns);
}

TEST(DishPrice, CostOverOneMinusTheMargin) {
  using Rows = std::vector<std::pair<QVariant, QVariant>>;
  // The price is per kilogram and the amount in grams: 12 × 0.25 = 3, and 3 / (1 - 0.45) = 5.4545,
  // shown as 5.45.
  EXPECT_EQ(zelk::SellingPrice(Rows{{12.0, 250.0}}, 45).value(), QStringLiteral("5.45"));
  // A row without a price or without an amount adds nothing to the cost, and the result is then
  // "0", not an error.
  EXPECT_EQ(zelk::SellingPrice(Rows{{QVariant(), 250.0}, {12.0, QVariant()}}, 45).value(),
            QStringLiteral("0"));
  // Rows add up: 10 × 0.1 + 20 × 0.05 = 2, and a margin of 0 leaves the cost as the price.
  EXPECT_EQ(zelk::SellingPrice(Rows{{10.0, 100.0}, {20.0, 50.0}}, 0).value(), QStringLiteral("2"));
  // At a margin of 100 the divisor is 0 and above it negative, so both are refused instead of
  // giving a price.
  EXPECT_FALSE(zelk::SellingPrice(Rows{{12.0, 250.0}}, 100).ok());
  EXPECT_FALSE(zelk::SellingPrice(Rows{{12.0, 250.0}}, 150).ok());
}

// Every test starts on the first library dish, 番茄炒蛋, with the ingredients filtered to its link,
// which is the category number followed by the name.
class DishEditingTest : public DataModuleTest {
 protected:
  void SetUp() override {
    DataModuleTest::SetUp();
    createLibrary();
    // The filter goes first; otherwise first() would land on the first visible dish, which need
    // not be the first of the file.
    dm->dishLibrary.dishes.setFiltered(false);
    dm->dishLibrary.dishes.first();
    dm->dishLibrary.ingredients.applyFilter(db::Filter::equals(kLink, QStringLiteral("3番茄炒蛋")));
  }
  db::Table& m() { return dm->dishLibrary.dishes; }
  db::Table& s() { return dm->dishLibrary.ingredients; }
};

TEST_F(DishEditingTest, LookupComputesTheRowFromItsFoodAndTheTotals) {
  s().first();  // 番茄 250 g: 94.4 g water, 20 kcal per 100 g
  ASSERT_TRUE(zelk::LookupIngredient(*dm).ok());
  // 94.4 × 250 / 100 = 236 g of water; the energy below is 20 × 2.5 = 50.
  EXPECT_DOUBLE_EQ(s().field(Y(0)).asFloat(), 236.0);
  EXPECT_DOUBLE_EQ(s().field(Y(1)).asFloat(), 50.0);
  s().last();  // 鸡蛋 150 g: 144 kcal per 100 g
  ASSERT_TRUE(zelk::LookupIngredient(*dm).ok());
  EXPECT_DOUBLE_EQ(s().field(Y(1)).asFloat(), 216.0);
  EXPECT_TRUE(s().field(Y(11)).isNull());  // the food has no value: not none eaten
  // The dish totals follow from the row lookups: 50 + 216 = 266 kcal, and 250 + 150 = 400 g.
  EXPECT_DOUBLE_EQ(m().field(Y(1)).asFloat(), 266.0);
  // Neither food has data for it: the dish has no total, not 0.
  EXPECT_TRUE(m().field(Y(11)).isNull());
  EXPECT_DOUBLE_EQ(m().field(QStringLiteral("总量")).asFloat(), 400.0);

  s().edit();
  s().setValue(QStringLiteral("原料名称"), QStringLiteral("龙肉"));
  const zelk::Outcome out = zelk::LookupIngredient(*dm);
  ASSERT_FALSE(out.ok());
  EXPECT_TRUE(out.failure().text.contains(QStringLiteral("此食物名称有误，或不存在！")));
  EXPECT_TRUE(out.failure().text.contains(QStringLiteral("龙肉")));
  // Drops the unknown name, so the next case starts again from the stored row.
  s().cancel();
  s().edit();
  s().setValue(QStringLiteral("原料名称"), QString());
  EXPECT_EQ(zelk::LookupIngredient(*dm).failure().text, QStringLiteral("未输入配料名称"));
  s().cancel();
}

TEST_F(DishEditingTest, RefreshStopsAtABrokenIngredientAndResumesThere) {
  dm->dishLibrary.recalcResumeRecNo = 1;
  // A second table on the ingredient file. It has no filter, so it reaches rows of dishes that the
  // module's table hides.
  db::Table all;
  all.bind(inApp(QStringLiteral("CYLib")), QStringLiteral("CYBaseS.Dat"));
  all.open();
  all.last();  // 白菜 of the third dish
  all.edit();
  all.setValue(QStringLiteral("原料名称"), QStringLiteral("白菜X"));
  all.post();
  std::vector<int> seen;
  const zelk::Outcome first = zelk::RefreshAllDishes(*dm, [&](int n, int) { seen.push_back(n); });
  ASSERT_FALSE(first.ok());
  // The resume row is the dish that failed, while progress was reported for dishes 1 and 2. Their
  // totals are already written, as the 266 below shows.
  EXPECT_EQ(dm->dishLibrary.recalcResumeRecNo, 3);
  EXPECT_EQ(seen, (std::vector<int>{1, 2}));
  EXPECT_DOUBLE_EQ(valueOf(m(), QStringLiteral("番茄炒蛋"), Y(1)), 266.0);

  all.edit();
  all.setValue(QStringLiteral("原料名称"), QStringLiteral("白菜"));
  all.post();
  all.first();  // a stale value in the first dish stays: the pass resumes at the third
  all.edit();
  all.setValue(Y(1), 1.0);
  all.post();
  seen.clear();
  ASSERT_TRUE(zelk::RefreshAllDishes(*dm, [&](int n, int) { seen.push_back(n); }).ok());
  EXPECT_EQ(seen, (std::vector<int>{3}));
  // A pass that reaches the end sets the resume row back to 1, so the next one covers the whole
  // library.
  EXPECT_EQ(dm->dishLibrary.recalcResumeRecNo, 1);
  EXPECT_DOUBLE_EQ(valueOf(m(), QStringLiteral("清炒白菜"), Y(1)), 36.0);
  // The pass wrote through the module's tables, so this table rereads the file before the stale
  // 1.0 is checked.
  all.refresh();
  all.first();
  EXPECT_DOUBLE_EQ(all.field(Y(1)).asFloat(), 1.0);
}

// Every row of a table's file, every field, in file order.
std::vector<QVariantList> fileRows(db::Table& t) {
  // A table of its own sees the whole file whatever filter t has, and leaves the position of t
  // alone.
  db::Table all;
  all.bind(inApp(t.databaseName()), t.tableName());
  all.open();
  std::vector<QVariantList> rows;
  for (int r = 0; r < all.recordCount(); ++r) {
    QVariantList row;
    for (int c = 0; c < all.fieldCount(); ++c) row << all.valueAt(r, c);
    rows.push_back(row);
  }
  return rows;
}

// Writes saved values back in place, row by row. It neither adds nor removes rows, so the counts
// must agree. A failed ASSERT leaves just this function, which is why the caller compares the file
// again afterwards.
void putBack(db::Table& t, const std::vector<QVariantList>& rows) {
  db::Table all;
  all.bind(inApp(t.databaseName()), t.tableName());
  all.open();
  ASSERT_EQ(size_t(all.recordCount()), rows.size());
  for (int r = 0; r < all.recordCount(); ++r) {
    // Record numbers count from 1, the rows of the snapshot from 0.
    all.setRecNo(r + 1);
    all.edit();
    for (int c = 0; c < all.fieldCount(); ++c) all.field(c).setValue(rows[size_t(r)][c]);
    all.post();
  }
}

TEST_F(DishEditingTest, RefreshGivesTheRowsOfTheLookupOfEachIngredient) {
  // Ingredients of one dish scattered among another's, one without an
  // amount, one without a code, an empty link; foods that changed since the
  // rows were computed, one that lost a value.
  {
    db::Table all;
    all.bind(inApp(QStringLiteral("CYLib")), QStringLiteral("CYBaseS.Dat"));
    all.open();
    // The preset Y values here and in the next row are stale on purpose: both ways of computing
    // must treat them alike, also where the amount is missing.
    addRow(all, {{QStringLiteral("原料名称"), QStringLiteral("花生油")}, {kAmount, 10.0},
                 {kLink, QStringLiteral("5清炒白菜")}, {Y(1), 5.0}});
    addRow(all, {{QStringLiteral("原料名称"), QStringLiteral("大米")},
                 {kLink, QStringLiteral("3番茄炒蛋")}, {Y(0), 3.0}});
    addRow(all, {{QStringLiteral("原料名称"), QStringLiteral("白菜")}, {kAmount, 50.0}});
    addRow(all, {{QStringLiteral("原料名称"), QStringLiteral("番茄")}, {kAmount, 30.0},
                 {kLink, QStringLiteral("3番茄炒蛋")}});
    db::Table& food = dm->foods.composition;
    food.setFiltered(false);
    ASSERT_TRUE(food.locate({QStringLiteral("食物名称")}, {QStringLiteral("番茄")}));
    food.edit();
    // The energy of 番茄 goes from 20 to 30 kcal per 100 g, and the next line removes a value that
    // the stored rows were computed with.
    food.setValue(QStringLiteral("Y30"), 30.0);
    food.setValue(QStringLiteral("Y29"), QVariant());
    food.post();
  }
  const auto masterBefore = fileRows(m()), ingredientsBefore = fileRows(s());

  // Dish by dish as the window's lookup computes one ingredient.
  m().setFiltered(false);
  for (int n = 1; n <= m().recordCount(); ++n) {
    m().setRecNo(n);
    for (int r = 1; r <= s().recordCount(); ++r) {
      s().setRecNo(r);
      ASSERT_TRUE(zelk::LookupIngredient(*dm).ok()) << n << " " << r;
    }
    // Totals are computed once more per dish, so a dish without ingredients, such as 无量菜, is
    // covered too.
    dm->dishLibrary.recalcDishTotals();
  }
  const auto masterLookedUp = fileRows(m()), ingredientsLookedUp = fileRows(s());
  // If the lookups had changed nothing, the comparison at the end would prove nothing.
  ASSERT_NE(ingredientsLookedUp, ingredientsBefore);

  putBack(m(), masterBefore);
  putBack(s(), ingredientsBefore);
  // Both ways must start from the same files for their results to be comparable.
  ASSERT_EQ(fileRows(s()), ingredientsBefore);
  dm->dishLibrary.recalcResumeRecNo = 1;
  ASSERT_TRUE(zelk::RefreshAllDishes(*dm).ok());
  EXPECT_EQ(fileRows(m()), masterLookedUp);
  EXPECT_EQ(fileRows(s()), ingredientsLookedUp);
  // 75 for the 250 g of 番茄, 216 for 鸡蛋 and 9 for the added 30 g of 番茄 make 300.
  EXPECT_DOUBLE_EQ(valueOf(m(), QStringLiteral("番茄炒蛋"), Y(1)), 0.3 * 250 + 216 + 9);
  // Left on the last dish, its ingredients shown.
  EXPECT_EQ(m().field(QStringLiteral("Name")).asString(), QStringLiteral("清炒白菜"));
  EXPECT_EQ(dmtest::column(s(), QStringLiteral("原料名称")),
            (QStringList{QStringLiteral("白菜"), QStringLiteral("花生油")}));
}

TEST_F(DishEditingTest, NamesAreUniqueInTheWholeLibraryAndFitTheIndex) {
  // The new row has no name yet; NameDish works on it as the current dish. The refusals leave it
  // there for the accepted name further down.
  m().append();
  EXPECT_FALSE(
      zelk::NameDish(dm->dishLibrary, QStringLiteral("清炒白菜"), 3).ok());  // in category 5
  // Eleven characters are one name too long for the index, although the name is unique.
  EXPECT_FALSE(zelk::NameDish(dm->dishLibrary, QStringLiteral("一二三四五六七八九十甲"), 3).ok());
  EXPECT_EQ(zelk::NameDish(dm->dishLibrary, QString(), 3).failure().text,
            QStringLiteral("菜肴名称不能为空！"));
  ASSERT_TRUE(zelk::NameDish(dm->dishLibrary, QStringLiteral("鸡蛋羹"), 7).ok());
  // The link is built from category and name. Naming a new dish also gives it the default margin
  // of 45 and a row in the texts table.
  EXPECT_EQ(m().field(QStringLiteral("关联")).asString(), QStringLiteral("7鸡蛋羹"));
  EXPECT_EQ(m().field(QStringLiteral("毛利率")).asInteger(), 45);
  EXPECT_TRUE(allRows(dm->dishLibrary.texts, kLink).contains(QStringLiteral("7鸡蛋羹")));

  // A rename keeps the dish's own name free and relinks its rows.
  m().setFiltered(false);
  m().first();
  ASSERT_TRUE(zelk::NameDish(dm->dishLibrary, QStringLiteral("番茄炒蛋"), 3).ok());
  // The link contains the name, so the two ingredient rows and the one text row must change with
  // it or the dish would lose them.
  ASSERT_TRUE(zelk::NameDish(dm->dishLibrary, QStringLiteral("西红柿炒蛋"), 3).ok());
  EXPECT_EQ(allRows(s(), kLink).count(QStringLiteral("3西红柿炒蛋")), 2);
  EXPECT_EQ(allRows(dm->dishLibrary.texts, kLink).count(QStringLiteral("3西红柿炒蛋")), 1);
}

TEST_F(DishEditingTest, DeletingADishTakesItsRowsAndClearsTheResumeRow) {
  // Row 3 no longer exists once one of the three dishes is gone, so a kept resume row would point
  // past the end.
  dm->dishLibrary.recalcResumeRecNo = 3;
  ASSERT_TRUE(zelk::DeleteDish(dm->dishLibrary).ok());
  EXPECT_EQ(allRows(m(), QStringLiteral("Name")),
            (QStringList{QStringLiteral("无量菜"), QStringLiteral("清炒白菜")}));
  EXPECT_EQ(allRows(s(), kLink), QStringList{QStringLiteral("5清炒白菜")});
  EXPECT_TRUE(allRows(dm->dishLibrary.texts, kLink).isEmpty());
  EXPECT_EQ(dm->dishLibrary.recalcResumeRecNo, 1);
}

TEST_F(DishEditingTest, PriceOfTheCurrentDish) {
  s().first();
  s().edit();
  s().setValue(QStringLiteral("单价"), 12.0);
  s().post();
  ASSERT_TRUE(zelk::CalcSellingPrice(dm->dishLibrary).ok());  // margin 30: 12 × 250 g = 3 yuan
  // 3 / (1 - 0.30) = 4.2857, rounded to 4.29.
  EXPECT_EQ(m().field(QStringLiteral("售价")).asString(), QStringLiteral("4.29"));
  m().edit();
  m().setValue(QStringLiteral("毛利率"), 100);
  m().post();
  EXPECT_FALSE(zelk::CalcSellingPrice(dm->dishLibrary).ok());
  // The refused calculation leaves the former price in the dish.
  EXPECT_EQ(m().field(QStringLiteral("售价")).asString(), QStringLiteral("4.29"));
}

}  // namespace
