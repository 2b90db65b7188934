// The day's workbook as plain sheets: the recipe mode's meal blocks, dish
// merges, totals and whole-day block, the ingredient list's meal headers,
// total row and evaluation rows, the totals' rounding half to even, and the
// reading and checking of an ingredient-list sheet brought back.
#include "core/dayexport/DayImport.h"
#include "core/dayexport/DaySheets.h"

#include <QMap>
#include <gtest/gtest.h>

namespace {

using namespace dayexport;

// Lays out a day as in-memory sheets and checks their cells, then goes the other way and parses
// sheet texts back into meals and foods. The export tests build their input by hand and read the
// sheets through small helpers with rows and columns counted from 1. The import tests feed the
// parser a function that returns the text of a cell, so no workbook file is involved. The tests
// share no state. The title order made here fixes the column numbers used below: name, amount,
// energy, the other nutrients, and water last, in column 40.
QStringList columnTitles() {
  QStringList t{QStringLiteral("菜肴配料"), QStringLiteral("用量(g)"),
                QStringLiteral("能量(Kcal)")};
  for (int k = nutrients::Protein; k <= nutrients::SoyIsoflavones; ++k)
    t << QStringLiteral("N%1").arg(k);
  t << QStringLiteral("水分(g)");
  return t;
}

// Makes an input with the optional evaluation blocks left as they are by default; a test switches
// them on for itself.
DayLayoutInput input() {
  DayLayoutInput in;
  in.tabCaption = QStringLiteral(" 周日");
  in.weightUnitName = QStringLiteral("g");
  in.dishNameTitle = QStringLiteral("菜肴名称");
  in.foodColumnTitles = columnTitles();
  // The callback answers with the name it was asked for, so a cell reading v:Label_RNI1 proves
  // which panel the layout looked up for that place.
  in.evaluation.panel = [](const QString& name) { return QStringLiteral("v:") + name; };
  in.evaluation.plantShares.fill(QStringLiteral("60"));
  in.evaluation.animalShares.fill(QStringLiteral("40"));
  return in;
}

// Sets just energy and water, the two values that the sums below are checked on. The amount is
// optional because a row without one is a case of its own.
ExportFood food(const QString& name, std::optional<double> amount, double energy, double water,
                const QString& meal = QStringLiteral("早餐")) {
  ExportFood f;
  f.name = name;
  f.amount = amount;
  f.meal = meal;
  f.values[nutrients::Energy] = energy;
  f.values[nutrients::Water] = water;
  return f;
}

// A cell that does not exist reads as an empty text, so comparing with QString() accepts both an
// absent and an empty cell.
QString text(const DaySheet& s, int row, int column) {
  const SheetCell* c = s.cell(row, column);
  return c ? c->text : QString();
}

// EXPECT records a wrong kind but does not stop, so a missing cell has to return something; -1 is
// a value that no total here can have.
double number(const DaySheet& s, int row, int column) {
  const SheetCell* c = s.cell(row, column);
  EXPECT_TRUE(c && c->kind == ValueKind::Number) << row << "," << column;
  return c ? c->number : -1;
}

// The span has to match exactly, as top row, left column, bottom row, right column. A larger merge
// that covers the same cells does not count.
bool merged(const DaySheet& s, const Span& span) {
  return std::find(s.merges.begin(), s.merges.end(), span) != s.merges.end();
}

// Each dish stands for a layout case: two rows to merge, a single row, no rows at all, and a row
// without an amount. Supper adds a meal without dishes.
std::vector<ExportMeal> recipeDay() {
  ExportMeal breakfast{
      QStringLiteral("早餐"),
      {{QStringLiteral("米饭"),
        {food(QStringLiteral("大米"), 100, 346, 13), food(QStringLiteral("小米"), 50, 180, 6)}},
       {QStringLiteral("炒蛋"), {food(QStringLiteral("鸡蛋"), 60, 86, 45)}},
       {QStringLiteral("空菜"), {}}}};
  // A row without an amount keeps its place in its dish and adds nothing.
  ExportMeal lunch{QStringLiteral("午餐"),
                   {{QStringLiteral("白菜汤"),
                     {food(QStringLiteral("白菜"), 200, 36, 190),
                      food(QStringLiteral("盐"), std::nullopt, 0, 0)}}}};
  ExportMeal supper{QStringLiteral("晚餐"), {}};
  return {breakfast, lunch, supper};
}

TEST(DayExportRecipe, MealBlocksMergeEachDishAndTotalEveryMeal) {
  const std::vector<DaySheet> sheets = RecipeSheets(input(), recipeDay());
  // The sheets are indexed right below, so a wrong count has to end the test here.
  ASSERT_EQ(sheets.size(), 3u);
  EXPECT_EQ(sheets[0].name, QStringLiteral("三餐食谱"));
  EXPECT_EQ(sheets[1].name, QStringLiteral("三餐营养"));
  EXPECT_EQ(sheets[2].name, QStringLiteral("全日营养及评价"));
  const DaySheet& s = sheets[0];

  // Breakfast: header row 1, its dishes on rows 2 to 4, the total on row 5.
  EXPECT_EQ(text(s, 1, 1), QStringLiteral(" 周日 早餐"));
  // The meal title spans its whole block, from the header row down to the total row.
  EXPECT_TRUE(merged(s, {1, 1, 5, 1}));
  EXPECT_EQ(text(s, 1, 2), QStringLiteral("菜肴名称"));
  EXPECT_EQ(text(s, 1, 3), QStringLiteral("配 料"));
  EXPECT_EQ(text(s, 1, 4), QStringLiteral("用量(g)"));
  EXPECT_EQ(text(s, 1, 5), QStringLiteral("总量(g)"));
  EXPECT_EQ(text(s, 1, 6), QStringLiteral("能量(Kcal)"));
  EXPECT_EQ(text(s, 1, 43), QStringLiteral("水分(g)"));
  EXPECT_EQ(text(s, 2, 2), QStringLiteral("米饭"));
  EXPECT_TRUE(merged(s, {2, 2, 3, 2}));
  EXPECT_TRUE(merged(s, {2, 5, 3, 5}));
  EXPECT_DOUBLE_EQ(number(s, 2, 5), 150);  // the dish's amount, in the top-left cell
  // The dish's energy is the sum of its foods, 346 + 180 = 526. Like the amount it stands once, on
  // the dish's first row.
  EXPECT_DOUBLE_EQ(number(s, 2, 6), 526);
  EXPECT_EQ(text(s, 3, 3), QStringLiteral("小米"));
  // The amount of a single food is written as field text, while the dish and meal totals are
  // number cells. That is why this row is read with text() and the totals with number().
  EXPECT_EQ(s.cell(3, 4)->kind, ValueKind::FieldText);
  EXPECT_EQ(text(s, 3, 4), QStringLiteral("50"));
  EXPECT_EQ(text(s, 3, 43), QStringLiteral("6"));  // water stays per row
  // One row: no merge.
  EXPECT_EQ(text(s, 4, 2), QStringLiteral("炒蛋"));
  EXPECT_FALSE(merged(s, {4, 5, 4, 5}));
  // The total follows directly on row 5, which shows that 空菜, a dish without foods, takes up no
  // row.
  EXPECT_EQ(text(s, 5, 2), QStringLiteral("合 计"));
  EXPECT_TRUE(merged(s, {5, 2, 5, 4}));
  // The totals run over the foods of all the meal's dishes: 100 + 50 + 60 = 210 g, 346 + 180 + 86
  // = 612 kcal, and 13 + 6 + 45 = 64 g of water.
  EXPECT_DOUBLE_EQ(number(s, 5, 5), 210);
  EXPECT_DOUBLE_EQ(number(s, 5, 6), 612);
  EXPECT_DOUBLE_EQ(number(s, 5, 43), 64);

  // Lunch right below: header row 6, the soup's two rows, the total on 9.
  EXPECT_EQ(text(s, 6, 1), QStringLiteral(" 周日 午餐 "));
  EXPECT_EQ(text(s, 7, 3), QStringLiteral("白菜"));
  // 盐 has no amount, so its name is not shown, but its row stays and is part of the dish's merge.
  // Dropping the row would move the total up from row 9.
  EXPECT_EQ(text(s, 8, 3), QString());
  EXPECT_TRUE(merged(s, {7, 2, 8, 2}));
  EXPECT_DOUBLE_EQ(number(s, 9, 5), 200);
  // A meal without dishes: its header, a total of zeros and its title.
  EXPECT_EQ(text(s, 10, 1), QStringLiteral(" 周日 晚餐"));
  // An empty meal still gets a number cell with 0, so sums over the meal blocks need no special
  // case.
  EXPECT_DOUBLE_EQ(number(s, 11, 6), 0);
  EXPECT_TRUE(merged(s, {10, 1, 11, 1}));
}

TEST(DayExportRecipe, TheWholeDayIsTheSumOfTheMealBlocks) {
  // The sheet is copied out, because the vector it comes from is a temporary that is gone after
  // this line.
  const DaySheet s = RecipeSheets(input(), recipeDay())[1];
  EXPECT_EQ(text(s, 1, 1), QStringLiteral("早餐营养素摄入量"));
  EXPECT_EQ(text(s, 5, 1), QStringLiteral("午餐营养素摄入量"));
  EXPECT_EQ(text(s, 9, 1), QStringLiteral("晚餐营养素摄入量"));
  EXPECT_EQ(text(s, 13, 1), QStringLiteral("全日营养素汇总"));
  EXPECT_EQ(text(s, 14, 1), QStringLiteral("用量(g)"));
  // This sheet has no name column, so amount, energy and water are columns 1, 2 and 39. Each block
  // puts its title, headings and values on successive rows and starts four rows below the one
  // before, hence rows 3, 7, 11 and 15.
  for (int column : {1, 2, 39}) {
    const double meals = number(s, 3, column) + number(s, 7, column) + number(s, 11, column);
    EXPECT_DOUBLE_EQ(number(s, 15, column), meals) << column;
  }
  EXPECT_DOUBLE_EQ(number(s, 15, 2), 648);  // energy: 612 + 36, the last meal once
}

TEST(DayExportList, MealHeadersFoodsTotalRowAndEvaluationRows) {
  DayLayoutInput in = input();
  const std::vector<ExportFood> foods{
      food(QStringLiteral("大米"), 100, 346, 13), food(QStringLiteral("=1+1"), 50, 180, 6),
      food(QStringLiteral("白菜"), 200, 36, 190, QStringLiteral("午餐"))};
  // The totals are handed in and not summed from the foods: the foods' energies add up to 562, but
  // 562.5 is given here to make a tie for the rounding.
  std::array<double, nutrients::kCount> totals{};
  totals[nutrients::Energy] = 562.5;    // to even: 562
  totals[nutrients::Protein] = 12.25;   // 12.2
  totals[nutrients::VitaminE] = 0.125;  // 0.12
  totals[nutrients::Sodium] = 3.35;     // 3.4: one decimal, not the page's whole number
  const DaySheet s = IngredientListSheet(in, foods, totals);
  EXPECT_EQ(s.name, QStringLiteral("全日营养及评价"));
  EXPECT_EQ(text(s, 1, 1), QStringLiteral("菜肴配料"));
  EXPECT_EQ(text(s, 1, 40), QStringLiteral("水分(g)"));
  // The foods start at row 3 with the meal's name, indented by two spaces. A new header comes
  // where the meal changes, so 午餐 lands on row 6 after two breakfast foods.
  EXPECT_EQ(text(s, 3, 1), QStringLiteral("  早餐"));
  EXPECT_EQ(text(s, 4, 1), QStringLiteral("大米"));
  EXPECT_EQ(s.cell(5, 1)->kind, ValueKind::Text);  // a name is never a formula
  EXPECT_EQ(text(s, 5, 1), QStringLiteral("=1+1"));
  EXPECT_EQ(text(s, 6, 1), QStringLiteral("  午餐"));
  EXPECT_EQ(text(s, 7, 1), QStringLiteral("白菜"));
  EXPECT_EQ(text(s, 7, 2), QStringLiteral("200"));
  EXPECT_EQ(text(s, 7, 3), QStringLiteral("36"));
  EXPECT_EQ(text(s, 7, 40), QStringLiteral("190"));
  EXPECT_EQ(text(s, 8, 1), QStringLiteral("  总摄入量："));
  EXPECT_EQ(text(s, 8, 3), QStringLiteral("562"));
  EXPECT_EQ(text(s, 8, 4), QStringLiteral("12.2"));
  // Nutrient k stands in column 2 + k, so energy is in column 3 and protein in column 4.
  EXPECT_EQ(text(s, 8, 2 + nutrients::VitaminE), QStringLiteral("0.12"));
  EXPECT_EQ(text(s, 8, 2 + nutrients::Sodium), QStringLiteral("3.4"));
  // The amount column of the total row stays empty.
  EXPECT_EQ(text(s, 8, 2), QString());
  EXPECT_EQ(text(s, 11, 1), QStringLiteral("全日主要营养素占推荐摄入量％"));
  EXPECT_EQ(text(s, 12, 21), QStringLiteral("营养素名称"));
  EXPECT_EQ(text(s, 13, 1), QStringLiteral("能量(Kcal)"));
  EXPECT_EQ(text(s, 13, 2), QStringLiteral("v:Label_RNI1"));
  EXPECT_EQ(text(s, 16, 24), QStringLiteral("v:FLabel_BFB8"));
  // No meal energy block without data; the macronutrient and source blocks.
  EXPECT_EQ(text(s, 18, 1), QString());
  EXPECT_EQ(text(s, 23, 1), QStringLiteral("三大营养素供能比"));
  EXPECT_EQ(text(s, 26, 6), QStringLiteral("55～70％"));
  EXPECT_EQ(text(s, 28, 1), QStringLiteral("主要营养素的食物来源"));
  EXPECT_EQ(text(s, 32, 11), QStringLiteral("40"));
  EXPECT_EQ(text(s, 35, 1), QString());  // no food groups for a child

  // The foods are the same as before, so the blocks start on the same rows and the differences
  // come from these switches alone.
  in.summaryTab = true;
  in.evaluation.mealEnergyShown = true;
  // Only the second extra meal is shown. It keeps its own place in column 9 and does not move into
  // the gap that the hidden first one leaves at column 7.
  in.evaluation.extraMealShown = {false, true, false};
  in.evaluation.foodGroupsShown = true;
  const DaySheet summary = IngredientListSheet(in, foods, totals);
  EXPECT_EQ(text(summary, 8, 1), QStringLiteral("  平均摄入量："));
  EXPECT_EQ(text(summary, 18, 1), QStringLiteral("三餐能量比"));
  EXPECT_EQ(text(summary, 19, 5), QStringLiteral("晚餐能量"));
  EXPECT_EQ(text(summary, 21, 6), QStringLiteral("v:FPanel_YNB15"));
  EXPECT_EQ(text(summary, 19, 7), QString());  // the hidden early extra meal
  EXPECT_EQ(text(summary, 19, 9), QStringLiteral("午加餐能量"));
  EXPECT_EQ(text(summary, 35, 1), QStringLiteral("各类食物摄入量与膳食指南建议量的比较"));
  EXPECT_EQ(text(summary, 37, 13), QStringLiteral("盐类"));
  EXPECT_EQ(text(summary, 37, 15), QStringLiteral("v:FPanel_BTL10"));
}

TEST(DayExportList, TotalsRoundHalfToEven) {
  struct Case {
    int nutrient;
    double value;
    const char* text;
  };
  // Ties are judged on the decimal number, not on its binary form. 1.015 is stored slightly below
  // its decimal value and plain rounding would give 1.01, but as a tie it goes to the even 1.02;
  // 0.35 likewise gives 0.4. A small negative value must lose its sign, so -0.04 prints as 0.0.
  const Case cases[] = {
      {nutrients::Energy, 2.5, "2"},         {nutrients::Energy, 3.5, "4"},
      {nutrients::Calcium, 1234.49, "1234"}, {nutrients::Protein, 0.25, "0.2"},
      {nutrients::Protein, 0.35, "0.4"},     {nutrients::Iron, 7.05, "7.0"},
      {nutrients::Zinc, 1.005, "1.00"},      {nutrients::Zinc, 1.015, "1.02"},
      {nutrients::Fat, 0.04, "0.0"},         {nutrients::Fat, -0.04, "0.0"},
  };
  for (const Case& c : cases)
    EXPECT_EQ(RoundedTotalText(c.nutrient, c.value), QString::fromUtf8(c.text))
        << c.nutrient << " " << c.value;
}

// A sheet as rows of column texts, from row 1.
CellText sheetOf(const QList<QStringList>& rows) {
  // The rows are captured by copy, so the returned function stays valid without the caller's list.
  // Only the row is range-checked here, since value() already gives an empty text for a column
  // past the end.
  return [rows](int row, int column) {
    return row >= 1 && row <= rows.size() ? rows[row - 1].value(column - 1) : QString();
  };
}

TEST(DayImportSheet, MealHeadersFoodsAndTheEndOfTheList) {
  const QList<QStringList> rows{
      {QStringLiteral("食物名称"), QStringLiteral("用量(g)")},
      {},
      {QStringLiteral("  早餐")},
      {QStringLiteral("小麦"), QStringLiteral("100")},
      {QStringLiteral("午餐肉"), QStringLiteral("50")},  // a food, not a meal
      {QStringLiteral("午餐")},
      {QStringLiteral(" 白菜 "), QStringLiteral("200.5")},
      {QStringLiteral("  总摄入量："), QString(), QStringLiteral("800")},
      {QStringLiteral("鸡蛋"), QStringLiteral("x")},  // below the total: not read
  };
  const auto day = ParseDaySheet(sheetOf(rows), int(rows.size()));
  // The row below the total has the amount x, which is not a number. A good result therefore also
  // shows that reading stopped at the total row.
  ASSERT_TRUE(day.ok());
  EXPECT_EQ(day.value().meals, (QStringList{QStringLiteral("早餐"), QStringLiteral("午餐")}));
  ASSERT_EQ(day.value().foods.size(), 3u);
  EXPECT_EQ(day.value().foods[1].name, QStringLiteral("午餐肉"));
  // 午餐肉 begins with a meal's name but is a food, so it stays under 早餐 and does not open a lunch
  // section.
  EXPECT_EQ(day.value().foods[1].meal, QStringLiteral("早餐"));
  // The cell text has spaces on both sides; the name is given without them.
  EXPECT_EQ(day.value().foods[2].name, QStringLiteral("白菜"));
  EXPECT_EQ(day.value().foods[2].meal, QStringLiteral("午餐"));
  EXPECT_DOUBLE_EQ(day.value().foods[2].amount, 200.5);

  // Without a header in row 3 the first foods have no meal; an empty first
  // cell ends the list.
  const QList<QStringList> plain{{},
                                 {},
                                 {QStringLiteral("大米"), QStringLiteral("10")},
                                 {QStringLiteral("小米"), QStringLiteral("20")},
                                 {},
                                 {QStringLiteral("玉米"), QStringLiteral("5")}};
  const auto bare = ParseDaySheet(sheetOf(plain), int(plain.size()));
  ASSERT_TRUE(bare.ok());
  EXPECT_TRUE(bare.value().meals.isEmpty());
  // Of the three names only 小米 counts: 大米 stands in row 3, and the empty row 5 ends the list
  // before 玉米 is reached.
  ASSERT_EQ(bare.value().foods.size(), 1u);  // row 3 is the header row, not a food
  EXPECT_EQ(bare.value().foods[0].name, QStringLiteral("小米"));
  EXPECT_EQ(bare.value().foods[0].meal, QString());
}

TEST(DayImportSheet, AFaultyRowIsNamedAndNothingIsGiven) {
  struct Case {
    const char* name;
    const char* amount;
    const char* why;
  };
  // 1e300 can be read as a number and is refused all the same, so the check covers the size of the
  // amount too. The last case has a valid amount, which leaves the long name as its only fault.
  const Case cases[] = {{"小麦", "abc", "不是有效的数字"},
                        {"小麦", "", "不是有效的数字"},
                        {"小麦", "-5", "不是有效的数字"},
                        {"小麦", "1e300", "不是有效的数字"},
                        {"一个名字长得远远超过了食物名称字段的宽度", "5", "过长"}};
  for (const Case& c : cases) {
    QList<QStringList> rows{{}, {}, {QStringLiteral("  早餐")}};
    // Five good rows put the faulty one on row 9, so the message has to name the row of the sheet
    // and not the position in the food list, which would be 6.
    for (int r = 4; r <= 8; ++r) rows << QStringList{QStringLiteral("小米"), QStringLiteral("10")};
    rows << QStringList{QString::fromUtf8(c.name), QString::fromUtf8(c.amount)};  // row 9
    rows << QStringList{QStringLiteral("大米"), QStringLiteral("10")};
    const auto day = ParseDaySheet(sheetOf(rows), int(rows.size()));
    // Good foods stand above and below the faulty row, yet the result as a whole is a failure. A
    // caller never gets part of a day.
    ASSERT_FALSE(day.ok()) << c.amount;
    const QString message = day.outcome().failure().text;
    EXPECT_TRUE(message.startsWith(kImportFailedMessage)) << message.toStdString();
    EXPECT_TRUE(message.contains(QStringLiteral("第 9 行"))) << message.toStdString();
    EXPECT_TRUE(message.contains(QString::fromUtf8(c.why))) << message.toStdString();
  }
}

TEST(DayImportSheet, ASheetOfAnotherLayoutSaysWhatWasExpectedAndWhere) {
  const QList<QStringList> shifted{
      {QString(), QStringLiteral("食物名称"), QStringLiteral("用量(g)")},
      {},
      {QString(), QStringLiteral("  早餐")},
      {QString(), QStringLiteral("小麦"), QStringLiteral("100")},
  };
  // The three sheets are one moved a column to the right, one with no rows, and one with a title
  // alone. None has a meal or a food in column 1 where the list should be, so they share one
  // message.
  const QList<QStringList> cases[] = {shifted, {}, {{QStringLiteral("标题")}}};
  for (const QList<QStringList>& rows : cases) {
    const auto day = ParseDaySheet(sheetOf(rows), int(rows.size()));
    ASSERT_FALSE(day.ok()) << rows.size();
    const QString message = day.outcome().failure().text;
    EXPECT_TRUE(message.startsWith(kImportFailedMessage)) << message.toStdString();
    EXPECT_TRUE(message.contains(QStringLiteral("第 1 列应是餐别"))) << message.toStdString();
    EXPECT_TRUE(message.contains(QStringLiteral("第 3 行"))) << message.toStdString();
  }
  // A sheet with only its meal headers is still one of ours.
  const QList<QStringList> headersOnly{{}, {}, {QStringLiteral("  早餐")}, {QStringLiteral("  总摄入量：")}};
  // A day without foods is accepted as long as a meal header stands in row 3, since that is enough
  // to recognise the layout.
  EXPECT_TRUE(ParseDaySheet(sheetOf(headersOnly), int(headersOnly.size())).ok());
}

TEST(DayImportSheet, OnlyAMealNameItselfIsAHeader) {
  EXPECT_EQ(MealOfHeader(QStringLiteral("  早加餐")), QStringLiteral("早加餐"));
  EXPECT_EQ(MealOfHeader(QStringLiteral("晚餐 ")), QStringLiteral("晚餐"));
  // The trimmed text has to equal a meal's name; a match on its beginning would turn foods such as
  // 午餐肉 and 早餐饼 into headers and lose them from the day.
  EXPECT_EQ(MealOfHeader(QStringLiteral("午餐肉")), QString());
  EXPECT_EQ(MealOfHeader(QStringLiteral("早餐饼")), QString());
  EXPECT_EQ(MealOfHeader(QString()), QString());
}

}  // namespace
