/*
 * Settles what surrounds a dish export: whether a full export goes ahead, the file's name and
 * suffix, and the wording of the closing question. Nothing is kept between calls.
 * BuildShownDishSheet fetches the energy unit and hands the finished titles to BuildDishSheet.
 */
#include "core/dishes/DishExportSteps.h"

#include "core/datamodule/DishLibraryTables.h"
#include "core/dishes/CategoryFile.h"
#include "core/dishes/DishEditing.h"
#include "core/dishes/DishLibraryFiles.h"
#include "core/settings/Settings.h"
#include "core/routines/Prompter.h"
#include "core/routines/Attempt.h"
#include "platform/table/Table.h"

#include <QFileInfo>

namespace zelk::dishexport {

namespace {
// Single categories are numbered 0 to 15.
constexpr int kAllCategories = 16;
}

Outcome ConfirmExportAll(Prompter& prompter, int category, bool appendedShown) {
  if (category != kAllCategories || appendedShown) return {};
  if (prompter.message(
          PromptKind::Information, QString(),
          QStringLiteral("    不建议在当前菜肴分类为“全部”时导出Excel，这除了要花费  \n"
                         "很长时间外，也不利于对其进行分类整理。\n"
                         "    建议点击菜肴分类按钮，按分类导出菜肴。\n\n"
                         "    要继续导出全部菜肴吗？  （按 Yes按钮导出，No放弃）"),
          PromptButtons::YesNo) != PromptAnswer::Yes)
    return Outcome::cancelled();
  return {};
}

QString ExportFileName(const QString& appFolder, int category) {
  QString caption =
      category == kAllCategories
          ? QStringLiteral("全部菜肴")
          : ReadCategoryCaption(appFolder, DishLibraryFiles::categoryFolder(), category);
  // Numbers in the fallback name count from 1: category 3 without a caption becomes 菜肴分类4.
  if (caption.isEmpty()) caption = QStringLiteral("菜肴分类%1").arg(category + 1);
  return caption + QStringLiteral(".xlsx");
}

QString WorkbookPath(const QString& chosen) {
  // Another suffix is kept and added to: "menu.v2" becomes "menu.v2.xlsx", while "menu.XLSX"
  // stays.
  if (QFileInfo(chosen).suffix().compare(QStringLiteral("xlsx"), Qt::CaseInsensitive) == 0)
    return chosen;
  return chosen + QStringLiteral(".xlsx");
}

Result<DishSheet> BuildShownDishSheet(DishLibraryTables& lib, int category) {
  QString energyUnit = ReadOptionString(lib.context(), QStringLiteral("能量单位"), QStringLiteral("Name"));
  if (energyUnit.isEmpty()) energyUnit = QStringLiteral("Kcal");
  // The panel's 29th title is water, which the sheet has no column for; the first 28 match Y02 to
  // Y29 in order.
  const QStringList titles = PanelTitles(energyUnit).mid(0, kNutrientColumns);
  return attempt([&] { return BuildDishSheet(lib, category, titles); });
}

QString OpenWorkbookQuestion(const QString& path) {
  return QStringLiteral("菜肴已导出至“%1”，要打开它吗？").arg(QFileInfo(path).fileName());
}

}  // namespace zelk::dishexport
