#pragma once
// The cells of one sheet as read from a workbook: for each filled cell its
// kind and the text it shows, numbers as the "General" format shows them.
// Rows and columns count from 1.
#include <QString>

#include <unordered_map>
#include <vector>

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
  // A copy or a move forgets the row set last, which is the other's.
  SheetCells(const SheetCells& other)
      : name_(other.name_), rows_(other.rows_), lastRow_(other.lastRow_), lastColumn_(other.lastColumn_) {}
  SheetCells(SheetCells&& other) noexcept
      : name_(std::move(other.name_)), rows_(std::move(other.rows_)), lastRow_(other.lastRow_),
        lastColumn_(other.lastColumn_) {
    other.last_ = nullptr;
  }
  SheetCells& operator=(SheetCells other) noexcept {
    std::swap(name_, other.name_);
    std::swap(rows_, other.rows_);
    lastRow_ = other.lastRow_;
    lastColumn_ = other.lastColumn_;
    last_ = nullptr;
    other.last_ = nullptr;
    return *this;
  }

  const QString& name() const { return name_; }
  // Empty for a cell that holds nothing.
  QString text(int row, int column) const { return value(row, column).text; }
  CellValue value(int row, int column) const;
  int lastRow() const { return lastRow_; }
  int lastColumn() const { return lastColumn_; }
  int cellCount() const;

  // A number set without its text shows the "General" text of its value.
  void set(int row, int column, const CellValue& value);

 private:
  // The filled cells of a row by column. Cells come in column order from
  // the files we read; one set out of order (or again) sorts the row when
  // it is next read, the last value of a column kept.
  struct Row {
    std::vector<std::pair<int, CellValue>> cells;
    bool sorted = true;
  };
  const Row* row(int row) const;

  QString name_;
  mutable std::unordered_map<int, Row> rows_;
  Row* last_ = nullptr;  // the row set last
  int lastSet_ = 0;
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
