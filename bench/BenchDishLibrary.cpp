// The dish library of a busy kitchen: 500 dishes with six ingredients each
// (3,000 ingredient rows). Saving writes the stored library, the dish-name
// index and the library file; opening restores, checks and copies every
// table into the working copy; the refresh recomputes every ingredient from
// a food composition table of 300 foods and every dish's totals.
#include "core/context/AppContext.h"
#include "core/datamodule/DataModule.h"
#include "core/dishes/CategoryFile.h"
#include "core/dishes/DishEditing.h"
#include "core/dishes/DishLibraryFiles.h"
#include "core/tables/Nutrients.h"
#include "core/tables/TableLayouts.h"
#include "platform/dialogs/Dialogs.h"
#include "platform/os/WinPath.h"
#include "platform/table/Table.h"

#include <QCoreApplication>
#include <QDir>
#include <QTemporaryDir>
#include <benchmark/benchmark.h>

#include <memory>

namespace {

constexpr int kDishes = 500;
constexpr int kPerDish = 6;
constexpr int kFoods = 300;

struct Library {
  QTemporaryDir dir;
  zelk::AppContext ctx;
  std::unique_ptr<DataModule> dm;
  std::unique_ptr<zelk::DishLibraryFiles> files;

  Library() {
    winpath::setAppDir(dir.path());
    for (const char* d : {"CYLib", "Working", "Temp_", "SdbFile", "UserFile"})
      QDir(dir.path()).mkpath(QString::fromUtf8(d));
    db::Table food;
    food.bind(QStringLiteral("Temp_\\"), QStringLiteral("SWCF.dat"));
    food.createTable(layouts::foodCompositionFields());
    food.open();
    {
      db::Batch b(food);
      for (int f = 0; f < kFoods; ++f) {
        food.append();
        food.setValue(QStringLiteral("编号"), QString::number(10000 + f));
        food.setValue(QStringLiteral("食物名称"), QStringLiteral("食物%1").arg(f));
        food.setValue(QStringLiteral("SBS"), QStringLiteral("100"));
        for (int k = 0; k < nutrients::kCount; ++k)
          food.setValue(nutrients::foodField(k), 1.0 + k + f % 7);
        food.post();
      }
      b.commit();
    }
    db::Table m, s, t;
    m.bind(QStringLiteral("CYLib\\"), QStringLiteral("CYBaseM.dat"));
    s.bind(QStringLiteral("CYLib\\"), QStringLiteral("CYBaseS.dat"));
    t.bind(QStringLiteral("CYLib\\"), QStringLiteral("CYBaseT.dat"));
    m.createTable(layouts::dishMasterFields());
    s.createTable(layouts::dishIngredientFields(30));
    t.createTable(layouts::dishTextFields());
    m.open();
    s.open();
    t.open();
    db::Batch bm(m), bs(s), bt(t);
    for (int d = 0; d < kDishes; ++d) {
      const QString cat = QString::number(d % 10);
      const QString name = QStringLiteral("菜%1").arg(d);
      m.append();
      m.setValue(QStringLiteral("Name"), name);
      m.setValue(QStringLiteral("类别"), cat);
      m.setValue(QStringLiteral("关联"), cat + name);
      m.setValue(QStringLiteral("总量"), 600.0);
      for (int k = 0; k < nutrients::kCount; ++k) m.setValue(nutrients::dayField(k), 10.0 * k);
      m.post();
      for (int i = 0; i < kPerDish; ++i) {
        s.append();
        s.setValue(QStringLiteral("原料名称"),
                   QStringLiteral("食物%1").arg((d * kPerDish + i) % kFoods));
        s.setValue(QStringLiteral("用量"), 100.0);
        s.setValue(QStringLiteral("单价"), 8.0);
        s.setValue(QStringLiteral("关联"), cat + name);
        s.setValue(QStringLiteral("类别"), cat);
        for (int k = 0; k < nutrients::kCount; ++k) s.setValue(nutrients::dayField(k), 1.0 * k);
        s.post();
      }
      t.append();
      t.setValue(QStringLiteral("关联"), cat + name);
      t.setValue(QStringLiteral("做法"), QStringLiteral("先炒后炖，出锅装盘。"));
      t.post();
    }
    bm.commit();
    bs.commit();
    bt.commit();
    zelk::WriteDefaultCategoryFile(QStringLiteral("CYLib\\"));
    dm = std::make_unique<DataModule>(ctx);
    dm->flags.dishRewrite = 0;
    dm->DBTable_SWCF.bind(QStringLiteral("Temp_\\"), QStringLiteral("SWCF.dat"));
    dm->DBTable_SWCF.open();
    files = std::make_unique<zelk::DishLibraryFiles>(ctx, *dm);
    (void)files->start();
  }
  QString file() const { return QDir(dir.path()).filePath(QStringLiteral("UserFile/lib.Cys")); }
};

void BM_SaveLibrary(benchmark::State& state) {
  Library lib;
  for (auto _ : state)
    if (!lib.files->SaveDishLibrary(lib.file())) state.SkipWithError("save failed");
}

void BM_OpenLibrary(benchmark::State& state) {
  Library lib;
  (void)lib.files->SaveDishLibrary(lib.file());
  for (auto _ : state)
    if (!lib.files->OpenDishLibraryFile(lib.file(), zelk::DishOpenMode::Open))
      state.SkipWithError("open failed");
}

void BM_RefreshAllDishes(benchmark::State& state) {
  Library lib;
  for (auto _ : state) {
    lib.dm->libraryRecalcResumeRecNo = 1;
    if (!zelk::RefreshAllDishes(*lib.dm)) state.SkipWithError("refresh failed");
  }
}

BENCHMARK(BM_SaveLibrary)->Unit(benchmark::kMillisecond)->Iterations(5);
BENCHMARK(BM_OpenLibrary)->Unit(benchmark::kMillisecond)->Iterations(5);
BENCHMARK(BM_RefreshAllDishes)->Unit(benchmark::kMillisecond)->Iterations(3);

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

}  // namespace

int main(int argc, char** argv) {
  QCoreApplication app(argc, argv);
  ui::installDialogs(std::make_unique<SilentDialogs>());
  benchmark::Initialize(&argc, argv);
  benchmark::RunSpecifiedBenchmarks();
  benchmark::Shutdown();
  return 0;
}
