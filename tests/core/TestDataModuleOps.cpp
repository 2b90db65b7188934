// Day-table operations: the meal and dish filters and what they show, the
// meal's pseudo-dish, a library dish entered into a meal in both modes with
// scaling, the ingredient copy, the recomputation of all food rows, the
// scratch copy of a meal, and the small list tables.
#include "DataModuleFixture.h"
#include "core/calc/FoodRowCalc.h"
#include "core/datamodule/DataModuleFlags.h"
#include "tests/support/TestContext.h"

#include <QFile>

using namespace dmtest;
using zelk::IngredientListMode;
using zelk::RecipeMode;

namespace {

// Drives the day-table operations on a small day of three dishes and four foods, two dishes at
// breakfast and one at lunch. A test sets the work mode and meal, calls an operation on the shared
// data module, then reads the tables back by name, count or link. Order matters within a test:
// mode, meal, tab and table filters persist between calls and decide which rows the next call
// sees. A dish and its foods are joined by a link text made of meal and dish name. FilterCase
// holds one expected view for the table of cases below.
struct FilterCase {
  const char* what;
  int mode;
  QString meal;
  int dishRow;
  int dishes;         // rows in the dish view
  QStringList foods;  // names in the food view
};

}  // namespace

// Recipe mode narrows the foods to the dish at dishRow, so breakfast gives 大米 for row 1 and 鸡蛋
// with 花生油 for row 2. List mode shows the foods of both breakfast dishes together. Supper has no
// dish, so asking for row 1 there must give two empty views, not the foods of another dish.
TEST_F(DataModuleTest, RefilterShowsTheMealViewOfEachModeAndMeal) {
  const std::vector<FilterCase> cases = {
      {"recipe breakfast, first dish", RecipeMode, kBreakfast, 1, 2, {QStringLiteral("大米")}},
      {"recipe breakfast, second dish", RecipeMode, kBreakfast, 2, 2,
       {QStringLiteral("鸡蛋"), QStringLiteral("花生油")}},
      {"recipe lunch", RecipeMode, kLunch, 1, 1, {QStringLiteral("白菜")}},
      {"recipe supper: no dish, no food", RecipeMode, kSupper, 1, 0, {}},
      {"list breakfast", IngredientListMode, kBreakfast, 0, 2,
       {QStringLiteral("大米"), QStringLiteral("鸡蛋"), QStringLiteral("花生油")}},
      {"list lunch", IngredientListMode, kLunch, 0, 1, {QStringLiteral("白菜")}},
      {"list whole day: all foods, no dishes", IngredientListMode, kWholeDay, 0, 0,
       {QStringLiteral("大米"), QStringLiteral("鸡蛋"), QStringLiteral("花生油"), QStringLiteral("白菜")}},
  };
  for (const FilterCase& c : cases) {
    SCOPED_TRACE(c.what);
    // Mode and meal go in first: the refilter is passed only the day tables and row numbers, so it
    // has to take both from shared state.
    setMode(c.mode, c.meal);
    zelk::RefilterDayTables(dm->day, c.dishRow, 0);
    EXPECT_EQ(dm->day.dishes.recordCount(), c.dishes);
    EXPECT_EQ(column(dm->day.foods, QStringLiteral("Name")), c.foods);
  }

  // The whole day in recipe mode keeps the dish filter and shows the dish's foods.
  setMode(RecipeMode, kWholeDay);
  // The last case above left the dish view empty, so the filters are dropped first. Row 3 of the
  // unfiltered dishes is 白菜汤, the dish that 白菜 belongs to.
  zelk::UnfilterDayTables(dm->day);
  zelk::RefilterDayTables(dm->day, 3, 0);
  EXPECT_EQ(dm->day.dishes.recordCount(), 3);
  EXPECT_EQ(column(dm->day.foods, QStringLiteral("Name")), QStringList{QStringLiteral("白菜")});
  // Filtering alone must leave these three flags at zero; the sum checks them in one line.
  EXPECT_EQ(dm->flags.refresh + dm->flags.resultsSwitch + dm->flags.bulkWrite, 0);
}

