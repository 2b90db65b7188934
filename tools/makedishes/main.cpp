// Build step: the starter dish library. Every recipe of the list is entered
// as a user enters a dish (named in its category, each ingredient computed
// from the built-in food table in the dish-ingredient mode and the totals
// summed), then stored in CYLib\ with its name index and packed as
// UserFile\用户菜肴库范例.Cys.
//   zelk_makedishes <recipes.csv> <builtin dir> <application folder>
#include "core/builtin/BuiltInData.h"
#include "core/context/AppContext.h"
#include "core/datamodule/DataModule.h"
#include "core/dishes/DishLibraryFiles.h"
#include "core/settings/Settings.h"
#include "platform/ini/IniFile.h"
#include "platform/os/WinPath.h"
#include "core/routines/Attempt.h"
#include "platform/table/Table.h"
#include "tools/common/CsvRows.h"
#include "tools/common/ErrorOutputPrompter.h"
#include "tools/common/LibraryDish.h"

#include <QCoreApplication>
#include <QDir>
#include <QFile>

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
  QString error;
  std::vector<QStringList> recipes;
  if (!buildsteps::ReadCsvRows(args[1], 4, recipes, error)) return fail(error);
  const QString appDir = QDir(args[3]).absolutePath() + QLatin1Char('/');
  for (const char* d : {"CYLib", "SdbFile", "UserFile", "Working"})
    QDir(appDir).mkpath(QString::fromLatin1(d));

  zelk::AppContext ctx;
  ctx.appDir = appDir;
  buildsteps::ErrorOutputPrompter prompter;
  DataModule dm(ctx, prompter);
  dm.flags.dishRewrite = 0;
  // What stopped the library, or nothing.
  const zelk::Result<QString> stopped = zelk::attempt([&]() -> QString {
    const QString lib = QStringLiteral("CYLib\\");
    if (const QString failed = buildsteps::CreateDishLibrary(dm, lib); !failed.isEmpty()) return failed;
    dm.foods.composition.bind(QDir(args[2]).absolutePath(), builtin::kFoodTableFile);
    dm.foods.composition.open();

    for (const QStringList& cols : recipes) {
      const auto ingredients = buildsteps::ParseIngredients(cols[2]);
      if (!ingredients) return cols[1] + QStringLiteral(": bad ingredients");
      const QString failed = buildsteps::AddLibraryDish(dm, cols[1], cols[0].toInt(), *ingredients, cols[3]);
      if (!failed.isEmpty()) return cols[1] + QStringLiteral(": ") + failed;
    }
    buildsteps::CloseDishLibrary(dm);
    dm.foods.composition.close();
    return {};
  });
  if (!stopped) return fail(stopped.outcome().failure().text);
  if (!stopped.value().isEmpty()) return fail(stopped.value());

  // The name index and the library file, as a save writes them.
  zelk::DishLibraryFiles files(ctx, dm);
  if (!prompter.show(files.CopyDishLibraryToWorking()))
    return fail(QStringLiteral("cannot copy the library"));
  const QString sample = appDir + QStringLiteral("UserFile/用户菜肴库范例.Cys");
  QFile::remove(sample);
  if (!files.SaveDishLibrary(sample)) return fail(QStringLiteral("cannot write ") + sample);
  files.closeTables();
  QDir(appDir + QStringLiteral("Working")).removeRecursively();
  // A first start knows no library file yet (the save named this one).
  ctx.ini.deleteKey(zelk::OptionsIniPath(ctx), zelk::dishlib::kSection, zelk::dishlib::kFileKey);
  return 0;
}
