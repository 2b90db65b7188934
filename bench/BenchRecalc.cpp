// Recomputing every food row of a week (7 days of 40 foods) after the diner
// count changed, then the whole-day totals of each day: the pure calculation
// over rows held in memory.
#include "core/calc/DayTotals.h"
#include "core/calc/FoodCalc.h"

#include <QHash>
#include <benchmark/benchmark.h>

#include <vector>

using namespace calc;

namespace {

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
    c.sbs = QString::number(60 + f % 41);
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
      r.name = QStringLiteral("食物%1").arg((d * 40 + i * 7) % 300);
      r.code = w.foods[r.name].code;
      r.amount = 25 + (i * 13) % 200;
      r.meal = meals[i % 4];
      r.link = r.meal + QStringLiteral("菜肴%1").arg(i / 5);
      r.category = (i % 9 == 0) ? QStringLiteral("_调味") : QStringLiteral("谷类");
      rows.push_back(r);
    }
    w.days.push_back(std::move(rows));
  }
  return w;
}

void recalcWeek(Week& w, const CalcSettings& s) {
  for (auto& day : w.days)
    for (DayFoodRow& r : day) {
      const auto it = w.foods.constFind(r.name);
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
    recalcWeek(w, s);
    for (const auto& day : w.days) {
      const DayTotals t = calcDayTotals(true, day, o, {});
      benchmark::DoNotOptimize(t.totals.data());
    }
  }
  state.SetItemsProcessed(state.iterations() * 7 * 40);
}
BENCHMARK(BM_RecalcWeekAndTotals)->Unit(benchmark::kMicrosecond);

}  // namespace

BENCHMARK_MAIN();
