#pragma once
// Field names of the day and dish library tables and the scope guards the
// data module's events and the day-table operations share. Internal to
// core/datamodule.
#include "core/tables/DayFields.h"
#include "platform/table/Editing.h"
#include "platform/table/Filter.h"
#include "platform/table/Table.h"
#include "platform/table/TableFreeze.h"

#include <QString>

namespace zelk::dm {

using dayfields::kLink;
using dayfields::kMeal;
using dayfields::kDishName;
using dayfields::kName;
using dayfields::kAmount;
using dayfields::kCode;
using dayfields::kCategory;
using dayfields::kCategory1;
using dayfields::kCategory2;
using dayfields::kCategory3;
using dayfields::kIngredientName;
using dayfields::kTotal;
using dayfields::kMargin;

inline QString text(db::Table& t, const QString& field) { return t.field(field).asString(); }

inline db::Filter linkFilter(const QString& link) { return db::Filter::equals(kLink, link); }

using db::TableFreeze;

using db::PairFreeze;

// Puts a table's filter and filter switch back at the end of a scope.
class FilterRestore {
 public:
  explicit FilterRestore(db::Table& t) : t_(t), filter_(t.filter()), filtered_(t.filtered()) {}
  ~FilterRestore() {
    try {
      t_.setFilter(filter_);
      t_.setFiltered(filtered_);
    } catch (...) {
      // The scope is already ending on an engine error, which is reported.
    }
  }
  FilterRestore(const FilterRestore&) = delete;
  FilterRestore& operator=(const FilterRestore&) = delete;

 private:
  db::Table& t_;
  db::Filter filter_;
  bool filtered_;
};

// Moves every row of the table that carries oldLink (within its current
// filter, or among all rows when `allRows`) to the new link with `rewrite`,
// each row exactly once; nothing when the links are equal. The table's
// filter is put back afterwards.
template <typename Rewrite>
void relinkRows(db::Table& t, const QString& oldLink, const QString& newLink, bool allRows,
                Rewrite rewrite) {
  if (oldLink == newLink || !t.isOpen()) return;
  FilterRestore restore(t);
  const db::Filter only = linkFilter(oldLink);
  t.checkBrowseMode();
  t.applyFilter(allRows || !t.filtered() || t.filter().isAll() ? only : (t.filter() && only));
  // Each rewritten row leaves this view, so the loop ends after one visit of
  // every row that carried the old link.
  while (!t.isEmpty()) {
    const int before = t.recordCount();
    t.first();
    t.edit();
    t.setValue(kLink, newLink);
    rewrite(t);
    t.post();
    if (t.recordCount() >= before) break;  // the row stayed: never loop on it
  }
}

}  // namespace zelk::dm
