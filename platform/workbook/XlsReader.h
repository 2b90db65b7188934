#pragma once
// Reads the cells of a legacy Excel 97-2003 workbook (.xls, BIFF in a
// compound file) with FreeXL, loaded when the first such workbook is read:
// the sheet names and every sheet's cells as the .xlsx reader gives them.
#include "platform/workbook/SheetCells.h"

#include <QString>
#include <QStringList>

#include <optional>
#include <vector>

namespace workbook {

struct XlsBook {
  QStringList names;
  std::vector<SheetCells> sheets;
};

enum class XlsError { None, NoLibrary, Damaged };

// The whole workbook, or the reason it could not be read.
std::optional<XlsBook> readXlsWorkbook(const QString& path, XlsError* error);

}  // namespace workbook
