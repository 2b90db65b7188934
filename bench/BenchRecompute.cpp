// How recomputation and the Enter lookup grow with the day and with the food
// table: every food row of a day of 60, 600 and 6,000 rows recomputed after a
// diner change (RecalcDayFoods, as the diner count's handler runs it) on the
// built-in food table (1,677 foods), 600 rows on a table of 20,000 foods, and
// the lookup of "x" typed and Enter pressed on both tables. At the end the
// growth of each tenfold step is printed. The index these read the food
// table through is read once per version of the table; its reading is
// timed on its own.
#include "core/context/AppContext.h"
#include "core/datamodule/DataModule.h"
#include "core/datamodule/DayTableOps.h"
#include "core/foodentry/FoodLookup.h"
#include "core/datamodule/FoodTableIndex.h"
#include "core/tables/TableLayouts.h"
#include "platform/ini/IniFile.h"
#include "platform/os/WinPath.h"
#include "platform/table/Table.h"
#include "RatioReporter.h"
#include "platform/dialogs/ScriptedDialogs.h"
#include "prompting/DialogPrompter.h"

#include <QDir>
#include <QFile>
#include <QFileInfo>
#include <QTemporaryDir>
#include <benchmark/benchmark.h>

#include <memory>

namespace {

QString builtInTable() {
  const QString exe = QFileInfo(QStringLiteral("/proc/self/exe")).canonicalFilePath();
  return QFileInfo(exe).dir().absoluteFilePath(QStringLiteral("../builtin/SWCF.dat"));
}

const QString kName = QStringLiteral("食物名称");

// The built-in foods, copied over and over under numbered names until the
// table holds `count` foods.
void growFoodTable(db::Table& foods, int count) {
  foods.setFiltered(false);
  const int base = foods.recordCount();
  const db::FieldDefs defs = foods.fieldDefs();
  const int nameColumn = foods.fieldIndex(kName);
  db::Batch batch(foods);
  for (int n = base; n < count; ++n) {
    const int from = n % base;
    std::vector<QVariant> row;
    for (int c = 0; c < int(defs.size()); ++c) row.push_back(foods.valueAt(from, c));
    foods.append();
    for (int c = 0; c < int(defs.size()); ++c)
      if (!row[size_t(c)].isNull())
        foods.setValue(defs[size_t(c)].name,
                       c == nameColumn ? QVariant(row[size_t(c)].toString() + QString::number(n / base))
                                       : row[size_t(c)]);
    foods.post();
  }
  batch.commit();
}

QStringList namesOf(db::Table& foods) {
  QStringList names;
  foods.setFiltered(false);
  const int column = foods.fieldIndex(kName);
  for (int r = 0; r < foods.recordCount(); ++r) names << foods.valueAt(r, column).toString();
  return names;
}

// An application folder with the working food table of `foodCount` foods and
// a day of `dayRows` food rows of those foods (a dish to every three).
struct Folder {
  QTemporaryDir dir;
  zelk::AppContext ctx;
  // No one answers: every question gets its "cancel" value.
  ui::ScriptedDialogs dialogs;
  zelk::DialogPrompter prompter{dialogs};
  std::unique_ptr<DataModule> dm;
  bool ready = false;

  Folder(int foodCount, int dayRows) {
    if (!QFileInfo::exists(builtInTable())) return;
    ctx.appDir = dir.path() + QLatin1Char('/');
    for (const char* d : {"Temp_", "SdbFile", "Working", "CYLib"}) QDir(dir.path()).mkpath(QString::fromUtf8(d));
    if (!QFile::copy(builtInTable(), dir.filePath(QStringLiteral("Temp_/SWCF.dat")))) return;
    QFile::setPermissions(dir.filePath(QStringLiteral("Temp_/SWCF.dat")),
                          QFile::ReadOwner | QFile::WriteOwner);
    if (!layouts::createTable(layouts::Layout::QueryList, ctx.appFile(QStringLiteral("SdbFile")), QStringLiteral("ListCx.dat")))
      return;
    const QString ini = dir.filePath(QStringLiteral("Working/Zelk0.ini"));
    ctx.ini.writeString(ini, QStringLiteral("重量单位"), QStringLiteral("Int"),
                        QStringLiteral("0"));
    ctx.ini.writeString(ini, QStringLiteral("重量单位"), QStringLiteral("Name"),
                        QStringLiteral("g"));
    ctx.ini.writeString(ini, QStringLiteral("能量单位"), QStringLiteral("Name"),
                        QStringLiteral("Kcal"));
    ctx.ini.writeString(ini, QStringLiteral("就餐人数"), QStringLiteral("Int"),
                        QStringLiteral("1"));
    ctx.meal = QStringLiteral("早餐");
    dm = std::make_unique<DataModule>(ctx, prompter);
    db::Table& foods = dm->foods.composition;
    foods.bind(QStringLiteral("Temp_"), QStringLiteral("SWCF.dat"));
    foods.open();
    if (foodCount > foods.recordCount()) growFoodTable(foods, foodCount);
    dm->foods.names = namesOf(foods);
    if (!makeDay(dayRows)) return;
    if (!zelk::OpenTableFile(dm->day.dishes, QStringLiteral("Working\\"),
                             QStringLiteral("Zelk0_M.dat"), false) ||
        !zelk::OpenTableFile(dm->day.foods, QStringLiteral("Working\\"),
                             QStringLiteral("Zelk0_s.dat"), false))
      return;
    dm->day.dishes.setFiltered(false);
    dm->day.foods.setFiltered(false);
    dm->refreshResults = [] {};
    ready = true;
  }

