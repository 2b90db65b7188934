#pragma once
// The current tab's dish and food tables frozen for a scope (the pair of
// the start, so a reopened table cannot unbalance them).
#include "core/datamodule/DataModule.h"
#include "platform/table/TableFreeze.h"

class DayGridsFrozen {
 public:
  explicit DayGridsFrozen(DataModule& dm) : dishes_(dm.dayDishes()), foods_(dm.dayFoods()) {}

 private:
  db::TableFreeze dishes_;
  db::TableFreeze foods_;
};
