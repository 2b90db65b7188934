#pragma once
// Day totals over the day tables: reads the rows of the current view of a
// day (or summary) food table and sums them. Engine errors (db::Error)
// reach the caller.
#include "core/calc/DayTotals.h"
#include "core/routines/Outcome.h"

#include <functional>
#include <vector>

namespace db {
class Table;
}

namespace calc {

// The rows of the table's current view, in view order; the cursor stays
// where it was (a pending edit is posted first, as a move would).
std::vector<DayFoodRow> readDayFoodRows(db::Table& foods);

struct DayTotalsInput {
  DayTotalsInput(db::Table& dishTable, db::Table& foodTable) : dishes(dishTable), foods(foodTable) {}
  db::Table& dishes;                  // the tab's dish table: only whether it has rows
  db::Table& foods;                   // the tab's food table, as filtered
  db::Table* composition = nullptr;   // for the missing-food check (check flag 1)
  bool summaryTab = false;
  TotalsOptions options;
  // Days with data, asked for when the summary's stored day count is unusable.
  std::function<int()> countDaysWithData;
};

// Gives the totals, meal energies and weight. On a day tab the two warnings
// come with them as notices, in the order the rows gave them; on the summary
// tab the totals are divided by the days (summaryDivisor).
zelk::Result<DayTotals> calcDayTotals(const DayTotalsInput& in);

}  // namespace calc
