#pragma once
// The day's sheets written as an .xlsx workbook: the roles of the layout get
// their fonts, fills and borders, each sheet its column widths.
#include "core/dayexport/DaySheets.h"
#include "core/routines/Outcome.h"

#include <vector>

namespace workbook {
class WorkbookWriter;
}

namespace reports {

void FillWorkbook(workbook::WorkbookWriter& book, const std::vector<dayexport::DaySheet>& sheets);
// A file that cannot be written gives the error naming it.
zelk::Outcome SaveDayWorkbook(const std::vector<dayexport::DaySheet>& sheets, const QString& path);

}  // namespace reports
