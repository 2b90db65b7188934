/*
 * Sums ingredient rows into a dish's weight and nutrient totals and writes them to the dish row.
 * SumDishIngredients finds the column positions once and passes each row of the view to addRow;
 * WriteDishTotals stores the result and posts it. The sums are kept unrounded and rounded only
 * when read through value, so rounding errors do not pile up from row to row.
 */
#include "core/datamodule/DishTotals.h"

#include "core/datamodule/DayTableOps.h"
#include "core/routines/UnitsAndText.h"
#include "core/tables/DayFields.h"
#include "platform/table/Table.h"

namespace zelk {
namespace {

bool emptyValue(const QVariant& v) { return IsNoDishValue(v); }

// The factor is the power of ten for the decimals: 1 decimal gives 10, and anything other than 0
// or 1 gives 100.
int multiplierOf(int decimals) { return decimals == 0 ? 1 : decimals == 1 ? 10 : 100; }

}  // namespace

bool IsNoDishValue(const QVariant& v) {
  // A double counts as data whatever it holds, 0 included; of the other types, an invalid or null
  // value or a blank string counts as empty.
  if (v.metaType() == QMetaType::fromType<double>()) return false;
  return !v.isValid() || v.isNull() ||
         (v.typeId() == QMetaType::QString && v.toString().trimmed().isEmpty());
}

QString DishValueText(const QVariant& v) {
  return IsNoDishValue(v) ? kNoDishValue : ShortestText(v.toDouble());
}

void DishTotals::add(const QVariant& amount,
                     const std::array<QVariant, nutrients::kCount>& values) {
  for (int k = 0; k < nutrients::kCount; ++k) addValue(k, values[size_t(k)]);
  addWeight(amount);
}

void DishTotals::addWeight(const QVariant& amount) {
  if (!emptyValue(amount)) weight_ += amount.toDouble();
}

void DishTotals::addValue(int k, const QVariant& v) {
  // An empty value is skipped, not added as 0, so the sum stays unset until an ingredient has
  // data: empty and 1.5 give 1.5, two empty values give no total.
  if (!emptyValue(v)) addValue(k, v.toDouble());
}

DishTotals::Columns DishTotals::columnsOf(const db::Table& ingredients) {
  Columns c;
  c.name = ingredients.fieldIndex(dayfields::kIngredientName);
  c.amount = ingredients.fieldIndex(QStringLiteral("用量"));
  for (int k = 0; k < nutrients::kCount; ++k)
    c.values[size_t(k)] = ingredients.fieldIndex(nutrients::dayField(k));
  return c;
}

void DishTotals::addRow(const db::Table& ingredients, int viewRow, const Columns& columns) {
  if (ingredients.valueAt(viewRow, columns.name).toString().isEmpty()) return;
  std::array<QVariant, nutrients::kCount> values;
  for (int k = 0; k < nutrients::kCount; ++k)
    values[size_t(k)] = ingredients.valueAt(viewRow, columns.values[size_t(k)]);
  add(ingredients.valueAt(viewRow, columns.amount), values);
}

std::optional<double> DishTotals::value(int k) const {
  const std::optional<double>& sum = sums_[size_t(k)];
  if (!sum) return std::nullopt;
  return RoundDecimals(multiplierOf(DishValueDecimals(k)), *sum);
}

DishTotals SumDishIngredients(const db::Table& ingredients) {
  DishTotals totals;
  const DishTotals::Columns columns = DishTotals::columnsOf(ingredients);
  for (int row = 0; row < ingredients.recordCount(); ++row)
    totals.addRow(ingredients, row, columns);
  return totals;
}

void WriteDishTotals(db::Table& master, const DishTotals& totals) {
  // A dish row already in edit or insert keeps its pending changes, and the post at the end stores
  // them together with the totals.
  if (master.state() != db::State::Edit && master.state() != db::State::Insert) master.edit();
  master.setValue(QStringLiteral("总量"), totals.weight());
  for (int k = 0; k < nutrients::kCount; ++k) {
    const std::optional<double> v = totals.value(k);
    master.setValue(nutrients::dayField(k), v ? QVariant(*v) : QVariant());
  }
  master.post();
}

}  // namespace zelk
