// Recomputing every food row of a week (7 days of 40 foods) after the diner
// count changed, then the whole-day totals of each day: the pure calculation
// over rows held in memory, and the same through the day tables, each row's
// food located in a working food table of 300 foods.
#include "core/calc/DayTotals.h"
#include "core/calc/DayTotalsTable.h"
#include "core/calc/FoodCalc.h"
#include "core/calc/FoodRowCalc.h"
#include "core/context/FlagGuard.h"
#include "core/datamodule/DataModuleFlags.h"
#include "platform/table/Table.h"
#include "platform/dialogs/ScriptedDialogs.h"
#include "prompting/DialogPrompter.h"

#include <QHash>
#include <QTemporaryDir>
#include <memory>
#include <benchmark/benchmark.h>

#include <vector>

using namespace calc;

namespace {

// makeWeek builds the same foods and day rows on every run, from formulas instead of random
// numbers. Two benchmarks recompute them in memory through recalcWeek, the second also adding up
// each day. The third has makeTables write the same week into table files and recomputes it there
// row by row, with the totals after each day. Each iteration changes the diner count before
// recomputing, and all three report 280 rows per iteration, so their rates can be compared.
struct Week {
  QHash<QString, FoodComposition> foods;
  std::vector<std::vector<DayFoodRow>> days;
};

Week makeWeek() {
  Week w;
  for (int f = 0; f < 300; ++f) {
    FoodComposition c;
    c.code = QString::number(10000 + f);
    c.name = QStringLiteral("食物%1").arg(f);
    // Runs from 60 to 100 and starts again: food 40 gets "100", food 41 "60".
    c.sbs = QString::number(60 + f % 41);
    // Where f + k is divisible by 7 the nutrient stays null, so the calculation also meets missing
    // values; food 0 lacks nutrients 0, 7, 14 and so on. Energy lies between 50 and 449, the
    // others between 0 and 99.6: f = 1 and k = 2 give 65 and so 6.5 for a nutrient other than
    // energy.
    for (int k = 0; k < kNutrientCount; ++k)
      if ((f + k) % 7 != 0) c.per100g.set(k, (k == Energy) ? 50 + f % 400 : 0.1 * ((f * 31 + k * 17) % 997));
    w.foods.insert(c.name, c);
  }
  static const QString meals[] = {QStringLiteral("早餐"), QStringLiteral("午餐"), QStringLiteral("晚餐"),
                                  QStringLiteral("午加餐")};
  for (int d = 0; d < 7; ++d) {
    std::vector<DayFoodRow> rows;
    for (int i = 0; i < 40; ++i) {
      DayFoodRow r;
      // 7 and 300 have no common divisor, so the 40 rows of a day name 40 different foods. The
      // remainder keeps each name within the 300 foods made above; the lookup on the next line
      // would otherwise insert an empty food under the unknown name.
      r.name = QStringLiteral("食物%1").arg((d * 40 + i * 7) % 300);
      r.code = w.foods[r.name].code;
      r.amount = 25 + (i * 13) % 200;
      r.meal = meals[i % 4];
      // Rows share a link only when both the meal and i / 5 agree: rows 0 and 4 both belong to
      // breakfast and dish 0, row 1 to lunch and dish 0.
      r.link = r.meal + QStringLiteral("菜肴%1").arg(i / 5);
      // Rows 0, 9, 18, 27 and 36 of each day get the category with the leading underscore.
      r.category = (i % 9 == 0) ? QStringLiteral("_调味") : QStringLiteral("谷类");
      rows.push_back(r);
    }
    w.days.push_back(std::move(rows));
  }
  return w;
}

// Computes each row anew from its food's values per 100 g and its amount, never from the row's
// earlier results, so repeated runs do not drift. A row with an unknown food, without an amount or
// without a result keeps the values it had.
void recalcWeek(Week& w, const CalcSettings& s) {
  for (auto& day : w.days)
    for (DayFoodRow& r : day) {
      const auto it = w.foods.constFind(r.name);
      // Asks whether an amount is present, not whether it is zero; a zero amount is still
      // calculated.
      if (it == w.foods.constEnd() || !r.amount) continue;
      const CalcParams p = makeCalcParams(CalcMode::DayFood, *r.amount, 1, s);
      if (const auto v = calcFoodNutrients(*it, p)) r.values.setAll(*v);
    }
}

void BM_RecalcWeekAfterDinerChange(benchmark::State& state) {
  Week w = makeWeek();
  CalcSettings s;
  s.energyUnit = QStringLiteral("kJ");
  s.weightBasis = QStringLiteral("毛重");
  int n = 0;
  for (auto _ : state) {
    // Goes through 1, 2, 3, 4 and back to 1, so each iteration works with another count than the
    // one before.
    s.diners = 1 + (n++ % 4);
    recalcWeek(w, s);
    benchmark::DoNotOptimize(w.days.front().front().values.values().data());
  }
  state.SetItemsProcessed(state.iterations() * 7 * 40);
}
BENCHMARK(BM_RecalcWeekAfterDinerChange)->Unit(benchmark::kMicrosecond);

void BM_RecalcWeekAndTotals(benchmark::State& state) {
  Week w = makeWeek();
  CalcSettings s;
  TotalsOptions o;
  int n = 0;
  for (auto _ : state) {
    s.diners = 1 + (n++ % 4);
    // Has to come before the totals, which add up the values it writes into the rows.
    recalcWeek(w, s);
    for (const auto& day : w.days) {
      const DayTotals t = calcDayTotals(true, day, o, {});
      benchmark::DoNotOptimize(t.totals.data());
    }
  }
  state.SetItemsProcessed(state.iterations() * 7 * 40);
}
BENCHMARK(BM_RecalcWeekAndTotals)->Unit(benchmark::kMicrosecond);

struct WeekTables {
  // Declared before the tables, so they are destroyed before their folder is removed.
  QTemporaryDir dir;
  db::Table food{QStringLiteral("DBTable_SWCF")};
  // days and dishes run in parallel: the same index in both is the same day.
  std::vector<std::unique_ptr<db::Table>> days;
  std::vector<std::unique_ptr<db::Table>> dishes;
};

void makeTables(const Week& w, WeekTables& t) {
  const QString folder = t.dir.path() + QLatin1Char('/');
  db::FieldDefs comp = {db::str(QStringLiteral("编号"), 8), db::str(QStringLiteral("食物名称"), 30),
                        db::str(QStringLiteral("SBS"), 4)};
  for (int k = 0; k < kNutrientCount; ++k) comp.push_back(db::flt(foodFieldName(k)));
  t.food.bind(folder, QStringLiteral("Foods"));
  t.food.createTable(comp);
  t.food.open();
  // QHash has no fixed order, so food n need not be in row n, and the order can differ from run to
  // run.
  for (const FoodComposition& c : w.foods) {
    t.food.append();
    t.food.setValue(QStringLiteral("编号"), c.code);
    t.food.setValue(QStringLiteral("食物名称"), c.name);
    t.food.setValue(QStringLiteral("SBS"), c.sbs);
    // Null nutrients are not written, which leaves their fields unset in the new record.
    for (int k = 0; k < kNutrientCount; ++k)
      if (!c.per100g.isNull(k)) t.food.setValue(foodFieldName(k), c.per100g[k]);
    t.food.post();
  }
  db::FieldDefs dayLayout = {db::str(QStringLiteral("BH"), 8), db::str(QStringLiteral("Name"), 28),
                             db::flt(QStringLiteral("用量"))};
  // These columns stay unset when the rows are written below; the recomputation works them out.
  for (int k = 0; k < kNutrientCount; ++k) dayLayout.push_back(db::flt(dayFieldName(k)));
  dayLayout.push_back(db::str(QStringLiteral("类别"), 22));
  dayLayout.push_back(db::str(QStringLiteral("餐别"), 30));
  dayLayout.push_back(db::str(QStringLiteral("关联"), 60));
  for (int d = 0; d < 7; ++d) {
    auto day = std::make_unique<db::Table>(QStringLiteral("DBTable_CY0"));
    day->bind(folder, QStringLiteral("Zelk%1_s").arg(d));
    day->createTable(dayLayout);
    day->open();
    for (const DayFoodRow& r : w.days[d]) {
      day->append();
      day->setValue(QStringLiteral("BH"), r.code);
      day->setValue(QStringLiteral("Name"), r.name);
      day->setValue(QStringLiteral("用量"), *r.amount);
      day->setValue(QStringLiteral("类别"), r.category);
      day->setValue(QStringLiteral("餐别"), r.meal);
      day->setValue(QStringLiteral("关联"), r.link);
      day->post();
    }
    auto dish = std::make_unique<db::Table>(QStringLiteral("DBTable_MCY0"));
    dish->bind(folder, QStringLiteral("Zelk%1_M").arg(d));
    dish->createTable({db::str(QStringLiteral("饭菜名称"), 20), db::str(QStringLiteral("餐别"), 8),
                       db::flt(QStringLiteral("用量")), db::str(QStringLiteral("关联"), 60)});
    dish->open();
    // One dish record with nothing but a name, so the totals are given a dish table that is not
    // empty.
    dish->append();
    dish->setValue(QStringLiteral("饭菜名称"), QStringLiteral("午餐食谱"));
    dish->post();
    // The tables are held by pointer, so they stay where they are in memory when the vectors grow.
    t.days.push_back(std::move(day));
    t.dishes.push_back(std::move(dish));
  }
}

void BM_RecalcWeekTables(benchmark::State& state) {
  const Week w = makeWeek();
  WeekTables t;
  makeTables(w, t);
  CalcSettings s;
  s.energyUnit = QStringLiteral("kJ");
  int n = 0;
  zelk::DataModuleFlags flags;
  // Held for the whole benchmark, around all recomputations, and not taken anew for each row. The
  // same flag is handed to each call below.
  zelk::FlagGuard bulk(flags.bulkRecompute);
  // No one answers: every question gets its "cancel" value.
  ui::ScriptedDialogs dialogs;
  zelk::DialogPrompter prompter{dialogs};
  for (auto _ : state) {
    s.diners = 1 + (n++ % 4);
    for (int d = 0; d < 7; ++d) {
      db::Table& day = *t.days[d];
      // The row to recompute is the table's current record, so the cursor has to stand on it at
      // the call.
      for (day.first(); !day.eof(); day.next())
        recomputeFoodRowWithFactor(prompter, day, t.food, 1, s, {}, &flags.bulkRecompute);
      // Made after the cursor loop, so the totals are taken from a day whose rows have all been
      // through the recomputation with the new diner count.
      DayTotalsInput in(*t.dishes[d], day);
      benchmark::DoNotOptimize(calcDayTotals(in).value().totals.data());
    }
  }
  state.SetItemsProcessed(state.iterations() * 7 * 40);
}
BENCHMARK(BM_RecalcWeekTables)->Unit(benchmark::kMillisecond);

}  // namespace

BENCHMARK_MAIN();
