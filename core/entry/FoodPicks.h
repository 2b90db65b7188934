#pragma once
// What the food pickers and the quick entry windows do with the working
// food composition table DBTable_SWCF: the foods of a category and of a
// name fragment (whole characters of the decoded names, in table order),
// the food of a picked name, and where a picked food goes: into the day
// (through the same candidate entry as a name typed into the food grid),
// into the current ingredient of the dish library, or into the quick lists.
// The table is read through the food group's index of it, so its filter
// and cursor stay as they are.
#include "core/routines/Outcome.h"

#include <QString>
#include <QStringList>
#include <QVariant>

#include <optional>

class DataModule;

namespace zelk {

class FoodTables;

inline const QString kFoodNotLocated = QStringLiteral("食物查找失败！可更新食物名称再试一次。");

// Level 0: the foods whose 类别1 is the category; level 1: whose 类别2 is.
// An error of the table engine reading the food table is the failure, here
// and in FoodsContaining.
Result<QStringList> FoodsOfCategory(FoodTables& foods, int level, const QString& category);
// The foods whose name holds the text; none for an empty text.
Result<QStringList> FoodsContaining(FoodTables& foods, const QString& text);

struct PickedFood {
  QVariant code;  // 编号
  QString name;   // 食物名称
  QString category1, category2, category3;
};
// The first food of exactly that name; none when the table holds none.
std::optional<PickedFood> FindFood(FoodTables& foods, const QString& name);
// The same for a window's pick: an error of the table engine building the
// name index is the failure.
Result<std::optional<PickedFood>> LookUpFood(FoodTables& foods, const QString& name);

// How the quick lists hear of a food entered into the day.
enum class QuickListUpdate {
  EveryGroup,  // as typed into the grid: every applying list that lacks it
  GroupRule,   // the food pickers: the first applying list that lacks it
  None,        // the quick lists themselves
};

// Enters the food into the day as the typed entry does, into the last row
// of the day's food view when it has no food yet, else into a new row: the
// candidate list holds just that food and the candidate entry writes it
// (code, name, category, meal and link of the current dish, the meal's
// pseudo-dish first when needed, the row recomputed when it has an amount).
// False, with nothing written, on the summary tab or when the food is not
// in the table.
Result<bool> EnterFoodIntoDay(DataModule& dm, const QString& name, QuickListUpdate update);

// Puts the food into the dish library's ingredient table: the current row
// when `replace`, else the one row of a dish without a named ingredient (or
// the empty row being inserted), else a new row; code, name, 类别3, link and
// category of the current dish. A row with an amount is recomputed for it
// at once, and the dish totals with it. Without a named current dish the
// refusal kDishUnnamedForIngredients, and a food not in the table the
// warning kFoodNotLocated; either changes nothing.
Outcome PutFoodIntoIngredient(DataModule& dm, const QString& name, bool replace);

// The user adds the food to its quick list by the group rule.
Outcome AddFoodToQuickLists(const QString& appFolder, FoodTables& foods, const QString& name);

}  // namespace zelk
