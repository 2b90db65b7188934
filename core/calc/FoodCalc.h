#pragma once
// Nutrient values of one food row: a food composition row (per 100 g edible
// portion) and an amount become the 38 values per diner that day food rows,
// dish ingredient rows and dish menu rows store. Pure functions; the table
// glue is in FoodRowCalc.h.
#include "core/calc/CalcSettings.h"
#include "core/calc/NutrientValues.h"

#include <QString>
#include <optional>

namespace calc {

enum class EnergyUnit { Kcal, KJ, MJ };
enum class WeightBasis { Net, Gross };

// Where the values go and whose diner count applies.
enum class CalcMode {
  DayFood = 1,         // day food row, the workspace diner count
  DishIngredient = 2,  // dish library ingredient: one diner, kilocalories, net weight
  DishMenu = 3,        // dish nutrition menu row, the workspace diner count
};

// "kJ" and "Mj" (case-sensitive); anything else is kilocalories.
EnergyUnit energyUnitFromName(const QString& name);
// "毛重" is gross weight; anything else is net.
WeightBasis weightBasisFromName(const QString& name);
// Grams per unit: "g" 1, "kg" 1000, "两" 50, "斤" 500; nothing for another name.
std::optional<int> gramsPerUnit(const QString& unitName);
// Edible portion in percent from the composition row's text; an empty or
// non-numeric text counts as the whole food (100).
double edibleShare(const QString& sbs);
// Decimals of an energy value in that unit: whole numbers, megajoules 2.
int energyDecimals(EnergyUnit unit);

struct FoodComposition {
  QString code;             // 编号
  QString name;             // 食物名称
  QString sbs;              // SBS, edible portion in percent
  NutrientValues per100g;   // Y29..Y66
};

struct CalcParams {
  CalcMode mode = CalcMode::DayFood;
  double amount = 0.0;      // in the caller's weight unit
  int gramsPerUnit = 1;
  EnergyUnit energyUnit = EnergyUnit::Kcal;
  WeightBasis basis = WeightBasis::Net;
  int diners = 1;
  bool carbCorrection = true;
};

// The parameters of one call from the settings; a dish ingredient is always
// computed for one diner, in kilocalories and net weight, whatever the day
// being shown uses.
CalcParams makeCalcParams(CalcMode mode, double amount, int gramsPerUnit, const CalcSettings& s);

// False when the diner count cannot divide (below 1).
bool dinersValid(const CalcParams& p);

inline const QString kBadDinersMessage = QStringLiteral("总人数错误02");

// The 38 values per diner, rounded as a food row keeps them; nothing when
// the diner count is invalid (nothing may then be written). A nutrient the
// composition row has no value for stays empty: not measured is not none
// eaten. A composition marker ("—", "Tr") is a value and counts as 0.
std::optional<NutrientValues> calcFoodNutrientValues(const FoodComposition& food, const CalcParams& p);
// The same with the empty slots read as 0.
std::optional<NutrientArray> calcFoodNutrients(const FoodComposition& food, const CalcParams& p);

}  // namespace calc
