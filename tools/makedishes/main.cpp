// Build step: the starter dish library. Every recipe of the list is entered
// as a user enters a dish (named in its category, each ingredient computed
// from the built-in food table in the dish-ingredient mode and the totals
// summed), then stored in CYLib\ with its name index and packed as
// UserFile\用户菜肴库范例.Cys.
//   zelk_makedishes <recipes.csv> <builtin dir> <application folder>
#include "core/builtin/BuiltInData.h"
#include "core/context/AppContext.h"
#include "core/datamodule/DataModule.h"
#include "core/dishes/CategoryFile.h"
#include "core/dishes/DishEditing.h"
#include "core/dishes/DishLibraryFiles.h"
#include "core/settings/Settings.h"
#include "core/tables/TableLayouts.h"
#include "platform/ini/IniFile.h"
#include "platform/os/WinPath.h"
#include "platform/table/Table.h"

#include <QCoreApplication>
#include <QDir>
#include <QFile>
#include <QTextStream>

#include <cstdio>

namespace {

int fail(const QString& why) {
  std::fprintf(stderr, "zelk_makedishes: %s\n", qPrintable(why));
  return 1;
}

}  // namespace

int main(int argc, char** argv) {
  QCoreApplication app(argc, argv);
  const QStringList args = app.arguments();
  if (args.size() != 4)
    return fail(
        QStringLiteral("usage: zelk_makedishes <recipes.csv> <builtin dir> <application folder>"));
  QFile csv(args[1]);
  if (!csv.open(QIODevice::ReadOnly | QIODevice::Text))
    return fail(QStringLiteral("cannot read ") + args[1]);
  const QString appDir = QDir(args[3]).absolutePath() + QLatin1Char('/');
  winpath::setAppDir(appDir);
  for (const char* d : {"CYLib", "SdbFile", "UserFile", "Working"})
    QDir(appDir).mkpath(QString::fromLatin1(d));

  zelk::AppContext ctx;
  DataModule dm(ctx);
  dm.flags.dishRewrite = 0;
  try {
    const QString lib = QStringLiteral("CYLib\\");
    for (const auto& [table, layout, file] :
         {std::tuple{&dm.DBTable_CyBaseM, layouts::Layout::DishMaster, "CYBaseM.dat"},
          std::tuple{&dm.DBTable_CyBaseS, layouts::Layout::InstalledDishIngredient, "CYBaseS.dat"},
          std::tuple{&dm.DBTable_CyBaseT, layouts::Layout::DishText, "CYBaseT.dat"}}) {
      table->bind(lib, QString::fromLatin1(file));
      table->createTable(layouts::fields(layout));
      table->open();
    }
    if (!zelk::WriteDefaultCategoryFile(lib))
      return fail(QStringLiteral("cannot write the category file"));
    dm.DBTable_SWCF.bind(QDir(args[2]).absolutePath(), builtin::kFoodTableFile);
    dm.DBTable_SWCF.open();

    QTextStream in(&csv);
    in.readLine();  // the header
    int line = 1;
    while (!in.atEnd()) {
      const QString text = in.readLine();
      ++line;
      if (text.trimmed().isEmpty()) continue;
      const QStringList cols = text.split(QLatin1Char(','));
      if (cols.size() != 4) return fail(QStringLiteral("line %1: four columns expected").arg(line));
      const int category = cols[0].toInt();
      db::Table& m = dm.DBTable_CyBaseM;
      m.setFiltered(false);
      m.append();
      zelk::Outcome named = zelk::NameDish(dm, cols[1], category);
      if (!named) return fail(QStringLiteral("line %1: %2").arg(line).arg(named.failure().text));
      const QString link = m.field(QStringLiteral("关联")).asString();
      db::Table& s = dm.DBTable_CyBaseS;
      for (const QString& part : cols[2].split(QLatin1Char(';'))) {
        const QString food = part.section(QLatin1Char(':'), 0, 0);
        const double grams = part.section(QLatin1Char(':'), 1).toDouble();
        s.append();
        s.setValue(QStringLiteral("原料名称"), food);
        s.setValue(QStringLiteral("用量"), grams);
        s.setValue(QStringLiteral("关联"), link);
        s.setValue(QStringLiteral("类别"), QString::number(category));
        s.post();
        const zelk::Outcome looked = zelk::LookupIngredient(dm);
        if (!looked)
          return fail(QStringLiteral("line %1: %2").arg(line).arg(looked.failure().text));
        // The food's pagoda category, as picking it in the library window gives.
        if (s.state() == db::State::Browse) s.edit();
        s.setValue(QStringLiteral("类别3"), dm.DBTable_SWCF.field(QStringLiteral("类别3")).asString());
        s.post();
      }
      db::Table& t = dm.DBTable_CyBaseT;
      if (t.isEmpty()) return fail(QStringLiteral("line %1: no text row").arg(line));
      t.edit();
      t.setValue(QStringLiteral("Field_做法"), cols[3]);
      t.post();
    }
    for (db::Table* t :
         {&dm.DBTable_CyBaseM, &dm.DBTable_CyBaseS, &dm.DBTable_CyBaseT, &dm.DBTable_SWCF})
      t->close();
  } catch (const db::Error& e) {
    return fail(e.text());
  }

  // The name index and the library file, as a save writes them.
  zelk::DishLibraryFiles files(ctx, dm);
  if (!zelk::ShowFailure(files.CopyDishLibraryToWorking()))
    return fail(QStringLiteral("cannot copy the library"));
  const QString sample = appDir + QStringLiteral("UserFile/用户菜肴库范例.Cys");
  QFile::remove(sample);
  if (!files.SaveDishLibrary(sample)) return fail(QStringLiteral("cannot write ") + sample);
  files.closeTables();
  QDir(appDir + QStringLiteral("Working")).removeRecursively();
  // A first start knows no library file yet (the save named this one).
  ini::deleteKey(zelk::OptionsIniPath(), zelk::dishlib::kSection, zelk::dishlib::kFileKey);
  return 0;
}
