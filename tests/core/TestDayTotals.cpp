// Day totals over meal views, hidden extra meals, "_" rows, the summary tab
// and its divisor, and the recomputation entry points.
#include "core/calc/DayTotals.h"
#include "core/calc/DayTotalsTable.h"
#include "core/calc/Recompute.h"
#include "core/datamodule/DataModuleFlags.h"
#include "daywindow/DayCaptions.h"
#include "platform/dialogs/ScriptedDialogs.h"
#include "platform/table/Table.h"
#include "tests/platform/TestTableSupport.h"
#include "tests/support/TempAppDir.h"
#include "tests/support/TestContext.h"

#include <gtest/gtest.h>

#include <vector>

using namespace calc;

namespace {

// Pins down how day totals are computed, first over rows built in memory, then through the
// recomputation entry points, and last over real tables in a temporary directory. The in-memory
// tests build rows and options with small helpers, run the day-tab or summary calculation and
// compare sums, per-meal energy, weight and coverage. The recomputation tests replace the user
// interface with hooks that append to a step list, so the order of calls is checked as well as the
// values. The table tests share a fixture holding a dish table, a food table and a one-food
// library, and read warnings from the returned outcome instead of from dialogs.
DayFoodRow row(const QString& meal, const QString& name, double amount, double energy,
               double protein, const QString& category = QStringLiteral("谷类")) {
  DayFoodRow r;
  r.meal = meal;
  r.name = name;
  r.amount = amount;
  r.category = category;
  // Energy and protein are the only slots given a value. The others stay unset, which is what the
  // Water and coverage checks depend on.
  r.values.set(Energy, energy);
  r.values.set(Protein, protein);
  return r;
}

const QString kBreakfast = QStringLiteral("早餐");
const QString kLunch = QStringLiteral("午餐");
const QString kSupper = QStringLiteral("晚餐");
const QString kEarlyExtra = QStringLiteral("早加餐");

TotalsOptions view(const QString& meal) {
  TotalsOptions o;
  o.mealView = meal;
  return o;
}

// Records the food names the two scan hooks receive, in call order. The hooks capture this
// object's address, so it has to stay alive and in place while they are in use.
struct Seen {
  QStringList wholeDay;
  QStringList checked;
  TotalsHooks hooks() {
    TotalsHooks h;
    h.wholeDayMealFood = [this](const QString& n) { wholeDay << n; };
    h.checkFood = [this](const QString& n) { checked << n; };
    return h;
  }
};

}  // namespace

TEST(DayTotals, MealViewSumsItsRowsButEveryMealEnergyAndTheWholeWeight) {
  const std::vector<DayFoodRow> rows = {row(kBreakfast, QStringLiteral("馒头"), 100, 221, 7),
                                        row(kLunch, QStringLiteral("米饭"), 150, 174, 4),
                                        row(kLunch, QStringLiteral("青菜"), 200, 30, 2.5)};
  // The lunch view sums 174 + 30 = 204 for energy and 4 + 2.5 = 6.5 for protein. Breakfast still
  // gets its own meal energy, and the weight covers the rows outside the view too: 100 + 150 + 200
  // = 450.
  const DayTotals lunch = calcDayTotals(true, rows, view(kLunch), {});
  EXPECT_EQ(lunch.status, 1);
  EXPECT_DOUBLE_EQ(lunch.totals[Energy], 204);
  EXPECT_DOUBLE_EQ(lunch.totals[Protein], 6.5);
  EXPECT_DOUBLE_EQ(lunch.mealEnergy[Breakfast], 221);
  EXPECT_DOUBLE_EQ(lunch.mealEnergy[Lunch], 204);
  EXPECT_DOUBLE_EQ(lunch.totalWeight, 450);

  const DayTotals whole = calcDayTotals(true, rows, view(kWholeDay), {});
  EXPECT_DOUBLE_EQ(whole.totals[Energy], 425);
  EXPECT_DOUBLE_EQ(whole.totals[Water], 0);  // null slots add nothing
}

