#pragma once
// The rows of one day held in memory: read from a dish and food table pair
// (older food layouts converted to the current fields), put into meal order
// and written to another pair. Saving, re-sorting, opening and the summary
// all move days through this, so each sees one consistent copy and nothing
// of a target is touched before the whole source has been read.
//
// Reading and writing let the engine's db::Error through. Each reads and
// writes a row at a time and tells the progress of it (when one is given).
#include "core/tables/Nutrients.h"

#include <QString>
#include <QStringList>
#include <QVariantMap>
#include <vector>

namespace db {
class Table;
}

namespace zelk {

class WorkProgress;

// 早餐, 午餐, 晚餐, 早加餐, 午加餐, 晚加餐.
const QStringList& MealOrder();
// "加餐" of older files is the midday extra meal.
QString CurrentMealName(const QString& meal);

struct DayRows {
  // Field name -> value; null and empty values are left out.
  std::vector<QVariantMap> dishes;
  std::vector<QVariantMap> foods;
  bool empty() const { return dishes.empty() && foods.empty(); }
};

// Reads every row of an open dish table and an open food table. A food
// table without Y38 has the 28 values of older files and is converted; its
// rows and every dish row get "加餐" read as "午加餐". Food rows without a
// name or a meal are left out (they were never entered).
DayRows ReadDayRows(db::Table& dishes, db::Table& foods, WorkProgress* progress = nullptr);
// The same from files; a missing dish or food file reads as no rows.
DayRows ReadDayFiles(const QString& folder, const QString& dishFile, const QString& foodFile,
                     WorkProgress* progress = nullptr);

// Bounds of the numbers a day row may hold: an amount (grams for all
// diners; the amount entry itself stops at 1e9) and a nutrient value (per
// diner, in any energy unit); those of the nutrient value check.
inline constexpr double kMaxDayAmount = nutrients::kMaxAmount;
inline constexpr double kMaxDayNutrient = nutrients::kMaxAmountValue;
// The field holding a day row's amount.
bool IsAmountField(const QString& field);
// True when every number of the rows passes the nutrient value check: an
// amount or a nutrient value for an amount, finite, not negative, within
// the bounds.
bool DayValuesAreSane(const DayRows& rows);
// ReadDayRows for tables from outside (a restored day or week file):
// db::Error when a number field of a table holds text or a blob, or a value
// of the rows is not sane.
DayRows ReadCheckedDayRows(db::Table& dishes, db::Table& foods, WorkProgress* progress = nullptr);

// The day in meal order, or only one meal of it (kind a meal name; "当日" or
// "全日" for all): each meal's dishes in their order, each followed by the
// food rows of its link, then the meal's foods whose dish is missing. A link
// two dishes share brings its foods once. Foods of no known meal come last.
// In label mode ("全日" as the only meal) the day keeps its dish order.
DayRows SortDayByMeal(const DayRows& day, const QString& kind, bool labelMode);

// Appends the rows to open tables, posting each: the fields the target has.
void AppendDayRows(db::Table& dishes, db::Table& foods, const DayRows& rows,
                   WorkProgress* progress = nullptr);
// Writes the rows into the files; the tables are closed afterwards. A
// scratch pair is made anew with the scratch layouts (a file some table
// holds open is emptied instead), and the native path of its food table
// is returned when that table was made anew: it then holds the rows' foods
// as a workspace pair would, and can be given as foodCopy for one (see
// WorkspaceRewrite::stageDay). A workspace pair (not scratch) is written as
// new files renamed over the old ones (WorkspaceRewrite), so it must not be
// open; it returns an empty text.
QString WriteDayFiles(const QString& folder, const QString& dishFile, const QString& foodFile,
                      const DayRows& rows, bool scratch, WorkProgress* progress = nullptr,
                      const QString& foodCopy = QString());

}  // namespace zelk
