#pragma once
// The sheets of a day's workbook as plain values: which text or number goes
// into which cell, which cells are merged, and the role each formatted range
// plays (a header, a marked total, a meal header row, the list's total row).
// The window side turns the roles into fonts, fills and borders and gives
// the columns their widths; nothing here knows what a role looks like.
// Rows and columns count from 1.
#include "core/tables/Nutrients.h"
#include "core/tables/SheetCells.h"

#include <QString>
#include <QStringList>
#include <array>
#include <functional>
#include <optional>
#include <vector>

namespace dayexport {

// The sum vector of the recipe sheets: 0 the amount, 1..37 the nutrients
// energy to soy isoflavones (NutrientIndex 1..37), 38 water.
constexpr int kSumCount = 39;
using SumVector = std::array<double, kSumCount>;

// Roles of formatted ranges; a range may carry several.
enum Role : unsigned {
  Bold = 1u << 0,
  NotBold = 1u << 1,
  Centred = 1u << 2,
  Marked = 1u << 3,  // a highlighted total cell
  Bordered = 1u << 4,
  MealHeader = 1u << 5,  // the meal header rows of the ingredient list
  ListTotal = 1u << 6,   // the total row of the ingredient list
  DishName = 1u << 7,    // a dish name over several rows
};

struct StyledSpan {
  Span span;
  unsigned roles = 0;
};

// Which sheet of the layouts, so the window gives it its column widths.
enum class SheetKind { Recipes, MealNutrients, Evaluation, IngredientList };

struct DaySheet {
  QString name;
  SheetKind kind = SheetKind::Evaluation;
  std::vector<SheetCell> cells;
  std::vector<Span> merges;
  std::vector<StyledSpan> styles;  // in the order they apply

  void text(int row, int column, const QString& value);
  void fieldText(int row, int column, const QString& value);
  void number(int row, int column, double value);
  void style(const Span& span, unsigned roles);
  void style(int row, int column, unsigned roles) { style({row, column, row, column}, roles); }
  void merge(const Span& span);
  // The cell written last at that place, or null.
  const SheetCell* cell(int row, int column) const;
};

// ---- what the sheets are made of -----------------------------------------

// One food row of the day as the grid holds it.
struct ExportFood {
  QString name;  // empty: no name
  std::optional<double> amount;
  std::array<std::optional<double>, nutrients::kCount> values{};  // by NutrientIndex
  QString meal;
};

struct ExportDish {
  QString name;
  std::vector<ExportFood> foods;  // the rows of its link, in table order
};

struct ExportMeal {
  QString meal;  // "早餐" ...
  std::vector<ExportDish> dishes;
};

// The figures of the evaluation blocks, as the results pages show them.
struct DayEvaluation {
  // The text of a results control by its component name ("Label_RNI1").
  std::function<QString(const QString& component)> panel;
  bool mealEnergyShown = false;                          // the meal energy page had data
  std::array<bool, 3> extraMealShown{true, true, true};  // 早加餐, 午加餐, 晚加餐
  // Options.ini [SWLY] Z0..Z8 and D0..D8 as stored ("0" when missing).
  std::array<QString, 9> plantShares;
  std::array<QString, 9> animalShares;
  bool foodGroupsShown = false;  // the workspace's age band is over 17
};

struct DayLayoutInput {
  bool summaryTab = false;
  QString tabCaption;      // " 周日"
  QString weightUnitName;  // [重量单位] Name of the workspace
  QString dishNameTitle;   // the dish grid's name column
  // The food grid's 40 column titles: 0 name, 1 amount, 2..38 Y02..Y38, 39 water.
  QStringList foodColumnTitles;
  DayEvaluation evaluation;
};

// The three sheets of the recipe mode: the meals in export order, each with
// its dishes (hidden extra meals already left out).
std::vector<DaySheet> RecipeSheets(const DayLayoutInput& in, const std::vector<ExportMeal>& meals);

// The one sheet of the ingredient-list mode: the included foods in table
// order and the day totals of the results (by NutrientIndex).
DaySheet IngredientListSheet(const DayLayoutInput& in, const std::vector<ExportFood>& foods,
                             const std::array<double, nutrients::kCount>& totals);

// The evaluation blocks into a sheet, from row a + 5.
void WriteDayEvaluation(DaySheet& sheet, int a, const DayLayoutInput& in);

// A total as the list's total row shows it: rounded half to even to the
// nutrient's decimals (whole numbers, 2 or 1).
QString RoundedTotalText(int nutrient, double value);
int TotalDecimals(int nutrient);

// The sheet names.
inline const QString kRecipeSheetName = QStringLiteral("三餐食谱");
inline const QString kMealNutrientSheetName = QStringLiteral("三餐营养");
inline const QString kEvaluationSheetName = QStringLiteral("全日营养及评价");

}  // namespace dayexport
