#pragma once
// The person's 37 daily reference intakes (energy and the 36 further
// nutrients of the vector, water excluded) by one of the four methods:
// height and weight, the dietary reference intakes, the school-lunch
// standard and the nutrition-label reference values. Pure functions over a
// Person, one row of the reference-intake table and the growth standard
// rows; IntakeTables.h reads those from the tables and stores the result.
#include "core/intake/DriRowValues.h"
#include "core/intake/Person.h"
#include "core/tables/Nutrients.h"

#include <QString>
#include <array>
#include <optional>
#include <vector>

namespace intake {

// One intake field: a number, nothing, or nothing shown as " －".
struct Target {
  std::optional<double> value;
  bool dash = false;

  static Target of(double v) { return {v, false}; }
  static Target none() { return {}; }
  static Target dashed() { return {std::nullopt, true}; }

  bool hasValue() const { return value.has_value(); }
  // The field's text: the shortest decimal form, " －" or empty.
  QString text() const;
  // What the person record keeps: an empty or " －" field is 0.
  double stored() const { return value.value_or(0); }
  bool operator==(const Target&) const = default;
};

// Notes beside the fields.
inline const QString kEnergyPerKgNote = QStringLiteral("kcal/(kg·d)");
inline const QString kFatRangeNote = QStringLiteral("20～30(%E)");
inline const QString kCarbohydrateRangeNote = QStringLiteral("50～65(%E)");

// What the height-and-weight estimate adds.
struct BodyEstimate {
  double standardWeight = 0;  // kg
  QString bmiText;            // empty when not shown
  QString evaluation;         // "体重正常", "消瘦", "超重", "肥胖", "-" for the young
  bool plausible = true;      // false: an adult's standard weight of 25 kg or less
  bool sourceNoteShown = true;
  Target energy, protein, fat, carbohydrate;
};

struct IntakeTargets {
  // By NutrientIndex 1..37; slot 0 (water) stays empty.
  std::array<Target, nutrients::kCount> values{};
  QString energyNote;        // beside the energy field
  QString fatNote;           // acceptable range of fat
  QString carbohydrateNote;  // acceptable range of carbohydrate
  EnergyUnit energyUnit = EnergyUnit::Kcal;
  bool plausible = true;
  std::optional<BodyEstimate> body;  // the height-and-weight method only

  const Target& operator[](int k) const { return values[k]; }
  Target& operator[](int k) { return values[k]; }
  // The 37 field texts, by NutrientIndex (slot 0 empty).
  std::array<QString, nutrients::kCount> texts() const;
  // The 37 values as the person record keeps them (0 for no value).
  std::array<double, nutrients::kCount> stored() const;
  // Converts the energy field into another unit, as the field must follow
  // the unit the day is shown in.
  void convertEnergyTo(EnergyUnit unit);
};

// Row selection: the age value of the method, the activity used for the
// energy column, the pregnancy stage and the row number 1..27.
struct DriSelection {
  double age = 18;
  QString activity;
  QString stage;
  int row = 20;
};
DriSelection selectDriRow(const Person& p);

// The fields filled from the reference-intake row of the person.
IntakeTargets fillFromDriRecord(const Person& p, const DriRowValues& row);
// The school lunch is one meal: its standard gives ten values, and every
// other intake is the row's day value times the lunch's share of the day's
// energy (the lunch energy over the row's boys' light-activity energy).
// The energy of the lunch of band 0..2 in kilocalories (700, 800, 930).
double schoolLunchEnergy(int band);
// The lunch's share of the day's energy of the row; nothing when the row
// has no energy to compare with.
std::optional<double> schoolLunchShare(int band, const DriRowValues& row);
// A day value scaled to the lunch, rounded to two decimals.
double scaledToLunch(double dayValue, double share);
// The school-lunch values of band 0..2 replace ten fields; the others are
// scaled by `share` (emptied without one).
void applyStudentLunchValues(IntakeTargets& t, int band, EnergyUnit unit, std::optional<double> share);
// The nutrition-label reference values replace 28 fields.
void applyLabelValues(IntakeTargets& t, EnergyUnit unit);

// Growth-table lookups by sex ("女" by Age0, "男" by Age1) and whole years;
// 0 without a matching row or for another sex text.
double standardWeight(const std::vector<GrowthRow>& growth, const QString& sex, int age);
int standardEnergy(const std::vector<GrowthRow>& growth, const QString& sex, int age);
// Kilocalories per kilogram: the base plus 25, 30, 35 or 40 by activity
// ("轻体力" also when none is chosen).
double energyPerKg(double base, const QString& activity);
// The height-and-weight estimate for the method-1 person.
BodyEstimate estimateByHeightWeight(const Person& p, const std::vector<GrowthRow>& growth);

// An energy given in one unit, written in another: whole numbers,
// megajoules two decimals. Serves the fixed energies of the school-lunch and
// label lists and a stored reference energy when the energy unit changes.
double convertStoredEnergy(double value, EnergyUnit from, EnergyUnit to);

// All 37 fields by the person's method. `row` must be the row of
// selectDriRow(p); the growth rows serve the height-and-weight method.
IntakeTargets computeReferenceIntakes(const Person& p, const DriRowValues& row,
                                      const std::vector<GrowthRow>& growth = {});

// True when the shown field texts differ from what computeReferenceIntakes
// gives now; the school-lunch method always answers false (its fields are
// refilled without a question).
bool intakesEditedByHand(const std::array<QString, nutrients::kCount>& shown, const Person& p,
                         const IntakeTargets& computedNow);

}  // namespace intake
