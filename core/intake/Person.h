#pragma once
// The eating person as the reference-intake methods see them: the attributes
// chosen on the person page, the age bands of the methods and the small text
// and unit rules shared by every method. Plain values; nothing here reads a
// widget, a table or a settings file.
#include "core/calc/FoodCalc.h"

#include <QString>
#include <optional>

namespace intake {

using calc::EnergyUnit;

enum class Method { HeightWeight = 1, Dri = 2, SchoolLunch = 3, NutritionLabel = 4 };

inline const QString kMale = QStringLiteral("男");
inline const QString kFemale = QStringLiteral("女");
inline const QString kVeryLight = QStringLiteral("极轻体力");
inline const QString kLight = QStringLiteral("轻体力");
inline const QString kModerate = QStringLiteral("中体力");
inline const QString kHeavy = QStringLiteral("重体力");
inline const QString kEarly = QStringLiteral("早期");
inline const QString kMiddle = QStringLiteral("中期");
inline const QString kLate = QStringLiteral("晚期");
// The mark the person table keeps in 孕妇 and 乳母.
inline const QString kYesMark = QStringLiteral("√");
// An intake field without a value that shows a dash rather than nothing.
inline const QString kNoValue = QStringLiteral(" －");

struct Person {
  Method method = Method::Dri;
  int diners = 1;
  QString sex = kMale;        // "男" / "女"; the label method counts as female
  QString activity = kLight;  // empty: none chosen
  EnergyUnit energyUnit = EnergyUnit::Kcal;

  // Height and weight method.
  int age = 18;                    // whole years
  std::optional<double> height;    // cm; empty counts as 10
  std::optional<double> weight;    // kg; empty counts as 1

  // Reference-intake method: band 0..17 ("0～" .. "80～"); school lunch: 0..2.
  int ageBand = 14;
  std::optional<double> infantWeight;  // kg, bands 0 and 1
  // The pregnancy and lactation group: lactating wins; a pregnant person
  // without one of the three stages gets the adult row. Only the
  // reference-intake method offers them; the others ignore them.
  bool pregnant = false;
  QString stage;
  bool lactating = false;

  bool pregnancyGroup() const { return method == Method::Dri && (pregnant || lactating); }
};

// ---- units --------------------------------------------------------------------
// "Kcal", "kJ", "Mj": the names the settings store and compare.
QString energyUnitName(EnergyUnit unit);
// Kilocalories into the unit.
double convertEnergyUnit(double kcal, EnergyUnit unit);
// A value of one unit into another (kilocalories as the pivot).
double convertEnergyBetweenUnits(double value, EnergyUnit from, EnergyUnit to);

// ---- age bands ------------------------------------------------------------------
constexpr int kDriBandCount = 18;
constexpr int kSchoolBandCount = 3;
// Band captions "0～", "0.5～", "1～" .. "11～", "14～", "18～", "50～", "65～", "80～".
QString driBandCaption(int band);
// The lower bound of the band (0, 0.5, 1 .. 11, 14, 18, 50, 65, 80); 18 outside.
double driBandAge(int band);
// The band a stored age value falls into; -1 for 12 and 13, which no band
// starts at (the caller keeps the band it had).
int driBandOfAge(double age);
// "6～8岁", "9～11岁", "12～15岁".
QString schoolBandCaption(int band);
// The person record's band texts "6～8", "9～11", "12～15".
QString schoolBandRecordText(int band);
// 7, 10, 14.
int schoolBandAge(int band);

// The age value of an age or band text. "0.5" is the infant band's value:
// it is a number like any other and never falls back to "unset" or to 0.
// Empty or non-numeric text gives nothing.
std::optional<double> parseAgeValue(const QString& text);
// The age band the settings keep ([年龄段] Int): its number, including
// "0.5"; 111 ("unset") when the text is empty or not a number.
constexpr double kAgeBandUnset = 111;
double ageBandValue(const QString& text);

// ---- texts ----------------------------------------------------------------------
// A value as the intake fields and the reference panels show it: up to 15
// significant digits, no trailing zeros, no exponent for ordinary values.
QString formatValue(double v);
// Integer value of a spin field, 1 when it is 0 or not a number.
int spinValueOrOne(const QString& text);

}  // namespace intake
