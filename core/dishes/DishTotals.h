#pragma once
// A library dish's totals from its ingredient rows: 总量 is the sum of the
// amounts, each nutrient the sum over the ingredients, rounded to the
// dish's decimals. The one place the library window's recompute and the
// refresh of the whole library compute them.
#include <vector>

namespace db {
class Table;
}

namespace zelk {

// Sums the ingredient rows at those view positions of `ingredients` (read
// in place: its cursor stays put; rows without an ingredient name are left
// out) and writes the totals into the current row of `master`, posting it.
void WriteDishTotals(db::Table& ingredients, const std::vector<int>& viewRows, db::Table& master);

}  // namespace zelk
