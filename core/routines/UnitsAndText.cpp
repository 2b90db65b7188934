/*
 * Stateless helpers that turn unit names, numbers and version texts into the short forms used
 * elsewhere. Input that does not fit gives an empty text instead of an error. The rounding helper
 * briefly changes the thread's rounding mode when it is not the usual one, and puts it back before
 * returning.
 */
#include "core/routines/UnitsAndText.h"

#include <QCoreApplication>
#include <QStringList>
#include <cfenv>
#include <cmath>

namespace zelk {

// The result is cut from the start of the name, wherever the match was found, so the unit has to
// come first in it.
QString EnergyUnitAbbrev(const QString& unitName) {
  QString r;
  if (unitName.contains(QLatin1String("Kcal"))) r = unitName.left(4);
  if (unitName.contains(QLatin1String("kJ")) || unitName.contains(QLatin1String("Mj")))
    r = unitName.left(2);
  return r;
}

QString WeightUnitAbbrev(const QString& unitName) {
  QString r;
  if (unitName.contains(QLatin1Char('g'))) r = unitName.left(1);
  // Must follow the 'g' test: "kg" also contains 'g' and has just been given "k", which this line
  // replaces with "kg".
  if (unitName.contains(QLatin1String("kg"))) r = unitName.left(2);
  if (unitName.contains(QStringLiteral("斤")) || unitName.contains(QStringLiteral("两")))
    r = unitName.left(1);
  return r;
}

QString WeekdayName(int i) {
  static const QString names = QStringLiteral("日一二三四五六");
  return (i >= 0 && i < 7) ? QString(names[i]) : QString();
}

QString TextBefore(const QString& text, QChar delimiter) {
  const qsizetype at = text.indexOf(delimiter);
  return at < 0 ? text : text.left(at);
}

QString TextAfter(const QString& text, QChar delimiter) {
  const qsizetype at = text.indexOf(delimiter);
  return at < 0 ? QString() : text.mid(at + 1);
}

// The multiplier is the power of ten of the wanted decimals. With 10 and 0.25 the product 2.5 is a
// tie and goes to the even 2, giving 0.2.
double RoundDecimals(int multiplier, double x) {
  const long double product = static_cast<long double>(x) * multiplier;
  const int saved = std::fegetround();
  // Every value of a recompute is rounded here: in the usual rounding mode
  // rint gives nearbyint's result without saving the environment.
  if (saved == FE_TONEAREST) return static_cast<double>(std::rint(product)) / multiplier;
  std::fesetround(FE_TONEAREST);
  const long double whole = std::nearbyint(product);
  std::fesetround(saved);
  return static_cast<double>(whole) / multiplier;
}

QString ShortestText(double v) {
  // Negative zero compares equal to 0.0 as well, so it does not come out as "-0".
  if (v == 0.0) return QStringLiteral("0");
  // Fifteen significant digits hide binary noise: 0.1 + 0.2 gives "0.3".
  return QString::number(v, 'g', 15);
}

ProgramVersion ProgramVersionOf(const QString& version) {
  const QStringList parts = version.trimmed().split(QLatin1Char('.'));
  // More than four parts must be refused here, because the loop below writes into an array of
  // four.
  if (version.trimmed().isEmpty() || parts.size() > 4) return {};
  int numbers[4] = {0, 0, 0, 0};
  for (int i = 0; i < parts.size(); ++i) {
    bool ok = false;
    numbers[i] = parts[i].toInt(&ok);
    if (!ok || numbers[i] < 0) return {};
  }
  ProgramVersion v;
  QStringList dotted;
  for (int n : numbers) {
    dotted << QString::number(n);
    // Two digits are a minimum width, so "2.7" packs to "02070000" but a part of 100 takes three
    // places and lengthens the text.
    v.packed += QStringLiteral("%1").arg(n, 2, 10, QLatin1Char('0'));
  }
  v.dotted = dotted.join(QLatin1Char('.'));
  return v;
}

ProgramVersion GetProgramVersion() {
  return ProgramVersionOf(QCoreApplication::applicationVersion());
}

}  // namespace zelk
