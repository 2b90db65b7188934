#pragma once
// Totals of the view that the results pages show: the 38 intake totals per
// diner (per day on the summary tab), the energy of each of the six meals
// and the total weight of the counted foods. Pure functions over day food
// rows read into value types; the table glue is in DayTotalsTable.h.
#include "core/calc/FoodCalc.h"
#include "core/calc/NutrientValues.h"
#include "core/tables/DayFields.h"

#include <QString>
#include <array>
#include <functional>
#include <optional>
#include <vector>

namespace calc {

// One row of a day (or summary) food table.
struct DayFoodRow {
  QString code;                    // BH
  QString name;                    // Name; empty stands for null
  std::optional<double> amount;    // 用量, for all diners
  NutrientValues values;           // Y01..Y38, per diner
  QString category;                // 类别; "_..." keeps the row out of the totals
  QString meal;                    // 餐别
  QString link;                    // 关联
};

// The six meals in the order of the meal energies.
enum MealSlot { Breakfast, Lunch, Supper, EarlyExtra, MiddayExtra, LateExtra, MealCount };

using zelk::dayfields::kWholeDay;

// Slot of a meal name, or -1. With oldExtraMeal the name "加餐" of older files
// counts as "午加餐".
int mealSlot(const QString& meal, bool oldExtraMeal = false);

struct TotalsOptions {
  QString mealView = kWholeDay;                  // caption of the meal label
  std::array<bool, 3> extraMealShown{true, true, true};  // 早加餐, 午加餐, 晚加餐 buttons
  bool labelMode = false;
  int wholeDayMealCheck = 0;  // Options.ini [Option] SWCBCheck
  int checkFlag = 0;          // 1: warn about foods missing from the composition table
  EnergyUnit energyUnit = EnergyUnit::Kcal;  // of the workspace: megajoule sums keep 2 decimals
  int days = 1;               // summary divisor
};

// What the scan reports while it sums; the glue shows the messages.
struct TotalsHooks {
  std::function<void(const QString& name)> wholeDayMealFood;  // a row whose meal is "全日"
  std::function<void(const QString& name)> checkFood;         // CheckFoodInLibrary
};

// How much of a total rests on data: every summed food had a value, only
// some had, or none (the intake is unknown, not zero).
enum class Coverage { Complete, Partial, Unknown };

struct DayTotals {
  int status = 0;  // 1 something to show, 0 no dish rows
  NutrientArray totals{};
  std::array<double, MealCount> mealEnergy{};
  double totalWeight = 0.0;
  // The food rows summed into the totals, and per nutrient how many of them
  // had a value (a composition marker counts as a value of 0).
  int summedRows = 0;
  std::array<int, kNutrientCount> valuedRows{};

  Coverage coverage(int k) const;
  // The summed foods without a value for nutrient k.
  int rowsLacking(int k) const;
};

// The day-tab scan; `into` carries the sums so far.
void calcMealTotals(const std::vector<DayFoodRow>& rows, const TotalsOptions& o,
                    const TotalsHooks& hooks, DayTotals& into);
// A day tab (0..6).
DayTotals calcDayTotals(bool hasDishes, const std::vector<DayFoodRow>& rows,
                        const TotalsOptions& o, const TotalsHooks& hooks);
// The summary tab: totals divided by the days, meal energies and weight not.
DayTotals calcSummaryTotals(bool hasDishes, const std::vector<DayFoodRow>& rows,
                            const TotalsOptions& o);

// The divisor of the summary: the stored number of summarised days when it
// is one of 1..7, otherwise (a missing or foreign value such as 10 or 11)
// the number of days that hold data, at least 1.
int summaryDivisor(int storedDays, const std::function<int()>& countDaysWithData);

QString wholeDayMealWarning(const QString& name);
QString missingFoodWarning(const QString& name);

}  // namespace calc
