// Saving and opening day files as a user does: a day of 60, 600 and 6,000
// food rows (a dish to every three foods) written to a day file (saved again,
// and saved the first time with its rows out of meal order) and opened
// again, and a full week of seven 60-row days with its summary written and
// opened. Each iteration goes through the whole path: the meal-order copy,
// the archive written beside the target and renamed, the staging restore,
// the check of every table and the rewrite of the workspace.
//
// The bound, measured in the same run: the same tables copied directly, by
// SQLite's backup into a scratch file and gzip level 1 into one file written
// beside the target and renamed (the save), and gunzip into scratch files
// and SQLite's backup over the workspace tables (the open). At the end the
// ratio of each size to its bound and the growth of each tenfold step are
// printed.
#include "core/context/AppContext.h"
#include "core/dayfiles/DayFiles.h"
#include "core/datamodule/DataModule.h"
#include "core/tables/Nutrients.h"
#include "core/tables/TableLayouts.h"
#include "core/workspace/MainWindowView.h"
#include "core/workspace/Workspace.h"
#include "platform/ini/IniFile.h"
#include "platform/os/WinPath.h"
#include "platform/table/Table.h"
#include "RatioReporter.h"
#include "SilentDialogs.h"
#include "prompting/DialogPrompter.h"

#include <QCoreApplication>
#include <QDir>
#include <QFile>
#include <QTemporaryDir>
#include <benchmark/benchmark.h>
#include <sqlite3.h>
#include <zlib.h>

#include <cstdio>
#include <memory>
#include <string>

