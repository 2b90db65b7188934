#pragma once
// The steps of "菜肴导出至Excel" around the sheet itself: the question
// before exporting every dish, the file name offered, the workbook's
// suffix, the sheet of the dishes shown and the question after the export.
// The window runs the file dialog and writes the workbook between them.
#include "core/dishes/DishExport.h"
#include "core/routines/Outcome.h"

#include <QString>

class DishLibraryTables;

namespace zelk {
class Prompter;
}

namespace zelk::dishexport {

// With every category shown on the category page, the question whether to
// export them all, asked through the prompter: cancelled by No.
Outcome ConfirmExportAll(Prompter& prompter, int category, bool appendedShown);
// "<caption>.xlsx" for the category (全部菜肴 for all, 菜肴分类N unnamed).
QString ExportFileName(const QString& appFolder, int category);
// The path with ".xlsx" when it has another suffix or none.
QString WorkbookPath(const QString& chosen);
// The sheet of the dishes shown, its nutrient titles in the energy unit of
// the options; a table that cannot be read gives its error.
Result<DishSheet> BuildShownDishSheet(DishLibraryTables& lib, int category);
// The question after the export, whether to open the workbook.
QString OpenWorkbookQuestion(const QString& path);

}  // namespace zelk::dishexport