// Per nutrient the totals know whether the summed foods had data: none
// (unknown), some (a partial sum) or all. Rows left out of the sum do not
// count, on a day tab and on the summary tab.
TEST(DayTotals, CoverageOfEachNutrient) {
  std::vector<DayFoodRow> rows = {row(kBreakfast, QStringLiteral("馒头"), 100, 221, 7),
                                  row(kLunch, QStringLiteral("米饭"), 150, 174, 4),
                                  row(kLunch, QStringLiteral("青菜"), 200, 30, 2.5),
                                  row(kLunch, QStringLiteral("调料"), 5, 1, 0, QStringLiteral("_其他"))};
  // The steamed bun in row 0 gets no carbohydrate value, so that nutrient is partial. A day tab
  // sums three rows and lacks one; the summary also sums the "_" row, which has no carbohydrate
  // either, so it lacks two of four.
  rows[1].values.set(Carbohydrate, 38);
  rows[2].values.set(Carbohydrate, 3e-10);  // "—" counts as a value of 0
  rows[3].values.set(Fat, 4);               // out of the totals
  // Both calculations go through the same checks, and summedRows tells them apart: 3 means the day
  // tab, which dropped the "_" row. Fat is set on that row alone, so it is unknown on the day tab
  // and partial on the summary.
  for (const DayTotals& t : {calcDayTotals(true, rows, view(kWholeDay), {}),
                             calcSummaryTotals(true, rows, view(kWholeDay))}) {
    EXPECT_EQ(t.coverage(Energy), Coverage::Complete);
    EXPECT_EQ(t.coverage(Carbohydrate), Coverage::Partial);
    EXPECT_EQ(t.rowsLacking(Carbohydrate), t.summedRows == 3 ? 1 : 2);
    EXPECT_EQ(t.coverage(Water), Coverage::Unknown);
    EXPECT_EQ(t.coverage(Fat), t.summedRows == 3 ? Coverage::Unknown : Coverage::Partial);
  }
  EXPECT_EQ(calcDayTotals(true, rows, view(kWholeDay), {}).summedRows, 3);
  // A view without foods has nothing unknown: it is an empty meal.
  const DayTotals supper = calcDayTotals(true, rows, view(kSupper), {});
  EXPECT_EQ(supper.summedRows, 0);
  EXPECT_EQ(supper.coverage(Water), Coverage::Complete);
}

TEST(DayTotals, NoDishesGivesStatusZero) {
  // The first argument says whether there are dishes. When it is false the food row is ignored
  // altogether: even the weight, which otherwise counts rows outside the view, stays 0.
  const DayTotals t = calcDayTotals(false, {row(kLunch, QStringLiteral("米饭"), 150, 174, 4)},
                                    view(kWholeDay), {});
  EXPECT_EQ(t.status, 0);
  EXPECT_DOUBLE_EQ(t.totals[Energy], 0);
  EXPECT_DOUBLE_EQ(t.totalWeight, 0);
  EXPECT_EQ(calcSummaryTotals(false, {}, view(kWholeDay)).status, 0);
}

TEST(DayTotals, HiddenExtraMealCountsOnlyItsWeight) {
  const std::vector<DayFoodRow> rows = {row(kEarlyExtra, QStringLiteral("牛奶"), 250, 135, 7.5),
                                        row(kSupper, QStringLiteral("面条"), 100, 280, 8)};
  TotalsOptions o = view(kWholeDay);
  // The first entry controls the early extra meal. Hiding it removes its 135 from both the totals
  // and the meal energy, while its 250 still goes into the weight: 250 + 100 = 350.
  o.extraMealShown = {false, true, true};
  const DayTotals hidden = calcDayTotals(true, rows, o, {});
  EXPECT_DOUBLE_EQ(hidden.totals[Energy], 280);
  EXPECT_DOUBLE_EQ(hidden.mealEnergy[EarlyExtra], 0);
  EXPECT_DOUBLE_EQ(hidden.totalWeight, 350);

  o.extraMealShown = {true, true, true};
  const DayTotals shown = calcDayTotals(true, rows, o, {});
  // With the meal shown its energy returns to the totals: 135 + 280 = 415.
  EXPECT_DOUBLE_EQ(shown.totals[Energy], 415);
  EXPECT_DOUBLE_EQ(shown.mealEnergy[EarlyExtra], 135);
  EXPECT_DOUBLE_EQ(shown.mealEnergy[Supper], 280);
}

