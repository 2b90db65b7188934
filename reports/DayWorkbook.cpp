/*
 * Turns laid-out day sheets into workbook sheets and saves them. SaveDayWorkbook creates the
 * writer, lets FillWorkbook fill it and then writes the file, so a writer made elsewhere can be
 * filled without saving. For each sheet the cell values go in first, then the formats of the
 * styled spans, then the merges and last the column widths. The role bits of a span become one
 * cell format, and the sheet's kind picks its table of widths.
 */
#include "reports/DayWorkbook.h"

#include "platform/workbook/WorkbookWriter.h"

#include <QColor>

namespace reports {

namespace {

using namespace dayexport;
using workbook::CellFormat;
using workbook::CellRange;

const QColor kPaleYellow(250, 253, 213);   // marked cells, meal header rows
const QColor kLightOrange(254, 233, 135);  // the ingredient list's total row

// Builds one format from a set of role bits. Later lines win where roles overlap: Bold with
// NotBold ends not bold, and Marked with ListTotal ends light orange. A property that no role
// names is not set on the format.
CellFormat formatOf(unsigned roles) {
  CellFormat f;
  if (roles & Bold) f.setBold(true);
  if (roles & NotBold) f.setBold(false);
  if (roles & Centred) f.setHorizontal(workbook::HAlign::Center);
  if (roles & (Marked | MealHeader)) f.setFill(kPaleYellow);
  if (roles & ListTotal) f.setFill(kLightOrange);
  if (roles & Bordered) f.setBorder(workbook::Border::Thin);
  if (roles & DishName) f.setFontSize(11).setVertical(workbook::VAlign::Center);
  return f;
}

CellRange rangeOf(const Span& s) { return {s.firstRow, s.firstColumn, s.lastRow, s.lastColumn}; }

struct Width {
  int first;
  int last;
  double width;
};

// Columns missing from a table get no width here, such as column 4 and columns 24 to 38 of the
// recipes.
void setWidths(workbook::Worksheet& sheet, SheetKind kind) {
  static const std::vector<Width> recipes{{1, 1, 12},   {2, 2, 20},   {3, 3, 30},   {5, 5, 8},
                                          {6, 6, 12},   {7, 7, 12},   {8, 8, 11},   {9, 9, 15},
                                          {10, 10, 14}, {11, 11, 12}, {12, 12, 15}, {13, 18, 14},
                                          {19, 19, 15}, {20, 20, 12}, {21, 23, 11}, {39, 39, 13},
                                          {40, 40, 12}, {41, 41, 13}, {42, 42, 16}};
  static const std::vector<Width> mealNutrients{
      {1, 1, 18},   {2, 2, 12},   {3, 3, 13},   {4, 4, 12},   {5, 5, 15},   {6, 6, 14},
      {7, 9, 13},   {10, 10, 14}, {11, 11, 13}, {12, 12, 12}, {13, 13, 12}, {14, 14, 13},
      {15, 15, 15}, {16, 16, 13}, {17, 19, 12}, {20, 34, 10}, {35, 35, 13}, {36, 36, 12},
      {37, 37, 13}, {38, 38, 16}, {39, 39, 10}};
  const bool list = kind == SheetKind::IngredientList;
  // Not static like the two tables above, because two widths depend on the kind: column 1 is 22
  // for the ingredient list and 15 otherwise, column 6 is 15 or 12. A static table would keep the
  // values of the first call.
  const std::vector<Width> evaluation{{1, 1, list ? 22.0 : 15.0},
                                      {2, 2, 10},
                                      {3, 3, 12},
                                      {4, 4, 10},
                                      {5, 5, 16},
                                      {6, 6, list ? 15.0 : 12.0},
                                      {7, 7, 12},
                                      {8, 8, 10},
                                      {9, 9, 12},
                                      {10, 10, 16},
                                      {11, 11, 16},
                                      {12, 12, 10},
                                      {13, 13, 16},
                                      {14, 14, 16},
                                      {15, 15, 12},
                                      {16, 16, 12}};
  const std::vector<Width>& widths = kind == SheetKind::Recipes         ? recipes
                                     : kind == SheetKind::MealNutrients ? mealNutrients
                                                                        : evaluation;
  for (const Width& w : widths) sheet.setColumnWidth(w.first, w.last, w.width);
}

}  // namespace

void FillWorkbook(workbook::WorkbookWriter& book, const std::vector<DaySheet>& sheets) {
  for (const DaySheet& s : sheets) {
    workbook::Worksheet* sheet = book.addSheet(s.name);
    // A sheet the writer does not add is skipped, and the others are still written.
    if (!sheet) continue;
    for (const SheetCell& c : s.cells) {
      switch (c.kind) {
        case ValueKind::Text: sheet->setString(c.row, c.column, c.text); break;
        case ValueKind::FieldText: sheet->setText(c.row, c.column, c.text); break;
        case ValueKind::Number: sheet->setNumber(c.row, c.column, c.number); break;
      }
    }
    // Spans are applied in their stored order, each with the format of all its roles at once.
    for (const StyledSpan& st : s.styles) sheet->format(rangeOf(st.span), formatOf(st.roles));
    for (const Span& m : s.merges) sheet->merge(rangeOf(m));
    setWidths(*sheet, s.kind);
  }
  book.setActiveSheet(0);
}

// The writer puts the reason of a failed save into why, which becomes the error's text; a default
// Outcome stands for success.
zelk::Outcome SaveDayWorkbook(const std::vector<DaySheet>& sheets, const QString& path) {
  workbook::WorkbookWriter book;
  FillWorkbook(book, sheets);
  QString why;
  if (!book.save(path, &why)) return zelk::Outcome::error(why);
  return {};
}

}  // namespace reports
