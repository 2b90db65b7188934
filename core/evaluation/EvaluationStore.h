#pragma once
// The evaluation over the tables and settings: the day's food and dish rows
// read with the view filters off, the food-source shares kept in
// Options.ini, the person's references from the person table. Engine errors
// are caught here; a failed read gives no rows.
#include "core/calc/DayTotals.h"
#include "core/evaluation/FoodSources.h"
#include "core/evaluation/IntakePercent.h"

#include <QStringList>
#include <vector>

namespace db {
class Table;
}

namespace zelk {
struct AppContext;
}

namespace evaluation {

// Every row of a day (or summary) food table whatever its filter; the
// filter and the cursor are as they were afterwards.
std::vector<calc::DayFoodRow> readAllFoodRows(db::Table& foods);
// The 餐别 of every dish row (empty for a null meal), whatever the filter.
QStringList readDishMeals(db::Table& dishes);

// Options.ini [SWLY] Z0..Z8 (plant) and D0..D8 (animal), whole percent.
bool storeFoodSourceShares(const zelk::AppContext& ctx, const FoodSourceShares& shares);
FoodSourceShares readFoodSourceShares(const zelk::AppContext& ctx);

// The person's references from the current record of the person table.
References readReferences(db::Table& persons);

}  // namespace evaluation
