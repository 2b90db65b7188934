#pragma once
// What a cell looks like: each property is either set or left as the
// sheet's default, and formatting a cell sets only the properties given, the
// way setting one property of a range in the spreadsheet program does.
// Rows and columns count from 1, as the sheet shows them.
#include <QColor>
#include <QString>
#include <optional>

namespace workbook {

enum class HAlign { General, Left, Center, Right };
enum class VAlign { Bottom, Center, Top };
enum class Border { None, Thin };

struct CellFormat {
  std::optional<bool> bold;
  std::optional<QColor> fill;            // a solid fill
  std::optional<Border> border;          // all four sides
  std::optional<HAlign> horizontal;
  std::optional<VAlign> vertical;
  std::optional<QString> numberFormat;   // "0.0", "0.00", "@" ...
  std::optional<double> fontSize;        // points
  std::optional<QString> fontName;
  std::optional<bool> wrap;

  // For building a format in one expression:
  // CellFormat().setBold().setFill(paleYellow).
  CellFormat& setBold(bool on = true) { bold = on; return *this; }
  CellFormat& setFill(const QColor& c) { fill = c; return *this; }
  CellFormat& setBorder(Border b = Border::Thin) { border = b; return *this; }
  CellFormat& setHorizontal(HAlign a) { horizontal = a; return *this; }
  CellFormat& setVertical(VAlign a) { vertical = a; return *this; }
  CellFormat& setNumberFormat(const QString& f) { numberFormat = f; return *this; }
  CellFormat& setFontSize(double points) { fontSize = points; return *this; }
  CellFormat& setFontName(const QString& name) { fontName = name; return *this; }
  CellFormat& setWrap(bool on = true) { wrap = on; return *this; }

  // The properties that other sets replace those of this one.
  void apply(const CellFormat& other);
  bool isEmpty() const;
  // Equal formats give equal keys.
  QString key() const;

  bool operator==(const CellFormat&) const = default;
};

// A rectangle of cells, both corners included.
struct CellRange {
  int firstRow = 1;
  int firstColumn = 1;
  int lastRow = 1;
  int lastColumn = 1;

  static CellRange cell(int row, int column) { return {row, column, row, column}; }
  static CellRange rowSpan(int row, int firstColumn, int lastColumn) {
    return {row, firstColumn, row, lastColumn};
  }
  static CellRange columnSpan(int column, int firstRow, int lastRow) {
    return {firstRow, column, lastRow, column};
  }
  bool isValid() const;
  bool contains(int row, int column) const {
    return row >= firstRow && row <= lastRow && column >= firstColumn && column <= lastColumn;
  }
  bool intersects(const CellRange& other) const;
  bool isSingleCell() const { return firstRow == lastRow && firstColumn == lastColumn; }

  bool operator==(const CellRange&) const = default;
};

// The sheet's limits.
constexpr int kMaxRows = 1048576;
constexpr int kMaxColumns = 16384;

}  // namespace workbook
