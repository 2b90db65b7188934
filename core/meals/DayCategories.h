#pragma once
// The food categories of the current day shown on the category page: the
// distinct 类别 values of the day's food rows, none of a hidden extra meal.
#include "core/routines/Outcome.h"

#include <QString>
#include <array>

namespace db {
class Table;
}

namespace zelk::meals {

inline constexpr int kCategorySlots = 17;
inline constexpr int kCategoryButtons = 16;

using DayCategoryList = std::array<QString, kCategorySlots>;

// The distinct non-empty 类别 values of all rows of the food table, in row
// order, leaving out those beginning with "_"; at most 17. The table's grid
// notifications stay off and its filter is put back. An error of the table
// engine is the failure.
Result<DayCategoryList> CollectCategories(db::Table& foods);

}  // namespace zelk::meals
