/*
 * Computes a person's intake targets in two stages. selectDriRow turns the person into an age, an
 * activity and a row number; with that row's values, computeReferenceIntakes first fills the
 * fields from the table and then lets the chosen method overwrite or scale some of them. The fill
 * derives the selection again from the person, so the row and the person handed in must belong
 * together. Energy is worked out in kilocalories and converted late, and the targets remember
 * their unit for later conversions.
 */
#include "core/intake/ReferenceIntakes.h"

#include "core/basedata/DriRow.h"
#include "core/calc/CalcRounding.h"

#include <cmath>
#include <utility>

namespace intake {

using namespace nutrients;

namespace {

// The first argument of roundDecimals is a scale, not a number of decimals: 10 keeps one decimal,
// 100 keeps two.
double round0(double x) { return calc::roundDecimals(1, x); }
double round1(double x) { return calc::roundDecimals(10, x); }
double round2(double x) { return calc::roundDecimals(100, x); }

bool isFemale(const QString& sex) { return sex == kFemale; }

// A megajoule energy keeps two decimals wherever it is written: a whole
// number (let alone the nearest ten) would throw most of the value away.
double megajoulesRounded(double v, EnergyUnit unit) { return unit == EnergyUnit::MJ ? round2(v) : v; }

// A column without a value becomes an empty field, not a zero, so the two stay distinguishable
// until stored() turns both into 0.
Target column(const DriRowValues& row, const QString& name) {
  if (auto v = row.get(name)) return Target::of(*v);
  return Target::none();
}

QString sexColumn(const QString& base, bool male) {
  return base + (male ? QStringLiteral("(男)") : QStringLiteral("(女)"));
}

// The sex the fill reads its columns by.
QString fillSex(const Person& p) {
  switch (p.method) {
    case Method::SchoolLunch: return kMale;
    case Method::NutritionLabel: return QString();  // counts as female
    default: return p.sex;
  }
}

}  // namespace

double convertStoredEnergy(double value, EnergyUnit from, EnergyUnit to) {
  const double v = convertEnergyBetweenUnits(value, from, to);
  // 800 kcal becomes 3347 kJ (from 3347.2) or 3.35 MJ (from 3.3472). The result is rounded, so
  // converting back need not restore the exact start value.
  return to == EnergyUnit::MJ ? round2(v) : round0(v);
}

QString Target::text() const {
  // A value takes precedence over the dash flag.
  if (value) return formatValue(*value);
  return dash ? kNoValue : QString();
}

std::array<QString, kCount> IntakeTargets::texts() const {
  std::array<QString, kCount> out;
  for (int k = kFirstTarget; k < kCount; ++k) out[k] = values[k].text();
  return out;
}

std::array<double, kCount> IntakeTargets::stored() const {
  std::array<double, kCount> out{};
  for (int k = kFirstTarget; k < kCount; ++k) out[k] = values[k].stored();
  return out;
}

void IntakeTargets::convertEnergyTo(EnergyUnit unit) {
  if (unit == energyUnit) return;
  Target& e = values[Energy];
  // Reads the old unit, so it has to run before energyUnit is overwritten. An empty energy field
  // stays empty, but the unit still changes.
  if (e.value) e.value = convertStoredEnergy(*e.value, energyUnit, unit);
  energyUnit = unit;
}

DriSelection selectDriRow(const Person& p) {
  DriSelection s;
  switch (p.method) {
    case Method::HeightWeight: {
      const int a = p.age;
      // Adults are moved down to the start of their band, so 67 becomes 65; ages below 18 go
      // through unchanged, including 12 and 13.
      s.age = a < 18 ? a : a < 50 ? 18 : a < 65 ? 50 : a < 80 ? 65 : 80;
      // Only this method replaces a missing activity. Under the Dri method it stays empty, which
      // from age 6 on means no energy column matches.
      s.activity = p.activity.isEmpty() ? kLight : p.activity;
      break;
    }
    case Method::Dri:
      s.age = driBandAge(p.ageBand);
      s.activity = p.activity;
      break;
    case Method::SchoolLunch:
      s.age = schoolBandAge(p.ageBand);
      s.activity = kLight;
      break;
    case Method::NutritionLabel:
      // The activity stays empty, so the fill finds no energy; applyLabelValues writes the energy,
      // fat and carbohydrate afterwards.
      s.age = 18;
      break;
  }
  // Pregnancy and lactation rows belong to the method that offers them.
  if (p.pregnancyGroup()) {
    if (p.lactating) {
      s.row = zelk::DriRowNumber(s.age, QString(), kYesMark, QString());
    } else {
      s.stage = p.stage;
      s.row = zelk::DriRowNumber(s.age, kYesMark, QString(), p.stage);
    }
  } else {
    s.row = zelk::DriRowNumber(s.age, QString(), QString(), QString());
  }
  return s;
}

IntakeTargets fillFromDriRecord(const Person& p, const DriRowValues& row) {
  const DriSelection sel = selectDriRow(p);
  const double a = sel.age;
  const bool male = fillSex(p) == kMale;
  IntakeTargets t;
  t.energyUnit = p.energyUnit;

  // Energy in kilocalories by sex and activity; young children have one
  // value per sex, kept in the moderate column.
  const QString e = male ? QStringLiteral("能量(男") : QStringLiteral("能量(女");
  QString energyColumn;
  if (a < 6) energyColumn = e + QStringLiteral("中)");
  else if (sel.activity == kLight) energyColumn = e + QStringLiteral("轻)");
  else if (sel.activity == kModerate) energyColumn = e + QStringLiteral("中)");
  else if (sel.activity == kHeavy) energyColumn = e + QStringLiteral("重)");
  // No matching column or an empty one counts as 0 kcal, which the fat and carbohydrate below then
  // build on.
  double energy = energyColumn.isEmpty() ? 0 : row.get(energyColumn).value_or(0);
  // The pregnancy group exists only under the Dri method, whose ages are band starts, so in
  // practice this is the band starting at 14.
  if (!male && p.pregnancyGroup() && a >= 14 && a < 18) {
    if (sel.activity == kLight || sel.activity == kModerate) energy += 200;
    else if (sel.activity == kHeavy) energy += 150;
  }

  const std::pair<int, const char*> bySex[] = {
      {Protein, "蛋白质"}, {VitaminA, "维生素A"}, {VitaminB1, "维生素B1"}, {VitaminB2, "维生素B2"},
      {Niacin, "烟酸"},    {Choline, "胆碱"},     {Iron, "铁"},           {Zinc, "锌"},
  };
  for (const auto& [k, base] : bySex) t[k] = column(row, sexColumn(QString::fromUtf8(base), male));

  if (a > 3) {
    // A quarter of the energy at 9 kcal per gram: 1800 kcal gives 50 g. With no energy the field
    // stays empty instead of showing 0.
    const double fat = round1(energy * 0.25 / 9);
    if (fat > 0) t[Fat] = Target::of(fat);
    t.fatNote = kFatRangeNote;
  } else {
    // Ages up to and including 3 get fixed values. Comparing with 0.5 is exact, because driBandAge
    // returns that very constant.
    t[Fat] = Target::of(a == 0 ? 48 : a == 0.5 ? 40 : 35);
  }
  if (a >= 1) {
    // 58 % of the energy at 4 kcal per gram: 1800 kcal gives 261 g.
    t[Carbohydrate] = Target::of(round1(energy * 0.58 / 4));
    t.carbohydrateNote = kCarbohydrateRangeNote;
  } else {
    t[Carbohydrate] = Target::dashed();
  }

  // Age 1 is excluded here and keeps these three fields empty, while the nicotinamide column is
  // already read from age 1.
  if (a > 1) {
    t[DietaryFibre] = column(row, name(DietaryFibre));
    t[Biotin] = column(row, name(Biotin));
    t[SoyIsoflavones] = column(row, name(SoyIsoflavones));
  }
  t[Nicotinamide] = a >= 1 ? column(row, name(Nicotinamide)) : Target::dashed();
  t[Cholesterol] = a >= 18 ? Target::of(300) : Target::dashed();

  for (int k : {VitaminD, VitaminE, VitaminK, VitaminB6, VitaminB12, VitaminC, PantothenicAcid, Folate,
                Calcium, Phosphorus, Potassium, Sodium, Magnesium, Chlorine, Iodine, Selenium, Copper,
                Fluorine, Chromium, Manganese, Molybdenum})
    t[k] = column(row, name(k));

  double shown = convertEnergyUnit(energy, p.energyUnit);
  if (a < 1) {
    // Infants' rows hold energy per kilogram of body weight.
    if (p.infantWeight) shown *= *p.infantWeight;
    t.energyNote = kEnergyPerKgNote;
  }
  // Only megajoules are rounded here; kcal and kJ keep whatever the conversion gave.
  t[Energy] = Target::of(megajoulesRounded(shown, p.energyUnit));
  return t;
}

namespace {

struct LunchValues { double energy, protein, fat, vitaminA, b1, b2, c, calcium, iron, zinc; };

const LunchValues& lunchValues(int band) {
  static const LunchValues kBands[kSchoolBandCount] = {
      {700, 24, 23.3, 300, 0.5, 0.6, 18, 320, 4, 4},
      {800, 28, 26.3, 300, 0.6, 0.6, 20, 400, 4.8, 6},
      {930, 32, 25.8, 320, 0.7, 0.7, 24, 480, 7.2, 6},
  };
  // A band outside 0..2 uses the first one, as schoolBandAge does, so the row and the lunch values
  // stay matched.
  return kBands[band >= 0 && band < kSchoolBandCount ? band : 0];
}

}  // namespace

double schoolLunchEnergy(int band) { return lunchValues(band).energy; }

std::optional<double> schoolLunchShare(int band, const DriRowValues& row) {
  // The fill reads the boys' light-activity energy for every lunch band.
  const auto day = row.get(QStringLiteral("能量(男轻)"));
  // Written as a negated comparison so that NaN is refused along with zero and negative energies.
  // With 1400 kcal in the row, band 0 gets 700 / 1400 = 0.5.
  if (!day || !(*day > 0)) return std::nullopt;
  return schoolLunchEnergy(band) / *day;
}

double scaledToLunch(double dayValue, double share) { return round2(dayValue * share); }

// Expects t to hold day values fresh from the fill; a second call would scale the remaining fields
// twice.
void applyStudentLunchValues(IntakeTargets& t, int band, EnergyUnit unit, std::optional<double> share) {
  const LunchValues& v = lunchValues(band);
  // The standard gives kilocalories.
  t[Energy] = Target::of(convertStoredEnergy(v.energy, EnergyUnit::Kcal, unit));
  t[Protein] = Target::of(v.protein);
  t[Fat] = Target::of(v.fat);
  t[VitaminA] = Target::of(v.vitaminA);
  t[VitaminB1] = Target::of(v.b1);
  t[VitaminB2] = Target::of(v.b2);
  t[VitaminC] = Target::of(v.c);
  t[Calcium] = Target::of(v.calcium);
  t[Iron] = Target::of(v.iron);
  t[Zinc] = Target::of(v.zinc);
  // What the standard leaves out is a day's value: the lunch gets its share.
  for (int k = kFirstTarget; k < kCount; ++k) {
    // These ten already are lunch amounts and must not be scaled.
    switch (k) {
      case Energy: case Protein: case Fat: case VitaminA: case VitaminB1: case VitaminB2:
      case VitaminC: case Calcium: case Iron: case Zinc:
        continue;
      default:
        break;
    }
    Target& x = t[k];
    // Empty and dashed fields keep their look.
    if (!x.value) continue;
    // Without a share the field is emptied, since a whole day's value would otherwise pass for a
    // lunch value.
    x = share ? Target::of(scaledToLunch(*x.value, *share)) : Target::none();
  }
  t.energyUnit = unit;
}

void applyLabelValues(IntakeTargets& t, EnergyUnit unit) {
  static const std::pair<int, double> kValues[] = {
      {Protein, 60},        {Fat, 50},           {Carbohydrate, 300},   {DietaryFibre, 25},
      {Cholesterol, 200},   {VitaminA, 800},     {VitaminD, 5},         {VitaminE, 14},
      {VitaminK, 80},       {VitaminB1, 1.4},    {VitaminB2, 1.4},      {VitaminB6, 1.4},
      {VitaminB12, 2.4},    {VitaminC, 100},     {PantothenicAcid, 5},  {Folate, 400},
      {Niacin, 14},         {Calcium, 800},      {Phosphorus, 700},     {Potassium, 2000},
      {Sodium, 2000},       {Magnesium, 300},    {Iron, 15},            {Iodine, 150},
      {Zinc, 15},           {Selenium, 50},      {Copper, 1.5},
  };
  // The label reference energy is 8400 kJ.
  t[Energy] = Target::of(convertStoredEnergy(8400, EnergyUnit::KJ, unit));
  // Fields not listed, such as choline and biotin, keep what the fill read from the row.
  for (const auto& [k, v] : kValues) t[k] = Target::of(v);
  t.energyUnit = unit;
}

double standardWeight(const std::vector<GrowthRow>& growth, const QString& sex, int age) {
  for (const GrowthRow& r : growth) {
    const std::optional<int>& key = sex == kFemale ? r.girlAge : r.boyAge;
    // The sex is checked again because any text other than "女" selects the boys' key above. The
    // first matching row decides, and an empty weight in it gives 0.
    if ((sex == kFemale || sex == kMale) && key && *key == age) return round1(r.weight.value_or(0));
  }
  return 0;
}

int standardEnergy(const std::vector<GrowthRow>& growth, const QString& sex, int age) {
  for (const GrowthRow& r : growth) {
    const std::optional<int>& key = sex == kFemale ? r.girlAge : r.boyAge;
    if ((sex == kFemale || sex == kMale) && key && *key == age) return r.energy.value_or(0);
  }
  return 0;
}

double energyPerKg(double base, const QString& activity) {
  if (activity == kVeryLight) return base + 25;
  if (activity == kModerate) return base + 35;
  if (activity == kHeavy) return base + 40;
  return base + 30;
}

BodyEstimate estimateByHeightWeight(const Person& p, const std::vector<GrowthRow>& growth) {
  BodyEstimate b;
  const int a = p.age;
  const double H = p.height.value_or(10);
  const double W = p.weight.value_or(1);
  const bool female = isFemale(p.sex);

  if (a >= 18) {
    b.standardWeight = female ? H - 103.5 : H - 105;
    // The estimate is only marked as implausible and still computed to the end. A missing height
    // counts as 10 cm and therefore ends up here for adults.
    if (b.standardWeight <= 25) b.plausible = false;
  } else {
    b.standardWeight = standardWeight(growth, p.sex, a);
  }
  const double SW = b.standardWeight;

  const double h = H / 100;
  // Guards the division; with a height of 0 or less both BMI texts stay empty.
  if (h > 0) {
    // Rounded before it is compared, so the limits work on one decimal: 65 kg at 170 cm gives
    // 22.5, and 24.96 counts as 25.0 and thus as overweight.
    const double bmi = round1(W / (h * h));
    if (a <= 18) {
      b.evaluation = QStringLiteral("-");
    } else {
      b.bmiText = formatValue(bmi);
      b.evaluation = QStringLiteral("体重正常");
      if (bmi <= 18.5) b.evaluation = QStringLiteral("消瘦");
      if (bmi > 24.9 && bmi < 30) b.evaluation = QStringLiteral("超重");
      if (bmi >= 30) b.evaluation = QStringLiteral("肥胖");
    }
  }

  // This start value survives only for ages 18 to 28; the ranges below replace it for all others.
  double base = female ? 3 : 7;
  if (a < 12) base = female ? 3 : 9;
  if (a >= 12 && a <= 13) base = female ? 19 : 15;
  if (a >= 14 && a <= 17) base = female ? 14 : 3;
  if (a >= 29 && a <= 49) base = female ? 5 : 7;
  if (a >= 50 && a <= 64) base = female ? 3 : 5;
  if (a >= 65) base = female ? 1 : 4;
  const double g = energyPerKg(base, p.activity);

  // A man of 30 with light activity and 170 cm has a standard weight of 65 kg and 7 + 30 = 37
  // kcal/kg, hence 2405 kcal.
  const double E0 = SW * g;
  double E = E0;
  if (a >= 12 && a <= 13) E = E0 * (1 + (14 - a) * (female ? 0.01 : 0.14));
  if (a >= 14 && a <= 17) E = E0 * (1 + (18 - a) * (female ? 0.026 : 0.16));
  // The deduction of 0.3 % a year counts from 28 here and starts anew at 50 and at 60. At 30 it is
  // 0.6 %, turning 2405 into 2390.57 kcal.
  if (a >= 29 && a <= 49) E = E0 * (100 - (a - 28) * 0.3) / 100;
  if (a >= 50 && a <= 59) E = E0 * (100 - (a - 50) * 0.3) / 100;
  if (a >= 60) E = E0 * (100 - (a - 60) * 0.3) / 100;
  if (a >= 1 && a <= 11) {
    E = standardEnergy(growth, p.sex, a);
    b.sourceNoteShown = false;
  }

  // Remains in force only for age 0; older ages replace it below.
  double K = E0;
  if (a > 11) {
    // Without a body weight the energy has no basis: the fields stay empty.
    if (!(W > 0)) {
      // Returning here also avoids dividing by a weight of zero. Standard weight and BMI texts are
      // already set and are kept.
      b.energy = b.protein = b.fat = b.carbohydrate = Target::dashed();
      return b;
    }
    // Scales by standard over actual weight: at 70 kg the 2390.57 kcal shrink to about 2219.8.
    K = E * SW / W;
  } else if (a >= 1) {
    K = standardEnergy(growth, p.sex, a);
  }

  const double converted = convertEnergyUnit(K, p.energyUnit);
  if (p.energyUnit == EnergyUnit::MJ) b.energy = Target::of(round2(converted));
  else b.energy = Target::of(round0(round0(converted) / 10) * 10);

  // The nutrients start from the kilocalories before that rounding, so they do not depend on the
  // chosen unit. 2219.8 kcal gives 83.2 g protein, 61.7 g fat and 321.9 g carbohydrate.
  const double Kr = round1(K);
  b.protein = Target::of(round1(Kr * 0.15 / 4));
  b.fat = Target::of(round1(Kr * 0.25 / 9));
  b.carbohydrate = Target::of(round1(Kr * 0.58 / 4));
  return b;
}

IntakeTargets computeReferenceIntakes(const Person& p, const DriRowValues& row,
                                      const std::vector<GrowthRow>& growth) {
  // Runs for every method, because the steps below replace only part of the fields and rely on the
  // row's values for the rest.
  IntakeTargets t = fillFromDriRecord(p, row);
  switch (p.method) {
    case Method::HeightWeight: {
      BodyEstimate b = estimateByHeightWeight(p, growth);
      t[Energy] = b.energy;
      t[Protein] = b.protein;
      t[Fat] = b.fat;
      t[Carbohydrate] = b.carbohydrate;
      // The estimate gives the day's energy, not the table's per-kilogram value.
      t.energyNote.clear();
      t.plausible = b.plausible;
      // Moves the estimate away, so everything needed from b has to be copied before this.
      t.body = std::move(b);
      break;
    }
    case Method::SchoolLunch:
      // The share is taken from the row itself, not from t, whose energy field is about to be
      // overwritten.
      applyStudentLunchValues(t, p.ageBand, p.energyUnit, schoolLunchShare(p.ageBand, row));
      break;
    case Method::NutritionLabel:
      applyLabelValues(t, p.energyUnit);
      break;
    case Method::Dri:
      break;
  }
  return t;
}

bool intakesEditedByHand(const std::array<QString, kCount>& shown, const Person& p,
                         const IntakeTargets& computedNow) {
  if (p.method == Method::SchoolLunch) return false;
  // Compares texts, so differences beyond the 15 shown digits do not count, while a dash and an
  // empty field do differ. Both sides must be in the same energy unit, or the energy alone would
  // look edited.
  for (int k = kFirstTarget; k < kCount; ++k)
    if (shown[k] != computedNow[k].text()) return true;
  return false;
}

}  // namespace intake
