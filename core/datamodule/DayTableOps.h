#pragma once
// Shared operations on the data module's tables: the table-open routine,
// the meal and dish filters of the day, the meal's pseudo-dish, entering a
// library dish into a meal with scaling, recomputing all food rows, copying
// a meal into the scratch tables, and the small list tables. The current
// meal is the context's meal ("全日" for the whole day), the
// work mode the context's workMode.
//
// Engine errors (db::Error) reach the caller unless a routine says it
// swallows them; busy flags, frozen grids and progress bars are restored on
// every exit path.
#include "core/routines/Outcome.h"
#include "core/tables/DayFields.h"

#include <QString>

class DataModule;
class DishLibraryTables;

namespace db {
class Table;
}

namespace zelk {

class DayTables;
class FoodTables;
class ProgressView;

using dayfields::kWholeDay;

// Closes the table and binds it to folder and file; false when the file does
// not exist. With `empty` the table is emptied first (an engine error while
// emptying reaches the caller). Then opens it: false when that fails.
bool OpenTableFile(db::Table& table, const QString& folder, const QString& fileName, bool empty);

// Day foods on the current view: recipe mode on the current dish's link,
// ingredient-list mode on the current meal (all rows for the whole day).
void FilterFoodRows(DayTables& day);
// Filters the dish and food tables of the current day (or the summary) for
// the current meal view and moves them to the given rows (1-based; below 1
// keeps the position the filter leaves).
void RefilterDayTables(DayTables& day, int dishRow, int foodRow);
// Switches off the filters of the current tab's dish and food tables.
void UnfilterDayTables(DayTables& day);
void FilterFoodsByMeal(DayTables& day, const QString& meal);

// Appends the meal's pseudo-dish ("<meal>食谱", "<meal>食谱**" in
// ingredient-list mode, there only once per meal) when the current food row
// has no meal; true when it appended one (then the current dish row). Sets
// the results-switch flag; the caller clears it.
bool AddMealRecipeRow(DayTables& day);
// Adds to the counter the dish rows of the current view named `name`; true
// when there is one. The cursor does not move.
bool CountDishesNamed(DayTables& day, const QString& name, int& counter);

// Enters the library dish of that name into the current meal: mode "1"
// replaces the current dish row, mode "2" appends one (reusing a nameless
// current row). Each ingredient is scaled by `factor`; factor 0 scales the
// dish to [CYBase] CYZL grams (default 100). A dish that is missing, or whose
// total is 0 when it is to be scaled to CYZL, leaves the day unchanged and
// gives the message; ok when the dish was entered.
Outcome AddLibraryDishToMeal(DataModule& dm, const QString& dishName, const QString& mode,
                             ProgressView* bar, double factor);
// Fills the current day food row from the current library ingredient row
// when that row carries the link: the values scaled by the factor and
// rounded per nutrient; a value the ingredient lacks is cleared. The caller
// holds the bulk-write flag, so the amount change is not recomputed.
void CopyIngredientToDay(DataModule& dm, const QString& link, double factor);

// Recomputes every food row of the current day, the food filter off during
// the loop; only the last row refreshes the results.
void RecalcDayFoods(DataModule& dm, ProgressView* bar);
// Recomputes every food row of the current day (unfiltered) or of the
// summary, without per-row refreshes.
void RecalcWorkspaceFoods(DataModule& dm, ProgressView* bar);
// Deletes the settings file of every day workspace whose food table is
// empty, then binds the current tab again.
void DropEmptyWorkspaceInis(DataModule& dm);
// Copies the meal's dishes, each with the food rows of its link, from the
// given tables into the scratch tables DBSave_MCY and DBSave_CY.
void CopyMealToSaveTables(DataModule& dm, const QString& meal, db::Table& dishes,
                          db::Table& foods);

// CYLib\CYBaseM.Dat and CYBaseS.Dat into DBTable_CyBaseM / DBTable_CyBaseS; a
// table that does not open is left closed. True when both are open.
bool OpenStoredDishLibrary(DishLibraryTables& library);
// SdbFile\UserCYName.Dat into DBTable_CYName, unfiltered, created when
// missing; left closed when it does not open.
bool OpenDishNameIndex(FoodTables& foods);
// Empties and opens the candidate list SdbFile\ListCx.dat; a list that cannot
// be emptied or opened is left closed (it never shows stale candidates).
bool ResetQueryList(FoodTables& foods);

// Decimals of nutrient k (0..37) in dish totals and in ingredients copied
// into a day: 0, 1 or 2.
int DishValueDecimals(int k);

}  // namespace zelk
