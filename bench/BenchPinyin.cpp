// The pinyin-initial match runs on every typed name over the whole food-name
// list held in memory: over the built-in food list (1677 names, read from
// the built food table, or from data/foods.csv when that is not built) and
// over 10,000 names. Then the whole lookup of an Enter key through the
// tables: candidates written into the candidate list, one or many.
#include "core/context/AppContext.h"
#include "core/datamodule/DataModule.h"
#include "core/foodentry/FoodLookup.h"
#include "core/foodentry/PinyinInitials.h"
#include "core/tables/TableLayouts.h"
#include "core/routines/Attempt.h"
#include "platform/os/WinPath.h"
#include "platform/table/Table.h"
#include "platform/dialogs/ScriptedDialogs.h"
#include "prompting/DialogPrompter.h"

#include <QDir>
#include <QFile>
#include <QFileInfo>
#include <QTemporaryDir>
#include <benchmark/benchmark.h>

#include <chrono>
#include <cstdio>
#include <memory>

namespace {

// The food names are read once per process and kept in static lists, from which the match
// benchmarks take their input through runMatch. The lookup benchmark works instead on one
// application folder, set up on its first call and shared by its later runs. The typed texts are
// chosen by their index in kTyped, which is what the benchmark arguments stand for. main has to
// time the first match before anything else matches, since only that one includes building the
// character table.
QString builtInTable() {
  const QString exe = QFileInfo(QStringLiteral("/proc/self/exe")).canonicalFilePath();
  return QFileInfo(exe).dir().absoluteFilePath(QStringLiteral("../builtin/SWCF.dat"));
}

// A missing file and a failed read both give an empty list, which sends builtInNames to the CSV
// file.
QStringList namesFromTable(const QString& path) {
  QStringList names;
  if (!QFileInfo::exists(path)) return names;
  const bool read = zelk::attempted([&] {
    db::Table t;
    t.bind(QFileInfo(path).absolutePath(), QFileInfo(path).fileName());
    t.open();
    const int column = t.fieldIndex(QStringLiteral("食物名称"));
    for (int row = 0; row < t.recordCount(); ++row) {
      const QString name = t.valueAt(row, column).toString();
      if (!name.isEmpty()) names << name;
    }
  });
  // A read that fails halfway may have collected some names already. They are dropped so that the
  // fallback is used and not a partial list.
  if (!read) names.clear();
  return names;
}

QStringList namesFromCsv() {
  QStringList names;
  // Located from this source file's path as compiled in, while the built table is located from the
  // executable.
  QFile f(QFileInfo(QStringLiteral(__FILE__)).dir().absoluteFilePath(QStringLiteral("../data/foods.csv")));
  if (!f.open(QIODevice::ReadOnly)) return names;
  f.readLine();  // header
  while (!f.atEnd()) {
    // Quotes have no meaning here: the name must be the second cell, and the cell before it must
    // not contain a comma.
    const QStringList cells = QString::fromUtf8(f.readLine()).split(QLatin1Char(','));
    if (cells.size() > 1 && !cells[1].isEmpty()) names << cells[1];
  }
  return names;
}

// The lambda runs on the first call only; later calls return the same list without touching a
// file.
const QStringList& builtInNames() {
  static const QStringList names = [] {
    QStringList n = namesFromTable(builtInTable());
    return n.isEmpty() ? namesFromCsv() : n;
  }();
  return names;
}

const QStringList& tenThousandNames() {
  static const QStringList names = [] {
    const QStringList& base = builtInNames();
    QStringList n;
    // The first pass takes the names as they are, later passes add the pass number. With 1677
    // names, i = 1677 gives the first name with "1" and i = 9999 the name at index 1614 with "5".
    // An empty base list gives an empty result and avoids the division by zero.
    for (int i = 0; i < 10000 && !base.isEmpty(); ++i)
      n << (i < base.size() ? base[i] : base[i % base.size()] + QString::number(i / base.size()));
    return n;
  }();
  return names;
}

// The benchmark arguments are indexes into this array: DenseRange(0, 6) includes both ends and
// covers all seven texts, so a change of length or order has to be carried into the registrations.
const char* const kTyped[] = {"x", "xl", "dm", "zzz", "?", "??j", "米"};

void runMatch(benchmark::State& state, const QStringList& names) {
  const QString typed = QString::fromUtf8(kTyped[state.range(0)]);
  qsizetype matched = 0;
  for (auto _ : state) {
    const QStringList m = zelk::MatchPinyinInitials(names, typed);
    matched = m.size();
    benchmark::DoNotOptimize(m);
  }
  state.SetLabel(std::string("\"") + kTyped[state.range(0)] + "\" names " +
                 std::to_string(names.size()) + " matched " + std::to_string(matched));
}

// The list is fetched as an argument, before runMatch starts its timed loop, so reading the names
// is not measured.
void BM_MatchBuiltInNames(benchmark::State& state) { runMatch(state, builtInNames()); }
BENCHMARK(BM_MatchBuiltInNames)->DenseRange(0, 6)->Unit(benchmark::kMicrosecond);

void BM_MatchTenThousandNames(benchmark::State& state) { runMatch(state, tenThousandNames()); }
BENCHMARK(BM_MatchTenThousandNames)->DenseRange(0, 6)->Unit(benchmark::kMicrosecond);

// The built-in food table as the working table of an application folder.
struct LookupFolder {
  // Declared first and so destroyed last: the data module is gone before the folder with its
  // tables is removed.
  QTemporaryDir dir;
  zelk::AppContext ctx;
  // No one answers: every question gets its "cancel" value.
  ui::ScriptedDialogs dialogs;
  zelk::DialogPrompter prompter{dialogs};
  std::unique_ptr<DataModule> dm;
  // Set only at the end of the constructor. While it is false, dm may be null, so it has to be
  // checked before dm is used.
  bool ready = false;

