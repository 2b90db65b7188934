#include "core/workspace/WorkingFoodTable.h"

#include "core/context/AppContext.h"
#include "core/basedata/AppFolder.h"
#include "core/basedata/BaseData.h"
#include "core/ciphers/ScrambledNames.h"
#include "core/datamodule/DayTableOps.h"
#include "core/datamodule/DataModule.h"
#include "platform/os/WinPath.h"
#include "platform/table/Table.h"

namespace zelk {

void BuildWorkingFoodTable(DataModule& dm) {
  AppContext& ctx = dm.context();
  ctx.foodTableFile = scrambled::FoodTableFile();
  // The base-data archive restored just before holds the same foods, so a
  // failed extraction still leaves a table to work with.
  ExtractBuiltInData(ctx.backupFile1, kBuiltInResourceName, kBuiltInResourceType,
                     kCarriedArchiveFile + QStringLiteral(".tmp"), false);
  try {
    OpenTableFile(dm.DBTable_SWCF, QStringLiteral("Temp_\\"), winpath::fileName(ctx.foodTableFile),
                  false);
  } catch (const db::Error&) {
    dm.DBTable_SWCF.close();
  }
}

}  // namespace zelk
