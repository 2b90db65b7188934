#pragma once
// A cell of an exported sheet as a plain value and a merged range of cells,
// shared by the day workbook and the dish library export. Rows and columns
// count from 1.
#include <QString>

namespace dayexport {

// How a cell's value is stored.
enum class ValueKind {
  Text,       // user text: always a string cell
  FieldText,  // a field's text: a number cell when it reads as a number
  Number,
};

struct SheetCell {
  int row = 1;
  int column = 1;
  ValueKind kind = ValueKind::Text;
  QString text;
  double number = 0;
};

struct Span {
  int firstRow = 1;
  int firstColumn = 1;
  int lastRow = 1;
  int lastColumn = 1;
  bool operator==(const Span&) const = default;
};

}  // namespace dayexport