  LookupFolder() {
    if (!QFileInfo::exists(builtInTable())) return;
    ctx.appDir = dir.path() + QLatin1Char('/');
    QDir(dir.path()).mkpath(QStringLiteral("Temp_"));
    QDir(dir.path()).mkpath(QStringLiteral("SdbFile"));
    // The working table is a copy, so the data module opens its food table inside the temporary
    // folder and not the built-in file.
    if (!QFile::copy(builtInTable(), dir.filePath(QStringLiteral("Temp_/SWCF.dat")))) return;
    if (!layouts::createTable(layouts::Layout::QueryList, ctx.appFile(QStringLiteral("SdbFile")),
                              QStringLiteral("ListCx.dat")))
      return;
    ctx.meal = QStringLiteral("早餐");
    dm = std::make_unique<DataModule>(ctx, prompter);
    dm->foods.names = builtInNames();
    dm->foods.composition.bind(QStringLiteral("Temp_"), QStringLiteral("SWCF.dat"));
    dm->foods.composition.open();
    ready = true;
  }
};

void BM_LookupTypedFood(benchmark::State& state) {
  // Static, because the library calls this function several times, for each argument and while it
  // finds the iteration count. The folder is set up once, outside the timed loop.
  static LookupFolder folder;
  if (!folder.ready) {
    state.SkipWithError("built-in food table not built");
    return;
  }
  const QString typed = QString::fromUtf8(kTyped[state.range(0)]);
  int candidates = 0;
  for (auto _ : state) candidates = zelk::LookupTypedFood(*folder.dm, typed).candidates;
  state.SetLabel(std::string("\"") + kTyped[state.range(0)] + "\" candidates " +
                 std::to_string(candidates));
}
// In the order of kTyped these are "xl", "dm", "米" and "x".
BENCHMARK(BM_LookupTypedFood)->Arg(1)->Arg(2)->Arg(6)->Arg(0)->Unit(benchmark::kMillisecond);

}  // namespace

int main(int argc, char** argv) {
  // The character table is built on the first match; time it once.
  const auto start = std::chrono::steady_clock::now();
  // Must stay the first match of the process. The names are loaded in the printf after elapsed is
  // taken, so reading them does not count into this time.
  zelk::MatchPinyinInitials({QStringLiteral("雪梨")}, QStringLiteral("x"));
  const auto elapsed = std::chrono::duration<double, std::milli>(std::chrono::steady_clock::now() - start);
  std::printf("First match (character table built): %.2f ms; built-in names: %lld\n", elapsed.count(),
              static_cast<long long>(builtInNames().size()));
  benchmark::Initialize(&argc, argv);
  // Initialize takes out the flags it knows; anything left over ends the program before a
  // benchmark runs.
  if (benchmark::ReportUnrecognizedArguments(argc, argv)) return 1;
  benchmark::RunSpecifiedBenchmarks();
  benchmark::Shutdown();
  return 0;
}
