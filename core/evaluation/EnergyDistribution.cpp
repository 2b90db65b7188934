/*
 * Turns meal energies and nutrient amounts into the numbers and texts of two pages.
 * computeMealEnergyPage settles the day's total and its basis, then has mealEnergyShare fill each
 * shown meal. computeEnergyRatio converts the day's energy to kilocalories and takes the shares of
 * protein, fat and carbohydrate from it. Shares go through wholePercent, whose empty result
 * becomes the "no figure" text in shareText.
 */
#include "core/evaluation/EnergyDistribution.h"

#include "core/calc/CalcRounding.h"
#include "core/evaluation/IntakePercent.h"
#include "core/intake/Person.h"

#include <algorithm>
#include <cmath>

namespace evaluation {

namespace {

// Energies are shown as whole numbers; megajoules would lose nearly all of
// their value that way and keep two decimals.
double roundEnergy(double v, calc::EnergyUnit unit) {
  // The first argument is the scale: 1 rounds to whole numbers, 10 to one decimal, 100 to two.
  return calc::roundDecimals(unit == calc::EnergyUnit::MJ ? 100 : 1, v);
}

QString withUnit(double v, const QString& unitText) {
  return intake::formatValue(v) + QStringLiteral(" (") + unitText + QLatin1Char(')');
}

std::optional<int> wholePercent(double part, double whole) {
  // Written as a negation so that a NaN whole is turned away along with zero and negative ones.
  // The result must be finite before the cast below, since converting NaN or infinity to int is
  // undefined.
  if (!(whole > 0) || !std::isfinite(part)) return std::nullopt;
  const double p = calc::roundDecimals(1, part / whole * 100);
  if (!std::isfinite(p)) return std::nullopt;
  return static_cast<int>(p);
}

QString shareText(std::optional<int> share) {
  return share ? QString::number(*share) + kPercentSuffix : kNoFigure;
}

std::optional<double> amountOf(const QString& text) {
  bool ok = false;
  const double v = text.trimmed().toDouble(&ok);
  if (!ok || !std::isfinite(v)) return std::nullopt;
  return v;
}

}  // namespace

bool hasThreeMainMeals(const QStringList& dishMeals) {
  bool breakfast = false, lunch = false, supper = false;
  for (const QString& m : dishMeals) {
    if (m == QStringLiteral("早餐")) breakfast = true;
    else if (m == QStringLiteral("午餐")) lunch = true;
    else if (m == QStringLiteral("晚餐")) supper = true;
  }
  return breakfast && lunch && supper;
}

MealShare mealEnergyShare(int days, calc::EnergyUnit unit, const QString& unitText, bool threeMainMeals,
                          double dayEnergy, std::optional<double> referenceEnergy, double mealEnergy) {
  MealShare s;
  // A zero, negative or NaN energy returns the empty MealShare, which leaves the panels blank
  // rather than showing 0.
  if (!(mealEnergy > 0)) return s;
  const double d = mealEnergy / std::max(1, days);
  s.energy = d;
  s.energyText = withUnit(roundEnergy(d, unit), unitText);
  // The share uses the unrounded d. With 1800 kcal over 3 days, d is 600, and against a day of
  // 2000 the share is 30. A missing reference becomes 0, which wholePercent refuses, so the energy
  // is still shown but without a percentage.
  s.share = threeMainMeals ? wholePercent(d, dayEnergy) : wholePercent(d, referenceEnergy.value_or(0));
  s.shareText = shareText(s.share);
  return s;
}

MealEnergyPage computeMealEnergyPage(const MealEnergyInput& in) {
  MealEnergyPage page;
  for (int i = 0; i < 3; ++i) page.recommendedTexts[i] = in.recommendedShares[i] + kPercentSuffix;

  const auto& e = in.mealEnergy;
  // Energy in the extra meals alone does not prevent the refusal. The recommended texts are
  // already filled at this point and stay on a refused page.
  if (e[calc::Breakfast] == 0 && e[calc::Lunch] == 0 && e[calc::Supper] == 0) {
    page.refused = true;
    return page;
  }
  const int days = std::max(1, in.days);
  // The sum takes in the extra meals even when they are hidden, so the shares on the page can add
  // up to less than 100.
  double sum = 0;
  for (double v : e) sum += v;
  const double T = roundEnergy(sum / days, in.unit);
  // Tested after rounding: a day of 0.2 kcal becomes 0 and leaves basis at None.
  if (!(T > 0)) return page;
  page.dayEnergy = T;

  if (in.threeMainMeals) {
    page.basis = in.summaryTab ? EnergyBasis::DailyAverage : EnergyBasis::DayTotal;
    page.basisText = withUnit(T, in.unitText);
  } else {
    page.basis = EnergyBasis::Reference;
    page.basisText = in.referenceEnergy ? withUnit(*in.referenceEnergy, in.unitText) : kNoFigure;
  }
  page.totalText = withUnit(T, in.unitText);

  for (int slot = 0; slot < calc::MealCount; ++slot) {
    // Only the slots from EarlyExtra on have a switch; the subtraction maps them to index 0..2 of
    // extraMealShown.
    if (slot >= calc::EarlyExtra && !in.extraMealShown[slot - calc::EarlyExtra]) continue;
    page.meals[slot] = mealEnergyShare(days, in.unit, in.unitText, in.threeMainMeals, T, in.referenceEnergy,
                                       e[slot]);
  }
  return page;
}

// The limits belong to the higher band: exactly 7 gives 55～65 and exactly 18 gives 55～70.
QString carbRangeText(double ageBand) {
  int lower = 55, upper = 70;
  if (ageBand < 7) {
    lower = 50;
    upper = 60;
  } else if (ageBand < 18) {
    upper = 65;
  }
  return QString::number(lower) + QStringLiteral("～") + QString::number(upper) + QStringLiteral("％");
}

MacroEnergyPage computeEnergyRatio(double x, const QString& unitName, const QString& proteinText,
                                   const QString& fatText, const QString& carbText, double ageBand) {
  MacroEnergyPage page;
  if (unitName.trimmed().isEmpty()) {
    page.unitMissing = true;
    return page;
  }
  double kcal = x;
  // The factors per gram below are in kilocalories, so x is converted first: 8368 kJ / 4.184 and
  // 8.368 Mj * 1000 / 4.184 both give 2000. Any other unit name leaves x as it is.
  if (unitName == QStringLiteral("kJ")) kcal = x / 4.184;
  else if (unitName == QStringLiteral("Mj")) kcal = x * 1000 / 4.184;

  // An empty or unreadable amount counts as 0 g and gives a share of 0; only a day without energy
  // gives no share. For example, 75 g of protein at 4 kcal is 300 of 2000 kcal, or 15.
  auto share = [&](const QString& text, double perGram) -> std::optional<int> {
    const auto grams = amountOf(text);
    if (!(kcal > 0)) return std::nullopt;
    return wholePercent(grams.value_or(0) * perGram, kcal);
  };
  page.proteinShare = share(proteinText, 4);
  page.fatShare = share(fatText, 9);
  page.carbShare = share(carbText, 4);
  page.carbRangeText = carbRangeText(ageBand);

  page.proteinAmountText = proteinText + QStringLiteral(" g");
  page.proteinShareText = shareText(page.proteinShare);
  page.fatAmountText = fatText + QStringLiteral(" g");
  page.fatShareText = shareText(page.fatShare);
  page.carbAmountText = carbText + QStringLiteral(" g");

  if (!page.proteinShare || !page.fatShare || !page.carbShare) {
    page.carbShareText = kNoFigure;
    return page;
  }
  const int P = *page.proteinShare, F = *page.fatShare, C = *page.carbShare;
  // Caps the carbohydrate text so that the three shown shares do not exceed 100. With P 15, F 30
  // and C 58 the remainder is 55, so 55 is shown with the note; with C 50 the 50 stands. carbShare
  // itself keeps C in both cases.
  const int remainder = 100 - (P + F);
  if (remainder >= C) {
    page.carbShareText = QString::number(std::max(C, 0)) + kPercentSuffix;
  } else {
    page.carbShareText = QString::number(remainder) + kPercentSuffix;
    page.carbNoteShown = true;
  }
  return page;
}

MacroEnergyPage computeEnergyRatio(double dayEnergy, const QString& unitName,
                                   const calc::NutrientArray& totals, double ageBand) {
  // The totals are turned into rounded text that the other overload parses again, so the shares
  // follow the amounts as displayed, not the full-precision totals.
  auto text = [&](int k) { return intake::formatValue(calc::roundDecimals(10, totals[k])); };
  return computeEnergyRatio(dayEnergy, unitName, text(calc::Protein), text(calc::Fat),
                            text(calc::Carbohydrate), ageBand);
}

}  // namespace evaluation
