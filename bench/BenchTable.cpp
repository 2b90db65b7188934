// Table engine timings on the program's own layouts: scanning the food
// composition table, entering a day's food rows, filtering by category.
#include "platform/table/Table.h"

#include <QCoreApplication>
#include <QTemporaryDir>
#include <benchmark/benchmark.h>

using namespace db;

namespace {

// A multiple of the twelve categories, so each gets exactly 250 rows; the check in
// BM_FilterFoodsByCategory depends on it.
constexpr int foodRows = 3000;

const QStringList& categories() {
  static const QStringList c = {QStringLiteral("谷类及制品"), QStringLiteral("薯类、淀粉及制品"),
                                QStringLiteral("干豆类及制品"), QStringLiteral("蔬菜类及制品"),
                                QStringLiteral("菌藻类"), QStringLiteral("水果类及制品"),
                                QStringLiteral("坚果、种子类"), QStringLiteral("畜肉类及制品"),
                                QStringLiteral("禽肉类及制品"), QStringLiteral("乳类及制品"),
                                QStringLiteral("蛋类及制品"), QStringLiteral("鱼虾蟹贝类")};
  return c;
}

// Rows are filled by position, so the order matters: 0 to 2 are strings, 3 to 40 the 38 numbers
// Y29 to Y66, and 41 onwards strings again, beginning with 类别1.
FieldDefs foodLayout() {
  FieldDefs f = {str(QStringLiteral("编号"), 8), str(QStringLiteral("食物名称"), 30), str(QStringLiteral("SBS"), 4)};
  for (int k = 29; k <= 66; ++k) f.push_back(flt(QStringLiteral("Y%1").arg(k)));
  f.push_back(str(QStringLiteral("类别1"), 18));
  f.push_back(str(QStringLiteral("类别2"), 16));
  f.push_back(str(QStringLiteral("类别3"), 10));
  f.push_back(str(QStringLiteral("别名"), 50));
  f.push_back(str(QStringLiteral("产地"), 10));
  f.push_back(str(QStringLiteral("COMP"), 30));
  f.push_back(str(QStringLiteral("Bji"), 3));
  return f;
}

// Also filled by position: the amount is field 2, Y01 to Y38 are fields 3 to 40, and 类别, 餐别 and 关联
// are 41 to 43. The numbers are padded to two digits, so k = 1 gives Y01.
FieldDefs dayLayout() {
  FieldDefs f = {str(QStringLiteral("BH"), 8), str(QStringLiteral("Name"), 28), flt(QStringLiteral("用量"))};
  for (int k = 1; k <= 38; ++k) f.push_back(flt(QStringLiteral("Y%1").arg(k, 2, 10, QLatin1Char('0'))));
  f.push_back(str(QStringLiteral("类别"), 22));
  f.push_back(str(QStringLiteral("餐别"), 30));
  f.push_back(str(QStringLiteral("关联"), 60));
  return f;
}

// A food composition table of 3000 rows, made once per run.
const QString& foodFolder() {
  // Static, so the folder stays until the program ends and the benchmarks share one table. They
  // call this function before their timed loops, which keeps the building out of the results.
  static QTemporaryDir dir;
  static bool made = false;
  if (!made) {
    made = true;
    Table t;
    t.bind(dir.path(), QStringLiteral("SWCF"));
    t.createTable(foodLayout());
    t.open();
    t.disableControls();
    for (int i = 0; i < foodRows; ++i) {
      t.append();
      // Six digits with leading zeros, from 011101 to 014100.
      t.field(0).setString(QStringLiteral("%1").arg(11101 + i, 6, 10, QLatin1Char('0')));
      t.field(1).setString(QStringLiteral("食物%1号").arg(i));
      t.field(2).setString(QStringLiteral("100"));
      // The remainder is taken in integers before the division, giving 0.0 to 49.9; i = 100 and k
      // = 3 give 703 % 500 = 203, so 20.3.
      for (int k = 0; k < 38; ++k) t.field(3 + k).setFloat((i * 7 + k) % 500 / 10.0);
      t.field(41).setString(categories()[i % categories().size()]);
      t.field(42).setString(QStringLiteral("小类%1").arg(i % 5));
      t.field(43).setString(QStringLiteral("谷类"));
      t.field(44).setString(QStringLiteral("别名%1").arg(i));
      t.post();
    }
    t.enableControls();
  }
  // The function returns a reference, so the path needs storage that outlasts the call.
  static const QString path = dir.path();
  return path;
}

// Binding and opening are inside the loop and count towards the time. Fields are reached by index
// and read according to their type.
void BM_OpenAndScanFoodTable(benchmark::State& state) {
  const QString folder = foodFolder();
  for (auto _ : state) {
    Table t;
    t.bind(folder, QStringLiteral("SWCF"));
    t.open();
    const int n = t.fieldCount();
    double sum = 0;
    int chars = 0;
    for (t.first(); !t.eof(); t.next()) {
      for (int i = 0; i < n; ++i) {
        Field f = t.field(i);
        if (f.type() == FieldType::Float) sum += f.asFloat();
        else chars += int(f.asString().size());
      }
    }
    benchmark::DoNotOptimize(sum);
    benchmark::DoNotOptimize(chars);
    if (t.recordCount() != foodRows) state.SkipWithError("wrong row count");
  }
}
BENCHMARK(BM_OpenAndScanFoodTable)->Unit(benchmark::kMillisecond);

// The counterpart of the scan by index: each access looks its field up by name. Strings are read
// with asFloat too, so the two scans differ in more than the lookup.
void BM_OpenAndScanFoodTableByName(benchmark::State& state) {
  const QString folder = foodFolder();
  QStringList names;
  for (const FieldDef& f : foodLayout()) names << f.name;
  for (auto _ : state) {
    Table t;
    t.bind(folder, QStringLiteral("SWCF"));
    t.open();
    double sum = 0;
    for (t.first(); !t.eof(); t.next())
      for (const QString& name : std::as_const(names)) sum += t.field(name).asFloat();
    benchmark::DoNotOptimize(sum);
  }
}
BENCHMARK(BM_OpenAndScanFoodTableByName)->Unit(benchmark::kMillisecond);

void BM_AppendDayRows(benchmark::State& state) {
  QTemporaryDir dir;
  for (auto _ : state) {
    // Creating, opening and filtering the table are kept out of the time, which covers the 1000
    // appends and the row count.
    state.PauseTiming();
    Table t;
    t.bind(dir.path(), QStringLiteral("Zelk0_s"));
    t.createTable(dayLayout());
    t.open();
    // Set before the appends, so rows are posted while a filter is active.
    t.applyFilter(Filter::equals(QStringLiteral("关联"), QStringLiteral("午餐米饭")));
    state.ResumeTiming();
    for (int i = 0; i < 1000; ++i) {
      t.append();
      t.field(0).setString(QStringLiteral("0%1").arg(1101 + i % 900));
      t.field(1).setString(QStringLiteral("粳米(标一)"));
      t.field(2).setFloat(100 + i % 50);
      for (int k = 0; k < 38; ++k) t.field(3 + k).setFloat((i + k) % 300 / 10.0);
      t.field(41).setString(QStringLiteral("谷类"));
      t.field(42).setString(QStringLiteral("午餐"));
      // Odd rows match the filter and even rows do not, hence the 500 of 1000 expected below.
      t.field(43).setString(i % 2 ? QStringLiteral("午餐米饭") : QStringLiteral("午餐青菜"));
      t.post();
    }
    if (t.recordCount() != 500) state.SkipWithError("wrong row count");
    state.PauseTiming();
    t.close();
    // The next iteration creates a table of the same name in the same folder, so this one is
    // removed first, again untimed.
    t.deleteTable();
    state.ResumeTiming();
  }
}
BENCHMARK(BM_AppendDayRows)->Unit(benchmark::kMillisecond);

// The table is opened once; an iteration applies a filter and counts the rows.
void BM_FilterFoodsByCategory(benchmark::State& state) {
  const QString folder = foodFolder();
  Table t;
  t.bind(folder, QStringLiteral("SWCF"));
  t.open();
  int i = 0;
  for (auto _ : state) {
    // Moves on to the next category each time, so no iteration repeats the filter already in
    // place.
    t.applyFilter(Filter::equals(QStringLiteral("类别1"), categories()[i++ % categories().size()]));
    benchmark::DoNotOptimize(t.recordCount());
  }
  // The last filter is still applied here, and whichever category it names must hold 3000 / 12 =
  // 250 rows.
  if (t.recordCount() != foodRows / int(categories().size())) state.SkipWithError("wrong row count");
}
BENCHMARK(BM_FilterFoodsByCategory)->Unit(benchmark::kMillisecond);

// Adds to the filtering a pass over the matching rows that reads one number by name, so the
// difference from BM_FilterFoodsByCategory shows the cost of that reading.
void BM_FilterAndReadFoodsByCategory(benchmark::State& state) {
  const QString folder = foodFolder();
  Table t;
  t.bind(folder, QStringLiteral("SWCF"));
  t.open();
  int i = 0;
  for (auto _ : state) {
    t.applyFilter(Filter::equals(QStringLiteral("类别1"), categories()[i++ % categories().size()]));
    double sum = 0;
    for (t.first(); !t.eof(); t.next()) sum += t.field(QStringLiteral("Y30")).asFloat();
    benchmark::DoNotOptimize(sum);
  }
}
BENCHMARK(BM_FilterAndReadFoodsByCategory)->Unit(benchmark::kMillisecond);

}  // namespace

int main(int argc, char** argv) {
  QCoreApplication app(argc, argv);
  benchmark::Initialize(&argc, argv);
  benchmark::RunSpecifiedBenchmarks();
  benchmark::Shutdown();
  return 0;
}
