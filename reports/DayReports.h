#pragma once
// The four day reports laid out on the banded report layer: the intake list
// (the day's food rows with meal separators and the results page's totals
// and energy shares), and the three chart reports (the chart saved by the
// print options window above the values of its page). They print what they
// are given; core/printing gathers it.
#include "core/printing/ReportFacts.h"
#include "core/routines/Outcome.h"
#include "platform/report/ReportData.h"
#include "platform/report/Report.h"

#include <QImage>
#include <QString>
#include <array>
#include <memory>
#include <optional>
#include <vector>

namespace reports {

// What every day report prints in its title and footer bands.
struct ReportHeader {
  QString title;      // QRLabel1
  QString fileName;   // Title_Name
  QString date;       // Title_Date
  QString signature;  // QRLabel_QM
};

struct IntakeListInput {
  ReportHeader header;
  QString energyUnitHeader;  // "(Kcal)"
  std::vector<zelk::printing::IntakeListRow> rows;
  zelk::printing::IntakeListSummary summary;
};

// A report with the rows and the state its hooks print from.
struct DayReportDocument {
  report::Report report;
  std::optional<report::RowsData> rows;
  QStringList meals;       // 餐别 of each row
  QString rememberedMeal;  // the meal of the row printed last
};

// Form_PrintAA: A4 landscape, margins 10 mm, 5 mm on the right.
std::unique_ptr<DayReportDocument> MakeIntakeList(IntakeListInput input);

// The chart bitmap the print options window saved (Temp_\Chart.bmp); a
// missing or unreadable file gives a failure with a plain message.
zelk::Result<QImage> LoadChartPicture(const QString& path);

// Form_PrintTX1: the percent chart and the 23 percents in five columns.
std::unique_ptr<DayReportDocument> MakePercentReport(
    const ReportHeader& header, const QImage& chart,
    const std::array<std::vector<zelk::printing::NamedValue>, 5>& columns);
// Form_PrintTX2: the food-source chart and the nine plant and animal shares.
std::unique_ptr<DayReportDocument> MakeFoodSourceReport(
    const ReportHeader& header, const QImage& chart,
    const std::array<zelk::printing::SourceValue, 9>& values);
// Form_PrintTX3: the pagoda chart and the ten groups' recommended and actual amounts.
std::unique_ptr<DayReportDocument> MakeFoodGroupReport(
    const ReportHeader& header, const QImage& chart,
    const std::array<zelk::printing::GroupValue, 10>& values);

// The report's window caption and job name.
QString ReportCaption(zelk::printing::DayReport report);

}  // namespace reports
