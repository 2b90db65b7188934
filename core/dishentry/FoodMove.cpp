#include "core/dishentry/FoodMove.h"

#include "core/context/AppContext.h"
#include "core/context/FlagGuard.h"
#include "core/datamodule/DataModule.h"
#include "core/datamodule/DataModuleSupport.h"
#include "core/settings/Settings.h"
#include "core/workspace/MainWindowView.h"

namespace zelk::dishentry {

using namespace zelk::dm;

const std::array<QString, 6>& MoveTreeMeals() {
  static const std::array<QString, 6> meals{QStringLiteral("早餐"),   QStringLiteral("午餐"),
                                            QStringLiteral("晚餐"),   QStringLiteral("早加餐"),
                                            QStringLiteral("午加餐"), QStringLiteral("晚加餐")};
  return meals;
}

MoveTargets CollectMoveTargets(DataModule& dm) {
  MoveTargets targets;
  const AppContext& ctx = dm.context();
  db::Table& dishes = dm.day.currentDishes();
  db::Table& foods = dm.day.currentFoods();
  if (!foods.isOpen() || foods.isEmpty()) return targets;
  targets.food = text(foods, kName);
  const QString ownMeal = text(foods, kMeal);
  if (!dishes.isOpen()) return targets;
  const QString leftOut = ctx.recipeMode() && !dishes.isEmpty() ? text(dishes, kDishName) : QString();
  // A table of its own over the same file: the day's filter and rows stay.
  db::Table all(QString(), dishes.session());
  all.bind(dishes.databaseName(), dishes.tableName());
  all.open();
  const int nameColumn = all.fieldIndex(kDishName);
  const int mealColumn = all.fieldIndex(kMeal);
  const auto& meals = MoveTreeMeals();
  for (int row = 0; row < all.recordCount(); ++row) {
    const QString name = all.valueAt(row, nameColumn).toString();
    const QString meal = all.valueAt(row, mealColumn).toString();
    if (name.isEmpty() || (!leftOut.isEmpty() && name == leftOut) || meal == ownMeal) continue;
    for (size_t m = 0; m < meals.size(); ++m)
      if (meals[m] == meal) targets.dishes[m] << name;
  }
  return targets;
}

Outcome MoveFoodToDish(DataModule& dm, const MainWindowView& views, const QString& meal,
                       const QString& dish, const std::function<Outcome()>& resort) {
  db::Table& foods = dm.day.currentFoods();
  if (!foods.isOpen() || foods.isEmpty() || dish.isEmpty()) return Outcome::cancelled();
  if (text(foods, kMeal) == meal) return Outcome::information(kSameMealRefused);
  {
    FlagGuard quiet(dm.flags.refresh);
    FlagGuard noRecalc(dm.flags.bulkWrite);
    if (!editing(foods)) foods.edit();
    foods.setValue(kLink, meal + dish);
    foods.setValue(kMeal, meal);
    foods.post();
  }
  Outcome done;
  if (resort) done.noticeOf(resort());
  views.results().refreshResults(1);
  MarkChanged(dm.context());
  return done;
}

}  // namespace zelk::dishentry