namespace {

const QStringList kMeals{QStringLiteral("早餐"), QStringLiteral("午餐"), QStringLiteral("晚餐")};

void makeDay(ini::IniCache& cache, const QString& working, int n, int foodRows = 60) {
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
  cache.writeString(ini, QStringLiteral("能量单位"), QStringLiteral("Name"),
                    QStringLiteral("Kcal"));
  cache.writeString(ini, QStringLiteral("ZElkOption"), QStringLiteral("Works"),
                    QStringLiteral("10"));
}

struct Fixture {
  QTemporaryDir dir;
  zelk::AppContext ctx;
  SilentDialogs dialogs;
  zelk::DialogPrompter prompter{dialogs};
  DataModule dm{ctx, prompter};
  zelk::MainWindowView view;
  zelk::Workspace ws{ctx, dm, view};
  zelk::DayFiles files{ctx, dm, ws, view};
  QString working;
  explicit Fixture(int days, int foodRows = 60) {
    ctx.appDir = dir.path() + QLatin1Char('/');
    QDir(dir.path()).mkpath(QStringLiteral("Working"));
    QDir(dir.path()).mkpath(QStringLiteral("Temp_"));
    QDir(dir.path()).mkpath(QStringLiteral("UserFile"));
    working = dir.path() + QStringLiteral("/Working");
    for (int n = 0; n < days; ++n) makeDay(ctx.ini, working, n, foodRows);
  }
};

// A day saved again: the first save put it in meal order, as a day opened
// from a file already is.
void BM_SaveDay(benchmark::State& s) {
  Fixture fx(1, int(s.range(0)));
  const QString file = fx.dir.path() + QStringLiteral("/UserFile/day.Zlk");
  if (!fx.files.WriteDayFile(file, zelk::kKindDay, true, 0)) s.SkipWithError("save failed");
  for (auto _ : s)
    if (!fx.files.WriteDayFile(file, zelk::kKindDay, true, 0)) s.SkipWithError("save failed");
}

// A day saved the first time, its rows not in meal order (every dish of
// the three meals in turn): the save sorts them. The workspace pair is put
// back as it was before each save, outside the time measured.
void BM_SaveUnsortedDay(benchmark::State& s) {
  Fixture fx(1, int(s.range(0)));
  const QString file = fx.dir.path() + QStringLiteral("/UserFile/day.Zlk");
  const QString tables[] = {fx.working + QStringLiteral("/Zelk0_M.dat"), fx.working + QStringLiteral("/Zelk0_s.dat")};
  for (const QString& t : tables) QFile::copy(t, t + QStringLiteral(".unsorted"));
  for (auto _ : s) {
    s.PauseTiming();
    for (const QString& t : tables) {
      QFile::remove(t);
      QFile::copy(t + QStringLiteral(".unsorted"), t);
    }
    s.ResumeTiming();
    if (!fx.files.WriteDayFile(file, zelk::kKindDay, true, 0)) s.SkipWithError("save failed");
  }
}

// A day opened, one amount changed as the food grid changes it, and saved
// again: the save the program makes most. The open and the change are
// outside the time measured.
void BM_SaveEditedDay(benchmark::State& s) {
  Fixture fx(1, int(s.range(0)));
  const QString file = fx.dir.path() + QStringLiteral("/UserFile/day.Zlk");
  if (!fx.files.WriteDayFile(file, zelk::kKindDay, true, 0)) s.SkipWithError("save failed");
  double amount = 100;
  for (auto _ : s) {
    s.PauseTiming();
    if (!fx.files.LoadDataFile(file, zelk::kOpenReplace)) s.SkipWithError("open failed");
    db::Table& foods = fx.dm.day.foods;
    foods.first();
    foods.edit();
    foods.setValue(QStringLiteral("用量"), amount += 1);
    foods.post();
    s.ResumeTiming();
    if (!fx.files.WriteDayFile(file, zelk::kKindDay, true, 0)) s.SkipWithError("save failed");
  }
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

// SQLite's online backup of one database file into another.
bool backupFile(const QString& from, const QString& to) {
  sqlite3 *src = nullptr, *dst = nullptr;
  bool ok = sqlite3_open_v2(QFile::encodeName(from).constData(), &src, SQLITE_OPEN_READONLY, nullptr) == SQLITE_OK &&
            sqlite3_open(QFile::encodeName(to).constData(), &dst) == SQLITE_OK;
  if (ok) {
    sqlite3_backup* b = sqlite3_backup_init(dst, "main", src, "main");
    ok = b && sqlite3_backup_step(b, -1) == SQLITE_DONE;
    ok = sqlite3_backup_finish(b) == SQLITE_OK && ok;
  }
  sqlite3_close(src);
  sqlite3_close(dst);
  return ok;
}

QByteArray readFile(const QString& path) {
  QFile f(path);
  return f.open(QIODevice::ReadOnly) ? f.readAll() : QByteArray();
}

const char* const kDayTables[] = {"Zelk0_M.dat", "Zelk0_s.dat"};

// The save done directly: each table backed up into a scratch file, both
// deflated (gzip level 1) into one file beside the target, renamed over it.
// Not inlined, so that an instruction count can name it.
[[gnu::noinline]] bool saveDirectly(const QString& working, const QString& temp, const QString& target) {
  const QString part = target + QStringLiteral(".part");
  gzFile out = gzopen(QFile::encodeName(part).constData(), "wb1");
  if (!out) return false;
  bool ok = true;
  for (const char* table : kDayTables) {
    const QString copy = QDir(temp).filePath(QString::fromLatin1(table));
    QFile::remove(copy);
    ok = ok && backupFile(QDir(working).filePath(QString::fromLatin1(table)), copy);
    const QByteArray bytes = readFile(copy);
    const quint32 size = quint32(bytes.size());
    ok = ok && gzwrite(out, &size, sizeof size) == int(sizeof size) &&
         gzwrite(out, bytes.constData(), unsigned(bytes.size())) == int(bytes.size());
  }
  ok = gzclose(out) == Z_OK && ok;
  return ok && std::rename(QFile::encodeName(part).constData(), QFile::encodeName(target).constData()) == 0;
}

// The open done directly: the file inflated into scratch tables, each
// backed up over its workspace table.
[[gnu::noinline]] bool openDirectly(const QString& file, const QString& temp, const QString& working) {
  gzFile in = gzopen(QFile::encodeName(file).constData(), "rb");
  if (!in) return false;
  bool ok = true;
  for (const char* table : kDayTables) {
    quint32 size = 0;
    ok = ok && gzread(in, &size, sizeof size) == int(sizeof size);
    QByteArray bytes(qsizetype(ok ? size : 0), Qt::Uninitialized);
    ok = ok && gzread(in, bytes.data(), size) == int(size);
    const QString copy = QDir(temp).filePath(QStringLiteral("in_") + QString::fromLatin1(table));
    QFile f(copy);
    ok = ok && f.open(QIODevice::WriteOnly | QIODevice::Truncate) && f.write(bytes) == bytes.size();
    f.close();
    ok = ok && backupFile(copy, QDir(working).filePath(QString::fromLatin1(table)));
  }
  gzclose(in);
  return ok;
}

void BM_SaveDayBound(benchmark::State& s) {
  Fixture fx(1, int(s.range(0)));
  const QString file = fx.dir.path() + QStringLiteral("/UserFile/bound.gz");
  for (auto _ : s)
    if (!saveDirectly(fx.working, fx.dir.path() + QStringLiteral("/Temp_"), file)) s.SkipWithError("save failed");
}

void BM_OpenDayBound(benchmark::State& s) {
  Fixture fx(1, int(s.range(0)));
  const QString file = fx.dir.path() + QStringLiteral("/UserFile/bound.gz");
  const QString temp = fx.dir.path() + QStringLiteral("/Temp_");
  if (!saveDirectly(fx.working, temp, file)) s.SkipWithError("save failed");
  for (auto _ : s)
    if (!openDirectly(file, temp, fx.working)) s.SkipWithError("open failed");
}

BENCHMARK(BM_SaveDay)->Arg(60)->Arg(600)->Arg(6000)->Unit(benchmark::kMillisecond);
BENCHMARK(BM_SaveUnsortedDay)->Arg(60)->Arg(600)->Arg(6000)->Unit(benchmark::kMillisecond);
BENCHMARK(BM_SaveEditedDay)->Arg(60)->Arg(600)->Arg(6000)->Unit(benchmark::kMillisecond);
BENCHMARK(BM_OpenDay)->Arg(60)->Arg(600)->Arg(6000)->Unit(benchmark::kMillisecond);
BENCHMARK(BM_SaveDayBound)->Arg(60)->Arg(600)->Arg(6000)->Unit(benchmark::kMillisecond);
BENCHMARK(BM_OpenDayBound)->Arg(60)->Arg(600)->Arg(6000)->Unit(benchmark::kMillisecond);
BENCHMARK(BM_SaveWeek)->Unit(benchmark::kMillisecond);
BENCHMARK(BM_OpenWeek)->Unit(benchmark::kMillisecond);

}  // namespace

int main(int argc, char** argv) {
  QCoreApplication app(argc, argv);
  benchmark::Initialize(&argc, argv);
  RatioReporter reporter;
  benchmark::RunSpecifiedBenchmarks(&reporter);
  for (const char* series : {"BM_SaveDay", "BM_SaveUnsortedDay", "BM_SaveEditedDay", "BM_OpenDay", "BM_SaveDayBound", "BM_OpenDayBound"})
    reporter.printGrowth(series, {"60", "600", "6000"});
  for (const char* rows : {"60", "600", "6000"}) {
    const std::string n = std::string("/") + rows;
    reporter.printTimeRatio("day save against sqlite3 backup + gzip -1", "BM_SaveDay" + n, "BM_SaveDayBound" + n);
    reporter.printTimeRatio("first save of an unsorted day against sqlite3 backup + gzip -1", "BM_SaveUnsortedDay" + n,
                            "BM_SaveDayBound" + n);
    reporter.printTimeRatio("save of an edited day against sqlite3 backup + gzip -1", "BM_SaveEditedDay" + n,
                            "BM_SaveDayBound" + n);
    reporter.printTimeRatio("day open against gunzip + backup", "BM_OpenDay" + n, "BM_OpenDayBound" + n);
  }
  benchmark::Shutdown();
  return 0;
}
