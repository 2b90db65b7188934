/*
 * Fills the food and dish name lists in the shared state by reading one text column of a table,
 * and opens the food table in Temp_\. Table errors raised while opening or reading are caught here
 * and leave an empty list or a closed table, so callers get no error. BuildWorkingFoodTable and
 * LoadFoodNames share the component DBTable_SWCF, so whichever ran last decides which file it is
 * on.
 */
#include "core/workspace/NameLists.h"

#include "core/ZelkState.h"
#include "core/basedata/AppFolder.h"
#include "core/basedata/BaseData.h"
#include "core/ciphers/ScrambledNames.h"
#include "core/datamodule/DayTableOps.h"
#include "core/datamodule/TDataModule1.h"
#include "platform/os/WinPath.h"
#include "platform/table/Table.h"

#include <QFileInfo>

namespace zelk {
namespace {

// Adds every non-empty text of the field in the table's view, in order.
void collectNames(db::Table& t, const QString& field, QStringList& out) {
  const int column = t.fieldIndex(field);
  // A table without the field adds nothing, which callers cannot tell from a table without names.
  if (column < 0) return;
  const int rows = t.recordCount();
  out.reserve(out.size() + rows);
  for (int r = 0; r < rows; ++r) {
    const QString name = t.valueAt(r, column).toString();
    if (!name.isEmpty()) out << name;
  }
}

}  // namespace

void BuildWorkingFoodTable(TDataModule1& dm) {
  ZelkState& st = state();
  st.foodTableFile = scrambled::FoodTableFile();
  // The base-data archive restored just before holds the same foods, so a
  // failed extraction still leaves a table to work with.
  ExtractBuiltInData(kBuiltInResourceName, kBuiltInResourceType,
                     kCarriedArchiveFile + QStringLiteral(".tmp"), false);
  try {
    OpenTableFile(dm.DBTable_SWCF, QStringLiteral("Temp_\\"), winpath::fileName(st.foodTableFile),
                  false);
  } catch (const db::Error&) {
    dm.DBTable_SWCF.close();
  }
}

void LoadFoodNames(TDataModule1& dm, const QString& tableFile) {
  // This check comes before the clear, so a missing file keeps the names loaded earlier.
  if (!QFileInfo::exists(tableFile)) return;
  QStringList& names = state().foodNames;
  names.clear();
  db::Table& foods = dm.DBTable_SWCF;
  try {
    foods.close();
    foods.bind(QFileInfo(tableFile).path(), QFileInfo(tableFile).fileName());
    // The filter is dropped before opening because collectNames sees only the rows of the view.
    foods.setFiltered(false);
    foods.open();
    collectNames(foods, QStringLiteral("食物名称"), names);
  } catch (const db::Error&) {
    // Without the list every typed name goes to the name search.
    foods.close();
    // An error halfway through would otherwise leave a partial list.
    names.clear();
  }
}

void LoadDishNames(TDataModule1& dm) {
  ZelkState& st = state();
  FlagGuard rewrite(st.flags.dishRewrite);
  FlagGuard loading(st.flags.libraryLoading);
  if (!winpath::exists(QStringLiteral("CYLib\\CYBaseM.Dat"))) return;
  st.dishNames.clear();
  db::Table& master = dm.DBTable_CyBaseM;
  db::Table& ingredients = dm.DBTable_CyBaseS;
  master.disableControls();
  ingredients.disableControls();
  try {
    if (OpenTableFile(master, QStringLiteral("CYLib\\"), QStringLiteral("CYBaseM.Dat"), false)) {
      collectNames(master, QStringLiteral("Name"), st.dishNames);
      // Record numbers count from 1, so 0 or less means there is no dish to go back to.
      if (dm.libraryDishRecNo >= 1 && !master.isEmpty()) master.setRecNo(dm.libraryDishRecNo);
    }
  } catch (const db::Error&) {
    st.dishNames.clear();
  }
  // Placed after the try block so that the controls come back after a table error too.
  ingredients.enableControls();
  master.enableControls();
  if (st.flags.keepDishMasterOpen != 1) master.close();
  st.flags.keepDishMasterOpen = 0;
}

}  // namespace zelk
