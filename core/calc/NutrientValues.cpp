#include "core/calc/NutrientValues.h"

#include "core/tables/Nutrients.h"

namespace calc {

QString dayFieldName(int k) { return nutrients::dayField(k); }

QString foodFieldName(int k) { return nutrients::foodField(k); }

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
