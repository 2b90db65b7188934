#pragma once
// Reads the cell values of an .xlsx workbook: the sheet names, the active
// sheet, shared and inline strings, numbers as the "General" format shows
// them, booleans and error values; formulas give their stored result.
// Formats are not read. A legacy Excel 97-2003 workbook (.xls) is read
// through FreeXL (XlsReader.h) into the same cells; without that library it
// is refused with its own error.
#include "platform/workbook/SheetCells.h"
#include "platform/workbook/XlsReader.h"

#include <QStringList>
#include <optional>

namespace workbook {

class WorkbookReader {
 public:
  enum class Error { None, Missing, LegacyXls, NotXlsx, Damaged };

  // Reads the workbook's sheet list and shared strings.
  bool open(const QString& path);
  Error error() const { return error_; }
  const QString& errorString() const { return errorString_; }

  QStringList sheetNames() const { return names_; }
  // Index into sheetNames of the sheet shown when the workbook opens.
  int activeSheet() const { return active_; }

  std::optional<SheetCells> readSheet(int index);
  std::optional<SheetCells> readActiveSheet() { return readSheet(active_); }

 private:
  bool fail(Error error);

  QString path_;
  QStringList names_;
  QStringList parts_;    // the sheet files inside the archive
  QStringList strings_;  // the shared strings
  std::optional<XlsBook> xls_;  // a legacy workbook, read whole
  int active_ = 0;
  Error error_ = Error::None;
  QString errorString_;
};

}  // namespace workbook
