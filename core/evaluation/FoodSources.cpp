/*
 * Splits nine nutrients of the day into plant and animal sources. sumFoodSources adds the rows up
 * by category, foodSourceShares sets the sums against totals given by the caller, and
 * computeFoodSources turns the shares into two rows of bars. Sums, totals, shares and labels share
 * one index k, in the order of sourceNutrients. The sums are not divided by days or diners, so the
 * totals must cover the same rows on the same basis.
 */
#include "core/evaluation/FoodSources.h"

#include "core/calc/CalcRounding.h"
#include "core/tables/Nutrients.h"

#include <cmath>

namespace evaluation {

using namespace nutrients;

// Maps index k to the nutrient's slot in the row values and totals. A change of order here needs
// the same change in the labels of sourceLabel.
const std::array<int, kSourceCount>& sourceNutrients() {
  static const std::array<int, kSourceCount> kSlots = {Energy,    Protein, Fat,  VitaminA, VitaminB1,
                                                      VitaminB2, Calcium, Iron, Zinc};
  return kSlots;
}

QString sourceLabel(int k) {
  static const char* const kLabels[kSourceCount] = {"能量",     "蛋白质", "脂肪", "维生素A", "维生素B1",
                                                    "维生素B2", "钙",     "铁",   "锌"};
  return k >= 0 && k < kSourceCount ? QString::fromUtf8(kLabels[k]) : QString();
}

// Whatever is not listed here counts as plant, including an empty category on the summary tab.
bool isAnimalFood(const QString& c) {
  return c == QStringLiteral("畜禽肉类") || c == QStringLiteral("鱼虾类") || c == QStringLiteral("蛋类") ||
         c == QStringLiteral("奶类") || c == QStringLiteral("奶粉");
}

FoodSourceSums sumFoodSources(const std::vector<calc::DayFoodRow>& rows, const FoodSourceOptions& o) {
  FoodSourceSums s;
  for (const calc::DayFoodRow& r : rows) {
    if (!r.amount || r.name.isEmpty()) continue;
    QString category = r.category;
    if (o.summaryTab) {
      // The summary tab counts marked rows too, so the mark is cut off to let isAnimalFood
      // recognise the category. A day tab skips such rows below, as well as those of hidden extra
      // meals.
      if (category.startsWith(QLatin1Char('_'))) category.remove(0, 1);
    } else {
      if (category.isEmpty() || category.startsWith(QLatin1Char('_'))) continue;
      const int slot = calc::mealSlot(r.meal);
      if (slot >= calc::EarlyExtra && !o.extraMealShown[slot - calc::EarlyExtra]) continue;
    }
    auto& into = isAnimalFood(category) ? s.animal : s.plant;
    for (int k = 0; k < kSourceCount; ++k) {
      const int slot = sourceNutrients()[k];
      // A null value adds nothing, so an unknown content has the same effect on the sum as 0.
      if (!r.values.isNull(slot)) into[k] += r.values[slot];
    }
  }
  return s;
}

FoodSourceShares foodSourceShares(const FoodSourceSums& sums, const std::array<double, kSourceCount>& totals) {
  FoodSourceShares out;
  for (int k = 0; k < kSourceCount; ++k) {
    const double total = totals[k];
    // Without a usable total both shares stay at their initial values, which avoids a division by
    // zero and an undefined cast.
    if (!(total > 0) || !std::isfinite(total)) continue;
    // Each side is rounded by itself against the given total, so the two need not add up to 100.
    // For example, 500 of 2000 kcal gives 25.
    out.plant[k] = static_cast<int>(calc::roundDecimals(1, sums.plant[k] / total * 100));
    out.animal[k] = static_cast<int>(calc::roundDecimals(1, sums.animal[k] / total * 100));
  }
  return out;
}

std::array<double, kSourceCount> sourceTotals(const calc::NutrientArray& totals, double factor) {
  std::array<double, kSourceCount> out{};
  // Picks the nine nutrients in index order, so the result can be passed straight to
  // foodSourceShares.
  for (int k = 0; k < kSourceCount; ++k) out[k] = totals[sourceNutrients()[k]] * factor;
  return out;
}

FoodSourcePage computeFoodSources(const std::vector<calc::DayFoodRow>& rows,
                                  const std::array<double, kSourceCount>& totals, const FoodSourceOptions& o) {
  FoodSourcePage page;
  page.sums = sumFoodSources(rows, o);
  page.shares = foodSourceShares(page.sums, totals);
  for (int k = 0; k < kSourceCount; ++k) {
    page.plantBars.push_back({sourceLabel(k), double(page.shares.plant[k]), {0, 255, 0}});
    page.animalBars.push_back({sourceLabel(k), double(page.shares.animal[k]), {243, 90, 73}});
  }
  return page;
}

}  // namespace evaluation
