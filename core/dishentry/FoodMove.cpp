/*
 * Lists the day's dishes by meal as targets for the current food row, and relinks that row to the
 * chosen one. The two public functions wrap the local ones in attempt(), so an engine error comes
 * back as a failure. Collecting reads through a separate table object; moving writes the day's own
 * food table, then re-sorts, refreshes the results and marks the day changed, in that order.
 */
#include "core/dishentry/FoodMove.h"

#include "core/context/AppContext.h"
#include "core/context/FlagGuard.h"
#include "core/datamodule/DataModuleFlags.h"
#include "core/datamodule/DataModuleSupport.h"
#include "core/datamodule/DayTables.h"
#include "core/routines/Attempt.h"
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

namespace {

MoveTargets collectMoveTargets(DayTables& day) {
  MoveTargets targets;
  const AppContext& ctx = day.context();
  db::Table& dishes = day.currentDishes();
  db::Table& foods = day.currentFoods();
  // Without a food row the result is empty, food name included; without a dish table only the name
  // is filled.
  if (!foods.isOpen() || foods.isEmpty()) return targets;
  targets.food = text(foods, kName);
  if (!dishes.isOpen()) return targets;
  // The current dish is left out by name alone, so a dish of that name in another meal is left out
  // too. Outside recipe mode this stays empty and filters nothing.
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
    if (name.isEmpty() || (!leftOut.isEmpty() && name == leftOut)) continue;
    // A dish whose meal is not one of the six matches no slot and is dropped.
    for (size_t m = 0; m < meals.size(); ++m)
      if (meals[m] == meal) targets.dishes[m] << name;
  }
  return targets;
}

Outcome moveFoodToDish(DayTables& day, const MainWindowView& views, const QString& meal,
                       const QString& dish, const std::function<Outcome()>& resort) {
  db::Table& foods = day.currentFoods();
  if (!foods.isOpen() || foods.isEmpty() || dish.isEmpty()) return Outcome::cancelled();
  // Compared before any write, so a refusal leaves the row as it was.
  if (text(foods, kMeal) == meal) return Outcome::information(kSameMealRefused);
  {
    FlagGuard quiet(day.flags().refresh);
    FlagGuard noRecalc(day.flags().bulkWrite);
    // A row already being edited keeps its pending changes, and they are posted together with the
    // move.
    if (!editing(foods)) foods.edit();
    // The link is meal and dish name joined: 午餐 and 米饭 give 午餐米饭. It goes out in one post with the
    // meal, so the two cannot disagree in the stored row.
    foods.setValue(kLink, meal + dish);
    foods.setValue(kMeal, meal);
    foods.post();
  }
  Outcome done;
  // Tested because calling an empty std::function throws. Runs outside the block above, after the
  // row is posted, so the sort sees the new meal.
  if (resort) done.noticeOf(resort());
  views.results().refreshResults(1);
  MarkChanged(day.context());
  return done;
}

}  // namespace

Result<MoveTargets> CollectMoveTargets(DayTables& day) {
  return attempt([&] { return collectMoveTargets(day); });
}

Outcome MoveFoodToDish(DayTables& day, const MainWindowView& views, const QString& meal,
                       const QString& dish, const std::function<Outcome()>& resort) {
  return attempt([&] { return moveFoodToDish(day, views, meal, dish, resort); });
}

}  // namespace zelk::dishentry
