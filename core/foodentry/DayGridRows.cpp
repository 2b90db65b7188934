/*
 * Moves the day tables between browsing, editing and inserting as the user types and leaves cells.
 * Each function checks the table's state before acting, because a move or cancel at the wrong
 * moment would write or lose a half-typed row. A closed table is passed over without a failure.
 */
#include "core/foodentry/DayGridRows.h"

#include "core/datamodule/DayTables.h"
#include "core/routines/Attempt.h"
#include "core/tables/DayFields.h"
#include "platform/table/Table.h"

namespace zelk {

Result<bool> AppendNewRow(db::Table& table) {
  return attempt([&] {
    if (!table.isOpen() || table.state() == db::State::Insert) return false;
    table.append();
    return true;
  });
}

Outcome DropUntouchedNewRow(db::Table& table) {
  return attempt([&] {
    if (table.isOpen() && table.state() == db::State::Insert && !table.modified()) table.cancel();
  });
}

Outcome WriteTypedName(db::Table& table, int row, const QString& field, const QString& text) {
  return attempt([&] {
    if (!table.isOpen()) return;
    // View rows count from 0 and records from 1. With 5 records, row 5 is the new row during an
    // insert and is otherwise refused below; row 2 is record 3.
    const bool onNewRow = table.state() == db::State::Insert && row == table.recordCount();
    if (!onNewRow) {
      if (row < 0 || row >= table.recordCount()) return;
      // An edit already open on this row is kept; a pending insert is left first, even if the
      // record number matches.
      if (table.state() == db::State::Insert || table.recNo() != row + 1) table.setRecNo(row + 1);
      if (table.state() == db::State::Browse) table.edit();
    }
    table.setValue(field, text.isEmpty() ? QVariant() : QVariant(text));
  });
}

Outcome TakeBackTypedName(db::Table& foods) {
  return attempt([&] {
    if (!foods.isOpen()) return;
    if (foods.state() == db::State::Insert) {
      foods.cancel();
      foods.append();
    } else if (foods.state() == db::State::Edit) {
      foods.cancel();
    }
  });
}

Result<FoodRowText> ReadCurrentFoodRow(db::Table& foods) {
  return attempt([&] {
    FoodRowText row;
    if (!foods.isOpen()) return row;
    row.name = foods.field(dayfields::kName).asString();
    row.amount = foods.field(dayfields::kAmount).asFloat();
    return row;
  });
}

Outcome RestoreEntryPositions(DayTables& day, int dishRow, int foodRow) {
  return attempt([&] {
    db::Table& dishes = day.currentDishes();
    db::Table& foods = day.currentFoods();
    if (foods.isOpen() && foods.state() == db::State::Insert) return;
    // The dish goes first: its move refilters the foods, which would undo a food position set
    // earlier.
    if (dishRow >= 1 && dishes.isOpen() && !dishes.isEmpty()) dishes.setRecNo(dishRow);
    if (foodRow >= 1 && foods.isOpen() && !foods.isEmpty()) foods.setRecNo(foodRow);
  });
}

}  // namespace zelk
