// Table engine timings on the program's own layouts: scanning the food
// composition table, entering a day's food rows, filtering by category.
// The scan and the batch append each have a reference run in the same
// program, raw SQLite on the same file (prepared statements, one
// transaction) handing out the same values (numbers as double, text as
// QString); the ratios are printed at the end.
#include "RatioReporter.h"
#include "platform/table/Table.h"

#include <QCoreApplication>
#include <QTemporaryDir>
#include <benchmark/benchmark.h>

#include <optional>
#include <sqlite3.h>

using namespace db;

namespace {

// A multiple of the twelve categories, so each category gets exactly 250 rows; the row count check
// of the filter benchmark depends on that.
constexpr int foodRows = 3000;

// The food rows take these names in turn by row number. The list is built on the first call and
// handed out by reference afterwards.
const QStringList& categories() {
  static const QStringList c = {QStringLiteral("谷类及制品"), QStringLiteral("薯类、淀粉及制品"),
                                QStringLiteral("干豆类及制品"), QStringLiteral("蔬菜类及制品"),
                                QStringLiteral("菌藻类"), QStringLiteral("水果类及制品"),
                                QStringLiteral("坚果、种子类"), QStringLiteral("畜肉类及制品"),
                                QStringLiteral("禽肉类及制品"), QStringLiteral("乳类及制品"),
                                QStringLiteral("蛋类及制品"), QStringLiteral("鱼虾蟹贝类")};
  return c;
}

// The order of the fields is a contract, since foodFolder() fills them by position: three texts at
// 0 to 2, 38 floats at 3 to 40 and seven texts at 41 to 47, 48 fields in all.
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

// Positions matter here too, as both append benchmarks write by number: the amount is field 2, the
// 38 values are fields 3 to 40 and the three closing texts are fields 41 to 43.
FieldDefs dayLayout() {
  FieldDefs f = {str(QStringLiteral("BH"), 8), str(QStringLiteral("Name"), 28), flt(QStringLiteral("用量"))};
  // The number is padded to two digits, so k = 7 gives "Y07", unlike the unpadded names of the
  // food layout.
  for (int k = 1; k <= 38; ++k) f.push_back(flt(QStringLiteral("Y%1").arg(k, 2, 10, QLatin1Char('0'))));
  f.push_back(str(QStringLiteral("类别"), 22));
  f.push_back(str(QStringLiteral("餐别"), 30));
  f.push_back(str(QStringLiteral("关联"), 60));
  return f;
}

// A food composition table of 3000 rows, made once per run.
const QString& foodFolder() {
  // Static, so the folder and the table in it last until the program ends and all food benchmarks
  // share them.
  static QTemporaryDir dir;
  static bool made = false;
  // The first benchmark to ask builds the table. The callers ask before their timing loops, so the
  // build is in none of the timings.
  if (!made) {
    made = true;
    Table t;
    t.bind(dir.path(), QStringLiteral("SWCF"));
    t.createTable(foodLayout());
    t.open();
    t.disableControls();
    for (int i = 0; i < foodRows; ++i) {
      t.append();
      // Six digits with leading zeros: row 0 gets "011101" and row 2999 gets "014100".
      t.field(0).setString(QStringLiteral("%1").arg(11101 + i, 6, 10, QLatin1Char('0')));
      t.field(1).setString(QStringLiteral("食物%1号").arg(i));
      t.field(2).setString(QStringLiteral("100"));
      // The remainder is taken in integers before the division, giving values from 0.0 to 49.9:
      // row 100 with k = 3 gives 703 % 500 = 203, so 20.3.
      for (int k = 0; k < 38; ++k) t.field(3 + k).setFloat((i * 7 + k) % 500 / 10.0);
      t.field(41).setString(categories()[i % categories().size()]);
      t.field(42).setString(QStringLiteral("小类%1").arg(i % 5));
      t.field(43).setString(QStringLiteral("谷类"));
      t.field(44).setString(QStringLiteral("别名%1").arg(i));
      t.post();
    }
    t.enableControls();
  }
  // The function returns a reference, so the string must outlive the call; dir.path() itself
  // returns a temporary.
  static const QString path = dir.path();
  return path;
}

// The Table is made inside the loop, so binding, opening and closing count towards each iteration
// along with the scan.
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
        // Numbers are summed and texts counted by length, so every cell is converted to the type a
        // caller would get. The raw run does the same work.
        if (f.type() == FieldType::Float) sum += f.asFloat();
        else chars += int(f.asString().size());
      }
    }
    // Keeps the compiler from dropping the reads because their result is otherwise unused.
    benchmark::DoNotOptimize(sum);
    benchmark::DoNotOptimize(chars);
    if (t.recordCount() != foodRows) state.SkipWithError("wrong row count");
  }
}
BENCHMARK(BM_OpenAndScanFoodTable)->Unit(benchmark::kMillisecond);