TEST_F(DataModuleTest, FoodFiltersOfTheDayAndTheSummary) {
  setMode(RecipeMode, kBreakfast);
  // In recipe mode the dish cursor selects the foods: the second dish, 炒蛋, has two of them, 鸡蛋 and
  // 花生油.
  dm->day.dishes.setRecNo(2);
  zelk::FilterFoodRows(dm->day);
  EXPECT_EQ(dm->day.foods.recordCount(), 2);
  setMode(IngredientListMode, kLunch);
  zelk::FilterFoodRows(dm->day);
  EXPECT_EQ(dm->day.foods.recordCount(), 1);
  setMode(IngredientListMode, kWholeDay);
  zelk::FilterFoodRows(dm->day);
  EXPECT_EQ(dm->day.foods.recordCount(), 4);
  // The meal comes from the argument here, not from the current setting. The day still stands on
  // the whole day with four foods, yet only the three of breakfast remain.
  zelk::FilterFoodsByMeal(dm->day, kBreakfast);
  EXPECT_EQ(dm->day.foods.recordCount(), 3);

  // The summary pair on tab 7.
  createDay(QStringLiteral("Zelk7"));
  // ASSERT ends the test if a table does not open, since the later steps read both summary tables.
  ASSERT_TRUE(zelk::OpenTableFile(dm->day.summaryDishes, QStringLiteral("Working\\"),
                                  QStringLiteral("Zelk7_M.dat"), false));
  ASSERT_TRUE(zelk::OpenTableFile(dm->day.summaryFoods, QStringLiteral("Working\\"),
                                  QStringLiteral("Zelk7_s.dat"), false));
  // The current tab chooses which pair the filter calls work on, so from here the same functions
  // act on the summary tables.
  ctx.currentTab = 7;
  setMode(IngredientListMode, kLunch);
  zelk::RefilterDayTables(dm->day, 1, 0);
  EXPECT_EQ(dm->day.summaryDishes.recordCount(), 1);
  zelk::FilterFoodsByMeal(dm->day, kBreakfast);
  EXPECT_EQ(dm->day.summaryFoods.recordCount(), 3);
  // This 3 stems from the breakfast filter put on the day's foods before the tab changed.
  EXPECT_EQ(dm->day.foods.recordCount(), 3);  // the day's pair is not touched
  // Here the two pairs behave differently. In list mode on the whole day the day's foods showed
  // all four rows, but the summary's foods are narrowed to 大米, the food of the first dish.
  setMode(IngredientListMode, kWholeDay);
  zelk::UnfilterDayTables(dm->day);
  zelk::RefilterDayTables(dm->day, 0, 0);
  EXPECT_EQ(column(dm->day.summaryFoods, QStringLiteral("Name")),
            QStringList{QStringLiteral("大米")});
  zelk::UnfilterDayTables(dm->day);
  EXPECT_EQ(dm->day.summaryDishes.recordCount(), 3);
  EXPECT_EQ(dm->day.summaryFoods.recordCount(), 4);
}

TEST_F(DataModuleTest, MealPseudoDishOncePerMealInListModeAndEveryTimeInRecipeMode) {
  // Counts over all dish rows, including those the meal filter hides, and compares whole names:
  // 早餐食谱** is not counted as 早餐食谱.
  auto countNamed = [&](const QString& name) {
    return int(allRows(dm->day.dishes, kDishName).count(name));
  };
  setMode(IngredientListMode, kBreakfast);
  zelk::RefilterDayTables(dm->day, 0, 0);
  // The second pass is the real check in list mode: it must find the row made by the first pass
  // and add nothing.
  for (int i = 0; i < 2; ++i) {
    dm->day.foods.append();  // a new food row: no meal yet
    zelk::AddMealRecipeRow(dm->day);
    // Cancelling drops the unposted food row, so the next pass starts again from a new row without
    // a meal and the day keeps its four foods.
    dm->day.foods.cancel();
  }
  EXPECT_EQ(countNamed(QStringLiteral("早餐食谱**")), 1);
  EXPECT_EQ(dm->flags.resultsSwitch, 1);  // the caller clears it
  // The link is the meal followed by the dish name, so a name that itself begins with the meal
  // gives 早餐 twice.
  const QStringList links = allRows(dm->day.dishes, kLink);
  EXPECT_TRUE(links.contains(QStringLiteral("早餐早餐食谱**")));

  setMode(RecipeMode, kBreakfast);
  for (int i = 0; i < 2; ++i) {
    dm->day.foods.append();
    zelk::AddMealRecipeRow(dm->day);
    dm->day.foods.cancel();
  }
  EXPECT_EQ(countNamed(QStringLiteral("早餐食谱")), 2);

  // A food row that has a meal needs no pseudo-dish.
  dm->day.foods.setFiltered(false);
  // The filter is lifted first so that the cursor surely lands on a stored food row, one that
  // already carries its meal.
  dm->day.foods.first();
  zelk::AddMealRecipeRow(dm->day);
  EXPECT_EQ(countNamed(QStringLiteral("早餐食谱")), 2);

  // The count is added to what the variable already holds: 5 plus the two 早餐食谱 rows gives 7. A
  // caller that wants the plain count has to start from 0. The return value tells whether a dish
  // of that name was found.
  int counter = 5;
  EXPECT_TRUE(zelk::CountDishesNamed(dm->day, QStringLiteral("早餐食谱"), counter));
  EXPECT_EQ(counter, 7);
  EXPECT_FALSE(zelk::CountDishesNamed(dm->day, QStringLiteral("晚餐食谱"), counter));
}