TEST(DayTotals, UnderscoreRowsOnADayTab) {
  const std::vector<DayFoodRow> rows = {
      row(kLunch, QStringLiteral("米饭"), 150, 174, 4),
      row(kLunch, QStringLiteral("食盐"), 5, 10, 1, QStringLiteral("_调味"))};
  const DayTotals t = calcDayTotals(true, rows, view(kWholeDay), {});
  // The "_" category keeps the salt out of the nutrient totals and out of the weight, so its 10
  // energy, 1 protein and 5 weight are absent here. Only the lunch energy below includes it: 174 +
  // 10 = 184.
  EXPECT_DOUBLE_EQ(t.totals[Energy], 174);
  EXPECT_DOUBLE_EQ(t.totals[Protein], 4);
  EXPECT_DOUBLE_EQ(t.mealEnergy[Lunch], 184);  // main meals count every row
  EXPECT_DOUBLE_EQ(t.totalWeight, 150);
}

TEST(DayTotals, RowWithoutNameAddsEnergyAndWeightOnly) {
  const std::vector<DayFoodRow> rows = {row(kBreakfast, QString(), 80, 100, 3)};
  Seen seen;
  TotalsOptions o = view(kWholeDay);
  // The food check is switched on so that the empty list at the end proves the nameless row was
  // skipped, not that checking was off.
  o.checkFlag = 1;
  const DayTotals t = calcDayTotals(true, rows, o, seen.hooks());
  EXPECT_DOUBLE_EQ(t.totals[Energy], 0);
  EXPECT_DOUBLE_EQ(t.mealEnergy[Breakfast], 100);
  EXPECT_DOUBLE_EQ(t.totalWeight, 80);
  EXPECT_TRUE(seen.checked.isEmpty());
}

TEST(DayTotals, WarningsOfTheScan) {
  // The apple's own meal is the whole day, which the whole-day warning looks for. Lunch stands
  // before breakfast so that the expected lists show the hooks following row order, not meal
  // order.
  const std::vector<DayFoodRow> rows = {row(kWholeDay, QStringLiteral("苹果"), 100, 52, 0.2),
                                        row(kLunch, QStringLiteral("米饭"), 150, 174, 4),
                                        row(kBreakfast, QStringLiteral("馒头"), 100, 221, 7)};
  // The two switches are independent: wholeDayCheck enables the whole-day hook and checkFlag the
  // food hook. At this level the food hook gets the named rows of the view, whether or not a
  // library knows them; deciding what is missing is left to the hook.
  struct Case {
    const char* what;
    QString mealView;
    int wholeDayCheck;
    int checkFlag;
    bool labelMode;
    QStringList wholeDay;
    QStringList checked;
  };
  const QString apple = QStringLiteral("苹果");
  const std::vector<Case> cases = {
      {"both on", kWholeDay, 1, 1, false, {apple}, {apple, QStringLiteral("米饭"), QStringLiteral("馒头")}},
      {"both off", kWholeDay, 0, 0, false, {}, {}},
      {"label mode never warns about the whole-day meal", kWholeDay, 1, 0, true, {}, {}},
      {"only rows of the view", kLunch, 1, 1, false, {}, {QStringLiteral("米饭")}},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.what);
    Seen seen;
    TotalsOptions o = view(c.mealView);
    o.wholeDayMealCheck = c.wholeDayCheck;
    o.checkFlag = c.checkFlag;
    o.labelMode = c.labelMode;
    calcDayTotals(true, rows, o, seen.hooks());
    EXPECT_EQ(seen.wholeDay, c.wholeDay);
    EXPECT_EQ(seen.checked, c.checked);
  }
}

