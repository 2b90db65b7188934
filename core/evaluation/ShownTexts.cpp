/*
 * Turns the name of a results control into the text it shows, reading the results model and
 * changing nothing. panelText splits the name into a prefix, which picks the part of the model,
 * and a trailing number, which picks the entry; meal and macronutrient panels go on to helpers
 * that resolve the number further. An unknown name, a number out of range and an absent unit all
 * give an empty string, so a caller can't tell them apart.
 */
#include "core/evaluation/ShownTexts.h"

#include <QRegularExpression>

namespace evaluation {

namespace {

// The meal panels FPanel_YNB<n>: three per meal in the order of the page.
constexpr int kMealOfGroup[6] = {calc::Breakfast,   calc::EarlyExtra, calc::Lunch,
                                 calc::MiddayExtra, calc::Supper,     calc::LateExtra};

// Each meal's panels are energy, share and recommended share. Panel 8 gives group 7 / 3 = 2 and
// item 7 % 3 = 1, the share of lunch. The range check keeps group inside kMealOfGroup.
QString mealPanel(const ResultsModel& m, int n) {
  if (n < 1 || n > 18) return {};
  const int group = (n - 1) / 3;
  const int item = (n - 1) % 3;
  const int slot = kMealOfGroup[group];
  const MealShare& s = m.mealEnergy.meals[slot];
  switch (item) {
    case 0: return s.energyText;
    case 1: return s.shareText;
    // Relies on the main meals being numbered up to calc::Supper and the extra meals above it.
    default:
      // The extra meals have no recommended share.
      return slot <= calc::Supper ? m.mealEnergy.recommendedTexts[slot] : QString();
  }
}

// The protein and fat ranges are constants, while the carbohydrate range comes from the model.
QString macroPanel(const ResultsModel& m, int n) {
  const MacroEnergyPage& p = m.macroEnergy;
  switch (n) {
    case 1: return p.proteinAmountText;
    case 2: return p.proteinShareText;
    case 3: return kProteinRange;
    case 4: return p.fatAmountText;
    case 5: return p.fatShareText;
    case 6: return kFatRange;
    case 7: return p.carbAmountText;
    case 8: return p.carbShareText;
    case 9: return p.carbRangeText;
    default: return {};
  }
}

bool inTargets(int n) { return n >= nutrients::kFirstTarget && n < nutrients::kCount; }

}  // namespace

QString panelText(const ResultsModel& m, const QString& component) {
  // These two names end in no number and would fail the pattern below, so they are tested first.
  if (component == QLatin1String("Label_SWZL")) return m.weights.allFoodsText;
  if (component == QLatin1String("Label_FLZL")) return m.weights.categoryText;
  // The prefix must end in a letter or underscore, so the number takes all the trailing digits
  // while inner digits stay in the prefix: Label_2YB12 splits into Label_2YB and 12.
  static const QRegularExpression kName(QStringLiteral("^([A-Za-z_0-9]*?[A-Za-z_])(\\d+)$"));
  const auto match = kName.match(component);
  if (!match.hasMatch()) return {};
  const QString prefix = match.captured(1);
  const int n = match.captured(2).toInt();

  // Prefixes are compared whole, so FPanel_Y doesn't catch FPanel_YC2. Numbers count from 1 here:
  // FPanel_Y3 reads intakeTexts[2].
  if (prefix == QLatin1String("FPanel_Y"))
    return n >= 1 && n <= nutrients::kCount ? m.intakeTexts[n - 1] : QString();
  if (prefix == QLatin1String("FPanel_YC"))
    return n >= 1 && n <= nutrients::kCount ? m.references.reference[n - 1] : QString();
  if (prefix == QLatin1String("FPanel_YU"))
    return n >= 1 && n <= nutrients::kCount ? m.references.upperLevel[n - 1] : QString();
  // For the target nutrients the number is the index itself, with no 1 taken off.
  if (prefix == QLatin1String("Label_YB") || prefix == QLatin1String("FLabel_BFB"))
    return inTargets(n) ? m.percents.nutrients[n].percentText : QString();
  if (prefix == QLatin1String("FPanel_J") || prefix == QLatin1String("FPane2_J"))
    return inTargets(n) ? markText(m.percents.nutrients[n].mark) : QString();
  if (prefix == QLatin1String("Label_2YB"))
    return inTargets(n) ? m.percents.nutrients[n].intakeText : QString();
  if (prefix == QLatin1String("Label_RNI"))
    return inTargets(n) ? m.percents.nutrients[n].referenceText : QString();
  if (prefix == QLatin1String("Panel_2YB") && n == 1)
    return m.percentEnergyUnit ? PercentEnergyCaption(*m.percentEnergyUnit) : QString();
  if (prefix == QLatin1String("FPanel_YNB")) return mealPanel(m, n);
  if (prefix == QLatin1String("FLabel") && n == 3) return EnergyBasisCaption(m.mealEnergy.basis);
  if (prefix == QLatin1String("FLabel_QRZNL") && n == 1) return m.mealEnergy.basisText;
  if (prefix == QLatin1String("FLabel") && n == 4) return TotalEnergyCaption(m.mealEnergy.basis);
  if (prefix == QLatin1String("FPanel_QRZNL") && n == 2) return m.mealEnergy.totalText;
  if (prefix == QLatin1String("FPanel_YSB")) return macroPanel(m, n);
  if (prefix == QLatin1String("Label") && n == 15)
    return m.macroEnergy.carbNoteShown ? kCarbNoteMark : QString();
  if (prefix == QLatin1String("FPanel_BT"))
    return n >= 1 && n <= kFoodGroupCount ? foodGroupName(n) : QString();
  if (prefix == QLatin1String("FPanel_BTJ"))
    return n >= 1 && n <= kFoodGroupCount ? foodGroupGuide(n) : QString();
  if (prefix == QLatin1String("FPanel_BTL"))
    return n >= 1 && n <= kFoodGroupCount ? m.pagoda.amountTexts[n - 1] : QString();
  // Pages count from 0, and the pattern admits no minus sign, so the upper bound is the only test.
  if (prefix == QLatin1String("Panel_T") && n < ResultsPageCount) return m.pageTitles[n];
  if (prefix == QLatin1String("Label") && n == 18)
    return m.weights.weightUnit ? WeightUnitCaption(*m.weights.weightUnit) : QString();
  return {};
}

QString PercentEnergyCaption(const QString& energyUnit) {
  return QStringLiteral("能量(") + energyUnit + QLatin1Char(')');
}

QString WeightUnitCaption(const QString& weightUnit) {
  return QStringLiteral("( 单位：") + weightUnit + QStringLiteral(" )");
}

QString EnergyBasisCaption(EnergyBasis basis) {
  switch (basis) {
    case EnergyBasis::DayTotal: return QStringLiteral("全日总能量：");
    case EnergyBasis::DailyAverage: return QStringLiteral("平均每日能量：");
    case EnergyBasis::Reference: return QStringLiteral("全日参考能量：");
    case EnergyBasis::None: break;
  }
  return {};
}

// Every basis but None gives this caption, the daily average included.
QString TotalEnergyCaption(EnergyBasis basis) {
  return basis == EnergyBasis::None ? QString() : QStringLiteral("全日总能量：");
}

}  // namespace evaluation
