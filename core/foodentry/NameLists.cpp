#include "core/foodentry/NameLists.h"

#include "core/context/AppContext.h"
#include "core/context/FlagGuard.h"
#include "core/datamodule/DataModule.h"
#include "platform/table/Table.h"
#include "platform/table/TableFreeze.h"

#include <algorithm>

namespace zelk {
namespace {

bool fileExists(const QString& folder, const QString& file) {
  db::Table probe;
  probe.bind(folder, file);
  return probe.exists();
}

// Binds and opens; false (and closed) when the file is not a table that opens.
bool openOn(db::Table& t, const QString& folder, const QString& file, bool unfiltered) {
  t.close();
  t.bind(folder, file);
  if (unfiltered) t.setFiltered(false);
  try {
    t.open();
  } catch (const db::Error&) {
    t.close();
    return false;
  }
  return true;
}

void appendNames(db::Table& t, const QString& field, QStringList& names) {
  const int column = t.fieldIndex(field);
  if (column < 0) return;
  for (int row = 0; row < t.recordCount(); ++row) {
    const QString name = t.valueAt(row, column).toString();
    if (!name.isEmpty()) names.append(name);
  }
}

using ControlsOff = db::TableFreeze;

}  // namespace

bool LoadFoodNames(DataModule& dm, const QString& tableFile) {
  const qsizetype cut =
      std::max(tableFile.lastIndexOf(QLatin1Char('\\')), tableFile.lastIndexOf(QLatin1Char('/')));
  const QString folder = cut < 0 ? QString() : tableFile.left(cut + 1);
  const QString file = tableFile.mid(cut + 1);
  if (file.isEmpty() || !fileExists(folder, file)) return false;

  QStringList& names = dm.foodNames;
  names.clear();
  db::Table& foods = dm.DBTable_SWCF;
  if (!openOn(foods, folder, file, true)) return false;
  const QString nameField = QStringLiteral("食物名称");
  // One read of the name column, not of every field of the wide table.
  db::FieldsToRead onlyNames(foods, {nameField});
  appendNames(foods, nameField, names);
  return true;
}

bool LoadDishNames(DataModule& dm, bool keepMasterOpen) {
  FlagGuard rewriting(dm.flags.dishRewrite);
  FlagGuard loading(dm.flags.libraryLoading);
  const QString folder = QStringLiteral("CYLib\\");
  const QString file = QStringLiteral("CYBaseM.Dat");
  if (!fileExists(folder, file)) return false;

  dm.dishNames.clear();
  db::Table& master = dm.DBTable_CyBaseM;
  bool loaded = false;
  {
    ControlsOff masterOff(master);
    ControlsOff ingredientsOff(dm.DBTable_CyBaseS);
    loaded = openOn(master, folder, file, false);
    if (loaded) {
      appendNames(master, QStringLiteral("Name"), dm.dishNames);
      if (dm.libraryDishRecNo >= 1 && !master.isEmpty()) master.setRecNo(dm.libraryDishRecNo);
    }
  }
  if (!keepMasterOpen) master.close();
  return loaded;
}

}  // namespace zelk
