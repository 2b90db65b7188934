#pragma once
// The totals of a dish from its ingredient rows: the weight (the sum of the
// amounts) and, per nutrient, the sum of the values the ingredients have,
// rounded as dish values are. A nutrient no ingredient has a value for has
// no total: it stays empty in the dish row and is shown as unknown, never as
// 0. Every caller that sums a dish (editing an ingredient, the refresh of
// the whole library, the starter library's build) goes through here.
#include "core/tables/Nutrients.h"

#include <QString>
#include <QVariant>

#include <array>
#include <optional>

namespace db {
class Table;
}

namespace zelk {

// What every dish view shows for a total no ingredient has data for.
inline const QString kNoDishValue = QStringLiteral("－");
// A stored dish value as shown: its shortest decimal text, kNoDishValue
// when it is empty.
QString DishValueText(const QVariant& v);
bool IsNoDishValue(const QVariant& v);

class DishTotals {
 public:
  // One ingredient row with a name: its amount and its 38 values (empty or
  // null for "no data").
  void add(const QVariant& amount, const std::array<QVariant, nutrients::kCount>& values);
  // The same a value at a time.
  void addWeight(const QVariant& amount);
  void addValue(int k, const QVariant& v);
  void addValue(int k, double v) { sums_[size_t(k)] = sums_[size_t(k)].value_or(0.0) + v; }
  // The same read from row `viewRow` of an ingredient table's view, through
  // field indexes found once (columnsOf).
  struct Columns {
    int name = -1;
    int amount = -1;
    std::array<int, nutrients::kCount> values{};
  };
  static Columns columnsOf(const db::Table& ingredients);
  // Rows without an ingredient name are left out.
  void addRow(const db::Table& ingredients, int viewRow, const Columns& columns);

  double weight() const { return weight_; }
  // Rounded to the decimals of dish values; nullopt when no ingredient had
  // a value.
  std::optional<double> value(int k) const;

 private:
  double weight_ = 0.0;
  std::array<std::optional<double>, nutrients::kCount> sums_{};
};

// Every row of the ingredient table's current view, read in place.
DishTotals SumDishIngredients(const db::Table& ingredients);

// Writes 总量 and the 38 totals into the current dish row (a total without
// data is emptied) and posts it.
void WriteDishTotals(db::Table& master, const DishTotals& totals);

}  // namespace zelk