  bool makeDay(int rows) {
    const QString working = ctx.appFile(QStringLiteral("Working"));
    if (!layouts::createTable(layouts::Layout::DayDish, working, QStringLiteral("Zelk0_M.dat")) ||
        !layouts::createTable(layouts::Layout::DayFood, working, QStringLiteral("Zelk0_s.dat")))
      return false;
    const QStringList& names = dm->foods.names;
    db::Table dishes, foods;
    dishes.bind(working, QStringLiteral("Zelk0_M.dat"));
    foods.bind(working, QStringLiteral("Zelk0_s.dat"));
    dishes.open();
    foods.open();
    db::Batch dishBatch(dishes), foodBatch(foods);
    const QString meal = QStringLiteral("早餐");
    for (int d = 0; d < rows / 3; ++d) {
      const QString link = meal + QStringLiteral("菜%1").arg(d);
      dishes.append();
      dishes.setValue(QStringLiteral("饭菜名称"), QStringLiteral("菜%1").arg(d));
      dishes.setValue(QStringLiteral("餐别"), meal);
      dishes.setValue(QStringLiteral("用量"), 300.0);
      dishes.setValue(QStringLiteral("关联"), link);
      dishes.post();
      for (int f = 0; f < 3; ++f) {
        foods.append();
        foods.setValue(QStringLiteral("BH"), QStringLiteral("0"));
        foods.setValue(QStringLiteral("Name"), names[(d * 37 + f * 11) % names.size()]);
        foods.setValue(QStringLiteral("用量"), 100.0);
        foods.setValue(QStringLiteral("类别"), QStringLiteral("谷类"));
        foods.setValue(QStringLiteral("餐别"), meal);
        foods.setValue(QStringLiteral("关联"), link);
        foods.post();
      }
    }
    foodBatch.commit();
    dishBatch.commit();
    return true;
  }
};

void recompute(benchmark::State& state, int foodCount) {
  Folder folder(foodCount, int(state.range(0)));
  if (!folder.ready) {
    state.SkipWithError("built-in food table not built");
    return;
  }
  zelk::RecalcDayFoods(*folder.dm, nullptr);  // the food table's index read once
  for (auto _ : state) zelk::RecalcDayFoods(*folder.dm, nullptr);
  state.SetItemsProcessed(state.iterations() * state.range(0));
}

void BM_RecomputeDay(benchmark::State& state) { recompute(state, 0); }
BENCHMARK(BM_RecomputeDay)->Arg(60)->Arg(600)->Arg(6000)->Unit(benchmark::kMillisecond);

void BM_RecomputeDayOn20000Foods(benchmark::State& state) { recompute(state, 20000); }
BENCHMARK(BM_RecomputeDayOn20000Foods)->Arg(600)->Unit(benchmark::kMillisecond);

void BM_EnterLookupX(benchmark::State& state) {
  Folder folder(int(state.range(0)), 3);
  if (!folder.ready) {
    state.SkipWithError("built-in food table not built");
    return;
  }
  // The index of the food table is read once per version of the table (see
  // BM_FoodTableIndex), here before the timed lookups.
  int candidates = zelk::LookupTypedFood(*folder.dm, QStringLiteral("x")).candidates;
  for (auto _ : state) candidates = zelk::LookupTypedFood(*folder.dm, QStringLiteral("x")).candidates;
  state.SetLabel("foods " + std::to_string(folder.dm->foods.names.size()) + " candidates " +
                 std::to_string(candidates));
}
// 0: the built-in table as it is.
BENCHMARK(BM_EnterLookupX)->Arg(0)->Arg(20000)->Unit(benchmark::kMillisecond);

// Reading the food table's index, as after every change of the table.
void BM_FoodTableIndex(benchmark::State& state) {
  Folder folder(int(state.range(0)), 3);
  if (!folder.ready) {
    state.SkipWithError("built-in food table not built");
    return;
  }
  for (auto _ : state) {
    zelk::FoodTableIndex index;
    index.update(folder.dm->foods.composition);
    benchmark::DoNotOptimize(index.count());
  }
}
BENCHMARK(BM_FoodTableIndex)->Arg(0)->Arg(20000)->Unit(benchmark::kMillisecond);

}  // namespace

int main(int argc, char** argv) {
  benchmark::Initialize(&argc, argv);
  if (benchmark::ReportUnrecognizedArguments(argc, argv)) return 1;
  RatioReporter reporter;
  benchmark::RunSpecifiedBenchmarks(&reporter);
  reporter.printGrowth("BM_RecomputeDay", {"60", "600", "6000"});
  const double builtIn = reporter.seconds("BM_RecomputeDay/600");
  const double big = reporter.seconds("BM_RecomputeDayOn20000Foods/600");
  if (builtIn > 0 && big > 0)
    std::printf("recompute of 600 rows: 20,000 foods / 1,677 foods %.2fx\n", big / builtIn);
  reporter.printGrowth("BM_EnterLookupX", {"0", "20000"});
  reporter.printGrowth("BM_FoodTableIndex", {"0", "20000"});
  benchmark::Shutdown();
  return 0;
}
