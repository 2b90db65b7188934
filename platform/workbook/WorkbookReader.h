#pragma once
// Reads the cell values of an .xlsx workbook: the sheet names, the active
// sheet, shared and inline strings, numbers as the "General" format shows
// them, booleans and error values; formulas give their stored result.
// Formats are not read. A legacy Excel 97-2003 workbook (.xls) is read
// through FreeXL (XlsReader.h) into the same cells; without that library it
// is refused with its own error.
//
// A sheet is parsed as it is inflated (SheetXml.h): one beyond the limits
// the caller gives is refused as soon as it passes them.
#include "platform/workbook/SheetCells.h"
#include "platform/workbook/SheetXml.h"
#include "platform/workbook/XlsReader.h"

#include <QStringList>
#include <functional>
#include <optional>

namespace workbook {

class WorkbookReader {
 public:
  // TooManyRows and TooManyCells: the sheet went past the limits it was
  // read with.
  enum class Error { None, Missing, LegacyXls, NotXlsx, Damaged, TooManyRows, TooManyCells };

  // Reads the workbook's sheet list and shared strings.
  bool open(const QString& path);
  Error error() const { return error_; }
  const QString& errorString() const { return errorString_; }

  QStringList sheetNames() const { return names_; }
  // Index into sheetNames of the sheet shown when the workbook opens.
  int activeSheet() const { return active_; }

  std::optional<SheetCells> readSheet(int index, const SheetLimits& limits = {});
  std::optional<SheetCells> readActiveSheet(const SheetLimits& limits = {}) {
    return readSheet(active_, limits);
  }

  // Heard as a part is inflated (the shared strings, then a sheet): the
  // bytes inflated so far of the size the part declares.
  std::function<void(qint64 done, qint64 total)> progress;
  // Of the last part read: the bytes inflated and the rows holding a cell
  // that were parsed (a read refused early stopped there).
  qint64 bytesInflated() const { return bytesInflated_; }
  qint64 rowsRead() const { return rowsRead_; }

 private:
  bool fail(Error error);
  void tell(qint64 total);

  QString path_;
  QStringList names_;
  QStringList parts_;    // the sheet files inside the archive
  QStringList strings_;  // the shared strings
  std::optional<XlsBook> xls_;  // a legacy workbook, read whole
  int active_ = 0;
  qint64 bytesInflated_ = 0;
  qint64 rowsRead_ = 0;
  Error error_ = Error::None;
  QString errorString_;
};

}  // namespace workbook
