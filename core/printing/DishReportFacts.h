#pragma once
// What the dish reports print, read from the dish library tables the dish
// library window works on (the working copy while it is open): the current
// dish with its ingredient rows, the label of every marked dish, the rows of
// the dish nutrition menu, and the settings of labels and menu in
// Options.ini. Values are texts as the reports print them; the captions
// belong to the reports. Reads go through tables of their own, so the
// window's tables keep their filters, cursors and flags.
#include "core/routines/Outcome.h"

#include <QString>
#include <QStringList>
#include <QVariant>

#include <array>
#include <optional>
#include <vector>

class DataModule;
class DishLibraryTables;

namespace zelk {
struct AppContext;
class PrintTables;
}

namespace zelk::printing {

// ---- the one-dish report -----------------------------------------------------------

// The dish fields of its nutrient table, in the order the report prints them.
inline constexpr int kOneDishNutrients = 14;
const std::array<QString, kOneDishNutrients>& OneDishNutrientFields();

struct OneDishIngredient {
  QString name;    // 原料名称
  QString amount;  // 用量
  QString price;   // 单价
};

struct OneDishFacts {
  QString name;    // Name
  QString margin;  // 毛利率 as a whole number
  QString price;   // 售价 as stored
  QString total;   // 总量, shortest decimal text
  std::array<QString, kOneDishNutrients> nutrients;
  std::vector<OneDishIngredient> ingredients;  // the ingredient table's current view
};

// The current dish of DBTable_CyBaseM and the rows DBTable_CyBaseS shows for
// it now. Nothing when either table is closed or the master has no row.
std::optional<OneDishFacts> ReadCurrentDish(DishLibraryTables& lib);

// ---- labels --------------------------------------------------------------------------

struct LabelSettings {
  int bottomMode = 1;       // [WordDot] bottomMode: 1 feature text, 2 signature
  int weightBasis = 1;      // [CYBase] XZZL: 1 whole recipe, 2 per reference weight
  int referenceWeight = 100;  // [CYBase] CYZL
  QString nameFont = QStringLiteral("楷体");   // [PrintCYBQ] FontName1
  int nameSize = 36;                             // [PrintCYBQ] Size1
  QString otherFont = QStringLiteral("宋体");  // [PrintCYBQ] FontName2
};

// Reads the settings; missing fonts are written with their defaults, as the
// label window does when it opens.
LabelSettings ReadLabelSettings(const AppContext& ctx);
bool WriteBottomMode(const AppContext& ctx, int mode);
bool WriteWeightBasis(const AppContext& ctx, int basis);
bool WriteNameFont(const AppContext& ctx, const QString& name, int size);
bool WriteOtherFont(const AppContext& ctx, const QString& name);

// The four values of a label (energy, protein, fat, carbohydrate) from the
// dish's 总量 and Y02..Y05: "－" for a value without data, "0" for a total
// of 0 or less; with weight basis 2 scaled to the reference weight; energy rounded
// to a whole number, the others to one decimal, half to even.
std::array<QString, 4> FillLabelValues(const QVariant& total, const std::array<QVariant, 4>& values,
                                       int weightBasis, int referenceWeight);

struct DishLabel {
  QString name;            // Name
  QString mainIngredient;  // 原料名称 of the dish's first ingredient row
  QString taste;           // 口味
  QString auxiliary;       // Field_辅料
  QString feature;         // Field_特点
  std::array<QString, 4> values;
};

// One label per marked dish ("*" in PrintBJ) of the whole library, in table
// order.
Result<std::vector<DishLabel>> ReadDishLabels(DishLibraryTables& lib,
                                              const LabelSettings& settings);

// ---- the dish nutrition menu ---------------------------------------------------------

struct MenuSettings {
  QString fifthNutrient;  // [CYBasePrintEdit] YYName, one of FifthNutrientNames()
  bool extraFoods = false;  // FJSWBox1
  bool textBlock = false;   // FJSWBox2
  QString title;            // Title
  QString extraTitle;       // FJSMTitle1
  QString textTitle;        // FJSMTitle2
  int top = 10, bottom = 10, left = 10, right = 10;  // TopPrint .. RightPrint, mm
};
// Empty texts become the window's defaults; margins outside 1..200 mm are 10.
MenuSettings ReadMenuSettings(const AppContext& ctx);

// "维生素C", "钙", "磷", "铁" and the dish and extra-food field of each.
const QStringList& FifthNutrientNames();
// "Y16", "Y20", "Y21", "Y26"; "Y16" for a name that is none of them.
QString FifthNutrientField(const QString& name);

struct MenuRow {
  QString name;
  QString amount;                 // 用量 (extra foods only)
  std::array<QString, 5> values;  // Y02..Y05 and the fifth nutrient; empty when null
};
// Every marked dish of the whole library, in table order.
std::vector<MenuRow> ReadMenuDishes(DishLibraryTables& lib, const QString& fifthField);
// The first five rows with a name of the extra-food table DBTable_CYPE.
std::vector<MenuRow> ReadMenuExtraFoods(PrintTables& tables, const QString& fifthField);
// What the menu prints of the tables: the marked dishes and, when it shows
// them, the extra foods.
struct MenuRows {
  std::vector<MenuRow> dishes;
  std::vector<MenuRow> foods;
};
Result<MenuRows> ReadMenuRows(DishLibraryTables& lib, PrintTables& tables,
                              const QString& fifthField, bool withFoods);

}  // namespace zelk::printing
