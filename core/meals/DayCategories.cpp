/*
 * Walks the food rows with the filter switched off and gathers each category once, in row order,
 * into a fixed array whose unused slots stay empty strings.
 */
#include "core/meals/DayCategories.h"

#include "core/routines/Attempt.h"
#include "platform/table/Table.h"
#include "platform/table/TableFreeze.h"

#include <algorithm>

namespace zelk::meals {

namespace {

DayCategoryList collectCategories(db::Table& foods) {
  DayCategoryList list;
  if (!foods.isOpen()) return list;
  db::TableFreeze freeze(foods);
  const db::Filter filter = foods.filter();
  const bool filtered = foods.filtered();
  // Switched off only after filter and switch are saved, so that rows the view hides count too.
  foods.setFiltered(false);
  const int column = foods.fieldIndex(QStringLiteral("类别"));
  int count = 0;
  for (int row = 0; row < foods.recordCount() && count < kCategorySlots; ++row) {
    const QString category = foods.valueAt(row, column).toString();
    if (category.isEmpty() || category.startsWith(QLatin1Char('_'))) continue;
    // Only the filled slots are searched: rows A, _B, A, C give A and C.
    if (std::find(list.begin(), list.begin() + count, category) != list.begin() + count) continue;
    list[size_t(count++)] = category;
  }
  foods.setFilter(filter);
  foods.setFiltered(filtered);
  return list;
}

}  // namespace

Result<DayCategoryList> CollectCategories(db::Table& foods) {
  return attempt([&] { return collectCategories(foods); });
}

}  // namespace zelk::meals
