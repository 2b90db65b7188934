/*
 * Turns the cell texts of a sheet into a list of meals and foods, and appends such a list to the
 * working files of the current tab. Parsing goes through the cell function alone and touches no
 * file, so a faulty sheet is refused before anything changes. Appending builds the new rows in
 * memory, then posts and closes the day tables, joins the new rows to the stored ones and writes
 * the result. The day is loaded again whether or not that write succeeded.
 */
#include "core/dayexport/DayImport.h"

#include "core/basedata/Folders.h"
#include "core/calc/FoodCalc.h"
#include "core/context/AppContext.h"
#include "core/datamodule/FoodTables.h"
#include "core/dayfiles/DayLimits.h"
#include "core/dayfiles/DayRows.h"
#include "core/settings/Settings.h"
#include "core/tables/DayFields.h"
#include "core/tables/Nutrients.h"
#include "core/workspace/Workspace.h"
#include "core/routines/Attempt.h"
#include "platform/ini/IniFile.h"
#include "platform/os/WinPath.h"
#include "platform/table/Table.h"
#include "platform/text/Gbk.h"

#include <QFileInfo>
#include <algorithm>
#include <cmath>

namespace dayexport {

namespace {

using namespace zelk::dayfields;

// Asked for membership only, so the order has no meaning here, unlike that of ExportMealOrder().
const QStringList& mealNames() {
  static const QStringList names{QStringLiteral("早餐"),   QStringLiteral("午餐"),
                                 QStringLiteral("晚餐"),   QStringLiteral("早加餐"),
                                 QStringLiteral("午加餐"), QStringLiteral("晚加餐")};
  return names;
}

// The width of the day food table's Name field, in GBK bytes.
constexpr int kNameWidth = 28;

zelk::Failure rowFailure(int row, const QString& why) {
  return zelk::Failure{zelk::FailureKind::Error,
                       kImportFailedMessage + QStringLiteral("\r第 %1 行：").arg(row) + why,
                       {}};
}

// Either caption ends the list, so a sheet made from a day tab and one made from the summary tab
// both stop there. The search is for a part of the text because the written caption also has a
// colon.
bool isTotalRow(const QString& text) {
  return text.contains(QStringLiteral("总摄入量")) || text.contains(QStringLiteral("平均摄入量"));
}

std::optional<double> amountOf(const QString& text) {
  bool ok = false;
  const double v = text.trimmed().toDouble(&ok);
  if (!ok || !std::isfinite(v) || v < 0 || v > zelk::kMaxDayAmount) return std::nullopt;
  return v;
}

calc::CalcSettings workspaceCalcSettings(const zelk::AppContext& ctx, const QString& workspaceIni) {
  ini::IniDocument workspace;
  ini::IniDocument options;
  workspace.load(workspaceIni);
  options.load(zelk::OptionsIniPath(ctx));
  return calc::readCalcSettings(
      [&workspace](const QString& s, const QString& k) { return workspace.value(s, k); },
      [&options](const QString& s, const QString& k) { return options.value(s, k); });
}

}  // namespace

QString MealOfHeader(const QString& text) {
  // Trimming is needed for sheets written by IngredientListSheet, which puts two spaces before the
  // meal name.
  const QString t = text.trimmed();
  return mealNames().contains(t) ? t : QString();
}

// Row i is read as a food while the row above it is tested as a header. With 早餐 in row 3, a food
// with amount 100 in row 4 and an empty row 5, the pass for 4 opens the meal and stores the food,
// and the pass for 5 ends the list.
zelk::Result<ImportedDay> ParseDaySheet(const CellText& cell, int lastRow) {
  ImportedDay day;
  QString meal;
  int end = 4;  // the row that ended the list
  // Going one past lastRow lets a header standing in the last row be seen as the row above, so a
  // meal without foods is kept.
  for (int i = 4; i <= lastRow + 1; ++i) {
    end = i;
    const QString above = MealOfHeader(cell(i - 1, 1));
    if (!above.isEmpty()) {
      meal = above;
      day.meals << meal;
    }
    const QString name = cell(i, 1).trimmed();
    if (name.isEmpty() || isTotalRow(name)) break;
    // The header is taken up by the next pass, which finds it in the row above.
    if (!MealOfHeader(name).isEmpty()) continue;
    // A Chinese character takes two GBK bytes, so a name of 14 such characters fits and one of 15
    // is refused.
    if (gbk::byteLength(name) > kNameWidth)
      return rowFailure(i, QStringLiteral("食物名称“%1”过长").arg(name));
    const QString amountText = cell(i, 2);
    const auto amount = amountOf(amountText);
    if (!amount)
      return rowFailure(
          i, QStringLiteral("“%1”的用量“%2”不是有效的数字").arg(name, amountText.trimmed()));
    day.foods.push_back({i, meal, name, *amount});
  }
  // A sheet of another layout (an empty one, its columns shifted) holds
  // neither a meal header nor a food where the list is read.
  if (day.meals.isEmpty() && day.foods.empty())
    return rowFailure(std::min(end, std::max(lastRow, 3)),
                      QStringLiteral("不是食物清单的格式：从第 3 行起，第 1 列应是餐别（如“早餐”）"
                                     "或食物名称，第 2 列应是用量"));
  return day;
}

zelk::Outcome AppendDayToCurrentTab(zelk::FoodTables& foods, zelk::Workspace& ws,
                                    const ImportedDay& day, zelk::WorkProgress* progress) {
  zelk::AppContext& ctx = ws.context();
  // Refused before the settings file or a table is touched.
  if (ctx.onSummaryTab()) return zelk::Outcome::error(kImportFailedMessage);
  const QString workspaceIni = zelk::WorkspaceIniPath(ctx);
  if (!QFileInfo::exists(workspaceIni)) zelk::InitWorkspaceIni(ctx, ctx.currentTab);
  const calc::CalcSettings settings = workspaceCalcSettings(ctx, workspaceIni);
  // A weight unit that gramsPerUnit does not know is computed as one gram a unit.
  const int grams = calc::gramsPerUnit(settings.weightUnit).value_or(1);

  // Every row is made before any is written.
  zelk::DayRows added;
  // The dish row and the foods of a meal meet through the same link text, built from the meal
  // name: 早餐 gives 早餐食谱 in both. Changing it in one place would leave the dish without its foods.
  for (const QString& meal : day.meals)
    added.dishes.push_back({{kDishName, meal + QStringLiteral("食谱")},
                            {kMeal, meal},
                            {kLink, meal + QStringLiteral("食谱")}});
  // A food the settings cannot compute refuses the sheet as a faulty row
  // does; an engine error while the rows are made refuses it as well.
  zelk::Outcome unmade;
  const zelk::Outcome made = zelk::attempt([&] {
    const bool library = foods.composition.isOpen();
    // The lookups below answer from the index, so it is brought up to date with the table before
    // the first one.
    if (library) foods.compositionIndex.update(foods.composition);
    for (const ImportedFood& f : day.foods) {
      QVariantMap row{
          {kName, f.name}, {kLink, f.meal + QStringLiteral("食谱")}, {kAmount, f.amount}};
      if (!f.meal.isEmpty()) row.insert(kMeal, f.meal);
      // Without an open composition table or a matching name the food is still imported, with its
      // name, link, amount and meal but no nutrients.
      const int found = library && foods.compositionIndex.hasCompositions()
                            ? foods.compositionIndex.firstNamed(f.name)
                            : -1;
      if (found >= 0) {
        const QVariant category = foods.compositionIndex.listed(found)[4];
        if (!category.toString().isEmpty()) row.insert(kCategory, category.toString());
        const auto values = calc::calcFoodNutrientValues(
            foods.compositionIndex.composition(found),
            calc::makeCalcParams(calc::CalcMode::DayFood, f.amount, grams, settings));
        // The return leaves just the lambda, which attempt then takes as a success. The refusal
        // travels in unmade, and that is why both results are tested afterwards.
        if (!values) {
          unmade = rowFailure(f.row, calc::kBadDinersMessage);
          return;
        }
        // A null nutrient is left out of the row, so it is not entered as 0.
        for (int k = 0; k < nutrients::kCount; ++k)
          if (!values->isNull(k)) row.insert(nutrients::dayField(k), (*values)[k]);
      }
      added.foods.push_back(std::move(row));
    }
  });
  if (!made)
    return zelk::Outcome::error(kImportFailedMessage + QStringLiteral("\r") + made.failure().text);
  if (!unmade) return unmade;

  const QString working = ctx.appFile(zelk::folders::kWorking);
  const QString name = ctx.prefixOfTab(ctx.currentTab) + QString::number(ctx.currentTab);
  zelk::Outcome outcome;
  const zelk::Outcome closed = zelk::attempt([&] {
    // Posting comes first so that edits still held by a table are part of the rows read back
    // below. The tables are closed because their files are about to be rewritten.
    ws.PostPendingEdits();
    ws.CloseDayTables();
  });
  if (!closed) return closed;
  const zelk::Outcome written = zelk::attempt([&] {
    zelk::DayRows rows = zelk::ReadDayFiles(working, name + zelk::dayfields::kDishFile,
                                            name + zelk::dayfields::kFoodFile, progress);
    // The stored rows stay in front and the imported ones follow. The limit is tested on the
    // joined counts, and its throw leaves before WriteDayFiles, so an oversized day keeps its
    // files as they were.
    rows.dishes.append(added.dishes);
    rows.foods.append(added.foods);
    // A day the day file could not hold is not written.
    if (!zelk::daylimits::rowsFit(rows.dishes.size(), rows.foods.size()))
      throw db::Error(zelk::daylimits::beyondLimitMessage(QStringLiteral("导入后的当日数据"),
                                                          zelk::daylimits::rowsLimitText()));
    zelk::WriteDayFiles(working, name + zelk::dayfields::kDishFile, name + zelk::dayfields::kFoodFile,
                        rows, false, progress);
  });
  if (!written)
    outcome =
        zelk::Outcome::error(kImportFailedMessage + QStringLiteral("\r") + written.failure().text);
  // The day is shown again either way; after a failure as it was.
  zelk::Outcome out;
  out.noticeOf(ws.LoadCurrentDay(zelk::folders::kWorking, 0).outcome());
  out.add(outcome);
  // Only a result that is ok marks the workspace as changed.
  if (out.ok()) zelk::MarkChanged(ctx);
  return out;
}

}  // namespace dayexport
