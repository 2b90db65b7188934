#pragma once
// The tables the printed reports keep their choices in: the print selection
// and the extra foods of the dish nutrition menu (CYLib\CYPrintEdit.dat,
// opened by printing::OpenMenuFoods) with the model its grid edits them by.
#include "platform/table/Table.h"
#include "platform/table/TableModel.h"

namespace zelk {

class PrintTables {
 public:
  db::Table printSelection{QStringLiteral("DBTable_PrintBJ")};
  db::Table menuFoods{QStringLiteral("DBTable_CYPE")};
  db::TableModel menuFoodsModel{menuFoods};  // DataSou_CYPE
};

}  // namespace zelk
