// Opening the embedded food picker of the day window over the built-in food
// table (1,677 foods) with a full recent list of 101 names: the window built
// with its category tree, the recent table read and the list of the
// selected main category filled in recent-first order, shown and laid out.
// Once with the data module's index of the food table already read (as
// after the first typed or picked food of a run) and once reading it too.
#include "core/context/AppContext.h"
#include "core/datamodule/DataModule.h"
#include "core/tables/TableLayouts.h"
#include "daywindow/entry/EntryTargets.h"
#include "daywindow/entry/FoodPicker.h"
#include "platform/os/WinPath.h"
#include "platform/table/Table.h"
#include "platform/dialogs/ScriptedDialogs.h"
#include "prompting/DialogPrompter.h"

#include <QApplication>
#include <QDir>
#include <QFileInfo>
#include <QTableWidget>
#include <QTemporaryDir>
#include <benchmark/benchmark.h>

#include <memory>

namespace {

QString builtInTable() {
  const QString exe = QFileInfo(QStringLiteral("/proc/self/exe")).canonicalFilePath();
  return QFileInfo(exe).dir().absoluteFilePath(QStringLiteral("../builtin/SWCF.dat"));
}

struct NoTarget : EntryTarget {
  bool enter(const QString&) override { return true; }
};

struct Picking {
  QTemporaryDir dir;
  zelk::AppContext ctx;
  // No one answers: every question gets its "cancel" value.
  ui::ScriptedDialogs dialogs;
  zelk::DialogPrompter prompter{dialogs};
  std::unique_ptr<DataModule> dm;
  NoTarget target;
  int foods = 0;

  Picking() {
    ctx.appDir = dir.path() + QLatin1Char('/');
    QDir(dir.path()).mkpath(QStringLiteral("SdbFile"));
    dm = std::make_unique<DataModule>(ctx, prompter);
    const QFileInfo table(builtInTable());
    dm->foods.composition.bind(table.absolutePath(), table.fileName());
    dm->foods.composition.open();
    foods = dm->foods.composition.recordCount();
    layouts::createTable(layouts::Layout::RecentFoods, dir.path() + QStringLiteral("/SdbFile"),
                         QStringLiteral("Foodrank.dat"));
    db::Table rank(QString(), &ctx.tableSession);
    rank.bind(QStringLiteral("SdbFile\\"), QStringLiteral("Foodrank.dat"));
    rank.open();
    // The 101 most recent: every 16th food of the table.
    for (int row = 0; row < foods && rank.recordCount() < 101; row += 16) {
      rank.append();
      rank.setValue(QStringLiteral("SWName"),
                    dm->foods.composition.valueAt(
                        row, dm->foods.composition.fieldIndex(QStringLiteral("食物名称"))));
      rank.post();
    }
  }

  int open() {
    FoodPicker picker(*dm, target, FoodPicker::Place::DayPanel);
    picker.resize(1000, 256);
    picker.show();
    QCoreApplication::processEvents();
    return picker.list()->rowCount();
  }
};

Picking& picking() {
  static Picking p;
  return p;
}

void BM_OpenFoodPicker(benchmark::State& state) {
  Picking& p = picking();
  p.open();  // the index as a run has it
  int listed = 0;
  for (auto _ : state) listed = p.open();
  state.counters["foods"] = p.foods;
  state.counters["listed"] = listed;
}

void BM_OpenFoodPickerReadingTheIndex(benchmark::State& state) {
  Picking& p = picking();
  for (auto _ : state) {
    p.dm->foods.compositionIndex.clear();
    benchmark::DoNotOptimize(p.open());
  }
}

BENCHMARK(BM_OpenFoodPicker)
    ->Unit(benchmark::kMillisecond)
    ->Iterations(5)
    ->Repetitions(3)
    ->ReportAggregatesOnly(true);
BENCHMARK(BM_OpenFoodPickerReadingTheIndex)
    ->Unit(benchmark::kMillisecond)
    ->Iterations(5)
    ->Repetitions(3)
    ->ReportAggregatesOnly(true);

}  // namespace

int main(int argc, char** argv) {
  if (qEnvironmentVariableIsEmpty("QT_QPA_PLATFORM")) qputenv("QT_QPA_PLATFORM", "offscreen");
  QApplication app(argc, argv);
  benchmark::Initialize(&argc, argv);
  benchmark::RunSpecifiedBenchmarks();
  benchmark::Shutdown();
  return 0;
}
