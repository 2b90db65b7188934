#pragma once
// Small shared routines on texts and numbers: unit abbreviations, weekday
// characters, text splitting, rounding and the program's version texts.
#include <QChar>
#include <QString>

namespace zelk {

// "Kcal" → first 4 characters, "kJ"/"Mj" → first 2 (tested in this order,
// the later match wins); empty when the name holds none of them.
QString EnergyUnitAbbrev(const QString& unitName);
// "g" → first character, "kg" → first 2, "斤"/"两" → first character
// (tested in this order, the later match wins); empty when none matches.
QString WeightUnitAbbrev(const QString& unitName);

// "日", "一" … "六" for 0 to 6 (Sunday first): of the current tab when
// fromCurrentTab is true, else of index. Empty outside 0..6.
QString WeekdayName(int index);

// The text before the first delimiter (all of it when there is none).
QString TextBefore(const QString& text, QChar delimiter);
// The text after the first delimiter (empty when there is none).
QString TextAfter(const QString& text, QChar delimiter);

// round(x × multiplier) / multiplier, ties to even; the product is formed in
// extended precision, so 2.675 to two decimals gives 2.67 as the stored
// binary value lies below the half.
double RoundDecimals(int multiplier, double x);

// The shortest decimal text of a value ("5.45", "0", "12.5").
QString ShortestText(double v);

// The program's version as "a.b.c.d" and as the four parts padded to two
// digits and joined ("2.7.3.12" gives "02070312"); both empty when the
// program has no version.
struct ProgramVersion {
  QString dotted;
  QString packed;
};
ProgramVersion GetProgramVersion();
// The same from a version text (missing parts count as 0).
ProgramVersion ProgramVersionOf(const QString& version);

}  // namespace zelk
