#pragma once
// Rounding and the "counts as zero" rule of every nutrient calculation,
// taken from the shared routines and the nutrient vector's one rule.
#include "core/routines/UnitsAndText.h"
#include "core/tables/Nutrients.h"

namespace calc {

inline double roundDecimals(int multiplier, double x) { return zelk::RoundDecimals(multiplier, x); }

inline double roundToDecimals(int decimals, double x) {
  return roundDecimals(decimals == 0 ? 1 : decimals == 1 ? 10 : 100, x);
}

// Composition markers (1E-10 .. 6E-10), zero and negative values contribute
// nothing.
inline double effectiveValue(double v) { return nutrients::nutrientValue(v); }
inline bool countsAsZero(double v) { return effectiveValue(v) == 0.0; }

}  // namespace calc