// The food table with raw SQLite: one prepared statement over every column.
void BM_RawOpenAndScanFoodTable(benchmark::State& state) {
  // The engine was bound to the name "SWCF"; the file it made carries the extension .dat, which
  // the raw path has to spell out.
  const QByteArray path = (foodFolder() + QStringLiteral("/SWCF.dat")).toUtf8();
  const FieldDefs defs = foodLayout();
  for (auto _ : state) {
    sqlite3* db = nullptr;
    sqlite3_open_v2(path.constData(), &db, SQLITE_OPEN_READWRITE | SQLITE_OPEN_NOMUTEX, nullptr);
    QStringList cols;
    // The columns are selected in layout order, so result column i is described by defs[i] in the
    // loop below.
    for (const FieldDef& f : defs) cols << QLatin1Char('"') + f.name + QLatin1Char('"');
    const QByteArray sql = QStringLiteral("SELECT %1 FROM zelk_data").arg(cols.join(QLatin1Char(','))).toUtf8();
    sqlite3_stmt* st = nullptr;
    sqlite3_prepare_v2(db, sql.constData(), -1, &st, nullptr);
    const int n = int(defs.size());
    double sum = 0;
    int chars = 0, rows = 0;
    while (sqlite3_step(st) == SQLITE_ROW) {
      ++rows;
      for (int i = 0; i < n; ++i) {
        if (defs[size_t(i)].type == FieldType::Float) {
          sum += sqlite3_column_double(st, i);
        } else {
          const auto* p = reinterpret_cast<const char*>(sqlite3_column_text(st, i));
          chars += int(QString::fromUtf8(p, sqlite3_column_bytes(st, i)).size());
        }
      }
    }
    sqlite3_finalize(st);
    sqlite3_close(db);
    benchmark::DoNotOptimize(sum);
    benchmark::DoNotOptimize(chars);
    // Nothing above checks the SQLite return codes. A failed open or prepare would give no rows,
    // and this count catches it.
    if (rows != foodRows) state.SkipWithError("wrong row count");
  }
}
BENCHMARK(BM_RawOpenAndScanFoodTable)->Unit(benchmark::kMillisecond);

// A caller that needs two fields of the 45 says so.
void BM_OpenAndScanTwoFields(benchmark::State& state) {
  const QString folder = foodFolder();
  for (auto _ : state) {
    Table t;
    t.bind(folder, QStringLiteral("SWCF"));
    // The restriction is set before the table is opened.
    t.setFieldsToRead({QStringLiteral("食物名称"), QStringLiteral("Y30")});
    t.open();
    // Both positions are looked up once after opening, so the loop reads by number and pays for no
    // name lookup per row.
    const int name = t.fieldIndex(QStringLiteral("食物名称")), y30 = t.fieldIndex(QStringLiteral("Y30"));
    double sum = 0;
    int chars = 0;
    for (t.first(); !t.eof(); t.next()) {
      chars += int(t.field(name).asString().size());
      sum += t.field(y30).asFloat();
    }
    benchmark::DoNotOptimize(sum);
    benchmark::DoNotOptimize(chars);
  }
}
BENCHMARK(BM_OpenAndScanTwoFields)->Unit(benchmark::kMillisecond);