TEST_F(DataModuleTest, LibraryDishScaledToTheSetTotalInAppendMode) {
  createLibrary();
  setMode(RecipeMode, kBreakfast);
  zelk::RefilterDayTables(dm->day, 1, 0);  // current dish 米饭 has a name: mode 2 appends
  RecordingBar bar;
  // A factor of 0 asks for scaling to the dish's set total instead of a given factor. The library
  // holds 250 g 番茄 and 150 g 鸡蛋, 400 g together, so a total of 100 g gives 0.25 and the amounts
  // 62.5 and 37.5.
  ASSERT_TRUE(zelk::AddLibraryDishToMeal(*dm, QStringLiteral("番茄炒蛋"), QStringLiteral("2"), &bar, 0));

  EXPECT_EQ(bar.finished > 0, true);
  EXPECT_EQ(allRows(dm->day.dishes, kDishName),
            (QStringList{QStringLiteral("米饭"), QStringLiteral("炒蛋"), QStringLiteral("白菜汤"),
                         QStringLiteral("番茄炒蛋")}));
  // The view: breakfast dishes, the new (last) dish and its foods.
  EXPECT_EQ(dm->day.dishes.recordCount(), 3);
  // The new dish is the fourth row of the table but the third of this view, because the lunch dish
  // 白菜汤 is filtered out.
  EXPECT_EQ(dm->day.dishes.recNo(), 3);
  db::Table& foods = dm->day.foods;
  EXPECT_EQ(column(foods, QStringLiteral("Name")), (QStringList{QStringLiteral("番茄"), QStringLiteral("鸡蛋")}));
  // 400 g scaled to CYZL 100 g: factor 0.25.
  EXPECT_DOUBLE_EQ(valueOf(foods, QStringLiteral("番茄"), kAmount), 62.5);
  EXPECT_DOUBLE_EQ(valueOf(foods, QStringLiteral("鸡蛋"), kAmount), 37.5);
  EXPECT_EQ(column(foods, QStringLiteral("BH")), (QStringList{QStringLiteral("*"), QStringLiteral("*")}));
  EXPECT_EQ(column(foods, kLink), (QStringList{QStringLiteral("早餐番茄炒蛋"), QStringLiteral("早餐番茄炒蛋")}));
  EXPECT_EQ(column(foods, kMeal), (QStringList{kBreakfast, kBreakfast}));
  // Both rows carry 蔬菜, the egg too, so a change that gave each food a category of its own would
  // fail here.
  EXPECT_EQ(column(foods, QStringLiteral("类别")), (QStringList{QStringLiteral("蔬菜"), QStringLiteral("蔬菜")}));
  // Recomputed from the composition table: 144 kcal per 100 g egg.
  EXPECT_DOUBLE_EQ(valueOf(foods, QStringLiteral("鸡蛋"), Y(1)), 54);
  EXPECT_EQ(ctx.dishLink, QStringLiteral("早餐番茄炒蛋"));
  // A successful entry sets the save state of day 0 to 1; the refused entries in a later test
  // leave it at 111.
  EXPECT_EQ(zelk::ReadSaveAlter(ctx, 0), 1);
  const zelk::DataModuleFlags& f = dm->flags;
  // The work flags must be back at zero after the call, or later edits would run as if the entry
  // were still going on.
  EXPECT_EQ(f.dishRewrite + f.refresh + f.resultsSwitch + f.bulkWrite + f.bulkRecompute, 0);
  EXPECT_EQ(dialogs->unexpectedCalls(), 0) << dialogs->messages().join('|').toStdString();
}

