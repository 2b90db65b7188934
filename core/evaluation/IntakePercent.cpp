/*
 * Rates a view's nutrient totals against a person's references and prepares the texts and chart
 * bars that show the result. computeIntakePercents walks the target nutrients, asks the totals for
 * their coverage and sends each known one through intakePercent with the band for its slot. The
 * percents then go into a plain array as well, from which intakeChartBars picks its values through
 * intakeChartSlots. Nothing is kept between calls except constant tables.
 */
#include "core/evaluation/IntakePercent.h"

#include "core/calc/CalcRounding.h"
#include "core/intake/Person.h"

#include <cmath>

namespace evaluation {

using namespace nutrients;

QString markText(Mark m) {
  switch (m) {
    case Mark::Adequate: return QStringLiteral("√");
    case Mark::High: return QStringLiteral("↑");
    case Mark::Low: return QStringLiteral("↓");
    case Mark::None: break;
  }
  return {};
}

Rgb markColour(Mark m) {
  switch (m) {
    case Mark::Adequate: return {85, 177, 29};
    case Mark::High: return {226, 7, 7};
    case Mark::Low: return {128, 128, 192};
    case Mark::None: break;
  }
  return {};
}

PercentBand percentBand(int k) {
  // The range test relies on protein and fat lying between Energy and Carbohydrate in the index
  // order.
  if (k >= Energy && k <= Carbohydrate) return {110, 90};
  return {120, 80};
}

NutrientPercent intakePercent(double total, std::optional<double> reference, PercentBand band) {
  NutrientPercent r;
  // Written as a negated comparison so that a NaN reference is refused too. The result keeps
  // hasValue false but known true, which tells a missing reference from missing intake data.
  if (!reference || !(*reference > 0) || !std::isfinite(total)) {
    r.percentText = kNoFigure;
    return r;
  }
  // Rounding comes before the comparison, so the mark always agrees with the printed figure. For
  // energy, 2200.8 against 2000 gives 1100.4, rounded to 1100 and then 110.0, which is not above
  // 110 and counts as adequate.
  double p = calc::roundDecimals(1, total / *reference * 1000) / 10;
  if (p < 0) p = 0;
  r.hasValue = true;
  r.percent = p;
  r.percentText = intake::formatValue(p);
  r.mark = p > band.upper ? Mark::High : p < band.lower ? Mark::Low : Mark::Adequate;
  r.referenceText = intake::formatValue(*reference);
  return r;
}

int intakeDecimals(int k, calc::EnergyUnit unit) {
  switch (k) {
    case Energy:
      return unit == calc::EnergyUnit::MJ ? 2 : 0;
    case Cholesterol: case VitaminA: case Calcium: case Sodium: case Magnesium: case Iron:
      return 0;
    case VitaminE: case VitaminK: case VitaminB1: case VitaminB2: case VitaminB6: case VitaminB12:
    case Niacin: case Zinc: case Selenium: case Copper: case Manganese:
      return 2;
    default:
      return 1;
  }
}

QString intakeText(int k, double total, calc::EnergyUnit unit) {
  return intake::formatValue(calc::roundToDecimals(intakeDecimals(k, unit), total));
}

QString intakeText(const calc::DayTotals& totals, int k, calc::EnergyUnit unit) {
  if (totals.coverage(k) == calc::Coverage::Unknown) return kNoFigure;
  return intakeText(k, totals.totals[k], unit);
}

int lackingFoods(const calc::DayTotals& totals, int k) {
  // Unknown coverage gives 0 as well, because the intake text already shows the dash there.
  if (totals.coverage(k) != calc::Coverage::Partial) return 0;
  return totals.rowsLacking(k);
}

IntakePercentPage computeIntakePercents(const calc::NutrientArray& totals, const References& references,
                                        calc::EnergyUnit unit) {
  calc::DayTotals t;
  t.totals = totals;
  return computeIntakePercents(t, references, unit);
}

IntakePercentPage computeIntakePercents(const calc::DayTotals& totals, const References& references,
                                        calc::EnergyUnit unit) {
  IntakePercentPage page;
  for (int k = kFirstTarget; k < kCount; ++k) {
    NutrientPercent r;
    if (totals.coverage(k) == calc::Coverage::Unknown) {
      // Nothing to compare: no percent, no mark, the reference for the record.
      r.known = false;
      r.percentText = kNoFigure;
      r.intakeText = kNoFigure;
      // The reference stays visible although no percent can be formed.
      if (references[k] && *references[k] > 0) r.referenceText = intake::formatValue(*references[k]);
    } else {
      r = intakePercent(totals.totals[k], references[k], percentBand(k));
      // Without a usable reference the intake text stays empty and the percents slot stays 0, so
      // readers must check hasValue before trusting that 0.
      if (r.hasValue) {
        r.intakeText = intakeText(k, totals.totals[k], unit);
        r.lackingFoods = lackingFoods(totals, k);
        page.percents[k] = r.percent;
      }
    }
    page.nutrients[k] = r;
  }
  return page;
}

const std::array<int, 23>& intakeChartSlots() {
  // Bar order, not index order. The labels in intakeChartBars are matched by position, so both
  // lists must change together.
  static const std::array<int, 23> kSlots = {
      Energy,    Protein,    Fat,       Carbohydrate, VitaminA, VitaminD,  VitaminE, VitaminB1,
      VitaminB2, VitaminB6,  VitaminB12, VitaminC,    Folate,   Niacin,    Calcium,  Phosphorus,
      Potassium, Sodium,     Magnesium, Iron,         Iodine,   Zinc,      Selenium,
  };
  return kSlots;
}

std::vector<ChartBar> intakeChartBars(const std::array<double, kCount>& percents) {
  struct Bar { const char* label; Rgb colour; };
  static const Bar kBars[23] = {
      {"能量", {255, 0, 0}},      {"蛋白质", {255, 0, 0}},  {"脂肪", {250, 119, 1}},
      {"碳水化合物", {250, 119, 1}}, {"VA", {254, 215, 27}}, {"VD", {254, 215, 27}},
      {"VE", {179, 69, 252}},     {"VB1", {255, 0, 255}},   {"VB2", {255, 0, 255}},
      {"VB6", {255, 0, 255}},     {"VB12", {255, 0, 255}},  {"VC", {0, 255, 0}},
      {"叶酸", {0, 255, 0}},      {"烟酸", {0, 255, 0}},    {"钙", {213, 245, 24}},
      {"磷", {213, 245, 24}},     {"钾", {0, 255, 255}},    {"钠", {0, 255, 255}},
      {"镁", {0, 255, 255}},      {"铁", {80, 250, 143}},   {"碘", {80, 250, 143}},
      {"锌", {80, 250, 143}},     {"硒", {80, 250, 143}},
  };
  std::vector<ChartBar> bars;
  bars.reserve(23);
  for (int i = 0; i < 23; ++i)
    bars.push_back({QString::fromUtf8(kBars[i].label), percents[intakeChartSlots()[i]], kBars[i].colour});
  return bars;
}

std::vector<ChartBar> intakeChartBars(const IntakePercentPage& page) {
  std::vector<ChartBar> bars = intakeChartBars(page.percents);
  // The percents array holds 0 both for a real zero and for missing data; only the page's known
  // flag separates them, so it is copied onto each bar.
  for (size_t i = 0; i < bars.size(); ++i) bars[i].known = page.nutrients[intakeChartSlots()[i]].known;
  return bars;
}

}  // namespace evaluation
