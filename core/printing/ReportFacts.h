#pragma once
// What the day reports print, gathered from the results model, the day (or
// summary) food table, the workspace settings and Options.ini: texts as the
// results pages and the tables hold them. Nothing here computes a figure;
// the print options window makes sure the model belongs to the current tab
// before a report reads it.
#include "core/evaluation/ResultsModel.h"

#include <QDate>
#include <QString>
#include <array>
#include <vector>

namespace db {
class Table;
}

namespace zelk {
struct AppContext;
}

namespace zelk::printing {

enum class DayReport { IntakeList, ReferencePercent, FoodSources, FoodGroups };

// The caption of the tab as the day tabs show it (" 周日" .. " 周六",
// "产品名称" in label mode, "汇总").
QString ReportTabCaption(const AppContext& ctx);
// The report's title on the tab; the summary has its own wording.
QString ReportTitle(DayReport report, const AppContext& ctx);

// The file-name part of the tab's day file without its extension; "无名"
// for the old default names "Czlk0" .. "Czlk7"; empty for a day not saved
// yet, whose entry is empty or a caption rather than a path.
QString ReportFileName(const AppContext& ctx, int tab);
// "2024年3月5日".
QString MealDateText(const QDate& date);

// The energy column's unit: "(" + the first four characters of the
// workspace's [能量单位] Name + ")".
QString EnergyUnitHeader(const QString& unitName);

// The intake list's columns: the food, its amount and eleven nutrients.
inline constexpr int kIntakeColumns = 13;
const std::array<QString, kIntakeColumns>& IntakeListFields();

struct IntakeListRow {
  QString meal;  // 餐别, for the separators
  std::array<QString, kIntakeColumns> cells;
};
// Every row of the food table whatever its filter, in table order, each
// value as the table holds it; the filter and the cursor stay as they were.
// Empty when the table is closed or cannot be read.
std::vector<IntakeListRow> ReadIntakeListRows(db::Table& foods);

struct IntakeListSummary {
  QString caption;                     // "营养素汇总" / "营养素平均值"
  std::array<QString, 11> totals;      // FPanel_Y2 .. FPanel_Y28, under energy .. zinc
  std::array<QString, 3> macroShares;  // FPanel_YSB2, YSB5, YSB8
  std::array<QString, 3> mealShares;   // FPanel_YNB2, YNB8, YNB14
};
IntakeListSummary ReadIntakeListSummary(const evaluation::ResultsModel& m, bool summaryTab);

struct NamedValue {
  QString name;
  QString value;
};
// The 23 nutrients of the percent report in five columns of up to five:
// the percent of the results page in its shortest form, "－" where the
// page has none.
std::array<std::vector<NamedValue>, 5> ReferencePercentColumns(const evaluation::ResultsModel& m);

struct SourceValue {
  QString name;
  QString plant;   // [SWLY] Z<j>, "0" when missing
  QString animal;  // [SWLY] D<j>
};
std::array<SourceValue, 9> ReadFoodSourceValues(const AppContext& ctx);

struct GroupValue {
  QString name;         // "谷类" ..
  QString recommended;  // FPanel_BTJ<g>
  QString actual;       // FPanel_BTL<g>
};
std::array<GroupValue, 10> FoodGroupValues(const evaluation::ResultsModel& m);

// The signature every report prints in its footer; empty when none.
QString ReportSignature(const AppContext& ctx);

}  // namespace zelk::printing
