#pragma once
// Record layouts of every table of the program: field names, types, widths
// and order are the file format the tables share with older installations
// and saved files, so they are kept here once and created from here.
#include "platform/table/FieldDef.h"

#include <QString>
#include <vector>

namespace layouts {

enum class Layout {
  DayFood,               // Working\Zelk<n>_s.dat
  DayDish,               // Working\Zelk<n>_M.dat
  ScratchDayFood,        // Temp_\Zelk_S.dat (same as DayFood)
  ScratchDayDish,        // Temp_\Zelk_M.dat (餐别 S 7)
  DishMaster,            // CYBaseM.dat, also TempCYBaseM.dat
  DishIngredient,        // CYBaseS.dat as the program creates it (类别 S 2), also TempCYBaseS.dat
  InstalledDishIngredient, // CYBaseS.dat as installed (类别 S 30)
  DishText,              // CYBaseT.dat
  ConvertedDishText,     // TempCYBaseT.dat: no picture, with 标签
  UserDishName,          // SdbFile\UserCYName.dat as the program creates it (类别 S 2)
  InstalledUserDishName, // the installed UserCYName.dat (类别 S 20)
  QueryList,             // SdbFile\ListCx.dat
  RecentFoods,           // SdbFile\Foodrank.dat
  FoodCategories,        // SdbFile\SWLBLast.dat
  OldestDayFood,         // SdbFile\Oldyy.dat
  DishPrintEdit,         // CYLib\CYPrintEdit.dat
  FoodComposition,       // the working food table (in Temp_)
  UserFoods,             // Temp_\TempFoodb (no 别名)
  Person,                // SdbFile\RyRNI.dat
  Dri,                   // the reference-intake table
  Growth,                // SdbFile\RyNT18.dat
};

// Every layout, for code that walks them all.
const std::vector<Layout>& allLayouts();
// A short English name for messages and test output ("DayFood").
QString layoutName(Layout layout);

db::FieldDefs fields(Layout layout);
db::IndexDefs indexes(Layout layout);

// The layouts one by one.
db::FieldDefs dayFoodFields();
db::FieldDefs dayDishFields();
db::FieldDefs scratchDayDishFields();
db::FieldDefs dishMasterFields();
db::FieldDefs dishIngredientFields(int categoryWidth = 2);
db::FieldDefs dishTextFields();
db::FieldDefs convertedDishTextFields();
db::FieldDefs userDishNameFields(int categoryWidth = 2);
db::FieldDefs queryListFields();
db::IndexDefs queryListIndexes();
db::FieldDefs recentFoodFields();
db::FieldDefs foodCategoryFields();
db::FieldDefs oldestDayFoodFields();
db::FieldDefs dishPrintEditFields();
db::FieldDefs foodCompositionFields();
db::FieldDefs userFoodFields();
db::FieldDefs personFields();
db::FieldDefs driFields();
db::FieldDefs growthFields();

// Column names of the reference-intake table after `Age`, in order.
const QStringList& driColumnNames();

// Creates (replacing) the table file fileName in folder (native or Windows
// form) with the layout. Gives false and the engine's message on failure.
bool createTable(Layout layout, const QString& folder, const QString& fileName,
                 QString* error = nullptr);

}  // namespace layouts
