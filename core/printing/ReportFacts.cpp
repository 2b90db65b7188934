/*
 * Turns the day's state into the texts of the day reports: titles, file name, date, list rows,
 * totals, percentages and food comparisons. Tab and captions come from the AppContext, list rows
 * from the food table, most figures from the ResultsModel, and the food sources and signature from
 * stored settings. No nutrient figure is calculated here, so the results pages must be computed
 * for the current tab before the model is read, which PrintOptions does. The fixed lists of names
 * and numbers depend on their order, because values are matched to captions by position.
 */
#include "core/evaluation/ShownTexts.h"
#include "core/printing/ReportFacts.h"

#include "core/ciphers/ScrambledNames.h"
#include "core/context/AppContext.h"
#include "core/dayfiles/DayFiles.h"
#include "core/intake/Person.h"
#include "core/routines/Attempt.h"
#include "core/settings/Settings.h"
#include "core/workspace/Workspace.h"
#include "platform/table/Table.h"
#include "platform/table/TableModel.h"

#include <QFileInfo>
#include <QRegularExpression>

namespace zelk::printing {

namespace {

// Switches a table's filter off for a read and puts filter and cursor back.
class UnfilteredRead {
 public:
  // The record number is taken before the filter goes off, while the cursor still stands where the
  // caller left it.
  explicit UnfilteredRead(db::Table& t) : t_(t), filtered_(t.filtered()), recNo_(t.recNo()) {
    if (filtered_) t_.setFiltered(false);
  }
  // The filter returns first, because the record number was read under it. The attempt keeps a
  // table failure from leaving the destructor, which would end the program if it escaped.
  ~UnfilteredRead() {
    attempted([&] {
      if (filtered_) t_.setFiltered(true);
      if (recNo_ > 0) t_.setRecNo(recNo_);
    });
  }
  // A second copy would restore the filter and cursor again, possibly after the caller had moved
  // on.
  UnfilteredRead(const UnfilteredRead&) = delete;
  UnfilteredRead& operator=(const UnfilteredRead&) = delete;

