#pragma once
// The dish library window's logic without widgets: the nutrient panel's
// values (actual totals and per reference weight), the selling price, the
// ingredient lookup that computes an ingredient row from the food
// composition table, the refresh of every dish with its resume row, and
// naming and deleting dishes and ingredients on the library's dish
// tables.
#include "core/routines/Outcome.h"
#include "core/routines/UnitsAndText.h"

#include <QString>
#include <QStringList>
#include <QVariant>

#include <array>
#include <functional>
#include <optional>
#include <utility>
#include <vector>

class DataModule;
class DishLibraryTables;

namespace zelk {

struct AppContext;

// ---- the nutrient panel ------------------------------------------------------------

constexpr int kPanelColumns = 29;
// Nutrient position of each panel column: Y02..Y29, then Y01 (water).
int PanelNutrient(int column);
// Column titles after "菜肴总量(g)", the energy one with the unit.
QStringList PanelTitles(const QString& energyUnit);
// Decimals of a value per reference weight, by nutrient.
int ScaledDecimals(int k);

struct DishPanel {
  QString total;                              // 总量
  std::array<QString, kPanelColumns> actual;  // as stored
  std::array<QString, kPanelColumns> scaled;  // per reference weight
};
// The panel of a dish row: a value without data shows "－" in both rows
// (never the figure of another dish, never 0); a total of 0 or less shows
// "0" in every other scaled column.
DishPanel MakeDishPanel(const QVariant& total, const std::array<QVariant, 38>& values,
                        int referenceWeight);
// The panel of the current dish row (all blank when there is none).
DishPanel CurrentDishPanel(DishLibraryTables& lib, int referenceWeight);

// [CYBase] CYZL, whole grams, 100 when missing or below 1.
int ReadReferenceWeight(const AppContext& ctx);
// Whole grams of at least 1; false (nothing written) otherwise.
bool WriteReferenceWeight(const AppContext& ctx, double grams);

// ---- price ------------------------------------------------------------------------

// Unit prices typed into the ingredient grid (元 per kg): a number from 0 to
// kMaxUnitPrice with at most two decimals; none for any other text.
inline constexpr double kMaxUnitPrice = 99999.99;
inline const QString kUnitPriceRefused =
    QStringLiteral("单价只能录入 0～99999.99 之间的数字（最多两位小数）。");
std::optional<double> ParseUnitPrice(const QString& text);

// round(sum of 单价 × 用量 ÷ 1000 ÷ (1 − margin ÷ 100), 2 decimals, ties to
// even) as shortest text. Margins of 100 or more are refused.
Result<QString> SellingPrice(const std::vector<std::pair<QVariant, QVariant>>& pricesAndAmounts,
                             int margin);
// Posts the ingredient and dish tables and writes 售价 of the current dish
// from its ingredient rows; a refused margin keeps the previous price.
Outcome CalcSellingPrice(DishLibraryTables& lib);

// ---- ingredients --------------------------------------------------------------------

// Computes the current ingredient row from the food of exactly its name (38
// values for its amount, one diner, kilocalories, net weight) and the dish
// totals. Fails with the reason: no name, no such food, a computation that
// could not be done.
Outcome LookupIngredient(DataModule& dm);

// Recomputes every dish from the food composition table, from the resume
// row on (dm.dishLibrary.recalcResumeRecNo, 1-based). The first ingredient that
// cannot be looked up stores its dish as the resume row and ends the pass
// with its failure; a complete pass sets the resume row back to 1.
// `progress` hears the dish number and the count after each dish, `step`
// the ingredient rows of the current dish between its ingredients.
Outcome RefreshAllDishes(DataModule& dm,
                         const std::function<void(int done, int count)>& progress = {},
                         const std::function<void(int ingredients)>& step = {});

// ---- dishes -------------------------------------------------------------------------

// Whether some dish of the whole library other than the current row has
// this name (read through a table of its own).
bool DishNameTaken(DishLibraryTables& lib, const QString& name);
// Names the current (new or existing) dish: checks the length and that no
// other dish of the library has the name, then writes Name, 类别, 关联
// (and 毛利率 45 for a new dish) and relinks its ingredient and text rows.
Outcome NameDish(DishLibraryTables& lib, const QString& name, int category);
// Deletes the current dish with its ingredient and text rows.
Outcome DeleteDish(DishLibraryTables& lib);
// Ingredients are entered for a named dish only: an ingredient row of a
// dish without a name, or of one whose name is still being typed, would
// carry no link key and belong to no dish. Refused with this message then.
inline const QString kDishUnnamedForIngredients =
    QStringLiteral("菜肴名称不能为空\r先要在左框中添加菜肴名称。");
Outcome CheckDishTakesIngredients(DishLibraryTables& lib);
// Deletes the current ingredient row and recomputes the totals.
Outcome DeleteIngredient(DishLibraryTables& lib);

}  // namespace zelk
