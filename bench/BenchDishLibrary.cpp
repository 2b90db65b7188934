// Dish libraries of 50, 500 and 5,000 dishes with six ingredients each.
// Saving writes the stored library, the dish-name index and the library
// file; opening restores, checks and copies every table into the working
// copy; the refresh recomputes every ingredient from a food composition
// table of 300 foods and every dish's totals.
//
// Each operation runs beside the same work done directly, in the same
// program: the refresh beside raw SQLite reading the same rows and writing
// the same updates in one transaction, the open beside inflating the three
// tables from memory and copying each into a fresh file with SQLite's
// backup. The ratios and each series' growth are printed at the end.
#include "RatioReporter.h"
#include "SilentDialogs.h"
#include "core/context/AppContext.h"
#include "core/datamodule/DataModule.h"
#include "core/dishes/CategoryFile.h"
#include "core/dishes/DishEditing.h"
#include "core/dishes/DishLibraryFiles.h"
#include "core/tables/Nutrients.h"
#include "core/tables/TableLayouts.h"
#include "platform/os/WinPath.h"
#include "platform/table/Table.h"
#include "prompting/DialogPrompter.h"

#include <QCoreApplication>
#include <QDir>
#include <QFile>
#include <QHash>
#include <QTemporaryDir>
#include <benchmark/benchmark.h>
#include <sqlite3.h>
#include <zlib.h>

#include <array>
#include <memory>
#include <vector>

namespace {

// Each dish gets this many ingredient rows, so 50 dishes make 300 rows and 5,000 dishes make
// 30,000.
constexpr int kPerDish = 6;
// Ingredient names are taken modulo this count, so each name written to the ingredient table also
// exists in the food table and the refresh can look it up.
constexpr int kFoods = 300;

// One temporary program folder with filled tables, plus the objects that work on it. Member order
// matters: files is built on dm, and dm on ctx and prompter, so they must be destroyed in the
// reverse order. The folder is declared first so that it is removed last.
struct Library {
  QTemporaryDir dir;
  zelk::AppContext ctx;
  SilentDialogs dialogs;
  zelk::DialogPrompter prompter{dialogs};
  std::unique_ptr<DataModule> dm;
  std::unique_ptr<zelk::DishLibraryFiles> files;