void BM_RawOpenAndScanTwoFields(benchmark::State& state) {
  const QByteArray path = (foodFolder() + QStringLiteral("/SWCF.dat")).toUtf8();
  for (auto _ : state) {
    sqlite3* db = nullptr;
    sqlite3_open_v2(path.constData(), &db, SQLITE_OPEN_READWRITE | SQLITE_OPEN_NOMUTEX, nullptr);
    sqlite3_stmt* st = nullptr;
    // The result has just these two columns, so the name is column 0 and the number column 1
    // whatever their places in the layout.
    sqlite3_prepare_v2(db, "SELECT \"食物名称\", \"Y30\" FROM zelk_data", -1, &st, nullptr);
    double sum = 0;
    int chars = 0;
    while (sqlite3_step(st) == SQLITE_ROW) {
      const auto* p = reinterpret_cast<const char*>(sqlite3_column_text(st, 0));
      chars += int(QString::fromUtf8(p, sqlite3_column_bytes(st, 0)).size());
      sum += sqlite3_column_double(st, 1);
    }
    sqlite3_finalize(st);
    sqlite3_close(db);
    benchmark::DoNotOptimize(sum);
    benchmark::DoNotOptimize(chars);
  }
}
BENCHMARK(BM_RawOpenAndScanTwoFields)->Unit(benchmark::kMillisecond);

// Scans the same table but finds each cell by field name, 3,000 rows times 48 names or 144,000
// lookups per iteration. Text fields are read with asFloat as well, so its sum differs from that
// of the scan by position.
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

// Appends and posts 1,000 day food rows into a filtered view of a new day
// table, each post its own transaction or all in one batch.
void appendDayRows(benchmark::State& state, bool inBatch) {
  QTemporaryDir dir;
  for (auto _ : state) {
    // Creating the table, opening it and setting the filter are kept out of the timing.
    state.PauseTiming();
    Table t;
    t.bind(dir.path(), QStringLiteral("Zelk0_s"));
    t.createTable(dayLayout());
    t.open();
    // Set before the rows are appended. Rows with an odd number carry this link and match, so half
    // of the 1,000 end up in the view.
    t.applyFilter(Filter::equals(QStringLiteral("关联"), QStringLiteral("午餐米饭")));
    state.ResumeTiming();
    {
      // Stays empty when inBatch is false, and then each post is a transaction of its own.
      std::optional<Batch> batch;
      if (inBatch) batch.emplace(t);
      for (int i = 0; i < 1000; ++i) {
        t.append();
        // The codes repeat after 900 rows: row 0 gives "01101", row 899 gives "02000" and row 900
        // gives "01101" again.
        t.field(0).setString(QStringLiteral("0%1").arg(1101 + i % 900));
        t.field(1).setString(QStringLiteral("粳米(标一)"));
        t.field(2).setFloat(100 + i % 50);
        for (int k = 0; k < 38; ++k) t.field(3 + k).setFloat((i + k) % 300 / 10.0);
        t.field(41).setString(QStringLiteral("谷类"));
        t.field(42).setString(QStringLiteral("午餐"));
        t.field(43).setString(i % 2 ? QStringLiteral("午餐米饭") : QStringLiteral("午餐青菜"));
        t.post();
      }
      // The commit lies inside the timed part, so the batch run pays for making its rows
      // permanent.
      if (batch) batch->commit();
    }
    // Of the 1,000 rows, the filter lets through the 500 with an odd number.
    if (t.recordCount() != 500) state.SkipWithError("wrong row count");
    // Clearing up is not timed. The table must go, because the next iteration creates one with the
    // same name in the same folder.
    state.PauseTiming();
    t.close();
    t.deleteTable();
    state.ResumeTiming();
  }
}

