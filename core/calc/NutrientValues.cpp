#include "core/calc/NutrientValues.h"

namespace calc {

QString dayFieldName(int k) {
  return QStringLiteral("Y%1").arg(k + 1, 2, 10, QLatin1Char('0'));
}

QString foodFieldName(int k) { return QStringLiteral("Y%1").arg(k + 29); }

int foodRowDecimals(int k) {
  switch (k) {
    case 1: case 6: case 7: case 19: case 23:  // energy, cholesterol, vitamin A, calcium, magnesium
      return 0;
    case 9: case 10: case 11: case 12: case 13: case 14:  // vitamins E, K, B1, B2, B6, B12
    case 18: case 27: case 28: case 29: case 32:          // niacin, zinc, selenium, copper, manganese
      return 2;
    default:
      return 1;
  }
}

}  // namespace calc
