#pragma once
// The in-memory name lists of the typed lookups: the food group's names (every
// food name of the composition table in use, the only source of the pinyin
// match, so a keystroke needs no table access) and the dish library group's
// dishNames (every dish of the stored dish library). Rebuilt when the food
// or dish library window closes; the start puts their reading off until the
// first lookup asks for them, and after that they are never read while the
// user types.
#include "core/datamodule/NameList.h"

#include <QString>

class DishLibraryTables;

namespace db {
class Session;
}

namespace zelk {

class FoodTables;

// Opens the food composition table DBTable_SWCF on tableFile (a Windows
// path relative to the application folder, or an absolute one), unfiltered,
// and lists its non-empty 食物名称 in table order, duplicates kept; the
// table stays open. A missing file leaves the list and the table as they
// were (false); a table that does not open leaves the list empty (false).
bool LoadFoodNames(FoodTables& foods, const QString& tableFile);

// Lists the non-empty Name of CYLib\CYBaseM.Dat in table order, with the
// library's scroll and rename handlers kept quiet, and puts the dish table
// on the library window's dish record; the table is closed again unless
// `keepMasterOpen` (the food composition editor asks so once). A missing
// file leaves the list as it was (false); one that does not open leaves it
// empty (false).
bool LoadDishNames(DishLibraryTables& library, bool keepMasterOpen = false);

// The start's readings: the same lists, read from a table of their own when
// a lookup first asks for them (the data module's tables are not touched).
// The food list is that of tableFile as it is then; a file that is missing
// or does not open by then gives an empty list. The food table is read under
// `session`, the dish table under the library's context's.
void LoadFoodNamesWhenNeeded(FoodTables& foods, db::Session& session, const QString& tableFile);
void LoadDishNamesWhenNeeded(DishLibraryTables& library);

}  // namespace zelk
