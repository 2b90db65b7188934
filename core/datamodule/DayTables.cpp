/*
 * Picks the dish and food tables that the shown tab works on and freezes or thaws their grids. The
 * pair is chosen from the context on each call, so the tab must stay the same between a freeze and
 * its thaw.
 */
#include "core/datamodule/DayTables.h"

#include "core/context/AppContext.h"

namespace zelk {

DayTables::DayTables(const AppContext& context, DataModuleFlags& flags)
    : context_(context), flags_(flags) {}

std::vector<db::Table*> DayTables::all() {
  return {&foods,        &dishes,  &summaryFoods, &summaryDishes, &scratchDishes,
          &scratchFoods, &oldDays, &oldDayFoods,  &oldDayList};
}

db::Table& DayTables::currentDishes() { return context_.onSummaryTab() ? summaryDishes : dishes; }

db::Table& DayTables::currentFoods() { return context_.onSummaryTab() ? summaryFoods : foods; }

void DayTables::freezeGrids() {
  currentDishes().disableControls();
  currentFoods().disableControls();
}

void DayTables::thawGrids() {
  currentFoods().enableControls();
  currentDishes().enableControls();
}

}  // namespace zelk
