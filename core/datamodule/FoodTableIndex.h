#pragma once
// The food composition table as the lookups by name need it, read once per
// version of the table's contents: every food's name, the fields a
// candidate list copies and its composition, the first food of each name,
// and for each character and pair of adjacent characters the foods whose
// name holds it. Typing a name,
// pressing Enter or recomputing a day then costs the rows it concerns, not
// a pass over the whole table.
//
// Reading lets the engine's db::Error through.
#include "core/calc/FoodCalc.h"

#include <QHash>
#include <QString>
#include <QVariant>
#include <array>
#include <unordered_map>
#include <utility>
#include <vector>

namespace db {
class Table;
}

namespace zelk {

class FoodTableIndex {
 public:
  // The fields a candidate copies: 编号, 食物名称, 类别1, 类别2, 类别3.
  static constexpr int kListed = 5;
  static const std::array<QString, kListed>& listedFields();

  // Rereads the open table when its contents changed since the last call
  // (or it is another table, or the table was opened anew). Its view, filter and cursor stay as they are.
  void update(db::Table& foods);
  // Forgets what was read.
  void clear();

  // Rows in the table's unfiltered order.
  int count() const { return int(rows_.size()); }
  const QString& name(int row) const { return rows_[size_t(row)].name; }
  // The listed fields of the row as the table holds them (null when the
  // table has no such field).
  const std::array<QVariant, kListed>& listed(int row) const { return rows_[size_t(row)].listed; }
  // Whether the table has the listed field k.
  bool hasListed(int k) const { return hasListed_[size_t(k)]; }
  // Whether the table has every field of a composition; without, the
  // compositions are empty.
  bool hasCompositions() const { return hasCompositions_; }
  const calc::FoodComposition& composition(int row) const { return rows_[size_t(row)].composition; }
  // The first row whose name is exactly that; -1 when none.
  int firstNamed(const QString& name) const { return firstByName_.value(name, -1); }
  // The rows whose name contains the text, in table order; none for an
  // empty text.
  std::vector<int> rowsContaining(const QString& part) const;

 private:
  struct Row {
    QString name;
    std::array<QVariant, kListed> listed;
    calc::FoodComposition composition;
  };
  std::pair<long long, long long> version_{0, 0};
  std::array<bool, kListed> hasListed_{};
  bool hasCompositions_ = false;
  std::vector<Row> rows_;
  QHash<QString, int> firstByName_;
  // The rows whose name holds a UTF-16 unit, or a pair of adjacent units.
  std::unordered_map<quint64, std::vector<int>> rowsWith_;
};

}  // namespace zelk
