#pragma once
// The three tables of a dish library as they come out of a library file:
// which layout each is in (the current one, the 28-value layout of older
// versions, the older text table, the v2.5 series that is no longer read),
// and the row-by-row copy of any readable layout into fresh tables of the
// current one. Field names are matched regardless of letter case.
#include "platform/table/FieldDef.h"

#include <QString>

namespace db {
class Table;
}

namespace zelk::dishes {

enum class TableKind { Master, Ingredients, Texts };

enum class TableLayoutKind {
  Current,  // the layouts this version creates
  Old28,    // 28 nutrients in the old order (dish and ingredient tables)
  OldText,  // the text table without Field_辅料
  V25,      // no y28: the v2.5 series, refused
  Unknown,  // not a dish library table, or fields of the wrong type
};

// The layout of a table of that kind from its field definitions.
TableLayoutKind ClassifyDishTable(TableKind kind, const db::FieldDefs& fields);

// Appends every row of `from` (Current, Old28 or OldText) to `to`, which is
// open in the current layout (the conversion layout for texts is accepted
// too). Dish rows without Name are left out; the search mark of dish rows is
// never taken. Old nutrient orders are moved nutrient by nutrient, for
// ingredient rows as for dish rows; a field the source lacks stays empty.
// The number fields of `from` were found to hold numbers
// (numberFieldsHoldNumbers). Engine errors reach the caller. True when
// every row of `from` went over with its values as stored (a table this
// version wrote), so that `to` holds the same values as `from`.
bool CopyDishRows(TableKind kind, TableLayoutKind layout, db::Table& from, db::Table& to);

// The file names of the three tables in a library folder.
QString TableFileName(TableKind kind);  // "CYBaseM.dat", "CYBaseS.dat", "CYBaseT.dat"

}  // namespace zelk::dishes
