#pragma once
// What rows of the current day's dish and food tables are shown for a meal,
// a category or a work mode. The day window calls these and then only sets
// its buttons; they work on the data module's tables alone, so they run
// without widgets.
#include <QString>

class DataModule;

namespace zelk::meals {

// The dishes of the meal ("餐别") on the current tab's dish table.
void ShowMealDishes(DataModule& dm, const QString& meal);

// The current tab's foods of one category ("类别").
void ShowCategoryFoods(DataModule& dm, const QString& category);

// Recipe mode on the meal view: the meal's dishes with the foods of the
// current dish ("关联"); the whole day, and the summary, unfiltered. Gives the
// meal whose button shows the view ("全日" for the whole day).
QString ShowRecipeView(DataModule& dm, const QString& view, bool summary);

// Ingredient-list mode on the meal view: the meal's foods; the whole day (the
// whole-day button pressed, the whole-day view or none) unfiltered. True for
// the whole day.
bool ShowIngredientListView(DataModule& dm, const QString& view, const QString& pressedMeal);

}  // namespace zelk::meals
