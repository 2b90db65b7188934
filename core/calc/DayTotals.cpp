/*
 * Adds up nutrients, meal energies and weight over food rows, either for one day or as a daily
 * average over a period. Both entry points return a default DayTotals when there are no dishes;
 * otherwise they set status to 1, accumulate row by row and round the energy last. The meal view
 * narrows the nutrient totals, but not the meal energies or the weight. Row counts kept beside the
 * sums let coverage tell a complete total from a partial one.
 */
#include "core/calc/DayTotals.h"

#include "core/calc/CalcRounding.h"

#include <algorithm>

namespace calc {
namespace {

// Such rows still add to meal energy; calcSummaryTotals also keeps their nutrients and leaves out
// just their weight.
bool outOfTotals(const DayFoodRow& r) { return r.category.startsWith(QLatin1Char('_')); }

// A null cell adds nothing but leaves valuedRows behind summedRows: with three rows and one null,
// 2 < 3 makes that nutrient Partial. Dividing per row gives the average, so 300 over 3 days adds
// 100.
void addValues(const DayFoodRow& r, double divisor, DayTotals& t) {
  ++t.summedRows;
  for (int k = 0; k < kNutrientCount; ++k) {
    if (r.values.isNull(k)) continue;
    t.totals[k] += r.values[k] / divisor;
    ++t.valuedRows[k];
  }
}

// Sums of two-decimal megajoule values pick up binary noise; they keep two
// decimals like the rows they come from.
void tidyEnergy(const TotalsOptions& o, DayTotals& t) {
  if (o.energyUnit != EnergyUnit::MJ) return;
  t.totals[Energy] = roundDecimals(100, t.totals[Energy]);
  for (double& e : t.mealEnergy) e = roundDecimals(100, e);
}

}  // namespace

Coverage DayTotals::coverage(int k) const {
  if (k < 0 || k >= kNutrientCount || summedRows == 0) return Coverage::Complete;
  if (valuedRows[k] == 0) return Coverage::Unknown;
  return valuedRows[k] < summedRows ? Coverage::Partial : Coverage::Complete;
}

int DayTotals::rowsLacking(int k) const {
  if (k < 0 || k >= kNutrientCount) return 0;
  return summedRows - valuedRows[k];
}

// The returned index is the position in names, so their order must match the slot constants. Other
// texts, 全日 included, give -1.
int mealSlot(const QString& meal, bool oldExtraMeal) {
  static const std::array<QString, MealCount> names = {
      QStringLiteral("早餐"),   QStringLiteral("午餐"),   QStringLiteral("晚餐"),
      QStringLiteral("早加餐"), QStringLiteral("午加餐"), QStringLiteral("晚加餐")};
  for (int i = 0; i < MealCount; ++i)
    if (meal == names[i]) return i;
  if (oldExtraMeal && meal == QStringLiteral("加餐")) return MiddayExtra;
  return -1;
}

void calcMealTotals(const std::vector<DayFoodRow>& rows, const TotalsOptions& o,
                    const TotalsHooks& hooks, DayTotals& into) {
  const bool wholeView = o.mealView == kWholeDay;
  for (const DayFoodRow& r : rows) {
    const int slot = mealSlot(r.meal);
    const bool extra = slot >= EarlyExtra;
    // Slot -1 is not an extra meal, so whole-day rows still count. A hidden extra meal loses its
    // energy and nutrients, though its weight is still added below.
    const bool counts = !extra || o.extraMealShown[slot - EarlyExtra];
    if (extra && counts && !r.values.isNull(Energy)) into.mealEnergy[slot] += r.values[Energy];

    if (counts && !outOfTotals(r) && (wholeView || r.meal == o.mealView)) {
      if (!o.labelMode && o.wholeDayMealCheck == 1 && r.meal == kWholeDay && hooks.wholeDayMealFood)
        hooks.wholeDayMealFood(r.name);
      // A row without a name is an unfinished entry, not a food that left
      // the library.
      if (o.checkFlag == 1 && !r.name.isEmpty() && hooks.checkFood) hooks.checkFood(r.name);
      if (!r.name.isEmpty()) addValues(r, 1.0, into);
    }
    if (slot >= Breakfast && slot <= Supper && !r.values.isNull(Energy))
      into.mealEnergy[slot] += r.values[Energy];
    if (r.amount && !outOfTotals(r)) into.totalWeight += *r.amount;
  }
}

DayTotals calcDayTotals(bool hasDishes, const std::vector<DayFoodRow>& rows,
                        const TotalsOptions& o, const TotalsHooks& hooks) {
  DayTotals t;
  if (!hasDishes) return t;
  t.status = 1;
  calcMealTotals(rows, o, hooks, t);
  tidyEnergy(o, t);
  return t;
}

DayTotals calcSummaryTotals(bool hasDishes, const std::vector<DayFoodRow>& rows,
                            const TotalsOptions& o) {
  DayTotals t;
  if (!hasDishes) return t;
  t.status = 1;
  // Keeps the divisor at 1 or more. It applies to the nutrient totals; meal energies and weight
  // stay sums over the period.
  const double days = std::max(1, o.days);
  const bool wholeView = o.mealView == kWholeDay;
  for (const DayFoodRow& r : rows) {
    if ((wholeView || r.meal == o.mealView) && !r.name.isEmpty()) addValues(r, days, t);
    const int slot = mealSlot(r.meal, true);
    if (slot >= 0 && !r.values.isNull(Energy)) t.mealEnergy[slot] += r.values[Energy];
    if (r.amount && !outOfTotals(r)) t.totalWeight += *r.amount;
  }
  tidyEnergy(o, t);
  return t;
}

// The count runs only when storedDays is outside 1 to 7: 0 stored with 4 counted gives 4, and
// nothing counted gives 1.
int summaryDivisor(int storedDays, const std::function<int()>& countDaysWithData) {
  if (storedDays >= 1 && storedDays <= 7) return storedDays;
  const int counted = countDaysWithData ? countDaysWithData() : 0;
  return std::max(1, counted);
}

QString wholeDayMealWarning(const QString& name) {
  return QStringLiteral("发现 “") + name +
         QStringLiteral("” 的餐别为[全日]，是一个不属于任何餐别的食物，") + QLatin1Char('\n') +
         QStringLiteral("为避免对三餐营养分析造成影响，建议在食材列表模式下，") + QLatin1Char('\n') +
         QStringLiteral("找到该食物后删除之，再按照正确的餐别重新录入。");
}

QString missingFoodWarning(const QString& name) {
  return QStringLiteral("发现 “") + name + QStringLiteral(" ”在食物成分库中没有此食物！") +
         QLatin1Char('\n') + QStringLiteral("无法对其进行营养计算。") + QLatin1Char('\n') +
         QLatin1Char('\n') +
         QStringLiteral("此食物可能在食物成分库中已被改名或删除。建议先通过查询找到该") +
         QLatin1Char('\n') + QStringLiteral("食物，再重新输入正确的食物名称。");
}

}  // namespace calc
