/*
 * Sets which rows the day's dish and food tables show, or which row is current, with the work of
 * each call run inside attempt so that a table error comes back as its failure. A filter goes on
 * the table itself and so stays for the calls that follow. The two work-mode functions also tell
 * the caller which view came out, since the whole day can win over the meal asked for.
 */
#include "core/meals/DayView.h"

#include "core/context/FlagGuard.h"
#include "core/datamodule/DataModuleFlags.h"
#include "core/datamodule/DayTableOps.h"
#include "core/datamodule/DayTables.h"
#include "core/routines/Attempt.h"
#include "core/tables/DayFields.h"
#include "platform/table/Filter.h"
#include "platform/table/Table.h"

#include <utility>

namespace zelk::meals {

namespace {

using dayfields::kMeal;
using dayfields::kCategory;
using dayfields::kLink;

}  // namespace

Outcome ShowMealDishes(DayTables& day, const QString& meal) {
  return attempt([&] { day.currentDishes().applyFilter(db::Filter::equals(kMeal, meal)); });
}

Outcome ShowCategoryFoods(DayTables& day, const QString& category) {
  return attempt([&] { day.currentFoods().applyFilter(db::Filter::equals(kCategory, category)); });
}

Outcome ShowMealFoods(DayTables& day, const QString& meal) {
  return attempt([&] { FilterFoodsByMeal(day, meal); });
}

Outcome RefilterDayView(DayTables& day, int dishRow, int foodRow) {
  return attempt([&] { RefilterDayTables(day, dishRow, foodRow); });
}

Outcome RestoreDayRows(DayTables& day, int dishRow, int foodRow) {
  return attempt([&] {
    // Each table is judged on its own: dishRow 0 and foodRow 3 move the foods alone.
    for (auto [table, row] : {std::pair<db::Table*, int>{&day.currentDishes(), dishRow},
                              std::pair<db::Table*, int>{&day.currentFoods(), foodRow}})
      if (row >= 1 && table->isOpen() && !table->isEmpty()) table->setRecNo(row);
  });
}

Result<QString> ShowRecipeView(DayTables& day, const QString& view, bool summary) {
  return attempt([&] {
    // The dish table's scroll handler leaves the foods alone meanwhile.
    const FlagGuard building(day.flags().refresh);
    if (summary || view == kWholeDay) {
      UnfilterDayTables(day);
      return kWholeDay;
    }
    db::Table& dishes = day.dishes;
    db::Table& foods = day.foods;
    // The dishes are filtered first because the link is read from the dish that is current
    // afterwards.
    dishes.applyFilter(db::Filter::equals(kMeal, view));
    foods.setFiltered(true);
    const QString link = dishes.isOpen() ? dishes.field(kLink).asString() : QString();
    // With an empty link, as from a closed dish table, the foods keep the filter they had,
    // switched on above.
    if (!link.isEmpty()) foods.applyFilter(db::Filter::equals(kLink, link));
    return view;
  });
}

Result<bool> ShowIngredientListView(DayTables& day, const QString& view,
                                    const QString& pressedMeal) {
  return attempt([&] {
    // A pressed whole-day button wins: pressedMeal 全日 with view 早餐 still unfilters.
    if (pressedMeal == kWholeDay || view == kWholeDay || view.isEmpty()) {
      UnfilterDayTables(day);
      return true;
    }
    FilterFoodsByMeal(day, view);
    return false;
  });
}

}  // namespace zelk::meals