TEST(DayTotals, WarningTexts) {
  // Both texts are compared character for character, including spaces and line breaks, so any
  // rewording or re-wrapping has to be made here as well.
  EXPECT_EQ(wholeDayMealWarning(QStringLiteral("苹果")),
            QStringLiteral("发现 “苹果” 的餐别为[全日]，是一个不属于任何餐别的食物，\n"
                           "为避免对三餐营养分析造成影响，建议在食材列表模式下，\n"
                           "找到该食物后删除之，再按照正确的餐别重新录入。"));
  EXPECT_EQ(missingFoodWarning(QStringLiteral("苹果")),
            QStringLiteral("发现 “苹果 ”在食物成分库中没有此食物！\n无法对其进行营养计算。\n\n"
                           "此食物可能在食物成分库中已被改名或删除。建议先通过查询找到该\n"
                           "食物，再重新输入正确的食物名称。"));
}

TEST(DayTotals, MegajouleTotalsKeepTwoDecimals) {
  std::vector<DayFoodRow> rows;
  // Adding 0.1 ten times in plain doubles gives 0.9999999999999999, so these rows expose a sum
  // that is left unrounded.
  for (int i = 0; i < 10; ++i) rows.push_back(row(kLunch, QStringLiteral("米饭"), 10, 0.1, 0));
  rows.push_back(row(kBreakfast, QStringLiteral("馒头"), 10, 0.2, 0));
  TotalsOptions o = view(kWholeDay);
  o.energyUnit = EnergyUnit::MJ;
  const DayTotals t = calcDayTotals(true, rows, o, {});
  // EXPECT_EQ is needed because EXPECT_DOUBLE_EQ accepts values a few representable steps apart
  // and would let an unrounded sum pass.
  EXPECT_EQ(t.totals[Energy], 1.2);  // exactly, not 1.2000000000000002
  EXPECT_EQ(t.mealEnergy[Lunch], 1.0);
}

TEST(DayTotals, SummaryDividesTotalsByTheDays) {
  TotalsOptions o = view(kWholeDay);
  o.days = 3;
  // This row uses the extra-meal name without a time of day; its energy is expected under the
  // midday extra meal.
  DayFoodRow old = row(QStringLiteral("加餐"), QStringLiteral("饼干"), 30, 130, 3);
  const std::vector<DayFoodRow> rows = {
      row(kLunch, QStringLiteral("米饭"), 450, 522, 30),
      row(kLunch, QStringLiteral("食盐"), 15, 30, 3, QStringLiteral("_调味")),
      row(kEarlyExtra, QStringLiteral("牛奶"), 750, 405, 22.5), old};
  o.extraMealShown = {false, false, false};  // the summary counts extra meals regardless
  const DayTotals t = calcSummaryTotals(true, rows, o);
  // Each protein amount is divided by the 3 days: 30/3 + 3/3 + 22.5/3 + 3/3 = 19.5. Meal energy
  // and weight keep their full sums, so anything that combines them with the totals has to allow
  // for the divisor.
  EXPECT_DOUBLE_EQ(t.totals[Protein], 10 + 1 + 7.5 + 1);  // "_" rows count here
  EXPECT_DOUBLE_EQ(t.mealEnergy[Lunch], 552);             // undivided
  EXPECT_DOUBLE_EQ(t.mealEnergy[EarlyExtra], 405);
  EXPECT_DOUBLE_EQ(t.mealEnergy[MiddayExtra], 130);       // "加餐" of older files
  EXPECT_DOUBLE_EQ(t.totalWeight, 450 + 750 + 30);        // "_" rows do not

  o.mealView = kLunch;
  const DayTotals lunch = calcSummaryTotals(true, rows, o);
  // Narrowing the view to lunch keeps the same divisor and still includes the "_" row: (30 + 3) /
  // 3 = 11.
  EXPECT_DOUBLE_EQ(lunch.totals[Protein], 11);
}

