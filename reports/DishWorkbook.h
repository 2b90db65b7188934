#pragma once
// The dish export's sheet written as an .xlsx workbook: bold titles, the
// widths of the name and ingredient columns, the fills of the totals and
// per-100 g rows, the dish names merged down column A.
#include "core/dishes/DishExport.h"
#include "core/routines/Outcome.h"

namespace workbook {
class WorkbookWriter;
}

namespace reports {

void FillDishWorkbook(workbook::WorkbookWriter& book, const zelk::dishexport::DishSheet& sheet);
// A file that cannot be written gives the error naming it.
zelk::Outcome SaveDishWorkbook(const zelk::dishexport::DishSheet& sheet, const QString& path);

}  // namespace reports
