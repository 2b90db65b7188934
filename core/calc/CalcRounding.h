#pragma once
// Rounding and the "counts as zero" rule used by every nutrient calculation.
// The shared routines and the nutrient tables carry the same two rules; these
// copies keep the calculation free of them until they can be folded together
// (each is one line at its call sites).
#include <cmath>

namespace calc {

// round(x * multiplier) / multiplier, exact halves to the even neighbour. The
// product is formed in long double so that a value such as 1.005 (stored just
// below the half) is not pushed onto it.
inline double roundDecimals(int multiplier, double x) {
  const long double product = static_cast<long double>(x) * multiplier;
  long double whole = std::floor(product);
  const long double rest = product - whole;
  if (rest > 0.5L || (rest == 0.5L && std::fmod(whole, 2.0L) != 0.0L)) whole += 1.0L;
  return static_cast<double>(whole) / multiplier;
}

inline double roundToDecimals(int decimals, double x) {
  return roundDecimals(decimals == 0 ? 1 : decimals == 1 ? 10 : 100, x);
}

// Composition markers (1E-10 .. 6E-10), zero and negative values contribute
// nothing.
inline bool countsAsZero(double v) { return !(v >= 1e-9); }
inline double effectiveValue(double v) { return countsAsZero(v) ? 0.0 : v; }

}  // namespace calc