TEST_F(DataModuleTest, LibraryDishReplacesTheCurrentDishInMode1WithTheGivenFactor) {
  createLibrary();
  setMode(RecipeMode, kLunch);
  zelk::RefilterDayTables(dm->day, 1, 0);
  // The factor 1 is used as given, so the library amounts of 150 g and 250 g arrive unscaled. The
  // null progress bar must be accepted as well.
  ASSERT_TRUE(zelk::AddLibraryDishToMeal(*dm, QStringLiteral("番茄炒蛋"), QStringLiteral("1"), nullptr, 1));
  EXPECT_EQ(
      allRows(dm->day.dishes, kDishName),
      (QStringList{QStringLiteral("米饭"), QStringLiteral("炒蛋"), QStringLiteral("番茄炒蛋")}));
  EXPECT_EQ(allRows(dm->day.dishes, kLink).last(), QStringLiteral("午餐番茄炒蛋"));
  // Breakfast's 炒蛋 also has a 鸡蛋 row. Filtering on the new link keeps the lookup by food name from
  // finding that one.
  dm->day.foods.applyFilter(db::Filter::equals(kLink, QStringLiteral("午餐番茄炒蛋")));
  EXPECT_DOUBLE_EQ(valueOf(dm->day.foods, QStringLiteral("鸡蛋"), kAmount), 150);
  EXPECT_DOUBLE_EQ(valueOf(dm->day.foods, QStringLiteral("番茄"), kAmount), 250);
}

TEST_F(DataModuleTest, LibraryDishMissingOrWithoutTotalLeavesTheDayUnchanged) {
  messagesExpected = true;
  createLibrary();
  setMode(RecipeMode, kBreakfast);
  zelk::RefilterDayTables(dm->day, 1, 0);
  // Both lists are taken over all rows, so they also reveal a change to a dish or food outside the
  // breakfast view.
  const QStringList dishesBefore = allRows(dm->day.dishes, kDishName);
  const QStringList foodsBefore = allRows(dm->day.foods, QStringLiteral("Name"));
  struct Case {
    QString name;
    QString expected;
  };
  for (const Case& c : {Case{QStringLiteral("无量菜"), QStringLiteral("总量为0")},
                        Case{QStringLiteral("没有的菜"), QStringLiteral("菜肴库中没有“没有的菜”")}}) {
    SCOPED_TRACE(c.name.toStdString());
    dialogs->clear();
    QStringList messages;
    // Mode 1 replaces the current dish, so it shows that the refusal comes before anything is
    // removed; mode 2 shows that no half-made dish is appended.
    for (const QString& mode : {QStringLiteral("1"), QStringLiteral("2")}) {
      const zelk::Outcome added = zelk::AddLibraryDishToMeal(*dm, c.name, mode, nullptr, 0);
      EXPECT_FALSE(added);
      // The reason may reach the user through a dialog or travel back in the outcome. Both are
      // collected, and two messages for two modes means that it is told once per call, not twice.
      messages << dialogs->messages() << added.texts();
      dialogs->clear();
    }
    // ASSERT is needed because first() below must not be called on an empty list.
    ASSERT_EQ(messages.size(), 2);
    EXPECT_TRUE(messages.first().contains(c.expected)) << messages.first().toStdString();
  }
  EXPECT_EQ(allRows(dm->day.dishes, kDishName), dishesBefore);
  EXPECT_EQ(allRows(dm->day.foods, QStringLiteral("Name")), foodsBefore);
  EXPECT_EQ(dm->day.dishes.recordCount(), 2);   // the meal view is kept
  EXPECT_EQ(zelk::ReadSaveAlter(ctx, 0), 111);  // never marked changed
  const zelk::DataModuleFlags& f = dm->flags;
  EXPECT_EQ(f.dishRewrite + f.refresh + f.resultsSwitch + f.bulkWrite, 0);
}

