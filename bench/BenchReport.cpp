// A day's intake list printed to PDF: A4 landscape, a title, the column
// header of 13 columns, 60 food rows with a meal separator where the meal
// changes, the summary and a centred signature footer; each iteration lays
// the report out, paints it and writes the PDF with its fonts embedded.
#include "platform/report/Report.h"
#include "reports/DayReports.h"

#include <QApplication>
#include <QTemporaryDir>
#include <benchmark/benchmark.h>

#include <cmath>

namespace {

using report::Band;
using report::BandKind;
using report::PrintContext;

// The first thirteen names are the printed columns, and the loops that stop at 13 rely on that
// order. The last, 餐别, gets no column and is read by the detail band to find where the meal
// changes.
const QStringList kFields{QStringLiteral("Name"), QStringLiteral("用量"), QStringLiteral("y02"),
                          QStringLiteral("y03"),  QStringLiteral("y04"),  QStringLiteral("y05"),
                          QStringLiteral("y08"),  QStringLiteral("y12"),  QStringLiteral("y13"),
                          QStringLiteral("y16"),  QStringLiteral("y20"),  QStringLiteral("y26"),
                          QStringLiteral("y28"),  QStringLiteral("餐别")};

// Cells must be added in the order of kFields: name, amount, eleven numbers for k = 2 to 12, then
// the meal, fourteen in all.
report::RowsData sixtyRows() {
  report::RowsData rows(kFields);
  const QStringList meals{QStringLiteral("早餐"), QStringLiteral("午餐"), QStringLiteral("晚餐")};
  for (int i = 0; i < 60; ++i) {
    QStringList row{QStringLiteral("食物%1").arg(i + 1), QString::number(50 + i)};
    for (int k = 2; k < 13; ++k) row << QString::number((i + 1) * k * 0.37, 'f', 2);
    // Twenty rows per meal: rows 0 to 19 take index 0 and rows 40 to 59 index 2. More than 60 rows
    // would run past the three meals.
    row << meals[i / 20];
    rows.addRow(row);
  }
  return rows;
}

// The report keeps the address of rows, and the detail handler holds rows by reference and the
// remembered pointer, so both must outlive r.
void buildIntakeList(report::Report& r, const report::RowsData& rows, QString* remembered) {
  r.setPageSetup(report::PageSetup::a4(QPageLayout::Landscape, QMarginsF(10, 10, 5, 10)));
  Band& title = r.band(BandKind::Title);
  title.setHeight(8);
  title.setFont({QStringLiteral("宋体"), 12, true});
  title.addLabel(QStringLiteral("QRLabel1"), 0, 1, QStringLiteral(" 周日营养素摄入量"));
  title.addLabel(QStringLiteral("QRLabel2"), 120, 1, QStringLiteral("文件名：周日"));
  title.addLabel(QStringLiteral("QRLabel47"), 200, 1, QStringLiteral("用餐日期：2024年3月5日"));
  Band& header = r.band(BandKind::ColumnHeader);
  header.setHeight(10);
  for (int c = 0; c < 13; ++c)
    header.addLabel(QStringLiteral("h%1").arg(c), 2 + c * 21, 2, kFields[c]);
  header.addRule(QStringLiteral("top"), 0, 0, header.width());
  header.addRule(QStringLiteral("bottom"), 0, 9.5, header.width());
  Band& detail = r.band(BandKind::Detail);
  detail.setHeight(5.3);
  report::Label& separator = detail.addLabel(QStringLiteral("QRLabel57"), 0, 0);
  separator.setColor(Qt::gray);
  for (int c = 0; c < 13; ++c) {
    // The label carries the field's name, which is how the before-print handler finds it again.
    // Columns start 21 apart and are 20 wide, so the last runs from 254 to 274.
    report::Label& l = detail.addLabel(kFields[c], 2 + c * 21, 0.5);
    l.setField(kFields[c]);
    l.setWidth(20);
  }
  // Decides for each row whether the separator is shown, by comparing its meal with the one left
  // in *remembered by the row before. Height, text and label positions are set in both cases,
  // because the band and its labels are reused and would otherwise keep the separator's layout on
  // the next row.
  detail.setBeforePrint([&rows, remembered](Band& band, const PrintContext& context) {
    const QString meal = rows.text(context.row, QStringLiteral("餐别"));
    const bool change = meal != *remembered;
    band.setHeight(change ? 8.5 : 5.3);
    band.label(QStringLiteral("QRLabel57"))->setText(change ? QString(158, QLatin1Char('-')) : QString());
    for (int c = 0; c < 13; ++c) band.label(kFields[c])->setY(change ? 4 : 0.5);
    *remembered = meal;
  });
  Band& summary = r.band(BandKind::Summary);
  summary.setHeight(30);
  summary.addLabel(QStringLiteral("QRLabel21"), 2, 2, QStringLiteral("营养素汇总"));
  // Starts at column 2, under the first nutrient, since the caption takes the place of the name
  // and amount; the first total is 2 * 123.4 = 246.8 at x = 44.
  for (int c = 2; c < 13; ++c)
    summary.addLabel(QStringLiteral("s%1").arg(c), 2 + c * 21, 2, QString::number(c * 123.4));
  Band& footer = r.band(BandKind::PageFooter);
  footer.setHeight(6);
  report::Label& signature = footer.addLabel(QStringLiteral("QRLabel_QM"), 0, 1, QStringLiteral("营养配餐中心"));
  // The centring below needs a width that follows the text.
  signature.setAutoSize(true);
  footer.setBeforePrint([](Band& band, const PrintContext&) {
    report::Label* l = band.label(QStringLiteral("QRLabel_QM"));
    l->setX(std::round(band.width() / 2 - l->width() / 2));
  });
  r.setData(&rows);
}

void IntakeListToPdf(benchmark::State& state) {
  QTemporaryDir dir;
  // rows and remembered are declared before the report that refers to them, so they are destroyed
  // after it.
  const report::RowsData rows = sixtyRows();
  QString remembered;
  report::Report r;
  buildIntakeList(r, rows, &remembered);
  const QString path = dir.filePath(QStringLiteral("intake.pdf"));
  for (auto _ : state) {
    // The first row's meal, so that no separator precedes row 0 and the changes fall at rows 20
    // and 40. A finished pass leaves 晚餐 here, which would give the next iteration an extra
    // separator.
    remembered = QStringLiteral("早餐");
    if (!r.exportPdf(path)) state.SkipWithError("PDF not written");
  }
}
BENCHMARK(IntakeListToPdf)->Unit(benchmark::kMillisecond);

// The program's own intake list (Form_PrintAA) of a 60-row day, laid out
// once and printed to PDF in every iteration as a print does.
void DayIntakeListToPdf(benchmark::State& state) {
  QTemporaryDir dir;
  reports::IntakeListInput in;
  in.header = {QStringLiteral(" 周日营养素摄入量"), QStringLiteral("Data_20261216"),
               QStringLiteral("2026年12月16日"), QStringLiteral("营养配餐中心")};
  in.energyUnitHeader = QStringLiteral("(Kcal)");
  const QStringList meals{QStringLiteral("早餐"), QStringLiteral("午餐"), QStringLiteral("晚餐")};
  for (int i = 0; i < 60; ++i) {
    zelk::printing::IntakeListRow row;
    row.meal = meals[i / 20];
    row.cells[0] = QStringLiteral("食物%1").arg(i + 1);
    row.cells[1] = QString::number(50 + i);
    for (int k = 2; k < zelk::printing::kIntakeColumns; ++k)
      row.cells[size_t(k)] = QString::number((i + 1) * k * 0.37, 'f', 2);
    in.rows.push_back(row);
  }
  in.summary.caption = QStringLiteral("营养素汇总");
  for (int k = 0; k < 11; ++k) in.summary.totals[size_t(k)] = QString::number(k * 123.4);
  // Built before the loop, so the timing covers the export and not the making of the report.
  auto doc = reports::MakeIntakeList(in);
  const QString path = dir.filePath(QStringLiteral("day.pdf"));
  for (auto _ : state)
    if (!doc->report.exportPdf(path)) state.SkipWithError("PDF not written");
}
BENCHMARK(DayIntakeListToPdf)->Unit(benchmark::kMillisecond);

}  // namespace

int main(int argc, char** argv) {
  // Must come before the QApplication, which picks its platform plugin when constructed; offscreen
  // needs no display.
  qputenv("QT_QPA_PLATFORM", "offscreen");
  QApplication app(argc, argv);
  benchmark::Initialize(&argc, argv);
  benchmark::RunSpecifiedBenchmarks();
  benchmark::Shutdown();
  return 0;
}
