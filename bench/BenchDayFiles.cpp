// Saving and opening day files as a user does: a day of 60, 600 and 6,000
// food rows (a dish to every three foods) written to a day file and opened
// again, and a full week of seven 60-row days with its summary written and
// opened. At the end the growth of each tenfold step is printed. Each iteration goes
// through the whole path: the meal-order copy, the archive written beside
// the target and renamed, the staging restore, the check of every table and
// the rewrite of the workspace.
#include "core/context/AppContext.h"
#include "core/dayfiles/DayFiles.h"
#include "core/datamodule/DataModule.h"
#include "core/tables/Nutrients.h"
#include "core/tables/TableLayouts.h"
#include "core/workspace/MainWindowView.h"
#include "core/workspace/Workspace.h"
#include "platform/dialogs/Dialogs.h"
#include "platform/ini/IniFile.h"
#include "platform/os/WinPath.h"
#include "platform/table/Table.h"
#include "RatioReporter.h"

#include <QCoreApplication>
#include <QDir>
#include <QTemporaryDir>
#include <benchmark/benchmark.h>

#include <cstdio>
#include <memory>

namespace {

// No window, no questions: every message is answered at once.
class SilentDialogs : public ui::Dialogs {
 public:
  ui::MsgResult message(ui::MsgKind, const QString&, const QString&, ui::MsgButtons) override {
    return ui::MsgResult::Yes;
  }
  int question(const QString&, const QStringList&, const QStringList&, int) override { return 0; }
  QString openFile(const QString&, const QString&, const QString&) override { return {}; }
  QString saveFile(const QString&, const QString&, const QString&, const QString&) override {
    return {};
  }
  QString chooseFolder(const QString&, const QString&) override { return {}; }
};

const QStringList kMeals{QStringLiteral("早餐"), QStringLiteral("午餐"), QStringLiteral("晚餐")};

void makeDay(const QString& working, int n, int foodRows = 60) {
  const QString name = QStringLiteral("Zelk%1").arg(n);
  db::Table dishes, foods;
  dishes.bind(working, name + QStringLiteral("_M.dat"));
  dishes.createTable(layouts::dayDishFields());
  foods.bind(working, name + QStringLiteral("_s.dat"));
  foods.createTable(layouts::dayFoodFields());
  dishes.open();
  foods.open();
  db::Batch dishBatch(dishes), foodBatch(foods);
  for (int d = 0; d < foodRows / 3; ++d) {
    const QString meal = kMeals[d % 3];
    const QString dish = QStringLiteral("菜%1").arg(d);
    dishes.append();
    dishes.setValue(QStringLiteral("饭菜名称"), dish);
    dishes.setValue(QStringLiteral("餐别"), meal);
    dishes.setValue(QStringLiteral("用量"), 300.0);
    dishes.setValue(QStringLiteral("关联"), meal + dish);
    dishes.post();
    for (int f = 0; f < 3; ++f) {
      foods.append();
      foods.setValue(QStringLiteral("BH"), QStringLiteral("01%1").arg(f));
      foods.setValue(QStringLiteral("Name"), QStringLiteral("食物%1").arg(d * 3 + f));
      foods.setValue(QStringLiteral("用量"), 100.0);
      for (int k = 0; k < nutrients::kCount; ++k) foods.setValue(nutrients::dayField(k), 1.5 + k);
      foods.setValue(QStringLiteral("类别"), QStringLiteral("谷类"));
      foods.setValue(QStringLiteral("餐别"), meal);
      foods.setValue(QStringLiteral("关联"), meal + dish);
      foods.post();
    }
  }
  foodBatch.commit();
  dishBatch.commit();
  const QString ini = QDir(working).filePath(name + QStringLiteral(".ini"));
  ini::writeString(ini, QStringLiteral("能量单位"), QStringLiteral("Name"), QStringLiteral("Kcal"));
  ini::writeString(ini, QStringLiteral("ZElkOption"), QStringLiteral("Works"), QStringLiteral("10"));
}

struct Fixture {
  QTemporaryDir dir;
  zelk::AppContext ctx;
  DataModule dm{ctx};
  zelk::MainWindowView view;
  zelk::Workspace ws{ctx, dm, view};
  zelk::DayFiles files{ctx, dm, ws, view};
  QString working;
  explicit Fixture(int days, int foodRows = 60) {
    winpath::setAppDir(dir.path());
    ctx.appDir = dir.path() + QLatin1Char('/');
    QDir(dir.path()).mkpath(QStringLiteral("Working"));
    QDir(dir.path()).mkpath(QStringLiteral("Temp_"));
    QDir(dir.path()).mkpath(QStringLiteral("UserFile"));
    working = dir.path() + QStringLiteral("/Working");
    for (int n = 0; n < days; ++n) makeDay(working, n, foodRows);
  }
};

void BM_SaveDay(benchmark::State& s) {
  Fixture fx(1, int(s.range(0)));
  const QString file = fx.dir.path() + QStringLiteral("/UserFile/day.Zlk");
  for (auto _ : s)
    if (!fx.files.WriteDayFile(file, zelk::kKindDay, true, 0)) s.SkipWithError("save failed");
}

void BM_OpenDay(benchmark::State& s) {
  Fixture fx(1, int(s.range(0)));
  const QString file = fx.dir.path() + QStringLiteral("/UserFile/day.Zlk");
  (void)fx.files.WriteDayFile(file, zelk::kKindDay, true, 0);
  for (auto _ : s)
    if (!fx.files.LoadDataFile(file, zelk::kOpenReplace)) s.SkipWithError("open failed");
}

void BM_SaveWeek(benchmark::State& s) {
  Fixture fx(8);  // the seven days and the summary
  const QString file = fx.dir.path() + QStringLiteral("/UserFile/week.Zlk");
  for (auto _ : s)
    if (!fx.files.WriteArchive(zelk::kKindWeek, file)) s.SkipWithError("save failed");
}

void BM_OpenWeek(benchmark::State& s) {
  Fixture fx(8);  // the seven days and the summary
  const QString file = fx.dir.path() + QStringLiteral("/UserFile/week.Zlk");
  (void)fx.files.WriteArchive(zelk::kKindWeek, file);
  for (auto _ : s)
    if (!fx.files.LoadDataFile(file, zelk::kOpenReplace)) s.SkipWithError("open failed");
}

BENCHMARK(BM_SaveDay)->Arg(60)->Arg(600)->Arg(6000)->Unit(benchmark::kMillisecond);
BENCHMARK(BM_OpenDay)->Arg(60)->Arg(600)->Arg(6000)->Unit(benchmark::kMillisecond);
BENCHMARK(BM_SaveWeek)->Unit(benchmark::kMillisecond);
BENCHMARK(BM_OpenWeek)->Unit(benchmark::kMillisecond);

}  // namespace

int main(int argc, char** argv) {
  QCoreApplication app(argc, argv);
  ui::installDialogs(std::make_unique<SilentDialogs>());
  benchmark::Initialize(&argc, argv);
  RatioReporter reporter;
  benchmark::RunSpecifiedBenchmarks(&reporter);
  for (const char* series : {"BM_SaveDay", "BM_OpenDay"})
    reporter.printGrowth(series, {"60", "600", "6000"});
  benchmark::Shutdown();
  return 0;
}
