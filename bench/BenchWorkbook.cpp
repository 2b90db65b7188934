// The ingredient-list sheet of a 60-row day: the header row, meal header
// rows coloured and bold, 60 food rows of 40 columns, the total row, the
// column widths; written as .xlsx, then its active sheet read back.
#include "platform/workbook/WorkbookReader.h"
#include "platform/workbook/WorkbookWriter.h"

#include <QCoreApplication>
#include <QTemporaryDir>
#include <benchmark/benchmark.h>

namespace {

using workbook::CellFormat;
using workbook::CellRange;

bool writeDay(const QString& path) {
  workbook::WorkbookWriter book;
  workbook::Worksheet* sheet = book.addSheet(QStringLiteral("全日营养及评价"));
  for (int c = 1; c <= 40; ++c) sheet->setString(1, c, QStringLiteral("列%1(mg)").arg(c));
  sheet->format(CellRange::rowSpan(1, 1, 40), CellFormat().setBold());
  const QStringList meals{QStringLiteral("早餐"), QStringLiteral("午餐"), QStringLiteral("晚餐")};
  int row = 3;
  for (int i = 0; i < 60; ++i) {
    if (i % 20 == 0) {
      sheet->setString(row, 1, QStringLiteral("  ") + meals[i / 20]);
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

void DayWorkbookRead(benchmark::State& state) {
  QTemporaryDir dir;
  const QString path = dir.filePath(QStringLiteral("day.xlsx"));
  if (!writeDay(path)) {
    state.SkipWithError("workbook not written");
    return;
  }
  for (auto _ : state) {
    workbook::WorkbookReader reader;
    if (!reader.open(path)) state.SkipWithError("workbook not read");
    const auto sheet = reader.readActiveSheet();
    if (!sheet || sheet->text(4, 1) != QStringLiteral("食物1")) state.SkipWithError("sheet not read");
    benchmark::DoNotOptimize(sheet);
  }
}
BENCHMARK(DayWorkbookRead)->Unit(benchmark::kMillisecond);

}  // namespace

int main(int argc, char** argv) {
  QCoreApplication app(argc, argv);
  benchmark::Initialize(&argc, argv);
  benchmark::RunSpecifiedBenchmarks();
  benchmark::Shutdown();
  return 0;
}
