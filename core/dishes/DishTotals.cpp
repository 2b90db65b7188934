/*
 * Adds up the amounts and nutrients of the given ingredient rows in a single pass, then writes the
 * sums into the current row of the master table. The writing starts only after the freeze on the
 * ingredient table has ended. An empty cell adds nothing to its sum, and with no rows at all the
 * totals are written as zero.
 */
#include "core/dishes/DishTotals.h"

#include "core/datamodule/DayTableOps.h"
#include "core/routines/UnitsAndText.h"
#include "core/tables/Nutrients.h"
#include "platform/table/Table.h"
#include "platform/table/TableFreeze.h"

#include <array>

namespace zelk {
namespace {

const QString kIngredientName = QStringLiteral("原料名称");
const QString kAmount = QStringLiteral("用量");
const QString kTotal = QStringLiteral("总量");

// Any count other than 0 or 1 gets 100, so 2 and 3 decimals are treated alike.
int multiplierOf(int decimals) { return decimals == 0 ? 1 : decimals == 1 ? 10 : 100; }

bool emptyValue(const QVariant& v) {
  return v.isNull() || (v.typeId() == QMetaType::QString && v.toString().isEmpty());
}

}  // namespace

void WriteDishTotals(db::Table& ingredients, const std::vector<int>& viewRows, db::Table& master) {
  std::array<double, nutrients::kCount> sums{};
  double weight = 0.0;
  const int nameIndex = ingredients.fieldIndex(kIngredientName);
  const int amountIndex = ingredients.fieldIndex(kAmount);
  std::array<int, nutrients::kCount> columns{};
  for (int k = 0; k < nutrients::kCount; ++k)
    columns[size_t(k)] = ingredients.fieldIndex(nutrients::dayField(k));
  // Read in place: the cursor, and with it the ingredient grid, stays put.
  {
    db::TableFreeze freeze(ingredients);
    for (const int row : viewRows) {
      if (ingredients.valueAt(row, nameIndex).toString().isEmpty()) continue;
      for (int k = 0; k < nutrients::kCount; ++k) {
        const QVariant v = ingredients.valueAt(row, columns[size_t(k)]);
        if (!emptyValue(v)) sums[size_t(k)] += v.toDouble();
      }
      const QVariant amount = ingredients.valueAt(row, amountIndex);
      if (!emptyValue(amount)) weight += amount.toDouble();
    }
  }
  // A row already being edited or inserted keeps its pending values, and the post below stores
  // them together with the totals.
  if (master.state() != db::State::Edit && master.state() != db::State::Insert) master.edit();
  // The weight is stored as summed; only the nutrients go through rounding, each once after
  // summing.
  master.setValue(kTotal, weight);
  for (int k = 0; k < nutrients::kCount; ++k)
    master.field(nutrients::dayField(k))
        .setValue(RoundDecimals(multiplierOf(DishValueDecimals(k)), sums[size_t(k)]));
  master.post();
}

}  // namespace zelk
