// The ingredient-list sheet of a day of 60, 600 and 6,000 food rows: the
// header row, meal header rows coloured and bold, food rows of 40 columns,
// the total row, the column widths; written as .xlsx, then read back as the
// import reads it (its active sheet, parsed into meals and foods).
//
// The import's bound, measured in the same run: inflating every member of
// the same file. At the end the ratio of each size to its bound and the
// growth of each tenfold step are printed, by the wall clock and by CPU time.
#include "core/dayexport/DayImport.h"
#include "platform/workbook/WorkbookReader.h"
#include "platform/workbook/WorkbookWriter.h"
#include "RatioReporter.h"

#include <QCoreApplication>
#include <QFile>
#include <QTemporaryDir>
#include <benchmark/benchmark.h>
#include <unzip.h>

#include <algorithm>
#include <cstdio>
#include <string>

namespace {

using workbook::CellFormat;
using workbook::CellRange;

bool writeDay(const QString& path, int foods = 60) {
  workbook::WorkbookWriter book;
  workbook::Worksheet* sheet = book.addSheet(QStringLiteral("全日营养及评价"));
  for (int c = 1; c <= 40; ++c) sheet->setString(1, c, QStringLiteral("列%1(mg)").arg(c));
  sheet->format(CellRange::rowSpan(1, 1, 40), CellFormat().setBold());
  const QStringList meals{QStringLiteral("早餐"), QStringLiteral("午餐"), QStringLiteral("晚餐")};
  int row = 3;
  const int perMeal = std::max(1, foods / 3);
  for (int i = 0; i < foods; ++i) {
    if (i % perMeal == 0 && i / perMeal < 3) {
      sheet->setString(row, 1, QStringLiteral("  ") + meals[i / perMeal]);
      sheet->format(CellRange::rowSpan(row, 1, 39),
                    CellFormat().setBold().setFill(QColor(250, 253, 213)));
      ++row;
    }
    sheet->setString(row, 1, QStringLiteral("食物%1").arg(i + 1));
    for (int c = 2; c <= 40; ++c) sheet->setText(row, c, QString::number((i + 1) * c * 0.37, 'f', 2));
    ++row;
  }
  sheet->setString(row, 1, QStringLiteral("  总摄入量："));
  for (int c = 3; c <= 39; ++c) sheet->setText(row, c, QString::number(c * 12.5, 'f', 1));
  sheet->format(CellRange::rowSpan(row, 1, 39), CellFormat().setBold().setFill(QColor(254, 233, 135)));
  sheet->setColumnWidth(1, 22);
  sheet->setColumnWidth(2, 40, 10);
  return book.save(path);
}

void DayWorkbookWrite(benchmark::State& state) {
  QTemporaryDir dir;
  const QString path = dir.filePath(QStringLiteral("day.xlsx"));
  for (auto _ : state)
    if (!writeDay(path)) state.SkipWithError("workbook not written");
}
BENCHMARK(DayWorkbookWrite)->Unit(benchmark::kMillisecond);

// Every member of a zip file inflated; false when one cannot be.
bool inflateAll(const QString& path) {
  unzFile zip = unzOpen64(QFile::encodeName(path).constData());
  if (!zip) return false;
  static char buffer[65536];
  bool ok = unzGoToFirstFile(zip) == UNZ_OK;
  while (ok) {
    ok = unzOpenCurrentFile(zip) == UNZ_OK;
    int n = 0;
    while (ok && (n = unzReadCurrentFile(zip, buffer, sizeof buffer)) > 0) benchmark::DoNotOptimize(buffer[0]);
    ok = ok && n == 0 && unzCloseCurrentFile(zip) == UNZ_OK;
    const int next = unzGoToNextFile(zip);
    if (next == UNZ_END_OF_LIST_OF_FILE) break;
    ok = ok && next == UNZ_OK;
  }
  unzClose(zip);
  return ok;
}

void DayWorkbookRead(benchmark::State& state) {
  QTemporaryDir dir;
  const QString path = dir.filePath(QStringLiteral("day.xlsx"));
  if (!writeDay(path, int(state.range(0)))) {
    state.SkipWithError("workbook not written");
    return;
  }
  for (auto _ : state) {
    workbook::WorkbookReader reader;
    if (!reader.open(path)) state.SkipWithError("workbook not read");
    const auto sheet = reader.readActiveSheet();
    if (!sheet || sheet->text(4, 1) != QStringLiteral("食物1")) state.SkipWithError("sheet not read");
    const auto day = dayexport::ParseDaySheet([&](int r, int c) { return sheet->text(r, c); }, sheet->lastRow());
    if (!day || int(day.value().foods.size()) != state.range(0)) state.SkipWithError("sheet not parsed");
    benchmark::DoNotOptimize(day);
  }
}
BENCHMARK(DayWorkbookRead)->Arg(60)->Arg(600)->Arg(6000)->Unit(benchmark::kMillisecond);

void DayWorkbookInflate(benchmark::State& state) {
  QTemporaryDir dir;
  const QString path = dir.filePath(QStringLiteral("day.xlsx"));
  if (!writeDay(path, int(state.range(0)))) {
    state.SkipWithError("workbook not written");
    return;
  }
  for (auto _ : state)
    if (!inflateAll(path)) state.SkipWithError("members not inflated");
}
BENCHMARK(DayWorkbookInflate)->Arg(60)->Arg(600)->Arg(6000)->Unit(benchmark::kMillisecond);

}  // namespace

int main(int argc, char** argv) {
  QCoreApplication app(argc, argv);
  benchmark::Initialize(&argc, argv);
  RatioReporter reporter;
  benchmark::RunSpecifiedBenchmarks(&reporter);
  for (const char* series : {"DayWorkbookRead", "DayWorkbookInflate"})
    reporter.printGrowth(series, {"60", "600", "6000"});
  for (const char* rows : {"60", "600", "6000"}) {
    const std::string read = std::string("DayWorkbookRead/") + rows, inflate = std::string("DayWorkbookInflate/") + rows;
    reporter.printTimeRatio("workbook import against inflating its members", read, inflate);
    // The same by CPU time, which a busy machine stretches less.
    const double cpuRead = reporter.seconds(read, true), cpuInflate = reporter.seconds(inflate, true);
    if (cpuRead > 0 && cpuInflate > 0)
      std::printf("workbook import against inflating its members: %s / %s CPU time ratio %.2fx\n", read.c_str(),
                  inflate.c_str(), cpuRead / cpuInflate);
  }
  benchmark::Shutdown();
  return 0;
}
