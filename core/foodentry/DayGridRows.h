#pragma once
// The row work the day grids' typing and focus ask for: a new row to type
// into, an untouched new row dropped, a typed name taken back, the current
// food row read, the positions put back after an entry. An error of the
// table engine is their failure.
#include "core/routines/Outcome.h"

#include <QString>

namespace db {
class Table;
}

namespace zelk {

class DayTables;

// A new row at the end of the table to type into; false when the table is
// closed or is taking a new row already.
Result<bool> AppendNewRow(db::Table& table);

// A new row that was never typed into goes again.
Outcome DropUntouchedNewRow(db::Table& table);

// The name typed into a grid's name cell, written onto its row (view row
// `row`; the one after the last is the new row being entered), which goes
// into edit for it; an empty text writes none. A row outside the view is
// left alone.
Outcome WriteTypedName(db::Table& table, int row, const QString& field, const QString& text);

// A name no food was found for never stays on its row: a new row is given
// again untouched, an existing one keeps its food.
Outcome TakeBackTypedName(db::Table& foods);

struct FoodRowText {
  QString name;
  double amount = 0.0;  // 用量
};
// The current food row's name and amount; none when the table is closed.
Result<FoodRowText> ReadCurrentFoodRow(db::Table& foods);

// After an entry into the day: the current tab's dish and food tables back
// on the given rows (1-based; below 1, or a table closed or empty, stays).
// A food row still unwritten keeps its text for another try: any move, also
// the dish table's, which refilters the foods, would write it without a meal.
Outcome RestoreEntryPositions(DayTables& day, int dishRow, int foodRow);

}  // namespace zelk
