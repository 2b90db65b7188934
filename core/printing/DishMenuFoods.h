#pragma once
// The extra foods of the dish nutrition menu: the table CYLib\CYPrintEdit.dat
// (component DBTable_CYPE) in the 38-value layout, converted from the
// 28-value layout of older installations when it is opened, and the
// computation of a row's values for its amount from the working food table.
#include "core/routines/Outcome.h"

#include "platform/table/FieldDef.h"

#include <QString>

namespace db {
class Table;
}

namespace zelk {
struct AppContext;
class PrintTables;
class Prompter;
}

namespace zelk::printing {

inline const QString kMenuFoodFolder = QStringLiteral("CYLib\\");
inline const QString kMenuFoodFile = QStringLiteral("CYPrintEdit.dat");

// The table's layout in older installations: Name, 用量, 类别, 关联 and 28
// values in the old order.
db::FieldDefs OldMenuFoodFields();

// Binds DBTable_CYPE to CYLib\CYPrintEdit.dat and opens it: a missing table
// is created, one in the 28-value order is converted first (every row kept,
// each value moved to its nutrient's place). A table that cannot be read
// or converted stays as it was and the failure says so.
Outcome OpenMenuFoods(const QString& appFolder, PrintTables& tables);

// Converts the table file (application-relative folder and name) to the
// 38-value layout when it is in the old one; nothing when it is current.
Outcome ConvertMenuFoodTable(const QString& appFolder, const QString& folder,
                             const QString& fileName);

// Computes the current row of DBTable_CYPE from the food of exactly its name
// for its amount, through a food table of its own bound to the file of the
// working food table, which keeps its filter (the installed table when that
// is unbound). An empty name gives "请输入食物名称".
Outcome ComputeMenuFoodRow(const AppContext& ctx, Prompter& prompter, PrintTables& tables,
                           const db::Table& workingFoods);

// Appends an extra food of the (trimmed) name to DBTable_CYPE and posts it:
// nothing when the table is not open, "请输入食物名称" for an empty name.
Outcome AddMenuFood(PrintTables& tables, const QString& name);

// Posts the extra food being entered, if any, before the menu is read.
Outcome PostMenuFood(PrintTables& tables);

// Closes DBTable_CYPE as the menu window closes.
Outcome CloseMenuFoods(PrintTables& tables);

}  // namespace zelk::printing
