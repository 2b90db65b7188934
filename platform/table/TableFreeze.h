#pragma once
// Stops the grid notifications of a table, or of a pair of tables, for a
// scope; one refresh follows when it ends.
#include "platform/table/Table.h"

namespace db {

class TableFreeze {
 public:
  explicit TableFreeze(Table& t) : t_(t) { t_.disableControls(); }
  ~TableFreeze() { t_.enableControls(); }
  TableFreeze(const TableFreeze&) = delete;
  TableFreeze& operator=(const TableFreeze&) = delete;

 private:
  Table& t_;
};

// Freezes a pair of tables (a dish table and its food table) for a scope.
// The pair is the one given at the start, so a tab change inside cannot
// unbalance them; the second thaws first (members end in reverse).
class PairFreeze {
 public:
  PairFreeze(Table& first, Table& second) : first_(first), second_(second) {}

 private:
  TableFreeze first_;
  TableFreeze second_;
};

}  // namespace db
