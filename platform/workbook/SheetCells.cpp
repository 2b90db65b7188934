#include "platform/workbook/SheetCells.h"

#include "platform/workbook/CellFormat.h"

#include <algorithm>
#include <cmath>

namespace workbook {

CellValue SheetCells::value(int row, int column) const {
  CellValue v = cells_.value(key(row, column));
  if (v.kind == CellValue::Kind::Number && v.text.isEmpty()) v.text = generalNumberText(v.number);
  return v;
}

void SheetCells::set(int row, int column, const CellValue& value) {
  if (row < 1 || row > kMaxRows || column < 1 || column > kMaxColumns) return;
  cells_.insert(key(row, column), value);
  lastRow_ = std::max(lastRow_, row);
  lastColumn_ = std::max(lastColumn_, column);
}

bool parseCellReference(QStringView reference, int* row, int* column) {
  qsizetype i = 0;
  qint64 c = 0;
  while (i < reference.size() && reference[i].isLetter() && reference[i].unicode() < 128) {
    c = c * 26 + (reference[i].toUpper().unicode() - 'A' + 1);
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
    text = QStringLiteral("0.") + QString(-exponent - 1, QLatin1Char('0')) + digits;
  } else if (digits.size() <= exponent + 1) {
    text = digits + QString(exponent + 1 - digits.size(), QLatin1Char('0'));
  } else {
    text = digits.left(exponent + 1) + QLatin1Char('.') + digits.mid(exponent + 1);
  }
  return negative ? QLatin1Char('-') + text : text;
}

}  // namespace workbook
