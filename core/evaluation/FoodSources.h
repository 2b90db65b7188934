#pragma once
// The split of nine nutrients between plant and animal foods: sums over the
// day's food rows, shares of the day's totals and the bars of the
// food-source chart. Pure functions; EvaluationStore.h keeps the shares in
// Options.ini for the reports and the spreadsheet export.
#include "core/calc/DayTotals.h"
#include "core/evaluation/ChartBars.h"

#include <QString>
#include <array>
#include <vector>

namespace evaluation {

constexpr int kSourceCount = 9;
// The vector slots of energy, protein, fat, vitamins A, B1, B2, calcium,
// iron and zinc.
const std::array<int, kSourceCount>& sourceNutrients();
// "能量", "蛋白质", "脂肪", "维生素A", "维生素B1", "维生素B2", "钙", "铁", "锌".
QString sourceLabel(int k);

// Meat, fish, eggs, milk and milk powder are animal foods; every other
// category is plant food.
bool isAnimalFood(const QString& category);

struct FoodSourceSums {
  std::array<double, kSourceCount> plant{};
  std::array<double, kSourceCount> animal{};
};

struct FoodSourceOptions {
  bool summaryTab = false;
  std::array<bool, 3> extraMealShown{true, true, true};  // 早加餐, 午加餐, 晚加餐
};
// The rows the totals count are the rows the split counts: on a day tab not
// those out of the totals ("_" categories, extra meals switched off, rows
// without a name); rows without amount or category are skipped. On the
// summary tab every row with an amount and a name counts, by its category
// without the "_" mark.
FoodSourceSums sumFoodSources(const std::vector<calc::DayFoodRow>& rows, const FoodSourceOptions& o);

struct FoodSourceShares {
  std::array<int, kSourceCount> plant{};   // whole percent
  std::array<int, kSourceCount> animal{};
};
// Shares of the totals (the nine nutrients' day totals, per diner like the
// rows); a nutrient whose total is 0 or less has the shares 0.
FoodSourceShares foodSourceShares(const FoodSourceSums& sums, const std::array<double, kSourceCount>& totals);
// The nine totals out of the day's 38.
std::array<double, kSourceCount> sourceTotals(const calc::NutrientArray& totals, double factor = 1);

struct FoodSourcePage {
  FoodSourceSums sums;
  FoodSourceShares shares;
  std::vector<ChartBar> plantBars;
  std::vector<ChartBar> animalBars;
};
FoodSourcePage computeFoodSources(const std::vector<calc::DayFoodRow>& rows,
                                  const std::array<double, kSourceCount>& totals, const FoodSourceOptions& o);

}  // namespace evaluation
