/*
 * Copies a prepared dish sheet into a workbook in passes: cell values first, then a format for
 * each row by its kind, then the merged spans. The input already carries every row and column
 * position, so nothing is laid out here beyond two column widths. Saving builds a fresh workbook,
 * fills it and turns a failed write into an error outcome.
 */
#include "reports/DishWorkbook.h"

#include "platform/workbook/WorkbookWriter.h"

#include <QColor>

namespace reports {

namespace {

using zelk::dishexport::kLastColumn;
using zelk::dishexport::RowKind;
using workbook::CellFormat;
using workbook::CellRange;

const QColor kTotalRow(254, 245, 211);
const QColor kPer100Row(254, 238, 163);
constexpr double kBodyFont = 11;

}  // namespace

void FillDishWorkbook(workbook::WorkbookWriter& book, const zelk::dishexport::DishSheet& s) {
  workbook::Worksheet* sheet = book.addSheet(s.name);
  if (!sheet) return;
  for (const dayexport::SheetCell& c : s.cells) {
    switch (c.kind) {
      case dayexport::ValueKind::Text: sheet->setString(c.row, c.column, c.text); break;
      case dayexport::ValueKind::FieldText: sheet->setText(c.row, c.column, c.text); break;
      case dayexport::ValueKind::Number: sheet->setNumber(c.row, c.column, c.number); break;
    }
  }
  for (const zelk::dishexport::SheetRow& r : s.rows) {
    switch (r.kind) {
      case RowKind::Titles: sheet->formatRow(r.row, CellFormat().setBold()); break;
      // Column 1 is left out of the span; its merged cells get the same font size in the merge
      // loop below.
      case RowKind::Ingredient:
        sheet->format(CellRange::rowSpan(r.row, 2, kLastColumn),
                      CellFormat().setFontSize(kBodyFont));
        break;
      case RowKind::Total: sheet->formatRow(r.row, CellFormat().setFill(kTotalRow)); break;
      case RowKind::Per100: sheet->formatRow(r.row, CellFormat().setFill(kPer100Row)); break;
    }
  }
  // A span from row 5 to row 8 in one column becomes one tall cell; a span whose first and last
  // cell are the same has nothing to join and is passed over.
  for (const dayexport::Span& m : s.merges) {
    const CellRange range{m.firstRow, m.firstColumn, m.lastRow, m.lastColumn};
    if (range.isSingleCell()) continue;
    sheet->format(range, CellFormat().setFontSize(kBodyFont).setVertical(workbook::VAlign::Center));
    sheet->merge(range);
  }
  sheet->setColumnWidth(1, 16);
  sheet->setColumnWidth(2, 30);
  book.setActiveSheet(0);
}

zelk::Outcome SaveDishWorkbook(const zelk::dishexport::DishSheet& sheet, const QString& path) {
  workbook::WorkbookWriter book;
  FillDishWorkbook(book, sheet);
  QString why;
  if (!book.save(path, &why)) return zelk::Outcome::error(why);
  return {};
}

}  // namespace reports
