#pragma once
// One sheet of a workbook being written, held in memory until the workbook
// is saved, so that cells can be formatted after their values are written,
// as the exports lay their sheets out. Text is stored as a string cell and
// never as a formula; setText turns a text that reads as a number into a
// number cell. Rows and columns count from 1.
#include "platform/workbook/CellFormat.h"

#include <QHash>
#include <QList>
#include <QMap>
#include <QString>
#include <variant>

namespace workbook {

struct Cell {
  std::variant<std::monostate, QString, double> value;
  CellFormat format;

  bool isEmpty() const { return std::holds_alternative<std::monostate>(value); }
  bool isString() const { return std::holds_alternative<QString>(value); }
  bool isNumber() const { return std::holds_alternative<double>(value); }
};

class Worksheet {
 public:
  explicit Worksheet(QString name) : name_(std::move(name)) {}

  const QString& name() const { return name_; }

  // A value written into a merged range goes to the range's top-left cell,
  // the one the sheet shows. Cells outside the sheet's limits are ignored.
  void setString(int row, int column, const QString& text, const CellFormat& format = {});
  void setNumber(int row, int column, double value, const CellFormat& format = {});
  // A number when the whole text (blanks around it aside) is a decimal
  // number, otherwise the text as a string; an empty text empties the cell.
  void setText(int row, int column, const QString& text, const CellFormat& format = {});
  void clearValue(int row, int column);

  // Sets the given properties on every cell of the range, empty ones too.
  void format(const CellRange& range, const CellFormat& format);
  // The whole row: its cells now and the cells written into it later.
  void formatRow(int row, const CellFormat& format);
  // Merges the range; its value is the top-left cell's, or, when that one is
  // empty, the first value found in the range (row by row). False for an
  // invalid range or one that overlaps a merge already made.
  bool merge(const CellRange& range);
  void setColumnWidth(int column, double width) { setColumnWidth(column, column, width); }
  void setColumnWidth(int firstColumn, int lastColumn, double width);

  const Cell* cell(int row, int column) const;
  const QMap<quint64, Cell>& cells() const { return cells_; }
  const QList<CellRange>& merges() const { return merges_; }
  const QMap<int, double>& columnWidths() const { return widths_; }
  const QMap<int, CellFormat>& rowFormats() const { return rowFormats_; }

  static quint64 key(int row, int column) { return (quint64(row) << 20) | quint64(column); }
  static int rowOf(quint64 key) { return int(key >> 20); }
  static int columnOf(quint64 key) { return int(key & 0xFFFFF); }

 private:
  Cell* place(int row, int column);
  const CellRange* mergeAt(int row, int column) const;

  QString name_;
  QMap<quint64, Cell> cells_;
  QList<CellRange> merges_;
  QMap<int, double> widths_;
  QMap<int, CellFormat> rowFormats_;
};

// The number a text stands for, when it is a plain decimal number such as
// "12", "-0.5" or "1.2E3" with nothing else but blanks around it.
bool parseNumber(const QString& text, double* value);

}  // namespace workbook
