/*
 * Keeps the table of foods behind the nutrition menu, from opening to closing. OpenMenuFoods
 * creates the file if it is absent, brings an old column layout up to the current one and only
 * then opens it. After that AddMenuFood appends names, ComputeMenuFoodRow fills the current row's
 * nutrients from the food library, and PostMenuFood saves a pending edit. They share the one table
 * in PrintTables, and adding or computing while it is closed returns a cancelled outcome.
 */
#include "core/printing/DishMenuFoods.h"

#include "core/calc/CalcSettings.h"
#include "core/calc/FoodRowCalc.h"
#include "core/ciphers/ScrambledNames.h"
#include "core/datamodule/PrintTables.h"
#include "core/routines/Attempt.h"
#include "core/settings/Settings.h"
#include "core/tables/DayFields.h"
#include "core/tables/Nutrients.h"
#include "core/tables/TableLayouts.h"
#include "platform/ini/IniFile.h"
#include "platform/os/WinPath.h"
#include "platform/table/Editing.h"
#include "platform/table/Table.h"

#include <QDir>
#include <QFile>
#include <QFileInfo>

#include <filesystem>

namespace zelk::printing {

namespace {

using dayfields::kName;
using dayfields::kAmount;

// A recipe's amounts: one diner, the food as entered, the settings of
// Options.ini.
calc::CalcSettings menuSettings(const AppContext& ctx) {
  ini::IniDocument options;
  options.load(OptionsIniPath(ctx));
  // The first lookup finds nothing for any key, so every setting comes from Options.ini, which is
  // loaded anew on each call.
  return calc::readCalcSettings(
      [](const QString&, const QString&) { return std::optional<QString>(); },
      [&options](const QString& s, const QString& k) { return options.value(s, k); });
}

// Y01 without Y29 marks the old layout. A table lacking Y01 does not count as old either, so the
// conversion leaves it untouched.
bool isOldLayout(const db::Table& t) {
  return t.hasField(QStringLiteral("Y01")) && !t.hasField(QStringLiteral("Y29"));
}

}  // namespace

db::FieldDefs OldMenuFoodFields() {
  db::FieldDefs f{db::str(QStringLiteral("Name"), 30), db::flt(kAmount),
                  db::str(QStringLiteral("类别"), 30), db::str(dayfields::kLink, 60)};
  // The number is padded to two digits, so 1 gives Y01. ConvertMenuFoodTable builds its names the
  // same way, and the two must agree.
  for (int i = 1; i <= nutrients::kOldCount; ++i)
    f.push_back(db::flt(QStringLiteral("Y%1").arg(i, 2, 10, QLatin1Char('0'))));
  return f;
}

// Reads all rows into memory, writes them to a second table in the same folder and renames that
// over the original, so the old file stays whole until the new one is complete. A missing file or
// one not in the old layout counts as success with nothing done. The folder must end in a
// separator, as the file name is simply appended to it.
Outcome ConvertMenuFoodTable(const QString& appFolder, const QString& folder,
                             const QString& fileName) {
  const QString target = winpath::resolveIn(appFolder, folder + fileName);
  if (!QFileInfo(target).isFile()) return {};
  // For a file named x.db this gives x.convert.
  const QString tempName = QFileInfo(fileName).completeBaseName() + QStringLiteral(".convert");
  const QString temp = winpath::resolveIn(appFolder, folder + tempName);
  const QString nativeFolder = winpath::resolveIn(appFolder, folder);
  Outcome refused;
  const Result<bool> rewritten = attempt([&] {
    struct Row {
      QVariant name, amount, category, link;
      std::array<QVariant, nutrients::kOldCount> values;
    };
    std::vector<Row> rows;
    {
      db::Table old;
      old.bind(nativeFolder, fileName);
      old.open();
      if (!isOldLayout(old)) return false;
      for (old.first(); !old.eof(); old.next()) {
        Row r;
        r.name = old.value(kName);
        r.amount = old.value(kAmount);
        // The category, the link and the nutrients may be absent from an old table; their values
        // then stay invalid. Name and amount are read without such a check.
        if (old.hasField(QStringLiteral("类别"))) r.category = old.value(QStringLiteral("类别"));
        if (old.hasField(dayfields::kLink)) r.link = old.value(dayfields::kLink);
        for (int i = 0; i < nutrients::kOldCount; ++i) {
          const QString f = QStringLiteral("Y%1").arg(i + 1, 2, 10, QLatin1Char('0'));
          if (old.hasField(f)) r.values[size_t(i)] = old.value(f);
        }
        rows.push_back(std::move(r));
      }
      // Closed before the rename below, since an open handle can block replacing the file on
      // Windows.
      old.close();
    }
    // Clears what an interrupted conversion may have left under this name before the table is
    // created.
    QFile::remove(temp);
    QString error;
    if (!layouts::createTable(layouts::Layout::DishPrintEdit, nativeFolder, tempName, &error)) {
      // The lambda can only answer true or false, so the reason for a failed creation travels out
      // in refused.
      refused = Outcome::error(error);
      return false;
    }
    {
      db::Table fresh;
      fresh.bind(nativeFolder, tempName);
      fresh.open();
      for (const Row& r : rows) {
        fresh.append();
        fresh.setValue(kName, r.name);
        fresh.setValue(kAmount, r.amount);
        fresh.setValue(QStringLiteral("类别"), r.category);
        fresh.setValue(dayfields::kLink, r.link);
        for (int i = 0; i < nutrients::kOldCount; ++i) {
          // The nutrients are numbered differently in the two layouts: i = 0 is the old Y01, and
          // currentFromOld gives its present index. A negative index has no counterpart and is
          // dropped; a null value is left unset rather than written as zero.
          const int k = nutrients::currentFromOld(i);
          if (k >= 0 && r.values[size_t(i)].isValid() && !r.values[size_t(i)].isNull())
            fresh.setValue(nutrients::dayField(k), r.values[size_t(i)]);
        }
        fresh.post();
      }
      fresh.close();
    }
    return true;
  });
  if (!rewritten) {
    QFile::remove(temp);
    return rewritten.outcome();
  }
  // Must come before the test of the value: a failed creation also answers false, and would
  // otherwise pass for a table that needed no conversion.
  if (!refused) return refused;
  if (!rewritten.value()) return {};
  std::error_code code;
  // Replaces the existing target. Taking an error code instead of an exception lets a failure
  // remove the new file and report the path, with the old table still in place.
  std::filesystem::rename(QFile::encodeName(temp).toStdString(),
                          QFile::encodeName(target).toStdString(), code);
  if (code) {
    QFile::remove(temp);
    return Outcome::error(QStringLiteral("无法写入文件 %1").arg(QDir::toNativeSeparators(target)));
  }
  return {};
}

Outcome OpenMenuFoods(const QString& appFolder, PrintTables& tables) {
  db::Table& t = tables.menuFoods;
  return attempt([&] {
    // The table must let go of its file before the conversion replaces it.
    t.close();
    if (!QFileInfo(winpath::resolveIn(appFolder, kMenuFoodFolder + kMenuFoodFile)).isFile()) {
      QString error;
      if (!layouts::createTable(layouts::Layout::DishPrintEdit,
                                winpath::resolveIn(appFolder, kMenuFoodFolder), kMenuFoodFile, &error))
        return Outcome::error(error);
    }
    Outcome converted = ConvertMenuFoodTable(appFolder, kMenuFoodFolder, kMenuFoodFile);
    // A failed conversion leaves the table closed, so the old layout is not opened for editing.
    if (!converted) return converted;
    t.bind(kMenuFoodFolder, kMenuFoodFile);
    t.open();
    return Outcome();
  });
}

Outcome ComputeMenuFoodRow(const AppContext& ctx, Prompter& prompter, PrintTables& tables,
                           const db::Table& workingFoods) {
  db::Table& t = tables.menuFoods;
  // An empty table is still accepted while a first row is being entered and not yet posted.
  if (!t.isOpen() || (t.isEmpty() && !editing(t))) return Outcome::cancelled();
  // Only a table error cancels the row here; the other ends leave it as they found it.
  bool engineError = true;
  // Each deliberate return passes through here and clears the flag; an exception skips it, which
  // is how the check after the attempt tells the two apart.
  auto ended = [&](Outcome out) {
    engineError = false;
    return out;
  };
  Outcome computed = attempt([&] {
    const QString name = t.field(kName).asString().trimmed();
    if (name.isEmpty()) return ended(Outcome::warning(QStringLiteral("请输入食物名称")));
    // A table of its own on the same session, so that looking up the food does not move the cursor
    // of workingFoods.
    db::Table food(QString(), workingFoods.session());
    if (workingFoods.isOpen() || !workingFoods.tableName().isEmpty()) {
      food.bind(workingFoods.databaseName(), workingFoods.tableName());
    } else {
      const QString file = scrambled::FoodTableFile();
      food.bind(file.left(file.lastIndexOf(QLatin1Char('\\')) + 1), winpath::fileName(file));
    }
    food.open();
    if (!calc::locateFood(food, name))
      return ended(Outcome::information(calc::foodNotInLibraryMessage(name)));
    // An empty amount is calculated as 0.
    const double amount = t.field(kAmount).isNull() ? 0.0 : t.field(kAmount).asFloat();
    const calc::FoodComposition composition = calc::readComposition(food);
    if (!calc::writeFoodNutrients(prompter, composition, t, 1, calc::CalcMode::DishMenu,
                                  amount, menuSettings(ctx))) {
      // Unlike an empty or unknown name, which leaves the row open for correction, a failed
      // calculation drops the pending edit.
      if (editing(t)) t.cancel();
      return ended(
          Outcome::error(QStringLiteral("“") + name + QStringLiteral("”的营养成分计算失败。")));
    }
    return ended(Outcome());
  });
  if (!computed && engineError && editing(t)) t.cancel();
  return computed;
}

// Posts a row holding only the trimmed name; its nutrients are left to ComputeMenuFoodRow.
Outcome AddMenuFood(PrintTables& tables, const QString& name) {
  db::Table& t = tables.menuFoods;
  if (!t.isOpen()) return Outcome::cancelled();
  if (name.trimmed().isEmpty()) return Outcome::warning(QStringLiteral("请输入食物名称"));
  return attempt([&] {
    t.append();
    t.setValue(kName, name.trimmed());
    t.post();
  });
}

// A closed table or a row not being edited counts as success.
Outcome PostMenuFood(PrintTables& tables) {
  db::Table& t = tables.menuFoods;
  return attempt([&] {
    if (t.isOpen() && editing(t)) t.post();
  });
}

// Does not post, so a pending edit has to go through PostMenuFood first.
Outcome CloseMenuFoods(PrintTables& tables) {
  return attempt([&] { tables.menuFoods.close(); });
}

}  // namespace zelk::printing
