#pragma once
// The tables of the sibling catering program's database that saved days are
// transferred into, and the browser over its menu index. The transfer binds
// them to the target folder for one run and closes them at its end; they
// are never created here (the layouts are in core/transfer/CateringTables.h).
#include "platform/table/Table.h"
#include "platform/table/TableModel.h"

#include <array>
#include <vector>

namespace zelk {

class CateringTargetTables {
 public:
  // The recipe and the recipe item tables of breakfast, lunch and supper:
  // a day goes into all three meals at once, so each has a table of its own.
  std::array<db::Table, 3> recipes{db::Table{QStringLiteral("DBIST_M")},
                                   db::Table{QStringLiteral("DBIST_M")},
                                   db::Table{QStringLiteral("DBIST_M")}};
  std::array<db::Table, 3> recipeItems{db::Table{QStringLiteral("DBIST_S")},
                                       db::Table{QStringLiteral("DBIST_S")},
                                       db::Table{QStringLiteral("DBIST_S")}};
  db::Table menuIndex{QStringLiteral("FoodID")};    // one row per transferred day
  db::Table foodNames{QStringLiteral("FoodYyMc")};  // short names and groups of the foods
  // The menu index as the transfer window browses it, apart from the run's.
  db::Table menuIndexBrowser{QStringLiteral("DBIs_ID")};
  db::TableModel menuIndexBrowserModel{menuIndexBrowser};  // DataSou_ID

  // The tables a transfer opens, the browser left out.
  std::vector<db::Table*> transferTables() {
    std::vector<db::Table*> out;
    for (db::Table& t : recipeItems) out.push_back(&t);
    for (db::Table& t : recipes) out.push_back(&t);
    out.push_back(&foodNames);
    out.push_back(&menuIndex);
    return out;
  }
  // Closed unfiltered: the next run reads them whole from the start.
  void closeTransferTables() {
    for (db::Table* t : transferTables()) {
      t->close();
      t->setFiltered(false);
    }
  }
};

}  // namespace zelk
