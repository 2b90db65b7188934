#pragma once
// Stops a table's grid notifications for a scope; one refresh follows when
// it ends.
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

}  // namespace db
