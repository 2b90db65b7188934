/*
 * Merges cell formats, turns them into keys, and checks ranges of cells against the sheet's limits
 * and each other.
 */
#include "platform/workbook/CellFormat.h"

#include <QStringList>

namespace workbook {

namespace {

template <class T>
void take(std::optional<T>& mine, const std::optional<T>& theirs) {
  // An unset property leaves this one as it is, so applying a format can't return a property to
  // the default.
  if (theirs) mine = theirs;
}

}  // namespace

void CellFormat::apply(const CellFormat& other) {
  take(bold, other.bold);
  take(fill, other.fill);
  take(border, other.border);
  take(horizontal, other.horizontal);
  take(vertical, other.vertical);
  take(numberFormat, other.numberFormat);
  take(fontSize, other.fontSize);
  take(fontName, other.fontName);
  take(wrap, other.wrap);
}

bool CellFormat::isEmpty() const { return *this == CellFormat(); }

QString CellFormat::key() const {
  QStringList parts;
  parts << (bold ? QString::number(*bold) : QString());
  parts << (fill ? fill->name() : QString());
  parts << (border ? QString::number(int(*border)) : QString());
  parts << (horizontal ? QString::number(int(*horizontal)) : QString());
  parts << (vertical ? QString::number(int(*vertical)) : QString());
  // The prefix keeps a format set to the empty text apart from an unset one, whose part is empty;
  // fontName needs the same.
  parts << (numberFormat ? QStringLiteral("n") + *numberFormat : QString());
  parts << (fontSize ? QString::number(*fontSize) : QString());
  parts << (fontName ? QStringLiteral("f") + *fontName : QString());
  parts << (wrap ? QString::number(*wrap) : QString());
  return parts.join(QChar(0x1f));
}

bool CellRange::isValid() const {
  return firstRow >= 1 && firstColumn >= 1 && lastRow >= firstRow && lastColumn >= firstColumn &&
         lastRow <= kMaxRows && lastColumn <= kMaxColumns;
}

// Corners are included, so rows 1 to 3 and 3 to 5 overlap at row 3.
bool CellRange::intersects(const CellRange& other) const {
  return firstRow <= other.lastRow && other.firstRow <= lastRow &&
         firstColumn <= other.lastColumn && other.firstColumn <= lastColumn;
}

}  // namespace workbook
