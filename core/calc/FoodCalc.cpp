/*
 * Scales a food's values per 100 g to an amount and shares them among the diners, without touching
 * a table. makeCalcParams fixes energy unit, weight basis and diner count for the mode, and
 * calcFoodNutrientValues then works through the nutrients in index order. Unknown energy unit and
 * weight basis names fall back to kilocalories and net weight, but an unknown weight unit gives
 * nothing, so the caller has to handle that case.
 */
#include "core/calc/FoodCalc.h"

#include "core/calc/CalcRounding.h"

namespace calc {

EnergyUnit energyUnitFromName(const QString& name) {
  if (name == QLatin1String("kJ")) return EnergyUnit::KJ;
  if (name == QLatin1String("Mj")) return EnergyUnit::MJ;
  return EnergyUnit::Kcal;
}

WeightBasis weightBasisFromName(const QString& name) {
  return name == QStringLiteral("毛重") ? WeightBasis::Gross : WeightBasis::Net;
}

std::optional<int> gramsPerUnit(const QString& unitName) {
  if (unitName == QLatin1String("g")) return 1;
  if (unitName == QLatin1String("kg")) return 1000;
  if (unitName == QStringLiteral("两")) return 50;
  if (unitName == QStringLiteral("斤")) return 500;
  return std::nullopt;
}

double edibleShare(const QString& sbs) {
  bool ok = false;
  const double v = sbs.trimmed().toDouble(&ok);
  return ok ? v : 100.0;
}

int energyDecimals(EnergyUnit unit) {
  // Whole megajoules would turn a 519 kcal portion into 2; two decimals keep
  // the value meaningful.
  return unit == EnergyUnit::MJ ? 2 : 0;
}

CalcParams makeCalcParams(CalcMode mode, double amount, int grams, const CalcSettings& s) {
  CalcParams p;
  p.mode = mode;
  p.amount = amount;
  p.gramsPerUnit = grams;
  // Only a setting of exactly 1 turns the correction on.
  p.carbCorrection = s.carbCorrection == 1;
  if (mode == CalcMode::DishIngredient) {
    // Library dishes are stored per recipe in kilocalories and edible grams;
    // the settings of the day tab that happens to be shown do not apply.
    p.energyUnit = EnergyUnit::Kcal;
    p.basis = WeightBasis::Net;
    p.diners = 1;
  } else {
    p.energyUnit = energyUnitFromName(s.energyUnit);
    p.basis = weightBasisFromName(s.weightBasis);
    p.diners = s.diners;
  }
  return p;
}

bool dinersValid(const CalcParams& p) {
  return p.mode == CalcMode::DishIngredient || p.diners >= 1;
}

std::optional<NutrientArray> calcFoodNutrients(const FoodComposition& food, const CalcParams& p) {
  const auto values = calcFoodNutrientValues(food, p);
  if (!values) return std::nullopt;
  return values->values();
}

std::optional<NutrientValues> calcFoodNutrientValues(const FoodComposition& food, const CalcParams& p) {
  if (!dinersValid(p)) return std::nullopt;
  const long double diners = p.mode == CalcMode::DishIngredient ? 1 : p.diners;
  // Gross weight is cut down to its edible part: with an SBS of "80", 200 g count as 160 g. Net
  // weight is taken as edible already.
  const long double share =
      p.basis == WeightBasis::Gross ? static_cast<long double>(edibleShare(food.sbs)) / 100 : 1;

  NutrientValues out;
  double wholeKcal = 0.0;  // per diner, for the carbohydrate correction
  double protein = 0.0;
  double fat = 0.0;
  for (int k = 0; k < kNutrientCount; ++k) {
    if (food.per100g.isNull(k)) continue;
    const long double v = effectiveValue(food.per100g[k]);
    const long double base = static_cast<long double>(p.amount) * v / 100 * share * p.gramsPerUnit;
    double value = static_cast<double>(base / diners);
    if (k == Energy) {
      // Kept in kilocalories before any unit conversion, because the factors 4 and 9 of the
      // correction below are kilocalories per gram.
      wholeKcal = roundDecimals(1, value);
      long double converted = base;
      if (p.energyUnit == EnergyUnit::MJ) converted = base * 4.184L / 1000;
      else if (p.energyUnit == EnergyUnit::KJ) converted = base * 4.184L;
      // Conversion comes before rounding: 100 kcal become 418.4 kJ and are stored as 418.
      out.set(k, roundToDecimals(energyDecimals(p.energyUnit), static_cast<double>(converted / diners)));
      continue;
    }
    if (k == Protein) protein = value;
    if (k == Fat) fat = value;
    // Carbohydrate by difference: 400 kcal with 20 g protein and 10 g fat leave 400 - 170 = 230
    // kcal, so 57.5 g. This relies on energy, protein and fat having lower indexes than
    // carbohydrate. A negative remainder becomes 0, and a food without a carbohydrate value never
    // gets here.
    if (k == Carbohydrate && p.carbCorrection) {
      value = (wholeKcal - (protein * 4 + fat * 9)) / 4;
      if (value < 0) value = 0;
    }
    out.set(k, roundToDecimals(foodRowDecimals(k), value));
  }
  return out;
}

}  // namespace calc
