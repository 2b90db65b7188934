#pragma once
// Applies the food row calculation to table rows: reads the current food
// composition row, writes the 38 values into the current row of a day food
// table, a dish ingredient table or a dish menu table, and recomputes a day
// food row from the food its name names. Engine errors (db::Error) reach the
// caller, which catches them at its event-handler boundary.
#include "core/calc/FoodCalc.h"
#include "core/routines/Outcome.h"
#include "core/routines/Prompter.h"

#include <QString>
#include <functional>

namespace db {
class Table;
}

namespace calc {

// The current record of a food composition table (编号, 食物名称, SBS, Y29..Y66).
FoodComposition readComposition(db::Table& food);

// Filters the food composition table on exactly that name and gives true
// when its first row carries it; that row is then current and the filter
// stays on.
bool locateFood(db::Table& food, const QString& name);

// Computes the current composition row for the amount and writes the values
// into the current row of the target (nutrient k at field k + 3 for modes 1
// and 2, k + 2 for mode 3; positions beyond the target's last field are
// skipped; a nutrient the food has no value for is emptied), putting it into
// edit state first and posting it after. An
// invalid diner count is reported through `prompter` before anything is
// written: the target's pending edit is cancelled and false is given.
bool calcFoodNutrients(zelk::Prompter& prompter, db::Table& food, db::Table& target,
                       int gramsPerUnit, CalcMode mode, double amount,
                       const CalcSettings& settings);

// The values writeFoodNutrients writes, without writing them: nothing when
// the diner count is invalid, which has then been reported through
// `prompter`.
std::optional<NutrientValues> foodRowValues(zelk::Prompter& prompter, const FoodComposition& food,
                                            int gramsPerUnit, CalcMode mode, double amount,
                                            const CalcSettings& settings);
// The field of a target row that nutrient 0 goes to in the mode.
inline int firstNutrientField(CalcMode mode) { return mode == CalcMode::DishMenu ? 2 : 3; }

// The same for a composition already read.
bool writeFoodNutrients(zelk::Prompter& prompter, const FoodComposition& food, db::Table& target,
                        int gramsPerUnit, CalcMode mode, double amount,
                        const CalcSettings& settings);

enum class RecomputeResult { NoAmount, Computed, NotInLibrary, BadDiners };

// Finds the composition of the first food of exactly that name, as
// locateFood would; null when the table has none.
using FoodFinder = std::function<const FoodComposition*(const QString& name)>;

// Recomputes the current day food row for a weight unit of that many grams:
// nothing without an amount; a food that left the composition table keeps
// its values and is reported. After a computed row `refresh` runs unless
// all rows are being recomputed in one loop (`bulkRecompute`, the data
// module's flag, is 1). The food is located in `food` unless a finder is given,
// which then finds it instead.
RecomputeResult recomputeFoodRowWithFactor(zelk::Prompter& prompter, db::Table& day,
                                           db::Table& food, int gramsPerUnit,
                                           const CalcSettings& settings,
                                           const std::function<void()>& refresh = {},
                                           const int* bulkRecompute = nullptr,
                                           const FoodFinder& find = {});

// The same for a weight unit name: an empty name is reported, a name other
// than g, kg, 两 and 斤 leaves the row as it is. Gives true in every case.
bool recomputeFoodRow(zelk::Prompter& prompter, db::Table& day, db::Table& food,
                      const QString& unitName, const CalcSettings& settings,
                      const std::function<void()>& refresh = {}, const int* bulkRecompute = nullptr,
                      const FoodFinder& find = {});

// Ok when the name is in the composition table; else the missing-food
// warning.
zelk::Outcome checkFoodInLibrary(db::Table& food, const QString& name);

QString foodNotInLibraryMessage(const QString& name);
inline const QString kEmptyWeightUnitMessage = QStringLiteral("本次计算出现异常\r原因：重量单位取值为空");

}  // namespace calc
