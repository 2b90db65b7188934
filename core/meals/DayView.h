#pragma once
// What rows of the current day's dish and food tables are shown for a meal,
// a category or a work mode. The day window calls these and then only sets
// its buttons; they work on the day's tables alone, so they run
// without widgets. An error of the table engine is their failure.
#include "core/routines/Outcome.h"

#include <QString>

namespace zelk {
class DayTables;
}

namespace zelk::meals {

// The dishes of the meal ("餐别") on the current tab's dish table.
Outcome ShowMealDishes(DayTables& day, const QString& meal);

// The current tab's foods of one category ("类别").
Outcome ShowCategoryFoods(DayTables& day, const QString& category);

// The current tab's foods of the meal ("餐别").
Outcome ShowMealFoods(DayTables& day, const QString& meal);

// The current tab's tables filtered anew for the meal view of the run's
// context and moved to the given rows (1-based; below 1 keeps the position
// the filter leaves).
Outcome RefilterDayView(DayTables& day, int dishRow, int foodRow);

// The current tab's dish and food tables back on the given rows (1-based); a
// row below 1, or a table closed or empty, stays where it is.
Outcome RestoreDayRows(DayTables& day, int dishRow, int foodRow);

// Recipe mode on the meal view: the meal's dishes with the foods of the
// current dish ("关联"); the whole day, and the summary, unfiltered. Gives the
// meal whose button shows the view ("全日" for the whole day).
Result<QString> ShowRecipeView(DayTables& day, const QString& view, bool summary);

// Ingredient-list mode on the meal view: the meal's foods; the whole day (the
// whole-day button pressed, the whole-day view or none) unfiltered. True for
// the whole day.
Result<bool> ShowIngredientListView(DayTables& day, const QString& view,
                                    const QString& pressedMeal);

}  // namespace zelk::meals