TEST_F(DataModuleTest, IngredientCopyScalesRoundsAndClearsWhatTheIngredientLacks) {
  createLibrary();
  // The copied row takes its link from this context value, not from the ingredient, whose own link
  // is 3番茄炒蛋. The check of the link field below depends on it.
  ctx.dishLink = QStringLiteral("早餐番茄炒蛋");
  db::Table& s = dm->dishLibrary.ingredients;
  s.applyFilter(db::Filter::equals(kLink, QStringLiteral("3番茄炒蛋")));
  s.setRecNo(2);  // 鸡蛋 150 g: water 111, energy 216, B1 0.13

  // Reuse the breakfast rice row: its stale values must not survive.
  db::Table& foods = dm->day.foods;
  foods.first();
  foods.edit();
  // Y(4) is a value that the egg ingredient does not have. After the copy it must be null, neither
  // the old 9 nor a zero that would read as a known amount.
  foods.setValue(Y(4), 9.0);
  foods.post();
  // The guard object lives until the end of the test, so both copies below run within its scope.
  zelk::FlagGuard bulk(dm->flags.bulkWrite);
  zelk::CopyIngredientToDay(*dm, QStringLiteral("3番茄炒蛋"), 0.25);
  foods.post();
  EXPECT_EQ(foods.field(QStringLiteral("Name")).asString(), QStringLiteral("鸡蛋"));
  EXPECT_EQ(foods.field(QStringLiteral("BH")).asString(), QStringLiteral("*"));
  EXPECT_DOUBLE_EQ(foods.field(kAmount).asFloat(), 37.5);
  EXPECT_DOUBLE_EQ(foods.field(Y(0)).asFloat(), 27.8);  // 27.75 to one decimal, ties to even
  EXPECT_DOUBLE_EQ(foods.field(Y(1)).asFloat(), 54);
  EXPECT_DOUBLE_EQ(foods.field(Y(11)).asFloat(), 0.03);  // 0.0325 to two decimals
  EXPECT_TRUE(foods.field(Y(4)).isNull());
  EXPECT_EQ(foods.field(kLink).asString(), QStringLiteral("早餐番茄炒蛋"));

  // A row under another link is not copied.
  foods.edit();
  // The library cursor still stands on the egg of 3番茄炒蛋, so the requested link does not match. The
  // edit opened just before must stay unmodified, which lets the caller cancel it without loss.
  zelk::CopyIngredientToDay(*dm, QStringLiteral("5清炒白菜"), 1);
  EXPECT_FALSE(foods.modified());
  foods.cancel();
}

TEST_F(DataModuleTest, RecalcDayFoodsRecomputesEveryRowAfterADinerChange) {
  int refreshes = 0;
  // The callback only counts, which shows whether a run over four rows refreshes the results once
  // or once per row.
  dm->refreshResults = [&] { ++refreshes; };
  setMode(RecipeMode, kBreakfast);
  zelk::RefilterDayTables(dm->day, 2, 0);
  ASSERT_EQ(dm->day.foods.recordCount(), 2);
  // The settings file is changed on disk and not passed on, so the recalculation has to read the
  // diner count of 2 itself.
  writeSettings(QStringLiteral("Working\\Zelk0.ini"), 2);
  RecordingBar bar;
  zelk::RecalcDayFoods(*dm, &bar);

  EXPECT_EQ(dm->day.foods.recordCount(), 2);    // the dish's view is back
  EXPECT_EQ(refreshes, 1);                      // only the last row refreshes
  // All four foods of the day are stepped through, although the view held just the two of 炒蛋 when
  // the call began.
  EXPECT_EQ(bar.maximum, 4);
  EXPECT_EQ(bar.steps, 4);
  EXPECT_EQ(bar.finished, 1);
  // The restored view hides the foods of the other dishes, so the filter is lifted before they are
  // looked up.
  dm->day.foods.setFiltered(false);
  // Values per diner: half of the amount's.
  EXPECT_DOUBLE_EQ(valueOf(dm->day.foods, QStringLiteral("大米"), Y(1)), 173);
  EXPECT_DOUBLE_EQ(valueOf(dm->day.foods, QStringLiteral("鸡蛋"), Y(1)), 36);
  EXPECT_DOUBLE_EQ(valueOf(dm->day.foods, QStringLiteral("白菜"), Y(1)), 18);
  EXPECT_DOUBLE_EQ(valueOf(dm->day.foods, QStringLiteral("白菜"), Y(0)), 94.6);
  EXPECT_EQ(dm->flags.bulkRecompute, 0);
}

