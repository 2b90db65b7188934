#pragma once
// The cells of one sheet as read from a workbook: for each filled cell its
// kind and the text it shows, numbers as the "General" format shows them.
// Rows and columns count from 1.
#include <QHash>
#include <QString>

namespace workbook {

struct CellValue {
  enum class Kind { Empty, String, Number, Boolean, Error };
  Kind kind = Kind::Empty;
  QString text;
  double number = 0;
};

class SheetCells {
 public:
  SheetCells() = default;
  explicit SheetCells(QString name) : name_(std::move(name)) {}

  const QString& name() const { return name_; }
  // Empty for a cell that holds nothing.
  QString text(int row, int column) const { return value(row, column).text; }
  CellValue value(int row, int column) const;
  int lastRow() const { return lastRow_; }
  int lastColumn() const { return lastColumn_; }
  int cellCount() const { return int(cells_.size()); }

  // A number set without its text shows the "General" text of its value.
  void set(int row, int column, const CellValue& value);

 private:
  static quint64 key(int row, int column) { return (quint64(row) << 20) | quint64(column); }

  QString name_;
  QHash<quint64, CellValue> cells_;
  int lastRow_ = 0;
  int lastColumn_ = 0;
};

// "B12" to row 12, column 2; false for anything else or beyond the sheet.
bool parseCellReference(QStringView reference, int* row, int* column);
QString cellReference(int row, int column);
// A number as the "General" format shows it: up to 15 significant digits,
// no trailing zeros, and very large or small numbers as 1.5E+20, 1E-10.
QString generalNumberText(double value);

}  // namespace workbook