TEST(DayTotals, SummaryDivisor) {
  int asked = 0;
  // Builds a day counter that returns a fixed number and notes each call, so the test can tell
  // when the divisor was taken from the stored value without counting.
  auto count = [&asked](int n) {
    return [&asked, n] { ++asked; return n; };
  };
  EXPECT_EQ(summaryDivisor(3, count(5)), 3);
  EXPECT_EQ(summaryDivisor(7, count(5)), 7);
  // Stored values 3 and 7 are used as they are, and the counter must not run for them.
  EXPECT_EQ(asked, 0);
  EXPECT_EQ(summaryDivisor(11, count(4)), 4);
  EXPECT_EQ(summaryDivisor(10, count(2)), 2);
  EXPECT_EQ(summaryDivisor(0, count(6)), 6);
  // A count of 0 becomes 1, so the result can be used as a divisor. The next case gets 1 as well,
  // with a negative stored value and no counter supplied.
  EXPECT_EQ(summaryDivisor(11, count(0)), 1);
  EXPECT_EQ(summaryDivisor(-1, {}), 1);
  // The four calls come from the stored values 11, 10, 0 and 11 again. The case without a counter
  // adds none.
  EXPECT_EQ(asked, 4);
}

TEST(Recompute, RefreshResultsRaisesTheBusyFlagAroundThePage) {
  zelk::DataModuleFlags flags;
  QStringList steps;
  ResultsHooks r;
  r.workspaceIniPath = QStringLiteral("Working\\Zelk3.ini");
  // The flag's current value is written into the step name, so the step list shows both the order
  // of the calls and whether the busy flag was up during each.
  r.clearResultPanels = [&] { steps << QStringLiteral("clear%1").arg(flags.refresh); };
  r.setSettingsCaption = [&](const QString& p) { steps << p; };
  r.showResultsPage = [&](int days, int check) {
    steps << QStringLiteral("page%1/%2/%3").arg(days).arg(check).arg(flags.refresh);
  };
  bool pagoda = false;
  // The variable is read when the hook is called, so changing it later switches the branch without
  // rebuilding the hooks.
  r.pagodaTabShown = [&] { return pagoda; };
  r.showPagoda = [&](int days) { steps << QStringLiteral("pagoda%1").arg(days); };
  r.showReferenceValues = [&] { steps << QStringLiteral("reference"); };

  refreshResults(flags.refresh, r, 1, 0);
  // Panels are cleared while the flag is still 0, and the page is shown with it at 1. In
  // "page1/0/1" the parts are days, check and flag. The flag must be back at 0 once the call
  // returns.
  EXPECT_EQ(steps, (QStringList{"clear0", "Working\\Zelk3.ini", "page1/0/1", "reference"}));
  EXPECT_EQ(flags.refresh, 0);

  steps.clear();
  pagoda = true;
  refreshResults(flags.refresh, r, 4, 1);
  // When the pagoda tab is showing, its drawing takes the place of the reference values and
  // receives the same day count, 4.
  EXPECT_EQ(steps, (QStringList{"clear0", "Working\\Zelk3.ini", "page4/1/1", "pagoda4"}));
}

TEST(Recompute, ShowWholeDayUsesAUsableSummaryDivisor) {
  zelk::AppContext ctx;
  zelk::DataModuleFlags flags;
  auto& st = ctx;
  const int savedTab = st.currentTab;
  QStringList steps;
  int daysSeen = 0;
  ResultsHooks r;
  // The remaining results hooks stay unset, so the call has to get by without them.
  r.showResultsPage = [&](int days, int) { daysSeen = days; steps << QStringLiteral("page"); };
  WholeDayHooks v;
  v.freezeGrids = [&] { steps << QStringLiteral("freeze"); };
  v.pressWholeDayButton = [&] { steps << QStringLiteral("press"); };
  v.unfilterDayTables = [&] { steps << QStringLiteral("unfilter"); };
  v.thawGrids = [&] { steps << QStringLiteral("thaw"); };
  v.countDaysWithData = [] { return 5; };

  struct Case { int tab; int works; int days; };
  // Tab 2 uses 1 day and ignores the stored 3. Tab 7 uses the stored 3, but replaces 11 and 10
  // with the 5 days counted as having data.
  for (const Case& c : {Case{2, 3, 1}, Case{7, 3, 3}, Case{7, 11, 5}, Case{7, 10, 5}}) {
    st.currentTab = c.tab;
    // Starting each case from lunch makes the switch to the whole day visible; otherwise the value
    // left by the previous case would satisfy the check.
    st.meal = kLunch;
    steps.clear();
    v.summaryWorks = c.works;
    EXPECT_EQ(showWholeDay(ctx, flags.refresh, v, r, 0), c.days);
    EXPECT_EQ(daysSeen, c.days);
    EXPECT_EQ(st.meal, kWholeDay);
    // The grids stay frozen from before the button press until after the page is shown, and the
    // day tables are unfiltered before the page is built.
    EXPECT_EQ(steps, (QStringList{"freeze", "press", "unfilter", "page", "thaw"}));
  }
  st.currentTab = savedTab;
}

