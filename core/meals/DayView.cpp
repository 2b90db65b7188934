#include "core/meals/DayView.h"

#include "core/context/FlagGuard.h"
#include "core/datamodule/DataModule.h"
#include "core/datamodule/DayTableOps.h"
#include "core/tables/DayFields.h"
#include "platform/table/Filter.h"
#include "platform/table/Table.h"

namespace zelk::meals {

namespace {

using dayfields::kMeal;
using dayfields::kCategory;
using dayfields::kLink;

}  // namespace

void ShowMealDishes(DataModule& dm, const QString& meal) {
  dm.day.currentDishes().applyFilter(db::Filter::equals(kMeal, meal));
}

void ShowCategoryFoods(DataModule& dm, const QString& category) {
  dm.day.currentFoods().applyFilter(db::Filter::equals(kCategory, category));
}

QString ShowRecipeView(DataModule& dm, const QString& view, bool summary) {
  // The dish table's scroll handler leaves the foods alone meanwhile.
  const FlagGuard building(dm.flags.refresh);
  if (summary || view == kWholeDay) {
    UnfilterDayTables(dm.day);
    return kWholeDay;
  }
  db::Table& dishes = dm.day.dishes;
  db::Table& foods = dm.day.foods;
  dishes.applyFilter(db::Filter::equals(kMeal, view));
  foods.setFiltered(true);
  const QString link = dishes.isOpen() ? dishes.field(kLink).asString() : QString();
  if (!link.isEmpty()) foods.applyFilter(db::Filter::equals(kLink, link));
  return view;
}

bool ShowIngredientListView(DataModule& dm, const QString& view, const QString& pressedMeal) {
  if (pressedMeal == kWholeDay || view == kWholeDay || view.isEmpty()) {
    UnfilterDayTables(dm.day);
    return true;
  }
  FilterFoodsByMeal(dm.day, view);
  return false;
}

}  // namespace zelk::meals