TEST_F(DataModuleTest, RecalcDayFoodsReadsTheFoodTableAsItIsNowAndLeavesItOnTheLastFood) {
  db::Table& food = dm->foods.composition;
  // This first run with one diner is the baseline, 346 for 大米. The later runs would repeat it if
  // food values or settings were kept from here.
  zelk::RecalcDayFoods(*dm, nullptr);
  EXPECT_DOUBLE_EQ(valueOf(dm->day.foods, QStringLiteral("大米"), Y(1)), 346);
  // As row by row, the food table ends filtered on the last row's food.
  EXPECT_TRUE(food.filtered());
  EXPECT_EQ(food.recordCount(), 1);
  EXPECT_EQ(food.field(QStringLiteral("食物名称")).asString(), QStringLiteral("白菜"));

  // A food changed since, and the settings changed since: both are read anew.
  ASSERT_TRUE(calc::locateFood(food, QStringLiteral("大米")));
  food.edit();
  food.setValue(nutrients::foodField(1), 350.0);
  food.post();
  writeSettings(QStringLiteral("Working\\Zelk0.ini"), 2);
  zelk::RecalcDayFoods(*dm, nullptr);
  dm->day.foods.setFiltered(false);
  // Both changes show in one number: 350 for two diners is 175. The old food value would give 173,
  // the old diner count 350.
  EXPECT_DOUBLE_EQ(valueOf(dm->day.foods, QStringLiteral("大米"), Y(1)), 175);

  // A food gone from the table is reported, and its row keeps its values.
  ASSERT_TRUE(calc::locateFood(food, QStringLiteral("鸡蛋")));
  food.deleteRecord();
  messagesExpected = true;
  zelk::RecalcDayFoods(*dm, nullptr);
  dm->day.foods.setFiltered(false);
  // The 36 was written by the run before, with two diners. Losing the food must not clear it or
  // set it to zero.
  EXPECT_DOUBLE_EQ(valueOf(dm->day.foods, QStringLiteral("鸡蛋"), Y(1)), 36);
  EXPECT_EQ(dialogs->messages().size(), 1);
}

TEST_F(DataModuleTest, RecalcWorkspaceFoodsOnTheDayAndOnTheSummary) {
  int refreshes = 0;
  dm->refreshResults = [&] { ++refreshes; };
  setMode(IngredientListMode, kLunch);
  zelk::RefilterDayTables(dm->day, 0, 0);
  // Unlike RecalcDayFoods, this call leaves the foods unfiltered and does not refresh the results,
  // so a caller has to restore the view and refresh.
  zelk::RecalcWorkspaceFoods(*dm, nullptr);
  EXPECT_EQ(dm->day.foods.recordCount(), 4);  // unfiltered
  EXPECT_DOUBLE_EQ(valueOf(dm->day.foods, QStringLiteral("大米"), Y(1)), 346);
  EXPECT_EQ(refreshes, 0);

  createDay(QStringLiteral("Zelk7"));
  writeSettings(QStringLiteral("Working\\Zelk7.ini"), 3);
  ASSERT_TRUE(zelk::OpenTableFile(dm->day.summaryFoods, QStringLiteral("Working\\"),
                                  QStringLiteral("Zelk7_s.dat"), false));
  ASSERT_TRUE(zelk::OpenTableFile(dm->day.summaryDishes, QStringLiteral("Working\\"),
                                  QStringLiteral("Zelk7_M.dat"), false));
  dm->day.summaryFoods.setFiltered(false);
  // The tab moves the work to the summary foods and to the settings of Zelk7, whose diner count of
  // 3 differs from the day's so that a mix-up would show.
  ctx.currentTab = 7;
  zelk::RecalcWorkspaceFoods(*dm, nullptr);
  EXPECT_DOUBLE_EQ(valueOf(dm->day.summaryFoods, QStringLiteral("大米"), Y(1)),
                   115);  // 346 / 3 rounded
  EXPECT_EQ(dm->flags.bulkRecompute, 0);
}

TEST_F(DataModuleTest, DropEmptyWorkspaceInisDeletesOnlyTheSettingsOfEmptyDays) {
  // Three kinds of day are set up: Zelk1 has tables without rows, Zelk2 has settings but no
  // tables, and Zelk0 has rows that the supper view hides. Only the first may lose its settings.
  createWith(layouts::Layout::DayDish, QStringLiteral("Working"), QStringLiteral("Zelk1_M.dat"), {});
  createWith(layouts::Layout::DayFood, QStringLiteral("Working"), QStringLiteral("Zelk1_s.dat"), {});
  for (const char* ini : {"Working\\Zelk1.ini", "Working\\Zelk2.ini"})
    writeSettings(QString::fromUtf8(ini), 1);
  // The current day's view holds no row, but the day does.
  setMode(RecipeMode, kSupper);
  zelk::RefilterDayTables(dm->day, 0, 0);
  // Without an empty view this test would not show that emptiness is judged on the stored rows
  // instead of the visible ones.
  ASSERT_TRUE(dm->day.foods.isEmpty());

  zelk::DropEmptyWorkspaceInis(*dm);
  EXPECT_FALSE(QFile::exists(app.file("Working\\Zelk1.ini")));
  EXPECT_TRUE(QFile::exists(app.file("Working\\Zelk0.ini")));
  EXPECT_TRUE(QFile::exists(app.file("Working\\Zelk2.ini")));  // no tables: not a workspace
  // Looking through the other days must not leave the day's table attached to one of their files;
  // it has to be open on Zelk0 again.
  EXPECT_TRUE(dm->day.foods.filePath().endsWith(QStringLiteral("Zelk0_s.dat")));
  EXPECT_TRUE(dm->day.foods.isOpen());
}