 private:
  db::Table& t_;
  bool filtered_;
  int recNo_;
};

bool summaryCaption(const AppContext& ctx) {
  return ReportTabCaption(ctx) == QStringLiteral("汇总");
}

}  // namespace

QString ReportTabCaption(const AppContext& ctx) {
  return TabCaption(ctx.labelMode, ctx.currentTab);
}

// On the summary tab the titles speak of a daily average; on other tabs the tab's caption is
// simply put in front of the fixed text.
QString ReportTitle(DayReport report, const AppContext& ctx) {
  // The intake list and the food groups test the caption, the other two the
  // tab number; the two agree but for a caption nobody gives the summary.
  switch (report) {
    case DayReport::IntakeList:
      return summaryCaption(ctx) ? QStringLiteral("汇总平均每日营养素摄入量")
                                 : ReportTabCaption(ctx) + QStringLiteral("营养素摄入量");
    case DayReport::ReferencePercent:
      return ctx.onSummaryTab()
                 ? QStringLiteral("汇总平均每日营养素摄入量占参考摄入量的百分比(％)")
                 : ReportTabCaption(ctx) + QStringLiteral("营养素摄入量占参考摄入量的百分比(％)");
    case DayReport::FoodSources:
      return ctx.onSummaryTab() ? QStringLiteral("汇总平均每日营养素的食物来源")
                                : ReportTabCaption(ctx) + QStringLiteral("营养素的食物来源");
    case DayReport::FoodGroups:
      return summaryCaption(ctx)
                 ? QStringLiteral("汇总平均每日各类食物摄入量与膳食指南建议量的比较")
                 : ReportTabCaption(ctx) + QStringLiteral("各类食物摄入量与膳食指南建议量的比较");
  }
  return QString();
}

// Gives an empty text for a tab out of range or without a file, so callers need no check of their
// own.
QString ReportFileName(const AppContext& ctx, int tab) {
  if (tab < 0 || tab >= int(ctx.dayFilePaths.size())) return QString();
  // A caption kept in place of a path ("3日汇总结果", the program's caption)
  // names no file.
  const QString file = RememberedFile(ctx.labelMode, ctx.dayFilePaths[size_t(tab)]);
  if (file.isEmpty()) return QString();
  // Only the last extension is removed: "a.b.dat" gives "a.b".
  const QString name = QFileInfo(file).completeBaseName();
  // Matches the whole name in either case, so a longer name that merely begins this way is kept as
  // it is.
  static const QRegularExpression kOldDefault(QStringLiteral("^Czlk[0-7]$"),
                                              QRegularExpression::CaseInsensitiveOption);
  // The digit must also equal the tab: "Czlk3" on tab 3 counts as unnamed, while on tab 2 it is
  // printed as "Czlk3". Reading character 4 is valid because the match guarantees five characters.
  if (kOldDefault.match(name).hasMatch() && name.at(4).digitValue() == tab)
    return QStringLiteral("无名");
  return name;
}

// Month and day are not padded with zeros: the fifth day of the third month ends in "3月5日".
QString MealDateText(const QDate& date) {
  return QStringLiteral("%1年%2月%3日").arg(date.year()).arg(date.month()).arg(date.day());
}

// Longer unit names are cut to four characters: "kcal" gives "(kcal)", "kilojoule" gives "(kilo)".
QString EnergyUnitHeader(const QString& unitName) {
  return QStringLiteral("(") + unitName.left(4) + QStringLiteral(")");
}

// Entry c names the field that fills cells[c]. The first two are name and amount; the eleven
// nutrients after them run in the same order as the totals in ReadIntakeListSummary, so total i
// belongs under column i + 2. Change both lists together.
const std::array<QString, kIntakeColumns>& IntakeListFields() {
  static const std::array<QString, kIntakeColumns> kFields{
      QStringLiteral("Name"), QStringLiteral("用量"), QStringLiteral("y02"), QStringLiteral("y03"),
      QStringLiteral("y04"),  QStringLiteral("y05"),  QStringLiteral("y08"), QStringLiteral("y12"),
      QStringLiteral("y13"),  QStringLiteral("y16"),  QStringLiteral("y20"), QStringLiteral("y26"),
      QStringLiteral("y28")};
  return kFields;
}

// Returns the rows of the table without its filter. A closed table and a failed read both give an
// empty list, so PrintOptions::open reports either one as nothing to print.
std::vector<IntakeListRow> ReadIntakeListRows(db::Table& foods) {
  std::vector<IntakeListRow> rows;
  const bool read = attempted([&] {
    if (!foods.isOpen()) return;
    // Lives inside the lambda, so filter and cursor are restored before the function returns, also
    // when a read fails.
    UnfilteredRead read(foods);
    // Positions are looked up once for all rows; a negative one leaves its cell empty in every
    // row, and the other columns keep their places.
    std::array<int, kIntakeColumns> columns{};
    for (int c = 0; c < kIntakeColumns; ++c)
      columns[size_t(c)] = foods.fieldIndex(IntakeListFields()[size_t(c)]);
    const int meal = foods.fieldIndex(QStringLiteral("餐别"));
    const int n = foods.recordCount();
    rows.reserve(size_t(n));
    for (int i = 0; i < n; ++i) {
      IntakeListRow row;
      if (meal >= 0) row.meal = foods.valueAt(i, meal).toString();
      for (int c = 0; c < kIntakeColumns; ++c)
        if (columns[size_t(c)] >= 0)
          row.cells[size_t(c)] = db::TableModel::defaultText(foods.valueAt(i, columns[size_t(c)]));
      rows.push_back(std::move(row));
    }
  });
  // Drops the rows read before a failure, since a shortened list would look like a complete one.
  if (!read) return {};
  return rows;
}

// The flag only selects the caption; whether the figures are sums or averages depends on what the
// model holds.
IntakeListSummary ReadIntakeListSummary(const evaluation::ResultsModel& m, bool summaryTab) {
  IntakeListSummary s;
  s.caption = summaryTab ? QStringLiteral("营养素平均值") : QStringLiteral("营养素汇总");
  // These numbers go into the panel names without padding: the entry 8 reads "FPanel_Y8", although
  // the table field is "y08".
  static const int kTotals[11] = {2, 3, 4, 5, 8, 12, 13, 16, 20, 26, 28};
  for (int i = 0; i < 11; ++i)
    s.totals[size_t(i)] = evaluation::panelText(m, QStringLiteral("FPanel_Y%1").arg(kTotals[i]));
  // Panel numbers, not positions: the second macro share reads "FPanel_YSB5" and the second meal
  // share "FPanel_YNB8".
  static const int kMacro[3] = {2, 5, 8};
  static const int kMeal[3] = {2, 8, 14};
  for (int i = 0; i < 3; ++i) {
    s.macroShares[size_t(i)] =
        evaluation::panelText(m, QStringLiteral("FPanel_YSB%1").arg(kMacro[i]));
    s.mealShares[size_t(i)] =
        evaluation::panelText(m, QStringLiteral("FPanel_YNB%1").arg(kMeal[i]));
  }
  return s;
}

std::array<std::vector<NamedValue>, 5> ReferencePercentColumns(const evaluation::ResultsModel& m) {
  struct Item {
    const char* name;
    int k;
  };
  // Each number indexes both the nutrients and the percents of the model. The sequence has gaps
  // (5, 6, 10, 16 and 24 are not used), so it cannot be derived from the position. The last column
  // has three entries, not five; readers must go by each column's size.
  static const std::vector<Item> kColumns[5] = {
      {{"能量", 1}, {"蛋白质", 2}, {"脂肪", 3}, {"碳水化合物", 4}, {"维生素A", 7}},
      {{"维生素D", 8}, {"维生素E", 9}, {"维生素B1", 11}, {"维生素B2", 12}, {"维生素B6", 13}},
      {{"维生素B12", 14}, {"维生素C", 15}, {"叶  酸", 17}, {"烟  酸", 18}, {"钙", 19}},
      {{"磷", 20}, {"钾", 21}, {"钠", 22}, {"镁", 23}, {"铁", 25}},
      {{"碘", 26}, {"锌", 27}, {"硒", 28}}};
  std::array<std::vector<NamedValue>, 5> out;
  for (int c = 0; c < 5; ++c) {
    for (const Item& item : kColumns[c]) {
      const evaluation::NutrientPercent& p = m.percents.nutrients[size_t(item.k)];
      // A nutrient without a reference or without data has no percent: the
      // page's dash, not a zero.
      const QString value = p.hasValue ? intake::formatValue(m.percents.percents[size_t(item.k)])
                                       : evaluation::kNoFigure;
      out[size_t(c)].push_back({QString::fromUtf8(item.name), value});
    }
  }
  return out;
}

// The values are read from the settings, not from the model, so they are whatever was last stored
// there. Index j ties name and keys together: protein is entry 1 and reads "Z1" for plant and "D1"
// for animal sources.
std::array<SourceValue, 9> ReadFoodSourceValues(const AppContext& ctx) {
  static const char* kNames[9] = {"能量",     "蛋白质", "脂肪", "维生素A", "维生素B1",
                                  "维生素B2", "钙",     "铁",   "锌"};
  std::array<SourceValue, 9> out;
  for (int j = 0; j < 9; ++j) {
    SourceValue& v = out[size_t(j)];
    v.name = QString::fromUtf8(kNames[j]);
    v.plant = ReadOptionString(ctx, QStringLiteral("SWLY"), QStringLiteral("Z%1").arg(j));
    v.animal = ReadOptionString(ctx, QStringLiteral("SWLY"), QStringLiteral("D%1").arg(j));
    // A missing entry prints as zero, unlike the percent columns, which show a dash.
    if (v.plant.isEmpty()) v.plant = QStringLiteral("0");
    if (v.animal.isEmpty()) v.animal = QStringLiteral("0");
  }
  return out;
}

std::array<GroupValue, 10> FoodGroupValues(const evaluation::ResultsModel& m) {
  static const char* kNames[10] = {"谷类", "蔬菜类", "水果类", "畜禽肉类", "鱼虾类",
                                   "蛋类", "奶类",   "豆类",   "油脂类",   "盐类"};
  std::array<GroupValue, 10> out;
  // Panels count from 1 and the arrays from 0: group 1 fills slot 0 from "FPanel_BTJ1" and
  // "FPanel_BTL1", group 10 fills slot 9.
  for (int g = 1; g <= 10; ++g) {
    GroupValue& v = out[size_t(g - 1)];
    v.name = QString::fromUtf8(kNames[g - 1]);
    v.recommended = evaluation::panelText(m, QStringLiteral("FPanel_BTJ%1").arg(g));
    v.actual = evaluation::panelText(m, QStringLiteral("FPanel_BTL%1").arg(g));
  }
  return out;
}

QString ReportSignature(const AppContext& ctx) { return ReadSignature(ctx); }

}  // namespace zelk::printing
