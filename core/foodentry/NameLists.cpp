#include "core/foodentry/NameLists.h"

#include "core/context/AppContext.h"
#include "core/context/FlagGuard.h"
#include "core/datamodule/DataModuleFlags.h"
#include "core/datamodule/DishLibraryTables.h"
#include "core/datamodule/FoodTables.h"
#include "core/routines/Attempt.h"
#include "platform/table/Table.h"
#include "platform/table/TableFreeze.h"

#include <algorithm>
#include <utility>

namespace zelk {
namespace {

bool fileExists(const QString& folder, const QString& file, db::Session* session) {
  db::Table probe(QString(), session);
  probe.bind(folder, file);
  return probe.exists();
}

// Binds and opens; false (and closed) when the file is not a table that opens.
bool openOn(db::Table& t, const QString& folder, const QString& file, bool unfiltered) {
  t.close();
  t.bind(folder, file);
  if (unfiltered) t.setFiltered(false);
  const bool opened = attempted([&] { t.open(); });
  if (!opened) t.close();
  return opened;
}

void appendNames(db::Table& t, const QString& field, QStringList& names) {
  const int column = t.fieldIndex(field);
  if (column < 0) return;
  for (int row = 0; row < t.recordCount(); ++row) {
    const QString name = t.valueAt(row, column).toString();
    if (!name.isEmpty()) names.append(name);
  }
}

// Folder and file of a Windows path relative to the application folder (or
// an absolute one).
std::pair<QString, QString> splitTablePath(const QString& tableFile) {
  const qsizetype cut =
      std::max(tableFile.lastIndexOf(QLatin1Char('\\')), tableFile.lastIndexOf(QLatin1Char('/')));
  return {cut < 0 ? QString() : tableFile.left(cut + 1), tableFile.mid(cut + 1)};
}

// The names of one field of a table read on its own, the shared tables
// left alone; empty when the file is missing or does not open.
QStringList readNames(const QString& folder, const QString& file, const QString& field,
                      db::Session* session) {
  QStringList names;
  if (file.isEmpty() || !fileExists(folder, file, session)) return names;
  db::Table table(QString(), session);
  if (!openOn(table, folder, file, true)) return names;
  db::FieldsToRead onlyNames(table, {field});
  appendNames(table, field, names);
  return names;
}

const QString kFoodNameField = QStringLiteral("食物名称");
const QString kDishFolder = QStringLiteral("CYLib\\");
const QString kDishFile = QStringLiteral("CYBaseM.Dat");

using ControlsOff = db::TableFreeze;

}  // namespace

bool LoadFoodNames(FoodTables& group, const QString& tableFile) {
  const auto [folder, file] = splitTablePath(tableFile);
  if (file.isEmpty() || !fileExists(folder, file, group.composition.session())) return false;

  QStringList names;
  db::Table& foods = group.composition;
  if (!openOn(foods, folder, file, true)) {
    group.names.clear();
    return false;
  }
  {
    // One read of the name column, not of every field of the wide table.
    db::FieldsToRead onlyNames(foods, {kFoodNameField});
    appendNames(foods, kFoodNameField, names);
  }
  group.names = std::move(names);
  return true;
}

void LoadFoodNamesWhenNeeded(FoodTables& foods, db::Session& session, const QString& tableFile) {
  foods.names.readWhenNeeded([tableFile, session = &session] {
    const auto [folder, file] = splitTablePath(tableFile);
    return readNames(folder, file, kFoodNameField, session);
  });
}

void LoadDishNamesWhenNeeded(DishLibraryTables& library) {
  library.dishNames.readWhenNeeded([session = &library.context().tableSession] {
    return readNames(kDishFolder, kDishFile, QStringLiteral("Name"), session);
  });
}

bool LoadDishNames(DishLibraryTables& library, bool keepMasterOpen) {
  FlagGuard rewriting(library.flags().dishRewrite);
  FlagGuard loading(library.flags().libraryLoading);
  if (!fileExists(kDishFolder, kDishFile, &library.context().tableSession)) return false;

  QStringList names;
  db::Table& master = library.dishes;
  bool loaded = false;
  {
    ControlsOff masterOff(master);
    ControlsOff ingredientsOff(library.ingredients);
    // Every dish of the library, whatever category its window showed last;
    // the table keeps that filter for the position it goes back to.
    const bool filtered = master.filtered();
    loaded = openOn(master, kDishFolder, kDishFile, true);
    if (loaded) {
      appendNames(master, QStringLiteral("Name"), names);
      loaded = attempted([&] {
        master.setFiltered(filtered);
        if (library.dishRecNo >= 1 && !master.isEmpty()) master.setRecNo(library.dishRecNo);
      });
    }
  }
  library.dishNames = std::move(names);
  if (!keepMasterOpen) master.close();
  return loaded;
}

}  // namespace zelk
