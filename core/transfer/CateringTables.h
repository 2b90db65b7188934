#pragma once
// The table files of the sibling catering program that saved days are
// transferred into: their names, record layouts and the nutrient columns
// they carry. The target folder belongs to that program; we open, empty and
// append to its tables and never create them (the layouts are here for the
// tables' checks and for tests that lay out a target folder).
#include "core/tables/DayFields.h"
#include "platform/table/FieldDef.h"

#include <QString>
#include <QStringList>
#include <array>

namespace zelk::transfer {

// The recipe table and the recipe item table of one main meal.
struct MealTargets {
  QString meal;        // "早餐", "午餐", "晚餐"
  QString recipeFile;  // "Food_Mbf.DAT" ...
  QString itemFile;    // "Food_Sbf.DAT" ...
};
const std::array<MealTargets, 3>& MealTargetFiles();
// The targets of a meal name, or nullptr (extra meals have none).
const MealTargets* TargetsOfMeal(const QString& meal);

inline const QString kMenuIndexFile = QStringLiteral("FoodID.DAT");
inline const QString kFoodNameFile = QStringLiteral("FoodYyMc.DAT");
// The seven files a run may empty: recipes, recipe items, the menu index.
QStringList EmptiedTargetFiles();
// Every file the target folder must hold: those seven and the food names.
QStringList TargetFiles();

// The default source and target folder and the error list, relative to the
// application folder.
inline const QString kFineDownFolder = QStringLiteral("UserFile\\FineDown\\");
inline const QString kErrorListFile = QStringLiteral("UserFile\\FineDown\\Error.txt");

// Fields written by the transfer.
namespace fields {
inline const QString kRecipeCode = QStringLiteral("编号");
inline const QString kRecipeName = QStringLiteral("名称");
using dayfields::kLink;
using dayfields::kIngredientName;
using dayfields::kAmount;
inline const QString kUnit = QStringLiteral("单位");
inline const QString kIngredientShort = QStringLiteral("原料简称");
inline const QString kDayCode = QStringLiteral("BH");
inline const QString kEnergy = QStringLiteral("能量");
inline const QString kFoodName = QStringLiteral("食物名称");
inline const QString kShortName = QStringLiteral("SwName");
inline const QString kGroup = QStringLiteral("类别3");
inline const QString kMark = QStringLiteral("Bji");
QString staple(int n);    // "主食1".."主食5"
QString sideDish(int n);  // "副食1".."副食30"
}  // namespace fields

inline constexpr int kSideDishCount = 30;
inline const QString kGramUnit = QStringLiteral("克");
inline const QString kDefaultStaple = QStringLiteral("通常");

// Layouts, in field order.
db::FieldDefs RecipeFields();      // Food_Mbf, Food_Mlc, Food_Msp
db::FieldDefs RecipeItemFields();  // Food_Sbf, Food_Slc, Food_Ssp
db::FieldDefs MenuIndexFields();   // FoodID
db::FieldDefs FoodNameFields();    // FoodYyMc

// How a recipe sums a nutrient over its foods.
enum class RecipeSum {
  WholePerFood,  // each food's value rounded to a whole number, then summed
  OneDecimal,    // the sum rounded to 1 decimal
  TwoDecimals,   // the sum rounded to 2 decimals
  Plain,         // the sum as it is
};

// One of the 22 nutrient columns of the recipe and menu index tables.
struct NutrientColumn {
  QString field;  // "能量", "蛋白质", ...
  int nutrient;   // NutrientIndex of the day rows (day field Y<nutrient+1>)
  RecipeSum sum;
};
const std::array<NutrientColumn, 22>& NutrientColumns();

// The staple class of a dish name ("通常", "饺子", "面条", "馅饼", "包子"), or
// empty.
QString MatchStapleName(const QString& dishName);
// The groups (类别3) whose foods give a side-dish group.
bool IsSideDishGroup(const QString& group);

}  // namespace zelk::transfer
