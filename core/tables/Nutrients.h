#pragma once
// The nutrient vector shared by every table: 38 values in one fixed order,
// their names and units, the field names that hold them in the day, dish,
// food and person tables, the 28-value order of older files, and the
// composition markers that may stand in place of a value.
#include <QString>
#include <array>
#include <optional>

namespace nutrients {

constexpr int kCount = 38;     // NutrientIndex 0..37
constexpr int kOldCount = 28;  // OldNutrientIndex 0..27
// The person record and the reference values start at energy (no water).
constexpr int kFirstTarget = 1;
constexpr int kTargetCount = 37;

// NutrientIndex positions that other code names directly.
enum NutrientIndex {
  Water = 0, Energy, Protein, Fat, Carbohydrate, DietaryFibre, Cholesterol,
  VitaminA, VitaminD, VitaminE, VitaminK, VitaminB1, VitaminB2, VitaminB6, VitaminB12,
  VitaminC, PantothenicAcid, Folate, Niacin, Calcium, Phosphorus, Potassium, Sodium,
  Magnesium, Chlorine, Iron, Iodine, Zinc, Selenium, Copper, Fluorine, Chromium,
  Manganese, Molybdenum, Nicotinamide, Choline, Biotin, SoyIsoflavones,
};

using NutrientVector = std::array<double, kCount>;

// Chinese name ("维生素A") and unit ("μgRE"; energy "kcal", as held by the
// food tables) of position k; empty outside 0..37.
QString name(int k);
QString unit(int k);
// Name and unit as the intake page and the query window show them, with the
// blanks that line the short names up: "能 量 (Kcal)", "胆固醇 (mg)".
QString spacedCaption(int k);
// Position of a nutrient name, -1 when it is none.
int indexOf(const QString& name);

// Field of position k in the day and dish tables: "Y01".."Y38".
QString dayField(int k);
// Field of position k in the food composition tables: "Y29".."Y66".
QString foodField(int k);
// Field of a person's intake target: the nutrient name, for k 1..37 (water
// has no target: empty).
QString personField(int k);
// 0-based field position of target k in the person record (14 + k).
int personFieldPosition(int k);

// Older files keep 28 values in another order.
QString oldName(int oldIndex);
// Current position of old position oldIndex (0..27), -1 outside.
int currentFromOld(int oldIndex);
// Converts a vector in the old order. Positions the old order lacks have no
// value (nullopt); readers count them as 0.
std::array<std::optional<double>, kCount> fromOldOrder(const std::array<std::optional<double>, kOldCount>& old);

// ---- composition markers -------------------------------------------------
// A qualified entry of the composition table is stored as a tiny value in
// place of the nutrient; it is shown as its symbol and counts as zero.
enum class Marker {
  None = 0,
  Trace,          // 1E-10 "Tr"
  NotDetected,    // 2E-10 "..."
  NotMeasured,    // 3E-10 "—"
  EstimatedZero,  // 4E-10 "(0)"
  Estimated,      // 5E-10 "()"
  NotComputable,  // 6E-10 "un"
};
constexpr int kMarkerCount = 6;

// Every value below this counts as zero in calculations.
constexpr double kZeroBelow = 1e-9;

// The value a nutrient contributes to a calculation: 0 for a marker or any
// other value below 1E-9.
inline double nutrientValue(double stored) { return stored < kZeroBelow ? 0.0 : stored; }

double markerValue(Marker m);            // 0 for None
Marker markerOf(double stored);           // None when the value is no marker
inline bool isMarker(double stored) { return markerOf(stored) != Marker::None; }
QString markerText(Marker m);             // "Tr", "...", "—", "(0)", "()", "un"; "" for None
// Symbol of a stored value, or empty when it is no marker.
inline QString markerText(double stored) { return markerText(markerOf(stored)); }
// The marker a symbol stands for; None for any other text.
Marker markerFromText(const QString& symbol);

// ---- value checks ----------------------------------------------------------
// One check of a nutrient row for every reader of outside tables (day files,
// dish and user food libraries, imports) and for every box a value is typed
// into.

// What a table's values stand for: 100 g edible portion (the food
// composition tables) or an amount eaten (the day and dish tables: per
// diner, for the row's grams).
enum class Basis { Per100g, Amount };

// The largest amount in grams a day or dish row holds (the amount entry
// stops there) and the largest value of a field of such a row (per diner, in
// any energy unit). No real row comes near them, and sums and ratios of rows
// within them stay far from overflowing.
inline constexpr double kMaxAmount = 1e9;
inline constexpr double kMaxAmountValue = 1e12;
// The largest value of position k: per 100 g what 100 g of the pure nutrient
// holds in its unit (100 g, 1E5 mg, 1E8 μg; energy 1000 kcal, above pure
// fat); for an amount kMaxAmountValue. 0 outside 0..37.
double maxValue(int k, Basis basis);
// A stored value of position k fits its field: finite, not negative and at
// most maxValue. The composition markers fit.
bool valueFits(int k, double stored, Basis basis);
// An amount fits: finite, 0..kMaxAmount grams.
bool amountFits(double grams);
// The edible portion (`SBS`, text) in percent: a number 0..100, blanks
// around it allowed; nullopt for anything else (empty text included).
std::optional<double> ediblePortion(const QString& text);
// The edible portion text of a stored row fits: empty (no value) or a
// percent 0..100.
bool ediblePortionFits(const QString& text);

}  // namespace nutrients