TEST(Recompute, InitWorkspaceInis) {
  zelk::AppContext ctx;
  auto& st = ctx;
  std::vector<int> tabs;
  auto record = [&tabs](int t) { tabs.push_back(t); };
  // With a mode of 1 the callback runs for tabs 0 to 6 in order, whatever the current tab; with 0
  // it runs only for the given tab, 3. The third status panel changes its save-mode text to match.
  initWorkspaceInis(ctx, 1, 3, record);
  EXPECT_EQ(tabs, (std::vector<int>{0, 1, 2, 3, 4, 5, 6}));
  EXPECT_EQ(DayCaptions::of(st.shown).statusPanels[2], QStringLiteral("保存模式: 一周数据"));
  tabs.clear();
  initWorkspaceInis(ctx, 0, 3, record);
  EXPECT_EQ(tabs, (std::vector<int>{3}));
  EXPECT_EQ(DayCaptions::of(st.shown).statusPanels[2], QStringLiteral("保存模式: 当日数据"));
}

// ---- totals over the day tables ---------------------------------------------

namespace {

// Gives each test fresh tables on disk. The directory is declared first because the context is
// built from its path, and because members are destroyed in reverse order, so the tables go before
// the directory does. The scripted dialogs let a test assert that no dialog was opened.
class DayTotalsTable : public ::testing::Test {
 protected:
  TempAppDir dir;
  zelk::AppContext ctx{dir.path()};
  db::Table dishes{QStringLiteral("DBTable_MCY0")};
  db::Table foods{QStringLiteral("DBTable_CY0")};
  db::Table composition{QStringLiteral("DBTable_SWCF")};
  ui::ScriptedDialogsScope dialogs;

  void SetUp() override {
    const QString working = dir.mkdir(QStringLiteral("Working"));
    dishes.bind(working, QStringLiteral("Zelk0_M"));
    dishes.createTable({db::str(QStringLiteral("饭菜名称"), 20), db::str(QStringLiteral("餐别"), 8),
                        db::flt(QStringLiteral("用量")), db::str(QStringLiteral("关联"), 60)});
    dishes.open();
    foods.bind(working, QStringLiteral("Zelk0_s"));
    foods.createTable(tabletest::dayFoodLayout());
    foods.open();
    composition.bind(dir.mkdir(QStringLiteral("Temp_")), QStringLiteral("Foods"));
    composition.createTable({db::str(QStringLiteral("编号"), 8), db::str(QStringLiteral("食物名称"), 30),
                             db::str(QStringLiteral("SBS"), 4)});
    composition.open();
    // Rice is the only food in the library, so any other name in the food table counts as missing.
    tabletest::appendRow(composition, {QStringLiteral("食物名称")}, {QStringLiteral("米饭")});
  }

