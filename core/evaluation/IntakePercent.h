#pragma once
// The intake of the shown view as a percentage of the person's reference
// intakes, with its mark for adequate, too much or too little, the texts of
// the numeric and detailed sub-pages and the bars of the percent chart.
// Pure functions; the totals come from the day totals and the references
// from the person record (IntakeTables.h reads them).
#include "core/calc/DayTotals.h"
#include "core/calc/FoodCalc.h"
#include "core/calc/NutrientValues.h"
#include "core/evaluation/ChartBars.h"
#include "core/tables/Nutrients.h"

#include <QString>
#include <array>
#include <optional>
#include <vector>

namespace evaluation {

using References = std::array<std::optional<double>, nutrients::kCount>;

enum class Mark { None, Adequate, High, Low };
QString markText(Mark m);  // "√", "↑", "↓", ""
Rgb markColour(Mark m);

// What a view shows for a value it cannot compute (no reference, no energy).
inline const QString kNoFigure = QStringLiteral("－");

struct PercentBand {
  double upper = 120;
  double lower = 80;
};
// 90 % to 110 % for energy, protein, fat and carbohydrate, 80 % to 120 %
// for the other nutrients.
PercentBand percentBand(int k);

struct NutrientPercent {
  bool hasValue = false;  // false: no positive reference, or no intake data
  bool known = true;      // false: no food of the view had a value for it
  double percent = 0;     // one decimal; 0 without a reference
  Mark mark = Mark::None;
  QString percentText;    // the percent, or "－" without a reference
  QString intakeText;     // detailed sub-page: the intake as the intake page shows it
  QString referenceText;  // detailed sub-page: the reference value
  int lackingFoods = 0;   // how many foods lack a value for a partial sum, or 0
};

// P = total / reference × 100 with one decimal (negative gives 0); P equal to
// a threshold is adequate. A missing, zero or negative reference gives no
// percent at all.
NutrientPercent intakePercent(double total, std::optional<double> reference, PercentBand band);

// Decimals of the intake page for nutrient k: 0, 1 or 2 by nutrient; the
// energy keeps two decimals in megajoules.
int intakeDecimals(int k, calc::EnergyUnit unit = calc::EnergyUnit::Kcal);
// The intake page's text of total k.
QString intakeText(int k, double total, calc::EnergyUnit unit = calc::EnergyUnit::Kcal);

// A total the view's foods give no value for is unknown: its intake shows
// "－", not a zero intake. A total that only some foods give a value for is
// their sum, and the window says how many lack one.
QString intakeText(const calc::DayTotals& totals, int k, calc::EnergyUnit unit = calc::EnergyUnit::Kcal);
// How many of the view's foods lack a value for a partial sum k, else 0.
int lackingFoods(const calc::DayTotals& totals, int k);

struct IntakePercentPage {
  std::array<NutrientPercent, nutrients::kCount> nutrients{};  // 1..37
  // Slot n the percent of nutrient n; water and nutrients without a
  // reference stay 0.
  std::array<double, nutrients::kCount> percents{};
};
IntakePercentPage computeIntakePercents(const calc::NutrientArray& totals, const References& references,
                                        calc::EnergyUnit unit = calc::EnergyUnit::Kcal);
// The same for totals that know which nutrients no food had data for: those
// get "－" for intake and percent, no percent and no mark.
IntakePercentPage computeIntakePercents(const calc::DayTotals& totals, const References& references,
                                        calc::EnergyUnit unit = calc::EnergyUnit::Kcal);

// The 23 bars of the percent chart (the slots the percent report prints).
std::vector<ChartBar> intakeChartBars(const std::array<double, nutrients::kCount>& percents);
// The bars of a page: a nutrient without intake data has no bar.
std::vector<ChartBar> intakeChartBars(const IntakePercentPage& page);
// Their vector slots, in bar order.
const std::array<int, 23>& intakeChartSlots();

}  // namespace evaluation
