/*
 * Holds the plain value rules for energy units, age bands and field texts; no state is kept
 * between calls. Energies convert through kilocalories, and a band number and the age it starts at
 * map onto each other. Input outside the known bands or unreadable as a number ends in a fixed
 * fallback or an empty result, not in an error.
 */
#include "core/intake/Person.h"

#include <cmath>

namespace intake {

namespace {
constexpr double kKjPerKcal = 4.184;
}

QString energyUnitName(EnergyUnit unit) {
  switch (unit) {
    case EnergyUnit::KJ: return QStringLiteral("kJ");
    case EnergyUnit::MJ: return QStringLiteral("Mj");
    case EnergyUnit::Kcal: break;
  }
  return QStringLiteral("Kcal");
}

double convertEnergyUnit(double kcal, EnergyUnit unit) {
  switch (unit) {
    case EnergyUnit::KJ: return kcal * kKjPerKcal;
    case EnergyUnit::MJ: return kcal * kKjPerKcal / 1000;
    case EnergyUnit::Kcal: break;
  }
  return kcal;
}

double convertEnergyBetweenUnits(double value, EnergyUnit from, EnergyUnit to) {
  // Equal units return the value untouched, so no rounding error creeps in from dividing and
  // multiplying again.
  if (from == to) return value;
  double kcal = value;
  if (from == EnergyUnit::KJ) kcal = value / kKjPerKcal;
  else if (from == EnergyUnit::MJ) kcal = value * 1000 / kKjPerKcal;
  return convertEnergyUnit(kcal, to);
}

QString driBandCaption(int band) {
  if (band < 0 || band >= kDriBandCount) return {};
  if (band == 1) return QStringLiteral("0.5～");
  return QString::number(driBandAge(band)) + QStringLiteral("～");
}

double driBandAge(int band) {
  if (band == 0) return 0;
  if (band == 1) return 0.5;
  if (band >= 2 && band <= 12) return band - 1;
  switch (band) {
    case 13: return 14;
    case 15: return 50;
    case 16: return 65;
    case 17: return 80;
    // Band 14 ends here too, together with numbers outside 0..17.
    default: return 18;
  }
}

int driBandOfAge(double a) {
  // An infinite or NaN age also lands in band 0, so it never reaches the cast to int below.
  if (!std::isfinite(a) || a < 0.5) return 0;
  if (a < 1) return 1;
  // Undoes the shift in driBandAge: 11.9 is floored to 11 and gives band 12, whose age is 11.
  if (a < 12) return int(std::floor(a)) + 1;
  if (a < 14) return -1;
  if (a < 18) return 13;
  if (a < 50) return 14;
  if (a < 65) return 15;
  if (a < 80) return 16;
  return 17;
}

QString schoolBandCaption(int band) {
  switch (band) {
    case 1: return QStringLiteral("9～11岁");
    case 2: return QStringLiteral("12～15岁");
    default: return QStringLiteral("6～8岁");
  }
}

QString schoolBandRecordText(int band) {
  switch (band) {
    case 1: return QStringLiteral("9～11");
    case 2: return QStringLiteral("12～15");
    default: return QStringLiteral("6～8");
  }
}

int schoolBandAge(int band) {
  switch (band) {
    case 1: return 10;
    case 2: return 14;
    default: return 7;
  }
}

std::optional<double> parseAgeValue(const QString& text) {
  bool ok = false;
  const double v = text.trimmed().toDouble(&ok);
  if (!ok || !std::isfinite(v)) return std::nullopt;
  return v;
}

double ageBandValue(const QString& text) { return parseAgeValue(text).value_or(kAgeBandUnset); }

QString formatValue(double v) {
  if (v == 0) return QStringLiteral("0");  // also for -0
  return QString::number(v, 'g', 15);
}

int spinValueOrOne(const QString& text) {
  bool ok = false;
  const int v = text.trimmed().toInt(&ok);
  // Negative integers pass through; "2.5" is no integer and gives 1.
  return ok && v != 0 ? v : 1;
}

}  // namespace intake