  // Builds everything a benchmark needs before its timing loop starts. The tables are created,
  // filled and committed first, and only then are the DataModule and DishLibraryFiles set up over
  // the same folder.
  explicit Library(int dishes) {
    // QTemporaryDir::path() has no trailing separator, so one is added here.
    ctx.appDir = dir.path() + QLatin1Char('/');
    for (const char* d : {"CYLib", "Working", "Temp_", "SdbFile", "UserFile"})
      QDir(dir.path()).mkpath(QString::fromUtf8(d));
    db::Table food(QString(), &ctx.tableSession);
    food.bind(QStringLiteral("Temp_\\"), QStringLiteral("SWCF.dat"));
    food.createTable(layouts::foodCompositionFields());
    food.open();
    {
      // The batch has a block of its own, so it is committed and gone before the dish tables are
      // built.
      db::Batch b(food);
      for (int f = 0; f < kFoods; ++f) {
        food.append();
        food.setValue(QStringLiteral("编号"), QString::number(10000 + f));
        food.setValue(QStringLiteral("食物名称"), QStringLiteral("食物%1").arg(f));
        food.setValue(QStringLiteral("SBS"), QStringLiteral("100"));
        // The values differ by field and by food, which keeps wrong pairings from giving equal
        // results: food 9 in field k = 3 gets 1 + 3 + 9 % 7 = 6.0.
        for (int k = 0; k < nutrients::kCount; ++k)
          food.setValue(nutrients::foodField(k), 1.0 + k + f % 7);
        food.post();
      }
      b.commit();
    }
    db::Table m(QString(), &ctx.tableSession);
    db::Table s(QString(), &ctx.tableSession);
    db::Table t(QString(), &ctx.tableSession);
    m.bind(QStringLiteral("CYLib\\"), QStringLiteral("CYBaseM.dat"));
    s.bind(QStringLiteral("CYLib\\"), QStringLiteral("CYBaseS.dat"));
    t.bind(QStringLiteral("CYLib\\"), QStringLiteral("CYBaseT.dat"));
    m.createTable(layouts::dishMasterFields());
    s.createTable(layouts::dishIngredientFields(30));
    t.createTable(layouts::dishTextFields());
    m.open();
    s.open();
    t.open();
    // One batch per table spans all dishes. The three are committed after the loop, before the
    // DataModule is created on the same files.
    db::Batch bm(m), bs(s), bt(t);
    for (int d = 0; d < dishes; ++d) {
      // The category is the last digit of the dish number, so dishes spread evenly over 0 to 9.
      const QString cat = QString::number(d % 10);
      const QString name = QStringLiteral("菜%1").arg(d);
      m.append();
      m.setValue(QStringLiteral("Name"), name);
      m.setValue(QStringLiteral("类别"), cat);
      // This link ties the three tables together: dish 12 has category 2 and the link "2菜12". The
      // ingredient and text rows below must carry exactly the same string, or grouping by link
      // finds no rows for the dish.
      m.setValue(QStringLiteral("关联"), cat + name);
      // The total agrees with the ingredient rows: six of them at 100.0 each.
      m.setValue(QStringLiteral("总量"), 600.0);
      // These are filler values, not sums. The six ingredient rows below add up to 6 * k in field
      // k, while this stores 10 * k, so totals computed from the ingredients differ from what is
      // stored here.
      for (int k = 0; k < nutrients::kCount; ++k) m.setValue(nutrients::dayField(k), 10.0 * k);
      m.post();
      for (int i = 0; i < kPerDish; ++i) {
        s.append();
        // The food number runs on from dish to dish and wraps: dish 49 ends with food 299 and dish
        // 50 starts again at food 0. Fifty dishes therefore use each food exactly once.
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
    zelk::WriteDefaultCategoryFile(ctx.appFolder(), QStringLiteral("CYLib\\"));
    dm = std::make_unique<DataModule>(ctx, prompter);
    dm->flags.dishRewrite = 0;
    // This is the food table filled above, now opened through the DataModule, where the refresh
    // benchmark works on it.
    dm->foods.composition.bind(QStringLiteral("Temp_\\"), QStringLiteral("SWCF.dat"));
    dm->foods.composition.open();
    files = std::make_unique<zelk::DishLibraryFiles>(ctx, *dm);
    (void)files->start();
  }
  // The folder exists from the constructor on, but the file itself appears only after a save.
  QString file() const { return QDir(dir.path()).filePath(QStringLiteral("UserFile/lib.Cys")); }
};

// Building the library is outside the timing. All iterations save to the same path, so the first
// one creates the file and the later ones meet an existing file.
void BM_SaveLibrary(benchmark::State& state) {
  Library lib(int(state.range(0)));
  for (auto _ : state)
    if (!lib.files->SaveDishLibrary(lib.file())) state.SkipWithError("save failed");
}

// The library file is saved once before the loop, so the timing covers opening alone. Every
// iteration opens that same file into the same Library.
void BM_OpenLibrary(benchmark::State& state) {
  Library lib(int(state.range(0)));
  (void)lib.files->SaveDishLibrary(lib.file());
  for (auto _ : state)
    if (!lib.files->OpenDishLibraryFile(lib.file(), zelk::DishOpenMode::Open))
      state.SkipWithError("open failed");
}

// The three stored tables deflated into memory, then each inflated into a
// file of its own and copied into a fresh file by SQLite's backup.
void BM_RawOpenLibrary(benchmark::State& state) {
  Library lib(int(state.range(0)));
  // Each entry keeps the original size beside the deflated bytes, because a zlib stream does not
  // record it and uncompress needs a large enough buffer.
  std::vector<std::pair<QByteArray, uLong>> packed;
  for (const char* name : {"CYBaseM.dat", "CYBaseS.dat", "CYBaseT.dat"}) {
    QFile f(QDir(lib.dir.path()).filePath(QStringLiteral("CYLib/") + QString::fromUtf8(name)));
    if (!f.open(QIODevice::ReadOnly)) state.SkipWithError("no stored table");
    const QByteArray raw = f.readAll();
    // compressBound gives the worst-case size for the buffer. compress2 then overwrites size with
    // the length really used, and the resize below cuts the buffer down to it.
    uLongf size = compressBound(uLong(raw.size()));
    QByteArray out(int(size), Qt::Uninitialized);
    compress2(reinterpret_cast<Bytef*>(out.data()), &size,
              reinterpret_cast<const Bytef*>(raw.constData()), uLong(raw.size()), 1);
    out.resize(int(size));
    packed.emplace_back(out, uLong(raw.size()));
  }
  const QString stage = QDir(lib.dir.path()).filePath(QStringLiteral("Temp_"));
  for (auto _ : state) {
    for (size_t i = 0; i < packed.size(); ++i) {
      const QByteArray in = (stage + QStringLiteral("/in%1.dat").arg(i)).toUtf8();
      const QByteArray out = (stage + QStringLiteral("/out%1.dat").arg(i)).toUtf8();
      // Without the removal, the second and third iterations would back up over an existing
      // database and not into a fresh file.
      QFile::remove(QString::fromUtf8(out));
      QByteArray raw(int(packed[i].second), Qt::Uninitialized);
      // Set anew on each pass, since uncompress takes the buffer capacity in this variable and
      // overwrites it with the number of bytes produced.
      uLongf size = packed[i].second;
      uncompress(reinterpret_cast<Bytef*>(raw.data()), &size,
                 reinterpret_cast<const Bytef*>(packed[i].first.constData()),
                 uLong(packed[i].first.size()));
      QFile f(QString::fromUtf8(in));
      if (!f.open(QIODevice::WriteOnly | QIODevice::Truncate) || f.write(raw) != raw.size())
        state.SkipWithError("write failed");
      // Closing writes out what QFile still buffers. It has to come before SQLite opens the same
      // file by its path.
      f.close();
      sqlite3 *from = nullptr, *to = nullptr;
      sqlite3_open_v2(in.constData(), &from, SQLITE_OPEN_READONLY, nullptr);
      sqlite3_open_v2(out.constData(), &to, SQLITE_OPEN_READWRITE | SQLITE_OPEN_CREATE, nullptr);
      // With synchronous off, SQLite does not wait for the disk, so the time is that of inflating
      // and copying.
      sqlite3_exec(to, "PRAGMA synchronous=OFF", nullptr, nullptr, nullptr);
      sqlite3_backup* b = sqlite3_backup_init(to, "main", from, "main");
      // A page count of -1 copies the whole database in one step, so SQLITE_DONE is the result
      // that means success.
      if (!b || sqlite3_backup_step(b, -1) != SQLITE_DONE) state.SkipWithError("backup failed");
      // The backup has to be finished before either connection is closed, because sqlite3_close
      // refuses a connection with an unfinished backup.
      sqlite3_backup_finish(b);
      sqlite3_close(from);
      sqlite3_close(to);
    }
  }
}

void BM_RefreshAllDishes(benchmark::State& state) {
  Library lib(int(state.range(0)));
  for (auto _ : state) {
    // Set back to 1 before each pass, so that no iteration starts from a value left by the one
    // before.
    lib.dm->dishLibrary.recalcResumeRecNo = 1;
    if (!zelk::RefreshAllDishes(*lib.dm)) state.SkipWithError("refresh failed");
  }
}

// The refresh's reads and writes done with raw SQLite: the foods by name,
// the ingredient rows grouped by their dish, then in one transaction every
// ingredient's 38 values from its food and amount and every dish's totals.
void BM_RawRefreshAllDishes(benchmark::State& state) {
  Library lib(int(state.range(0)));
  const QString folder = QDir(lib.dir.path()).filePath(QStringLiteral("CYLib/"));
  const QByteArray foodPath = QDir(lib.dir.path()).filePath(QStringLiteral("Temp_/SWCF.dat")).toUtf8();
  const QByteArray mPath = (folder + QStringLiteral("CYBaseM.dat")).toUtf8();
  const QByteArray sPath = (folder + QStringLiteral("CYBaseS.dat")).toUtf8();
  // The engine holds its tables open; the bound gets its own connections.
  lib.dm->dishLibrary.dishes.close();
  // Together with the closes around it, this releases the files that the raw connections below
  // open for themselves.
  lib.dm->dishLibrary.ingredients.close();
  lib.dm->dishLibrary.texts.close();
  lib.dm->foods.composition.close();
  using Values = std::array<double, nutrients::kCount>;
  // The byte length is passed along, so the text need not be measured again. A NULL column gives a
  // null pointer and length 0, which becomes an empty string.
  auto text = [](sqlite3_stmt* st, int i) {
    return QString::fromUtf8(reinterpret_cast<const char*>(sqlite3_column_text(st, i)),
                             sqlite3_column_bytes(st, i));
  };
  // Quotes the field names as SQL identifiers and keeps them in the order of k. Entry k of
  // foodColumns and entry k of dayColumns thus belong to the same nutrient index, on which the
  // arithmetic below relies.
  auto columns = [](auto field) {
    QStringList names;
    for (int k = 0; k < nutrients::kCount; ++k) names << QLatin1Char('"') + field(k) + QLatin1Char('"');
    return names;
  };
  const QStringList foodColumns = columns([](int k) { return nutrients::foodField(k); });
  const QStringList dayColumns = columns([](int k) { return nutrients::dayField(k); });
  QStringList sets;
  for (const QString& c : dayColumns) sets << c + QStringLiteral("=?");
  // Parameters 1 to kCount are the values and kCount + 1 is the rowid; with 38 values the rowid is
  // parameter 39.
  const QByteArray updateS =
      (QStringLiteral("UPDATE zelk_data SET ") + sets.join(QLatin1Char(',')) + QStringLiteral(" WHERE rowid=?")).toUtf8();
  // The weight comes first here, which moves the values to parameters 2 to kCount + 1 and the
  // rowid to kCount + 2, or 40 with 38 values.
  const QByteArray updateM = (QStringLiteral("UPDATE zelk_data SET \"总量\"=?,") + sets.join(QLatin1Char(',')) +
                              QStringLiteral(" WHERE rowid=?")).toUtf8();
  const QByteArray selectFoods = (QStringLiteral("SELECT \"食物名称\",") + foodColumns.join(QLatin1Char(',')) +
                                  QStringLiteral(" FROM zelk_data")).toUtf8();
  for (auto _ : state) {
    sqlite3 *food = nullptr, *m = nullptr, *s = nullptr;
    sqlite3_open_v2(foodPath.constData(), &food, SQLITE_OPEN_READONLY, nullptr);
    sqlite3_open_v2(mPath.constData(), &m, SQLITE_OPEN_READWRITE, nullptr);
    sqlite3_open_v2(sPath.constData(), &s, SQLITE_OPEN_READWRITE, nullptr);
    for (sqlite3* db : {m, s}) sqlite3_exec(db, "PRAGMA synchronous=OFF; BEGIN", nullptr, nullptr, nullptr);
    QHash<QString, Values> foods;
    sqlite3_stmt* st = nullptr;
    sqlite3_prepare_v2(food, selectFoods.constData(), -1, &st, nullptr);
    while (sqlite3_step(st) == SQLITE_ROW) {
      Values v{};
      // Column 0 is the food name, so value k sits in column k + 1.
      for (int k = 0; k < nutrients::kCount; ++k) v[size_t(k)] = sqlite3_column_double(st, k + 1);
      foods.insert(text(st, 0), v);
    }
    sqlite3_finalize(st);
    struct Row {
      long long id;
      QString name;
      double amount;
    };
    // One pass over the ingredient table groups its rows by link, which saves a query per dish:
    // 5,000 dishes give 5,000 groups of six rows.
    QHash<QString, std::vector<Row>> rowsOf;
    sqlite3_prepare_v2(s, "SELECT rowid, \"原料名称\", \"用量\", \"关联\" FROM zelk_data", -1, &st, nullptr);
    while (sqlite3_step(st) == SQLITE_ROW)
      rowsOf[text(st, 3)].push_back({sqlite3_column_int64(st, 0), text(st, 1), sqlite3_column_double(st, 2)});
    sqlite3_finalize(st);
    sqlite3_stmt *us = nullptr, *um = nullptr, *dishes = nullptr;
    sqlite3_prepare_v2(s, updateS.constData(), -1, &us, nullptr);
    sqlite3_prepare_v2(m, updateM.constData(), -1, &um, nullptr);
    sqlite3_prepare_v2(m, "SELECT rowid, \"关联\" FROM zelk_data", -1, &dishes, nullptr);
    // The dish rows are read into memory and their SELECT finalized before any update runs, so no
    // cursor walks the table while it is being changed.
    std::vector<std::pair<long long, QString>> links;
    while (sqlite3_step(dishes) == SQLITE_ROW) links.emplace_back(sqlite3_column_int64(dishes, 0), text(dishes, 1));
    sqlite3_finalize(dishes);
    for (const auto& [id, link] : links) {
      Values sums{};
      double weight = 0;
      // A link without ingredient rows yields an empty vector, and its dish is then written with
      // zero totals.
      for (const Row& r : rowsOf.value(link)) {
        // A name not found in the food table yields an array of zeros, so that row would add
        // weight but no nutrients.
        const Values f = foods.value(r.name);
        for (int k = 0; k < nutrients::kCount; ++k) {
          // Food values count per 100 units of amount. For dish 0 and k = 0, foods 0 to 5 hold 1
          // to 6; at an amount of 100 they pass through unchanged and sum to 21.
          const double v = f[size_t(k)] * r.amount / 100.0;
          sums[size_t(k)] += v;
          sqlite3_bind_double(us, k + 1, v);
        }
        weight += r.amount;
        sqlite3_bind_int64(us, nutrients::kCount + 1, r.id);
        if (sqlite3_step(us) != SQLITE_DONE) state.SkipWithError("update failed");
        // A statement has to be reset before it can run again. Its bindings survive the reset, but
        // all of them are bound anew for the next row.
        sqlite3_reset(us);
      }
      sqlite3_bind_double(um, 1, weight);
      for (int k = 0; k < nutrients::kCount; ++k) sqlite3_bind_double(um, k + 2, sums[size_t(k)]);
      sqlite3_bind_int64(um, nutrients::kCount + 2, id);
      if (sqlite3_step(um) != SQLITE_DONE) state.SkipWithError("update failed");
      sqlite3_reset(um);
    }
    // Both statements are finalized before the connections close, since sqlite3_close refuses a
    // connection that still has prepared statements.
    sqlite3_finalize(us);
    sqlite3_finalize(um);
    for (sqlite3* db : {m, s}) sqlite3_exec(db, "COMMIT", nullptr, nullptr, nullptr);
    for (sqlite3* db : {food, m, s}) sqlite3_close(db);
  }
}

// Kept as text because the report in main builds run names from it. It must stay above the
// BENCHMARK lines: they call series() during static initialization, which runs in order of
// definition within a source file.
const std::vector<std::string> kSeries = {"50", "500", "5000"};

void series(benchmark::internal::Benchmark* b) {
  for (const std::string& n : kSeries) b->Arg(std::stoi(n));
  b->Unit(benchmark::kMillisecond);
}

// Each registration makes three runs, one per library size, and each run does exactly three
// iterations instead of letting the library choose a number.
BENCHMARK(BM_SaveLibrary)->Apply(series)->Iterations(3);
BENCHMARK(BM_OpenLibrary)->Apply(series)->Iterations(3);
BENCHMARK(BM_RawOpenLibrary)->Apply(series)->Iterations(3);
BENCHMARK(BM_RefreshAllDishes)->Apply(series)->Iterations(3);
BENCHMARK(BM_RawRefreshAllDishes)->Apply(series)->Iterations(3);

}  // namespace

int main(int argc, char** argv) {
  QCoreApplication app(argc, argv);
  benchmark::Initialize(&argc, argv);
  RatioReporter reporter;
  // The reporter has to receive the runs before the ratios and growth below can be printed from
  // them.
  benchmark::RunSpecifiedBenchmarks(&reporter);
  // A run is looked up by function name, slash and argument, such as "BM_OpenLibrary/500". Engine
  // and raw runs are paired at the same size.
  for (const std::string& n : kSeries) {
    reporter.printTimeRatio("dish library open", "BM_OpenLibrary/" + n, "BM_RawOpenLibrary/" + n);
    reporter.printTimeRatio("refresh of every dish", "BM_RefreshAllDishes/" + n,
                            "BM_RawRefreshAllDishes/" + n);
  }
  for (const char* s : {"BM_SaveLibrary", "BM_OpenLibrary", "BM_RawOpenLibrary", "BM_RefreshAllDishes",
                        "BM_RawRefreshAllDishes"})
    reporter.printGrowth(s, kSeries);
  benchmark::Shutdown();
  return 0;
}
