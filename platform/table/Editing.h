#pragma once
// Whether a table's current record is being edited or inserted: what the
// table events and the library windows ask before they post or cancel.
#include "platform/table/Table.h"

namespace db {

inline bool editing(const Table& t) {
  return t.state() == State::Edit || t.state() == State::Insert;
}

}  // namespace db