void BM_AppendDayRows(benchmark::State& state) { appendDayRows(state, false); }
BENCHMARK(BM_AppendDayRows)->Unit(benchmark::kMillisecond);

// The same rows posted in one batch, with the same events per row.
void BM_AppendDayRowsInBatch(benchmark::State& state) { appendDayRows(state, true); }
BENCHMARK(BM_AppendDayRowsInBatch)->Unit(benchmark::kMillisecond);

// The same rows with raw SQLite into a table file made by the engine, in
// one transaction, or each row its own (the engine's settings for its files:
// rollback journal, no sync, exclusive lock), the floor of a post that is
// kept at once.
void rawAppendDayRows(benchmark::State& state, bool eachCommitted) {
  QTemporaryDir dir;
  const FieldDefs defs = dayLayout();
  QStringList cols, marks;
  for (const FieldDef& f : defs) {
    cols << QLatin1Char('"') + f.name + QLatin1Char('"');
    marks << QStringLiteral("?");
  }
  // One placeholder per field in layout order, so the parameter number is the field position plus
  // one.
  const QByteArray sql =
      QStringLiteral("INSERT INTO zelk_data(%1) VALUES(%2)").arg(cols.join(QLatin1Char(',')), marks.join(QLatin1Char(','))).toUtf8();
  for (auto _ : state) {
    state.PauseTiming();
    Table t;
    t.bind(dir.path(), QStringLiteral("Zelk0_s"));
    // The engine only creates the file here. The table is never opened, so it does not stand in
    // the way of the exclusive lock taken below.
    t.createTable(defs);
    const QByteArray path = t.filePath().toUtf8();
    state.ResumeTiming();
    sqlite3* db = nullptr;
    sqlite3_open_v2(path.constData(), &db, SQLITE_OPEN_READWRITE | SQLITE_OPEN_NOMUTEX, nullptr);
    // Both settings come before any BEGIN. The exclusive mode keeps the file lock between
    // transactions, so the rows committed one by one do not take it anew each time.
    sqlite3_exec(db, "PRAGMA synchronous=OFF; PRAGMA locking_mode=EXCLUSIVE", nullptr, nullptr, nullptr);
    // Without BEGIN, SQLite commits after each INSERT by itself, which is what the eachCommitted
    // run measures.
    if (!eachCommitted) sqlite3_exec(db, "BEGIN", nullptr, nullptr, nullptr);
    sqlite3_stmt* st = nullptr;
    sqlite3_prepare_v2(db, sql.constData(), -1, &st, nullptr);
    // SQLITE_TRANSIENT makes SQLite copy the bytes at once, which is needed because u is destroyed
    // when the lambda returns. The statement is captured by value, so the lambda must come after
    // the prepare.
    auto text = [st](int pos, const QString& s) {
      const QByteArray u = s.toUtf8();
      sqlite3_bind_text(st, pos, u.constData(), int(u.size()), SQLITE_TRANSIENT);
    };
    for (int i = 0; i < 1000; ++i) {
      text(1, QStringLiteral("0%1").arg(1101 + i % 900));
      text(2, QStringLiteral("粳米(标一)"));
      sqlite3_bind_double(st, 3, 100 + i % 50);
      // Parameters 4 to 41 match the engine's fields 3 to 40, with the same values: i = 299 and k
      // = 5 give 304 % 300 = 4, so 0.4.
      for (int k = 0; k < 38; ++k) sqlite3_bind_double(st, 4 + k, (i + k) % 300 / 10.0);
      text(42, QStringLiteral("谷类"));
      text(43, QStringLiteral("午餐"));
      text(44, i % 2 ? QStringLiteral("午餐米饭") : QStringLiteral("午餐青菜"));
      if (sqlite3_step(st) != SQLITE_DONE) state.SkipWithError("insert failed");
      sqlite3_reset(st);
    }
    sqlite3_finalize(st);
    if (!eachCommitted) sqlite3_exec(db, "COMMIT", nullptr, nullptr, nullptr);
    // Closed before the file is deleted, since Windows does not delete a file that SQLite still
    // holds open.
    sqlite3_close(db);
    state.PauseTiming();
    t.deleteTable();
    state.ResumeTiming();
  }
}

