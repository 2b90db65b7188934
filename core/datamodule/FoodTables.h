#pragma once
// The food tables of the run: the working food composition table with the
// index and the name list the lookups by food name read from it, the
// candidate list the lookups and pickers fill (SdbFile\ListCx.dat), the
// recently picked foods (SdbFile\Foodrank.dat) and the names of the
// finished dishes the user made (SdbFile\UserCYName.dat), with the models
// their grids show them through. The data module holds the one group of
// the run (DataModule::foods); a function that works on the food tables
// alone takes this group.
#include "core/datamodule/FoodTableIndex.h"
#include "core/datamodule/NameList.h"
#include "platform/table/Table.h"
#include "platform/table/TableModel.h"

#include <array>

namespace zelk {

class FoodTables {
 public:
  // ---- tables ---------------------------------------------------------------
  db::Table composition{QStringLiteral("DBTable_SWCF")};      // the working food composition table
  db::Table candidates{QStringLiteral("DBTable_CX")};         // SdbFile\ListCx.dat
  db::Table recentPicks{QStringLiteral("DBTable_SWRank")};    // SdbFile\Foodrank.dat
  db::Table userDishNames{QStringLiteral("DBTable_CYName")};  // SdbFile\UserCYName.dat

  // ---- data sources (the grids' models) -------------------------------------
  db::TableModel compositionModel{composition};  // DataSource_SWCF
  db::TableModel candidatesModel{candidates};    // DataSource_CX

  // ---- what the lookups read ------------------------------------------------
  // The composition table as the lookups by food name read it, kept until
  // the table changes.
  FoodTableIndex compositionIndex;
  // Every food name of the composition table, the typed lookup's pinyin
  // match reads (loaded by LoadFoodNames, core/foodentry/NameLists.h).
  NameList names;

  // The tables, for the session they open under.
  std::array<db::Table*, 4> tables() {
    return {&composition, &candidates, &recentPicks, &userDishNames};
  }
};

}  // namespace zelk
