#pragma once
// How the day's energy is distributed: the energy of each meal with its
// share of the day (or of the reference energy when the day lacks one of the
// three main meals) beside the recommended shares, and the shares of energy
// from protein, fat and carbohydrate beside their recommended ranges. Pure
// functions over the meal energies and totals of the day totals.
#include "core/calc/DayTotals.h"
#include "core/calc/FoodCalc.h"

#include <QString>
#include <QStringList>
#include <array>
#include <optional>

namespace evaluation {

inline const QString kPercentSuffix = QStringLiteral(" ％");
inline const QString kNoMainMealsMessage =
    QStringLiteral("食物数据没有分早、午、晚三餐录入，不能显示三餐能量比。");
inline const QString kEnergyUnitMissingWarning =
    QStringLiteral("“能量单位”没能正确读出！\r\r 请重新进行计算设置再试一次。");
inline const QString kCarbShareNote = QStringLiteral(
    "此部分采用如下计算方法：\r\r碳水化合物占能比=100%-(蛋白质%+脂肪%)\r"
    "此方法比采用“碳水化合物总量×4÷全日总能量”\r计算更接近于理论值。");

// True when the dish rows' meals hold each of "早餐", "午餐" and "晚餐"
// (empty meal texts never count).
bool hasThreeMainMeals(const QStringList& dishMeals);

// One meal's panels: energy and share; empty texts leave the panels cleared.
struct MealShare {
  std::optional<double> energy;  // per day
  std::optional<int> share;      // whole percent
  QString energyText;            // "600 (Kcal)"
  QString shareText;             // "30 ％", "－" without a basis
};

// d = mealEnergy / days; the share is of the day's energy with three main
// meals, else of the reference energy. Nothing for a meal without energy.
MealShare mealEnergyShare(int days, calc::EnergyUnit unit, const QString& unitText, bool threeMainMeals,
                          double dayEnergy, std::optional<double> referenceEnergy, double mealEnergy);

struct MealEnergyInput {
  std::array<double, calc::MealCount> mealEnergy{};  // summed, in calc::MealSlot order
  std::array<bool, 3> extraMealShown{true, true, true};
  int days = 1;
  bool threeMainMeals = false;
  bool summaryTab = false;
  calc::EnergyUnit unit = calc::EnergyUnit::Kcal;
  QString unitText = QStringLiteral("Kcal");
  std::optional<double> referenceEnergy;  // the person's, in the same unit
  // The workspace's recommended shares ([三餐能量比] EditBF, EditLC, EditSP).
  std::array<QString, 3> recommendedShares{QStringLiteral("25～30"), QStringLiteral("40"),
                                           QStringLiteral("30～35")};
};

// What the meal shares are taken of: the day's energy, the average day's
// of a summary, or the person's reference energy (a day lacking a main
// meal). None: the day has no energy and the page stays cleared.
enum class EnergyBasis { None, DayTotal, DailyAverage, Reference };

struct MealEnergyPage {
  bool refused = false;         // no main meal has energy: kNoMainMealsMessage
  std::optional<double> dayEnergy;  // T, whole number (megajoules two decimals)
  EnergyBasis basis = EnergyBasis::None;
  QString basisText;            // T or the reference energy with the unit
  QString totalText;            // T with the unit
  std::array<MealShare, calc::MealCount> meals{};  // calc::MealSlot order
  std::array<QString, 3> recommendedTexts;         // breakfast, lunch, supper: "40 ％"
};
MealEnergyPage computeMealEnergyPage(const MealEnergyInput& in);

// Recommended carbohydrate share by age band ("50～60％", "55～65％",
// "55～70％"); the infant band 0.5 is a child's band, 111 (unset) an adult's.
QString carbRangeText(double ageBand);

struct MacroEnergyPage {
  bool unitMissing = false;  // kEnergyUnitMissingWarning; nothing else is filled
  std::optional<int> proteinShare, fatShare, carbShare;  // whole percent
  QString proteinAmountText, proteinShareText;  // "75 g", "15 ％"
  QString fatAmountText, fatShareText;
  QString carbAmountText, carbShareText;
  bool carbNoteShown = false;  // the share is the remainder 100 − (P + F)
  QString carbRangeText;
};

// Shares of the day's energy x (in the workspace unit `unitName`); the
// amounts are the intake page's texts (one decimal), empty for no value.
// A day without energy leaves the shares at "－".
MacroEnergyPage computeEnergyRatio(double dayEnergy, const QString& unitName, const QString& proteinText,
                                   const QString& fatText, const QString& carbText, double ageBand);
// The same from the day's totals (rounded to one decimal as the intake page
// shows them).
MacroEnergyPage computeEnergyRatio(double dayEnergy, const QString& unitName,
                                   const calc::NutrientArray& totals, double ageBand);

}  // namespace evaluation
