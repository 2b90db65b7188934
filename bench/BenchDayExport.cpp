// The export and import of a 60-row day in the ingredient-list layout: the
// sheet laid out from the day's rows and written as .xlsx with its looks,
// then read back and checked as the import reads it.
#include "core/dayexport/DayImport.h"
#include "core/dayexport/DaySheets.h"
#include "platform/workbook/WorkbookReader.h"
#include "reports/DayWorkbook.h"

#include <QCoreApplication>
#include <QTemporaryDir>
#include <benchmark/benchmark.h>

namespace {

using namespace dayexport;

// Makes up a day by formula, with no random values, and sends it through the layout and the
// workbook writer to a scratch file. The export benchmark times that whole path, including the
// building of the input, while the import benchmark writes the file once and times only reading
// and parsing it. Both go through exportDay(), so the import reads just what the export produces.
DayLayoutInput input() {
  DayLayoutInput in;
  in.tabCaption = QStringLiteral(" 周日");
  in.weightUnitName = QStringLiteral("g");
  in.foodColumnTitles << QStringLiteral("食物名称") << QStringLiteral("用量(g)");
  for (int k = nutrients::Energy; k <= nutrients::SoyIsoflavones; ++k)
    in.foodColumnTitles << nutrients::name(k);
  // Water is added after the range, which makes it the last column.
  in.foodColumnTitles << nutrients::name(nutrients::Water);
  // Answers every key with the same text, so no real evaluation is timed.
  in.evaluation.panel = [](const QString&) { return QStringLiteral("12.5"); };
  in.evaluation.mealEnergyShown = true;
  in.evaluation.foodGroupsShown = true;
  return in;
}

std::vector<ExportFood> day() {
  const QStringList meals{QStringLiteral("早餐"), QStringLiteral("午餐"), QStringLiteral("晚餐")};
  std::vector<ExportFood> foods;
  for (int i = 0; i < 60; ++i) {
    ExportFood f;
    f.name = QStringLiteral("食物%1").arg(i + 1);
    f.amount = 10 + i * 2.5;
    // Rows 0-19, 20-39 and 40-59 get one meal each, already grouped. A 61st row would give 60 / 20
    // = 3, past the end of the list.
    f.meal = meals[i / 20];
    for (int k = 0; k < nutrients::kCount; ++k) f.values[size_t(k)] = (i + 1) * (k + 1) * 0.37;
    foods.push_back(f);
  }
  return foods;
}

bool exportDay(const QString& path) {
  std::array<double, nutrients::kCount> totals{};
  // Invented totals, not the sums of the rows: index 2 gets 246.912.
  for (int k = 0; k < nutrients::kCount; ++k) totals[size_t(k)] = k * 123.456;
  return reports::SaveDayWorkbook({IngredientListSheet(input(), day(), totals)}, path).ok();
}

void DayExport60Rows(benchmark::State& state) {
  QTemporaryDir dir;
  const QString path = dir.filePath(QStringLiteral("day.xlsx"));
  for (auto _ : state)
    if (!exportDay(path)) state.SkipWithError("workbook not written");
}
BENCHMARK(DayExport60Rows)->Unit(benchmark::kMillisecond);

void DayImport60Rows(benchmark::State& state) {
  QTemporaryDir dir;
  const QString path = dir.filePath(QStringLiteral("day.xlsx"));
  if (!exportDay(path)) {
    state.SkipWithError("workbook not written");
    return;
  }
  for (auto _ : state) {
    // A new reader for each iteration, so opening the file is measured every time.
    workbook::WorkbookReader reader;
    if (!reader.open(path)) state.SkipWithError("workbook not read");
    const auto sheet = reader.readActiveSheet();
    if (!sheet) {
      state.SkipWithError("sheet not read");
      // Leaves the loop because the parsing below dereferences sheet.
      break;
    }
    const auto parsed =
        ParseDaySheet([&](int r, int c) { return sheet->text(r, c); }, sheet->lastRow());
    // ok() is tested first, as value() is meant for a successful parse; 60 must follow the row
    // count in day().
    if (!parsed.ok() || parsed.value().foods.size() != 60) state.SkipWithError("day not read");
    benchmark::DoNotOptimize(parsed);
  }
}
BENCHMARK(DayImport60Rows)->Unit(benchmark::kMillisecond);

}  // namespace

int main(int argc, char** argv) {
  QCoreApplication app(argc, argv);
  benchmark::Initialize(&argc, argv);
  benchmark::RunSpecifiedBenchmarks();
  benchmark::Shutdown();
  return 0;
}
