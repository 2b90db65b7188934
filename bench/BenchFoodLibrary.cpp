// The working food table built anew as the program's start and each opening
// of the food composition editor build it: the built-in foods (1,677) alone,
// and with a user food library of 2,000 foods (the built-in foods copied
// under names of their own as user foods), restored, checked and imported.
#include "core/context/AppContext.h"
#include "core/datamodule/DataModule.h"
#include "core/foods/UserFoodLibrary.h"
#include "core/tables/TableLayouts.h"
#include "platform/os/WinPath.h"
#include "platform/table/Table.h"

#include <QDir>
#include <QFileInfo>
#include <QTemporaryDir>
#include <benchmark/benchmark.h>

#include <memory>

namespace {

QString builtInTable() {
  const QString exe = QFileInfo(QStringLiteral("/proc/self/exe")).canonicalFilePath();
  return QFileInfo(exe).dir().absoluteFilePath(QStringLiteral("../builtin/SWCF.dat"));
}

struct Folder {
  QTemporaryDir dir;
  zelk::AppContext ctx;
  std::unique_ptr<DataModule> dm;
  QString library;
  bool ready = false;

  explicit Folder(int userFoods) {
    if (!QFileInfo::exists(builtInTable())) return;
    winpath::setAppDir(dir.path());
    ctx.appDir = dir.path() + QLatin1Char('/');
    for (const char* d : {"Temp_", "SdbFile", "UserFile"})
      QDir(dir.path()).mkpath(QString::fromUtf8(d));
    dm = std::make_unique<DataModule>(ctx);
    if (userFoods > 0) {
      const QString folder = dir.path() + QStringLiteral("/src");
      QDir().mkpath(folder);
      if (!layouts::createTable(layouts::Layout::FoodComposition, folder, QStringLiteral("w.dat")))
        return;
      db::Table source;
      source.bind(QFileInfo(builtInTable()).path(), QFileInfo(builtInTable()).fileName());
      source.open();
      db::Table w;
      w.bind(folder, QStringLiteral("w.dat"));
      w.open();
      const db::FieldDefs defs = w.fieldDefs();
      db::Batch batch(w);
      for (int n = 0; n < userFoods; ++n) {
        const int from = n % source.recordCount();
        w.append();
        for (const db::FieldDef& d : defs) {
          const int c = source.fieldIndex(d.name);
          if (c >= 0 && !source.valueAt(from, c).isNull())
            w.setValue(d.name, source.valueAt(from, c));
        }
        w.setValue(QStringLiteral("编号"), QStringLiteral("20111"));
        w.setValue(QStringLiteral("食物名称"), QStringLiteral("用户食物%1").arg(n));
        w.post();
      }
      batch.commit();
      const QString path = w.filePath();
      w.close();
      library = dir.path() + QStringLiteral("/UserFile/lib.Cfk");
      if (!zelk::SaveUserFoods(ctx.backupFile1, path, library).ok()) return;
    }
    ready = true;
  }
};

void rebuild(benchmark::State& state) {
  Folder f(int(state.range(0)));
  if (!f.ready) {
    state.SkipWithError("no built-in table or library");
    return;
  }
  for (auto _ : state) {
    const auto r = zelk::RebuildWorkingFoodTable(*f.dm, f.library);
    if (!r.ok() || f.dm->DBTable_SWCF.recordCount() < 1677 + int(state.range(0))) {
      state.SkipWithError("rebuild failed");
      return;
    }
  }
}

}  // namespace

BENCHMARK(rebuild)->Arg(0)->Arg(2000)->Unit(benchmark::kMillisecond)->UseRealTime();

BENCHMARK_MAIN();