TEST_F(DataModuleTest, CopyMealToSaveTablesCopiesTheMealsDishesWithTheirFoods) {
  createWith(layouts::Layout::ScratchDayDish, QStringLiteral("Temp_"), QStringLiteral("Zelk_M.Dat"), {});
  createWith(layouts::Layout::ScratchDayFood, QStringLiteral("Temp_"), QStringLiteral("Zelk_S.Dat"), {});
  ASSERT_TRUE(zelk::OpenTableFile(dm->day.scratchDishes, QStringLiteral("Temp_\\"),
                                  QStringLiteral("Zelk_M.Dat"), false));
  ASSERT_TRUE(zelk::OpenTableFile(dm->day.scratchFoods, QStringLiteral("Temp_\\"),
                                  QStringLiteral("Zelk_S.Dat"), false));
  // Mode and meal start out different from the expected result, so the checks after the copy prove
  // that the call itself switches to recipe mode and breakfast.
  setMode(IngredientListMode, kLunch);

  zelk::CopyMealToSaveTables(*dm, kBreakfast, dm->day.dishes, dm->day.foods);
  EXPECT_EQ(ctx.workMode, int(RecipeMode));
  EXPECT_EQ(ctx.meal, kBreakfast);
  EXPECT_TRUE(view.calls.contains(QStringLiteral("meal:早餐")));
  EXPECT_EQ(column(dm->day.scratchDishes, kDishName),
            (QStringList{QStringLiteral("米饭"), QStringLiteral("炒蛋")}));
  EXPECT_EQ(column(dm->day.scratchDishes, kLink),
            (QStringList{QStringLiteral("早餐米饭"), QStringLiteral("早餐炒蛋")}));
  EXPECT_EQ(
      column(dm->day.scratchFoods, QStringLiteral("Name")),
      (QStringList{QStringLiteral("大米"), QStringLiteral("鸡蛋"), QStringLiteral("花生油")}));
  EXPECT_EQ(column(dm->day.scratchFoods, kAmount),
            (QStringList{QStringLiteral("100"), QStringLiteral("50"), QStringLiteral("5")}));
  // The stored values are copied as they are. A recomputation would turn the 1 of 大米 into 346.
  EXPECT_EQ(column(dm->day.scratchFoods, Y(1)),
            (QStringList{QStringLiteral("1"), QStringLiteral("1"), QStringLiteral("1")}));

  // The extra meal of older files presses the midday extra-meal button.
  view.calls.clear();
  zelk::CopyMealToSaveTables(*dm, QStringLiteral("加餐"), dm->day.dishes, dm->day.foods);
  EXPECT_TRUE(view.calls.contains(QStringLiteral("meal:午加餐")));
  // The day has no dish under 加餐, so nothing is added, and the two breakfast dishes copied before
  // are still there.
  EXPECT_EQ(dm->day.scratchDishes.recordCount(), 2);
}

TEST_F(DataModuleTest, OpenTableFileMissingEmptiedAndForeign) {
  db::Table t(QString(), &ctx.tableSession);
  EXPECT_FALSE(zelk::OpenTableFile(t, QStringLiteral("Working\\"), QStringLiteral("Nothing.dat"), false));
  EXPECT_FALSE(t.isOpen());
  // The file was created as Zelk0_s.dat, so the lookup has to ignore the case of the name.
  EXPECT_TRUE(zelk::OpenTableFile(t, QStringLiteral("Working\\"), QStringLiteral("zelk0_S.DAT"), false));
  EXPECT_EQ(t.recordCount(), 4);
  // The last argument asks for an emptied table: the same file that gave four rows a moment ago
  // now opens with none.
  EXPECT_TRUE(zelk::OpenTableFile(t, QStringLiteral("Working\\"), QStringLiteral("Zelk0_s.dat"), true));
  EXPECT_EQ(t.recordCount(), 0);
  ASSERT_TRUE(app.write("Working\\Foreign.dat", QByteArray("not a table at all")));
  // The table is still open on Zelk0 at this point. A failed open must close it, or the caller
  // would go on working with the old file's rows.
  EXPECT_FALSE(zelk::OpenTableFile(t, QStringLiteral("Working\\"), QStringLiteral("Foreign.dat"), false));
  EXPECT_FALSE(t.isOpen());
}