  // One row is enough to make the dish table non-empty, which the calculation needs before it
  // returns status 1.
  void addDish(const QString& meal) {
    tabletest::appendRow(dishes, {QStringLiteral("饭菜名称"), QStringLiteral("餐别")},
                         {meal + QStringLiteral("食谱"), meal});
  }
  // Energy goes into Y02 and protein into Y03. An empty name is stored as null, not as empty text.
  void addFood(const QString& meal, const QString& name, double amount, double energy,
               double protein, const QString& category = QStringLiteral("谷类")) {
    tabletest::appendRow(foods,
                         {QStringLiteral("Name"), QStringLiteral("用量"), QStringLiteral("Y02"),
                          QStringLiteral("Y03"), QStringLiteral("类别"), QStringLiteral("餐别")},
                         {name.isEmpty() ? QVariant() : QVariant(name), amount, energy, protein,
                          category, meal});
  }
  // Options keep their defaults, under which the view takes in the whole day: the warning test
  // sums a whole-day row and a lunch row without setting a view.
  DayTotalsInput input(bool summary = false) {
    DayTotalsInput in(dishes, foods);
    in.composition = &composition;
    in.summaryTab = summary;
    return in;
  }
};

}  // namespace

TEST_F(DayTotalsTable, DayTabFillsTheIntakeTotalsAndLeavesTheCursor) {
  addDish(kLunch);
  addFood(kLunch, QStringLiteral("米饭"), 150, 174, 4);
  addFood(kLunch, QStringLiteral("食盐"), 5, 0, 0, QStringLiteral("_调味"));
  addFood(kBreakfast, QStringLiteral("馒头"), 100, 221, 7);
  // Record 2 is the salt row. Its energy is changed from 0 to 20 and deliberately not posted, so
  // the calculation meets a table in the middle of an edit.
  foods.setRecNo(2);
  foods.edit();
  foods.setValue(QStringLiteral("Y02"), 20.0);  // pending: the scan sees it posted

  DayTotalsInput in = input();
  in.options.mealView = kLunch;
  const zelk::Result<DayTotals> totals = calcDayTotals(in);
  const DayTotals& t = totals.value();
  EXPECT_EQ(t.status, 1);
  EXPECT_DOUBLE_EQ(t.totals[Energy], 174);
  // The pending 20 is included: 174 + 20 = 194. The day total stays at 174 because the salt has a
  // "_" category, and the weight is 150 + 100 = 250 for the same reason.
  EXPECT_DOUBLE_EQ(t.mealEnergy[Lunch], 194);
  EXPECT_DOUBLE_EQ(t.mealEnergy[Breakfast], 221);
  EXPECT_DOUBLE_EQ(t.totalWeight, 250);
  const auto& intake = t.totals;
  EXPECT_DOUBLE_EQ(intake[Energy], 174);
  EXPECT_DOUBLE_EQ(intake[Protein], 4);
  EXPECT_DOUBLE_EQ(intake[Water], 0);
  // The scan has to return to the record the user was on. The browse state shows that the edit was
  // posted, not left open.
  EXPECT_EQ(foods.recNo(), 2);
  EXPECT_EQ(foods.state(), db::State::Browse);
  EXPECT_TRUE(dialogs->calls().empty());
  EXPECT_TRUE(totals.outcome().messages().isEmpty());
}

TEST_F(DayTotalsTable, EmptyDishTableGivesStatusZero) {
  addFood(kLunch, QStringLiteral("米饭"), 150, 174, 4);
  // The food row alone does not count: without a dish the status is 0 and the energy is not
  // summed.
  const DayTotals t = calcDayTotals(input()).value();
  EXPECT_EQ(t.status, 0);
  EXPECT_DOUBLE_EQ(t.totals[Energy], 0);
}

