#pragma once
// Bringing a day back from a workbook laid out as the ingredient-list sheet:
// the sheet's cell texts are read and checked as a whole first (meal
// headers, food names, numeric amounts), and only a sheet without a fault
// is appended to the current day, all its rows at once.
#include "core/routines/Outcome.h"

#include <QString>
#include <QStringList>
#include <functional>
#include <vector>

namespace zelk {
class FoodTables;
class Workspace;
class WorkProgress;
}

namespace dayexport {

// The text a cell of the sheet shows, by row and column from 1.
using CellText = std::function<QString(int row, int column)>;

struct ImportedFood {
  int row = 0;   // in the sheet
  QString meal;  // empty before the first meal header
  QString name;
  double amount = 0;  // in the workspace's weight unit
};

struct ImportedDay {
  QStringList meals;  // one meal row per meal header, in sheet order
  std::vector<ImportedFood> foods;
};

// The meal a cell text heads, or empty: the trimmed text is one of the six
// meal names ("午餐肉" is a food).
QString MealOfHeader(const QString& text);

// Reads rows 3 to lastRow: a meal header starts a meal, a food row has its
// name in column 1 and its amount in column 2, and an empty first cell or
// the total row ends the list. A failure names the first faulty row.
zelk::Result<ImportedDay> ParseDaySheet(const CellText& cell, int lastRow);

// Appends the meals and foods to the current day tab's tables in Working
// (the tables are closed for it and the day is loaded again), computing each
// food known to the composition table for its amount in the workspace's
// weight unit. The workspace settings file is initialised only when it is
// missing. Nothing is appended when any row cannot be. The day's rows read
// and written are told to the progress.
zelk::Outcome AppendDayToCurrentTab(zelk::FoodTables& foods, zelk::Workspace& ws,
                                    const ImportedDay& day, zelk::WorkProgress* progress = nullptr);

inline const QString kImportFailedMessage = QStringLiteral("打开 Excel 文件失败");

}  // namespace dayexport
