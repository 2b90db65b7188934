#pragma once
// Field names of the day and dish library tables and the scope guards the
// data module's events and the day-table operations share. Internal to
// core/datamodule.
#include "platform/table/Filter.h"
#include "platform/table/Table.h"
#include "platform/table/TableFreeze.h"

#include <QString>

namespace zelk::dm {

inline const QString kLink = QStringLiteral("关联");
inline const QString kMeal = QStringLiteral("餐别");
inline const QString kDishName = QStringLiteral("饭菜名称");
inline const QString kName = QStringLiteral("Name");
inline const QString kAmount = QStringLiteral("用量");
inline const QString kCode = QStringLiteral("BH");
inline const QString kCategory = QStringLiteral("类别");
inline const QString kCategory1 = QStringLiteral("类别1");
inline const QString kCategory2 = QStringLiteral("类别2");
inline const QString kCategory3 = QStringLiteral("类别3");
inline const QString kIngredientName = QStringLiteral("原料名称");
inline const QString kTotal = QStringLiteral("总量");
inline const QString kMargin = QStringLiteral("毛利率");

inline bool editing(const db::Table& t) {
  return t.state() == db::State::Edit || t.state() == db::State::Insert;
}

inline QString text(db::Table& t, const QString& field) { return t.field(field).asString(); }

inline db::Filter linkFilter(const QString& link) { return db::Filter::equals(kLink, link); }

using db::TableFreeze;

// Stops the grid notifications of a dish table and its food table for a
// scope. The pair is the one given at the start, so a tab change inside
// cannot unbalance them; the foods thaw first (members end in reverse).
class PairFreeze {
 public:
  PairFreeze(db::Table& dishes, db::Table& foods) : dishes_(dishes), foods_(foods) {}

 private:
  TableFreeze dishes_;
  TableFreeze foods_;
};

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
