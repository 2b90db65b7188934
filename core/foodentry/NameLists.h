#pragma once
// The in-memory name lists of the typed lookups: the data module's foodNames (every
// food name of the composition table in use, the only source of the pinyin
// match, so a keystroke needs no table access) and the data module's dishNames (every
// dish of the stored dish library). Rebuilt at start and when the food or
// dish library window closes, never while the user types.
#include <QString>

class DataModule;

namespace zelk {

// Opens the food composition table DBTable_SWCF on tableFile (a Windows
// path relative to the application folder, or an absolute one), unfiltered,
// and lists its non-empty 食物名称 in table order, duplicates kept; the
// table stays open. A missing file leaves the list and the table as they
// were (false); a table that does not open leaves the list empty (false).
bool LoadFoodNames(DataModule& dm, const QString& tableFile);

// Lists the non-empty Name of CYLib\CYBaseM.Dat in table order, with the
// library's scroll and rename handlers kept quiet, and puts the dish table
// on the library window's dish record; the table is closed again unless
// `keepMasterOpen` (the food composition editor asks so once). A missing
// file leaves the list as it was (false); one that does not open leaves it
// empty (false).
bool LoadDishNames(DataModule& dm, bool keepMasterOpen = false);

}  // namespace zelk
