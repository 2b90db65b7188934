// The working food table built anew as the program's start and each opening
// of the food composition editor build it: the built-in foods (1,677) alone,
// and with user food libraries of 200, 2,000 and 20,000 foods (the built-in
// foods copied under names of their own as user foods), restored, checked
// and imported.
//
// Beside it, in the same program, the same work done directly: the built-in
// table copied as a file, the user foods' table inflated from memory into a
// file and its rows put into the copy with one INSERT ... SELECT. The ratios
// and the series' growth are printed at the end.
#include "RatioReporter.h"
#include "core/context/AppContext.h"
#include "core/datamodule/DataModule.h"
#include "core/foods/UserFoodLibrary.h"
#include "core/tables/TableLayouts.h"
#include "platform/os/WinPath.h"
#include "platform/table/Table.h"
#include "platform/dialogs/ScriptedDialogs.h"
#include "prompting/DialogPrompter.h"

#include <QCoreApplication>
#include <QDir>
#include <QFile>
#include <QFileInfo>
#include <QSet>
#include <QTemporaryDir>
#include <benchmark/benchmark.h>
#include <sqlite3.h>
#include <zlib.h>

#include <memory>

namespace {

QString builtInTable() {
  const QString exe = QFileInfo(QStringLiteral("/proc/self/exe")).canonicalFilePath();
  return QFileInfo(exe).dir().absoluteFilePath(QStringLiteral("../builtin/SWCF.dat"));
}

struct Folder {
  QTemporaryDir dir;
  zelk::AppContext ctx;
  // No one answers: every question gets its "cancel" value.
  ui::ScriptedDialogs dialogs;
  zelk::DialogPrompter prompter{dialogs};
  std::unique_ptr<DataModule> dm;
  QString library;
  QString userTable;  // the user foods as one table file
  bool ready = false;

  explicit Folder(int userFoods) {
    if (!QFileInfo::exists(builtInTable())) return;
    ctx.appDir = dir.path() + QLatin1Char('/');
    for (const char* d : {"Temp_", "SdbFile", "UserFile"})
      QDir(dir.path()).mkpath(QString::fromUtf8(d));
    dm = std::make_unique<DataModule>(ctx, prompter);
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
      userTable = path;
      w.close();
      library = dir.path() + QStringLiteral("/UserFile/lib.Cfk");
      if (!zelk::SaveUserFoods(ctx.appFolder(), ctx.backupFile1, path, library).ok()) return;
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
    if (!r.ok() || f.dm->foods.composition.recordCount() < 1677 + int(state.range(0))) {
      state.SkipWithError("rebuild failed");
      return;
    }
  }
}

// The built-in table copied, the user table inflated, its rows inserted.
void rawRebuild(benchmark::State& state) {
  Folder f(int(state.range(0)));
  if (!f.ready || f.userTable.isEmpty()) {
    state.SkipWithError("no built-in table or library");
    return;
  }
  QFile user(f.userTable);
  if (!user.open(QIODevice::ReadOnly)) return state.SkipWithError("no user table");
  const QByteArray raw = user.readAll();
  uLongf size = compressBound(uLong(raw.size()));
  QByteArray packed(int(size), Qt::Uninitialized);
  compress2(reinterpret_cast<Bytef*>(packed.data()), &size, reinterpret_cast<const Bytef*>(raw.constData()),
            uLong(raw.size()), 6);
  packed.resize(int(size));
  QSet<QString> userFields;
  for (const db::FieldDef& d : layouts::userFoodFields()) userFields.insert(d.name);
  QStringList columns;
  for (const db::FieldDef& d : layouts::foodCompositionFields())
    if (userFields.contains(d.name)) columns << QLatin1Char('"') + d.name + QLatin1Char('"');
  const QString list = columns.join(QLatin1Char(','));
  const QByteArray insert = QStringLiteral("INSERT INTO zelk_data(%1) SELECT %1 FROM u.zelk_data WHERE \"编号\"='20111'")
                                .arg(list)
                                .toUtf8();
  const QString copy = f.dir.path() + QStringLiteral("/Temp_/copy.dat");
  const QString inflated = f.dir.path() + QStringLiteral("/Temp_/user.dat");
  for (auto _ : state) {
    QFile::remove(copy);
    if (!QFile::copy(builtInTable(), copy)) return state.SkipWithError("copy failed");
    QByteArray out(raw.size(), Qt::Uninitialized);
    uLongf outSize = uLong(raw.size());
    uncompress(reinterpret_cast<Bytef*>(out.data()), &outSize, reinterpret_cast<const Bytef*>(packed.constData()),
               uLong(packed.size()));
    QFile file(inflated);
    if (!file.open(QIODevice::WriteOnly | QIODevice::Truncate) || file.write(out) != out.size())
      return state.SkipWithError("write failed");
    file.close();
    sqlite3* db = nullptr;
    sqlite3_open_v2(copy.toUtf8().constData(), &db, SQLITE_OPEN_READWRITE, nullptr);
    const QByteArray attach = QStringLiteral("PRAGMA synchronous=OFF; ATTACH '%1' AS u; BEGIN").arg(inflated).toUtf8();
    sqlite3_exec(db, attach.constData(), nullptr, nullptr, nullptr);
    if (sqlite3_exec(db, insert.constData(), nullptr, nullptr, nullptr) != SQLITE_OK)
      state.SkipWithError(sqlite3_errmsg(db));
    sqlite3_exec(db, "COMMIT; DETACH u", nullptr, nullptr, nullptr);
    sqlite3_close(db);
  }
}

const std::vector<std::string> kSeries = {"200", "2000", "20000"};

}  // namespace

BENCHMARK(rebuild)->Arg(0)->Arg(200)->Arg(2000)->Arg(20000)->Unit(benchmark::kMillisecond)->UseRealTime();
BENCHMARK(rawRebuild)->Arg(200)->Arg(2000)->Arg(20000)->Unit(benchmark::kMillisecond)->UseRealTime();

int main(int argc, char** argv) {
  QCoreApplication app(argc, argv);
  benchmark::Initialize(&argc, argv);
  RatioReporter reporter;
  benchmark::RunSpecifiedBenchmarks(&reporter);
  for (const std::string& n : kSeries)
    reporter.printTimeRatio("food composition rebuild", "rebuild/" + n, "rawRebuild/" + n);
  reporter.printGrowth("rebuild", kSeries);
  reporter.printGrowth("rawRebuild", kSeries);
  benchmark::Shutdown();
  return 0;
}
