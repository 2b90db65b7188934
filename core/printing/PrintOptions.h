#pragma once
// The print options window without its widgets: which of the four day
// reports is printed or previewed, the meal date of their headers, and what
// each choice asks of the day window's results area (switch to the matching
// page, recompute it for the current tab, save its chart for the chart
// reports). Before a report is made the checked choice's preparation runs
// again, so a report always shows the current tab's figures and chart.
#include "core/basedata/Folders.h"
#include "core/printing/ReportFacts.h"
#include "core/routines/Outcome.h"

#include <QString>

namespace zelk {
struct AppContext;
class DayTables;
class MainWindowView;
}

namespace zelk::printing {

enum class PrintChoice { IntakeList = 1, ReferencePercent = 2, FoodSources = 3, FoodGroups = 4 };
enum class PrintKind { Print, Preview };

inline const QString kNothingToPrint = QStringLiteral("没有数据可打印");
inline const QString kNothingToPreview = QStringLiteral("没有数据可预览");
// The picture of the current results page that the chart reports print: the
// results area saves it, the print options window loads it.
inline const QString kChartFile = folders::kTemp + QStringLiteral("Chart.bmp");
inline const QString kChartNotSaved =
    QStringLiteral("无法保存图表文件 ") + kChartFile + QStringLiteral("，不能打印此项目。");

DayReport ReportOf(PrintChoice choice);

class PrintOptions {
 public:
  PrintOptions(DayTables& day, const AppContext& ctx, const MainWindowView& views);

  // The print or preview item of the day window: the whole-day view of
  // the current tab; an empty day is refused. Keeps the results area's
  // height for the close.
  Outcome open(PrintKind kind);
  PrintKind kind() const { return kind_; }

  // The window is activated: the food-source and food-group choices are
  // offered unless the reference intakes follow method 3; the reference
  // panels are refreshed and the intake page prepared.
  Outcome activate();
  bool sourceChoicesOffered() const { return sourceChoicesOffered_; }

  PrintChoice choice() const { return choice_; }
  // A click on a choice: checks it and runs its preparation.
  Outcome choose(PrintChoice choice);
  // Runs the checked choice's preparation again for the current tab, as a
  // print or preview does before its report reads the model.
  Outcome prepareReport();
  // The rows of the intake list: the current tab's foods.
  Result<std::vector<IntakeListRow>> intakeListRows() const;
  // The figures the results area shows, which the reports print; null
  // without an area.
  const evaluation::ResultsModel* shownResults() const;

  // Title_Name and Title_Date of the report headers.
  QString titleName() const;
  QString titleDate() const { return date_; }
  const QString& date() const { return date_; }
  void setDate(const QString& text) { date_ = text; }

  // The close by any path: the results area's zoom and height as they were
  // before the window opened, and the whole-day view of the tab again.
  void close();
  bool isOpen() const { return open_; }

 private:
  void prepareIntakePage();
  void bindIntakeReport();
  Outcome runChoice(PrintChoice choice);
  Outcome saveChart();

  DayTables& day_;
  const AppContext& ctx_;
  const MainWindowView& views_;
  PrintKind kind_ = PrintKind::Print;
  PrintChoice choice_ = PrintChoice::IntakeList;
  QString date_;
  bool sourceChoicesOffered_ = true;
  bool open_ = false;
  int storedHeight_ = 0;
  bool storedEnlarged_ = false;
};

}  // namespace zelk::printing
