/*
 * Gathers what the menu rules need from the run's context, the stored settings and the current
 * tab's tables into one MenuState. The result is a snapshot, so it has to be read again once the
 * rows, the tab or the mode change.
 */
#include "core/menus/DayMenuState.h"

#include "core/context/AppContext.h"
#include "core/datamodule/DayTables.h"
#include "core/routines/Attempt.h"
#include "core/settings/Settings.h"
#include "core/settingswindow/SettingsModel.h"
#include "core/tables/DayFields.h"

namespace zelk::menus {

namespace {

QString fieldText(db::Table& t, const QString& name) {
  if (!t.isOpen() || t.isEmpty()) return QString();
  return attemptOr(QString(), [&] { return t.field(name).asString().trimmed(); });
}

}  // namespace

QString CurrentDishName(DayTables& day) {
  return fieldText(day.currentDishes(), dayfields::kDishName);
}

QString CurrentFoodName(DayTables& day) { return fieldText(day.currentFoods(), dayfields::kName); }

MenuState ReadDayMenuState(const AppContext& ctx, DayTables& day) {
  MenuState s;
  s.summaryTab = ctx.onSummaryTab();
  s.recipeMode = ReadWorkMode(ctx) == 1;
  s.labelMode = ctx.labelMode;
  db::Table& foods = day.currentFoods();
  db::Table& dishes = day.currentDishes();
  s.gridHasFoodRows = foods.isOpen() && !foods.isEmpty();
  // The grid may be filtered to one meal, so when it is empty the day itself is asked.
  s.dayHasFoodRows = s.gridHasFoodRows || SettingsModel::dayHasFoodRows(ctx, ctx.currentTab);
  s.dayHasDishes = dishes.isOpen() && !dishes.isEmpty();
  // On the summary tab 1 stands in and no workspace is read, so the diners do not restrict
  // anything there.
  s.diners = s.summaryTab ? 1 : ReadWorkspaceDiners(ctx, ctx.currentTab);
  s.currentDishNamed = !CurrentDishName(day).isEmpty();
  s.dishEntryImmediate = ctx.dishEntryFirstButtonDown;
  s.viewMeal = ctx.meal;
  s.dishMeal = fieldText(dishes, dayfields::kMeal);
  return s;
}

}  // namespace zelk::menus
