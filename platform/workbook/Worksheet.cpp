/*
 * Keeps a sheet's cells in a map sorted by row and column and decides, as calls come in, which
 * cell a value or format belongs to. The value setters go through place(), which turns a position
 * in a merge into its top-left cell; format(), formatRow() and cell() work on the exact position.
 * A new cell starts from its row's format, so formatRow also reaches cells made later.
 */
#include "platform/workbook/Worksheet.h"

#include <QRegularExpression>
#include <cmath>

namespace workbook {

bool parseNumber(const QString& text, double* value) {
  static const QRegularExpression number(
      QStringLiteral("^[+-]?(\\d+(\\.\\d*)?|\\.\\d+)([eE][+-]?\\d+)?$"));
  const QString t = text.trimmed();
  if (t.isEmpty() || !number.match(t).hasMatch()) return false;
  bool ok = false;
  const double v = t.toDouble(&ok);
  // "1e999" fits the pattern but overflows a double, so it is no number and setText keeps it as
  // text.
  if (!ok || !std::isfinite(v)) return false;
  if (value) *value = v;
  return true;
}

// merge() refuses overlaps, so at most one range can match.
const CellRange* Worksheet::mergeAt(int row, int column) const {
  for (const CellRange& m : merges_)
    if (m.contains(row, column)) return &m;
  return nullptr;
}

// Finds or creates the cell that takes a value; null outside the limits. With B2:D3 merged, row 3,
// column 4 gives the cell at row 2, column 2.
Cell* Worksheet::place(int row, int column) {
  if (row < 1 || row > kMaxRows || column < 1 || column > kMaxColumns) return nullptr;
  if (const CellRange* m = mergeAt(row, column)) {
    row = m->firstRow;
    column = m->firstColumn;
  }
  auto it = cells_.find(key(row, column));
  if (it == cells_.end()) {
    Cell fresh;
    if (auto r = rowFormats_.constFind(row); r != rowFormats_.cend()) fresh.format = *r;
    it = cells_.insert(key(row, column), fresh);
  }
  return &*it;
}

void Worksheet::setString(int row, int column, const QString& text, const CellFormat& format) {
  if (Cell* c = place(row, column)) {
    c->value = text;
    c->format.apply(format);
  }
}

void Worksheet::setNumber(int row, int column, double value, const CellFormat& format) {
  if (Cell* c = place(row, column)) {
    // A sheet holds no infinity or NaN; such a value leaves the cell empty.
    if (std::isfinite(value))
      c->value = value;
    else
      c->value = std::monostate();
    c->format.apply(format);
  }
}

// Text made only of blanks is neither a number nor empty, so it is stored as a string.
void Worksheet::setText(int row, int column, const QString& text, const CellFormat& format) {
  double v = 0;
  if (parseNumber(text, &v))
    setNumber(row, column, v, format);
  else if (text.isEmpty()) {
    if (Cell* c = place(row, column)) {
      c->value = std::monostate();
      c->format.apply(format);
    }
  } else
    setString(row, column, text, format);
}

void Worksheet::clearValue(int row, int column) {
  if (Cell* c = place(row, column)) c->value = std::monostate();
}

// Creates a cell for every empty position in the range, so a large range costs memory; formatRow
// does not.
void Worksheet::format(const CellRange& range, const CellFormat& format) {
  if (!range.isValid()) return;
  for (int r = range.firstRow; r <= range.lastRow; ++r)
    for (int c = range.firstColumn; c <= range.lastColumn; ++c) {
      // Formatting goes to the cell itself, also inside a merge.
      auto it = cells_.find(key(r, c));
      if (it == cells_.end()) {
        Cell fresh;
        if (auto f = rowFormats_.constFind(r); f != rowFormats_.cend()) fresh.format = *f;
        it = cells_.insert(key(r, c), fresh);
      }
      it->format.apply(format);
    }
}

void Worksheet::formatRow(int row, const CellFormat& format) {
  if (row < 1 || row > kMaxRows) return;
  rowFormats_[row].apply(format);
  // Columns start at 1, so key(row, 0) lies just before the row's first cell. Row 2 has keys from
  // 2097152, and row 3 begins at 3145728.
  for (auto it = cells_.lowerBound(key(row, 0)); it != cells_.end() && rowOf(it.key()) == row; ++it)
    it->format.apply(format);
}

bool Worksheet::merge(const CellRange& range) {
  if (!range.isValid() || range.isSingleCell()) return false;
  // Checked before anything changes, so a refused merge leaves the sheet as it was.
  for (const CellRange& m : merges_)
    if (m.intersects(range)) return false;
  Cell* topLeft = nullptr;
  {
    auto it = cells_.find(key(range.firstRow, range.firstColumn));
    if (it == cells_.end()) {
      Cell fresh;
      if (auto f = rowFormats_.constFind(range.firstRow); f != rowFormats_.cend())
        fresh.format = *f;
      it = cells_.insert(key(range.firstRow, range.firstColumn), fresh);
    }
    topLeft = &*it;
  }
  for (int r = range.firstRow; r <= range.lastRow; ++r)
    for (int c = range.firstColumn; c <= range.lastColumn; ++c) {
      if (r == range.firstRow && c == range.firstColumn) continue;
      auto it = cells_.find(key(r, c));
      if (it == cells_.end() || it->isEmpty()) continue;
      // With A1 empty, B1 "x" and C1 5, A1 takes "x" and the other two are emptied. Only values
      // move; each cell keeps its format.
      if (topLeft->isEmpty()) topLeft->value = it->value;
      it->value = std::monostate();
    }
  merges_.append(range);
  return true;
}

void Worksheet::setColumnWidth(int firstColumn, int lastColumn, double width) {
  if (firstColumn < 1 || lastColumn < firstColumn || lastColumn > kMaxColumns || width < 0) return;
  for (int c = firstColumn; c <= lastColumn; ++c) widths_[c] = width;
}

const Cell* Worksheet::cell(int row, int column) const {
  auto it = cells_.constFind(key(row, column));
  return it == cells_.cend() ? nullptr : &*it;
}

}  // namespace workbook
