/*
 * Keeps a sheet's cells in rows found by number, and converts cell references to positions and
 * back and numbers to text. set appends to a row and only marks it when columns come out of order;
 * row, which value and cellCount go through, sorts it before it is read. A const read may
 * therefore change a row, so two threads can't read one sheet without a lock of their own.
 */
#include "platform/workbook/SheetCells.h"

#include "platform/workbook/CellFormat.h"

#include <algorithm>
#include <cmath>

namespace workbook {

const SheetCells::Row* SheetCells::row(int row) const {
  const auto it = rows_.find(row);
  if (it == rows_.end()) return nullptr;
  Row& r = it->second;
  if (!r.sorted) {
    // The sort must be stable, as the last of equal columns wins below: B=1, A=2, B=3 sorts to
    // A=2, B=1, B=3 and leaves A=2, B=3.
    std::stable_sort(r.cells.begin(), r.cells.end(),
                     [](const auto& a, const auto& b) { return a.first < b.first; });
    // Of a column set twice, its last value.
    std::vector<std::pair<int, CellValue>> kept;
    kept.reserve(r.cells.size());
    for (auto& cell : r.cells) {
      if (!kept.empty() && kept.back().first == cell.first) kept.back() = std::move(cell);
      else kept.push_back(std::move(cell));
    }
    r.cells = std::move(kept);
    r.sorted = true;
  }
  return &r;
}

CellValue SheetCells::value(int row, int column) const {
  const Row* r = this->row(row);
  if (!r) return {};
  const auto it = std::lower_bound(r->cells.begin(), r->cells.end(), column,
                                   [](const auto& cell, int c) { return cell.first < c; });
  if (it == r->cells.end() || it->first != column) return {};
  CellValue v = it->second;
  // The text goes into the copy only; the stored cell stays without it and gets it anew at each
  // read.
  if (v.kind == CellValue::Kind::Number && v.text.isEmpty()) v.text = generalNumberText(v.number);
  return v;
}

int SheetCells::cellCount() const {
  qsizetype n = 0;
  for (const auto& [number, r] : rows_) n += this->row(number)->cells.size();
  return int(n);
}

void SheetCells::set(int row, int column, const CellValue& value) {
  if (row < 1 || row > kMaxRows || column < 1 || column > kMaxColumns) return;
  if (!last_ || lastSet_ != row) {
    // References to elements of an unordered_map outlive a rehash, so last_ holds while other rows
    // are added.
    last_ = &rows_[row];
    lastSet_ = row;
  }
  auto& cells = last_->cells;
  if (!cells.empty() && cells.back().first >= column) {
    if (cells.back().first == column) {
      cells.back().second = value;
      return;
    }
    last_->sorted = false;
  }
  cells.emplace_back(column, value);
  lastRow_ = std::max(lastRow_, row);
  lastColumn_ = std::max(lastColumn_, column);
}

bool parseCellReference(QStringView reference, int* row, int* column) {
  qsizetype i = 0;
  qint64 c = 0;
  while (i < reference.size() && reference[i].isLetter() && reference[i].unicode() < 128) {
    c = c * 26 + (reference[i].toUpper().unicode() - 'A' + 1);
    // Letters are digits from 1 to 26, so "AB" is 1 * 26 + 2 = 28. Checking at each letter keeps a
    // long run from overflowing.
    if (c > kMaxColumns) return false;
    ++i;
  }
  if (i == 0 || i == reference.size()) return false;
  qint64 r = 0;
  for (qsizetype j = i; j < reference.size(); ++j) {
    const QChar ch = reference[j];
    if (ch < QLatin1Char('0') || ch > QLatin1Char('9')) return false;
    r = r * 10 + (ch.unicode() - '0');
    if (r > kMaxRows) return false;
  }
  if (r < 1 || reference[i] == QLatin1Char('0')) return false;
  if (row) *row = int(r);
  if (column) *column = int(c);
  return true;
}

QString cellReference(int row, int column) {
  QString letters;
  // The c - 1 is there because no letter stands for 0: 28 gives 27 % 26 = 1, "B", then 27 / 26 =
  // 1, "A".
  for (int c = column; c > 0; c = (c - 1) / 26)
    letters.prepend(QChar(u'A' + (c - 1) % 26));
  return letters + QString::number(row);
}

QString generalNumberText(double value) {
  if (!std::isfinite(value)) return QString();
  if (value == 0) return QStringLiteral("0");
  // Fifteen significant digits, then the digits and exponent are laid out
  // the way the spreadsheet program shows a General cell.
  const QString scientific = QString::number(value, 'e', 14);  // -d.ddddddddddddddde+XX
  const qsizetype e = scientific.indexOf(QLatin1Char('e'));
  const bool negative = scientific.startsWith(QLatin1Char('-'));
  QString digits = scientific.left(e).remove(QLatin1Char('-')).remove(QLatin1Char('.'));
  const int exponent = scientific.mid(e + 1).toInt();
  while (digits.size() > 1 && digits.endsWith(QLatin1Char('0'))) digits.chop(1);
  QString text;
  if (exponent >= 15 || exponent <= -10) {
    text = digits.left(1);
    if (digits.size() > 1) text += QLatin1Char('.') + digits.mid(1);
    text += QStringLiteral("E%1%2").arg(exponent < 0 ? QLatin1Char('-') : QLatin1Char('+'))
                .arg(std::abs(exponent), 2, 10, QLatin1Char('0'));
  } else if (exponent < 0) {
    // 0.05 has digits "5" and exponent -2: one zero goes between the point and the 5.
    text = QStringLiteral("0.") + QString(-exponent - 1, QLatin1Char('0')) + digits;
  } else if (digits.size() <= exponent + 1) {
    // 1200 has digits "12" and exponent 3, so 3 + 1 - 2 = 2 zeros are put back.
    text = digits + QString(exponent + 1 - digits.size(), QLatin1Char('0'));
  } else {
    text = digits.left(exponent + 1) + QLatin1Char('.') + digits.mid(exponent + 1);
  }
  return negative ? QLatin1Char('-') + text : text;
}

}  // namespace workbook
