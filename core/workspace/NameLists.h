#pragma once
// The lookup lists of the typed entries (all food names, all dish names) and
// the working food composition table they are read from.
#include <QString>

class TDataModule1;

namespace zelk {

// Builds the working food composition table in Temp_\ from the food data
// carried in the program, sets state().foodTableFile and opens the table as
// DBTable_SWCF. The user foods of a food library file are merged by the food
// library code, which replaces this step when it is present.
void BuildWorkingFoodTable(TDataModule1& dm);

// state().foodNames from the food composition table file (full path): every
// non-empty 食物名称. The table stays open as DBTable_SWCF. A missing file
// leaves the list as it was, a table that will not open leaves it empty.
void LoadFoodNames(TDataModule1& dm, const QString& tableFile);

// state().dishNames from the dish library CYLib\CYBaseM.Dat: every non-empty
// Name. The master table is closed again unless
// state().flags.keepDishMasterOpen asks to keep it, which is then reset.
void LoadDishNames(TDataModule1& dm);

}  // namespace zelk