void BM_RawAppendDayRows(benchmark::State& state) { rawAppendDayRows(state, false); }
BENCHMARK(BM_RawAppendDayRows)->Unit(benchmark::kMillisecond);

void BM_RawAppendDayRowsEachCommitted(benchmark::State& state) { rawAppendDayRows(state, true); }
BENCHMARK(BM_RawAppendDayRowsEachCommitted)->Unit(benchmark::kMillisecond);

// The table is opened once outside the loop, so an iteration covers setting a filter and asking
// for the count.
void BM_FilterFoodsByCategory(benchmark::State& state) {
  const QString folder = foodFolder();
  Table t;
  t.bind(folder, QStringLiteral("SWCF"));
  t.open();
  int i = 0;
  for (auto _ : state) {
    // Goes through the twelve categories in turn, so successive iterations never set the same
    // filter twice in a row.
    t.applyFilter(Filter::equals(QStringLiteral("类别1"), categories()[i++ % categories().size()]));
    benchmark::DoNotOptimize(t.recordCount());
  }
  // Checked once after the loop, for the last filter set: 3,000 / 12 = 250 rows whichever category
  // that was.
  if (t.recordCount() != foodRows / int(categories().size())) state.SkipWithError("wrong row count");
}
BENCHMARK(BM_FilterFoodsByCategory)->Unit(benchmark::kMillisecond);

void BM_FilterAndReadFoodsByCategory(benchmark::State& state) {
  const QString folder = foodFolder();
  Table t;
  t.bind(folder, QStringLiteral("SWCF"));
  t.open();
  int i = 0;
  for (auto _ : state) {
    t.applyFilter(Filter::equals(QStringLiteral("类别1"), categories()[i++ % categories().size()]));
    double sum = 0;
    // Visits just the rows the filter lets through, 250 per category, and looks the field up by
    // name on each of them.
    for (t.first(); !t.eof(); t.next()) sum += t.field(QStringLiteral("Y30")).asFloat();
    benchmark::DoNotOptimize(sum);
  }
}
BENCHMARK(BM_FilterAndReadFoodsByCategory)->Unit(benchmark::kMillisecond);

}  // namespace

int main(int argc, char** argv) {
  QCoreApplication app(argc, argv);
  benchmark::Initialize(&argc, argv);
  RatioReporter reporter;
  benchmark::RunSpecifiedBenchmarks(&reporter);
  // The engine run is named first and its raw counterpart second, here and in the calls below. The
  // names must match the registered functions.
  reporter.printTimeRatio("engine scan, every field", "BM_OpenAndScanFoodTable", "BM_RawOpenAndScanFoodTable");
  reporter.printTimeRatio("engine scan, two fields", "BM_OpenAndScanTwoFields", "BM_RawOpenAndScanTwoFields");
  reporter.printTimeRatio("engine append of 1,000 rows in a batch", "BM_AppendDayRowsInBatch",
                          "BM_RawAppendDayRows");
  // Sets single commits against raw SQLite in one transaction, so the ratio includes the price of
  // committing per row. The next call compares against raw single commits and leaves the engine's
  // own share.
  reporter.printTimeRatio("engine append of 1,000 rows, one transaction each", "BM_AppendDayRows",
                          "BM_RawAppendDayRows");
  reporter.printTimeRatio("engine append of 1,000 rows, one transaction each, against raw SQLite the same way",
                          "BM_AppendDayRows", "BM_RawAppendDayRowsEachCommitted");
  benchmark::Shutdown();
  return 0;
}