TEST_F(DayTotalsTable, BothWarningsComeWithTheTotals) {
  addDish(kLunch);
  addFood(kWholeDay, QStringLiteral("苹果"), 100, 52, 0.2);
  addFood(kLunch, QStringLiteral("米饭"), 150, 174, 4);
  DayTotalsInput in = input();
  in.options.wholeDayMealCheck = 1;
  in.options.checkFlag = 1;
  const zelk::Result<DayTotals> totals = calcDayTotals(in);
  // Warnings travel with a successful result, so callers have to look at the messages even when
  // ok() is true.
  ASSERT_TRUE(totals.ok());
  EXPECT_DOUBLE_EQ(totals.value().totals[Energy], 226);  // a missing food is still summed
  const QList<zelk::Failure>& said = totals.outcome().messages();
  // The apple causes both messages, the whole-day warning first and the missing-food one second,
  // with different kinds. Rice is in the library and adds none.
  ASSERT_EQ(said.size(), 2);
  EXPECT_EQ(said[0].text, wholeDayMealWarning(QStringLiteral("苹果")));
  EXPECT_EQ(said[0].kind, zelk::FailureKind::Warning);
  EXPECT_EQ(said[1].text, missingFoodWarning(QStringLiteral("苹果")));
  EXPECT_EQ(said[1].kind, zelk::FailureKind::Information);
  EXPECT_TRUE(dialogs->calls().empty());
}

TEST_F(DayTotalsTable, SummaryTabDividesByAUsableDayCount) {
  addDish(kLunch);
  addFood(kLunch, QStringLiteral("米饭"), 450, 522, 30);
  addFood(kLunch, QStringLiteral("食盐"), 15, 0, 3, QStringLiteral("_调味"));
  struct Case { int stored; int withData; double protein; };
  // Lunch protein is 30 + 3 = 33. A stored 3 gives 11; 11 is replaced by the 2 counted days and
  // gives 16.5; 10 with no counted days falls back to 1 and gives 33. Meal energy and weight stay
  // the same in each case.
  for (const Case& c : {Case{3, 5, 11}, Case{11, 2, 16.5}, Case{10, 0, 33}}) {
    DayTotalsInput in = input(true);
    in.options.days = c.stored;
    in.countDaysWithData = [&c] { return c.withData; };
    const DayTotals t = calcDayTotals(in).value();
    EXPECT_DOUBLE_EQ(t.totals[Protein], c.protein) << c.stored;
    EXPECT_DOUBLE_EQ(t.totals[Protein], c.protein);
    EXPECT_DOUBLE_EQ(t.mealEnergy[Lunch], 522);
    EXPECT_DOUBLE_EQ(t.totalWeight, 450);
  }
}

// A food listed on several rows is looked up once, yet every row missing
// from the library is told, and the library is left on the last row's food.
TEST_F(DayTotalsTable, EachRowOfAMissingFoodIsToldAndTheLibraryEndsOnTheLastRowsFood) {
  addDish(kLunch);
  struct Case { QStringList names; bool endsOnRice; };
  // In the first case the distinct foods end with rice although the last row is an apple, so
  // looking each name up once is not enough: the library must be moved back to the apple. The
  // second case ends on a repeated food that does exist.
  const Case cases[] = {
      {{QStringLiteral("苹果"), QStringLiteral("米饭"), QStringLiteral("苹果")}, false},
      {{QStringLiteral("苹果"), QStringLiteral("米饭"), QStringLiteral("苹果"), QStringLiteral("米饭")}, true},
  };
  for (const Case& c : cases) {
    // Both cases use the same food table, so the rows of the earlier case have to go first. The
    // dish row stays, keeping the status at 1.
    while (!foods.isEmpty()) {
      foods.first();
      foods.deleteRecord();
    }
    for (const QString& name : c.names) addFood(kLunch, name, 100, 50, 1);
    DayTotalsInput in = input();
    in.options.checkFlag = 1;
    const zelk::Result<DayTotals> totals = calcDayTotals(in);
    QStringList said;
    for (const zelk::Failure& f : totals.outcome().messages()) said << f.text;
    // Each case has two apple rows and expects two identical messages; merging them by name would
    // fail here.
    EXPECT_EQ(said, QStringList(2, missingFoodWarning(QStringLiteral("苹果")))) << c.names.join(',').toStdString();
    // An empty library is the sign that it was left on a food it does not contain. The field is
    // read only when a record is there.
    EXPECT_EQ(!composition.isEmpty(), c.endsOnRice);
    if (c.endsOnRice) {
      EXPECT_EQ(composition.field(QStringLiteral("食物名称")).asString(), QStringLiteral("米饭"));
    }
  }
}