TEST_F(DataModuleTest, ResetQueryListEmptiesTheListOrLeavesItClosed) {
  createCandidate(QStringLiteral("白菜"), QString(), QString(), QString());
  EXPECT_TRUE(zelk::ResetQueryList(dm->foods));
  EXPECT_TRUE(dm->foods.candidates.isOpen());
  EXPECT_EQ(dm->foods.candidates.recordCount(), 0);

  // The table is closed before its file is overwritten, so the reset has to open what is on disk
  // and meets the garbage.
  dm->foods.candidates.close();
  ASSERT_TRUE(app.write("SdbFile\\ListCx.dat", QByteArray("garbage that is no table")));
  EXPECT_FALSE(zelk::ResetQueryList(dm->foods));
  EXPECT_FALSE(dm->foods.candidates.isOpen());
  QFile::remove(app.file("SdbFile\\ListCx.dat"));
  // A missing file counts as a failure too; the list is not created on the fly, unlike the dish
  // name index in the next test.
  EXPECT_FALSE(zelk::ResetQueryList(dm->foods));
  EXPECT_FALSE(dm->foods.candidates.isOpen());
}

TEST_F(DataModuleTest, DishNameIndexCreatedWhenMissingAndOpenedUnfiltered) {
  ASSERT_TRUE(zelk::OpenDishNameIndex(dm->foods));
  db::Table& t = dm->foods.userDishNames;
  ASSERT_TRUE(t.isOpen());
  const db::FieldDefs defs = t.fieldDefs();
  // The count is asserted first because the lines below index the definitions directly.
  ASSERT_EQ(defs.size(), 4u);
  EXPECT_EQ(defs[0], db::str(QStringLiteral("Name"), 20));
  EXPECT_EQ(defs[1], db::str(QStringLiteral("类别"), 2));
  EXPECT_EQ(defs[2], db::flt(QStringLiteral("总量")));
  EXPECT_EQ(defs[3], db::str(QStringLiteral("Bj"), 4));
  addRow(t, {{QStringLiteral("Name"), QStringLiteral("米饭")}});
  addRow(t, {{QStringLiteral("Name"), QStringLiteral("面条")}});
  // The filter leaves one of the two rows visible, so a count of 2 after reopening shows that it
  // was dropped.
  t.applyFilter(db::Filter::equals(QStringLiteral("Name"), QStringLiteral("米饭")));
  ASSERT_TRUE(zelk::OpenDishNameIndex(dm->foods));
  EXPECT_EQ(t.recordCount(), 2);
}

TEST_F(DataModuleTest, StoredDishLibraryLeavesATableThatWillNotOpenClosed) {
  createLibrary();
  EXPECT_TRUE(dm->dishLibrary.dishes.isOpen());
  EXPECT_TRUE(dm->dishLibrary.ingredients.isOpen());
  dm->dishLibrary.ingredients.close();
  QFile::remove(app.file("CYLib\\CYBaseS.Dat"));
  // One table that fails makes the whole result false, but the other stays open. Callers therefore
  // cannot take false to mean that both are closed.
  EXPECT_FALSE(zelk::OpenStoredDishLibrary(dm->dishLibrary));
  EXPECT_TRUE(dm->dishLibrary.dishes.isOpen());
  EXPECT_FALSE(dm->dishLibrary.ingredients.isOpen());
}

TEST(DishValueDecimals, WholeTwoOrOneDecimalPerNutrient) {
  QString whole, two;
  for (int k = 0; k < nutrients::kCount; ++k) {
    // Names are collected into one string per group, so a failure shows the whole list at once. A
    // nutrient with one decimal lands in neither string.
    if (zelk::DishValueDecimals(k) == 0) whole += nutrients::dayField(k) + QLatin1Char(' ');
    if (zelk::DishValueDecimals(k) == 2) two += nutrients::dayField(k) + QLatin1Char(' ');
  }
  EXPECT_EQ(whole, QStringLiteral("Y02 Y07 Y08 Y20 Y21 Y22 Y24 "));
  EXPECT_EQ(two, QStringLiteral("Y10 Y11 Y12 Y13 Y14 Y15 Y28 Y29 Y30 Y33 "));
}
