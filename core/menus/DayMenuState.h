#pragma once
// What the day record window's menus are ruled by that the run and the day's
// tables hold: the tab, the stored work mode, the label mode, the rows of the
// day, the diners and the current dish and food. A row that cannot be read
// counts as none, so gathering it never fails; the open entry window is the
// window's to add.
#include "core/menus/MenuRules.h"

#include <QString>

namespace zelk {
struct AppContext;
class DayTables;
}  // namespace zelk

namespace zelk::menus {

MenuState ReadDayMenuState(const AppContext& ctx, DayTables& day);

// The name of the current tab's current dish and food, trimmed; empty when
// the grid shows none or its row cannot be read.
QString CurrentDishName(DayTables& day);
QString CurrentFoodName(DayTables& day);

}  // namespace zelk::menus
