#pragma once
// The day record window's two workbook commands: the export of the current
// day or the summary into an .xlsx workbook the desktop then opens, and the
// import of an ingredient-list sheet into the current day. What they need of
// the window comes through DayExcelHost.
#include "core/dayexport/DaySheets.h"
#include "core/evaluation/ResultsFill.h"
#include "core/routines/Outcome.h"

#include <QString>
#include <QStringList>
#include <array>

class DataModule;

namespace zelk {
class Workspace;
class WorkProgress;
}

namespace reports {

class DayExcelHost {
 public:
  virtual ~DayExcelHost() = default;
  // The food grid's 40 column titles and the dish grid's name column title,
  // as the grids show them now.
  virtual QStringList foodColumnTitles() const = 0;
  virtual QString dishNameTitle() const = 0;
  virtual QString tabCaption() const = 0;  // " 周日", "汇总"
  virtual std::array<bool, 3> extraMealsShown() const = 0;
  // Takes the focus off the controls and shows the whole day.
  virtual void showWholeDay() = 0;
  virtual evaluation::ResultsContext resultsContext() = 0;
  // The figures the results pages show.
  virtual evaluation::ResultsModel& resultsModel() = 0;
  // After the export: the whole day on results page 0.
  virtual void showFirstResultsPage() = 0;
  // Switches to a day tab (the import does not go into the summary).
  virtual void showDayTab(int tab) = 0;
  virtual void clearResultPanels() = 0;
  // Hands the saved workbook to the desktop's program for it.
  virtual bool openWithDesktop(const QString& path) = 0;
  // The completion window, modal; then the main window is minimised.
  virtual void showCompletion() = 0;
  virtual void minimise() = 0;
  // Where a long import tells how far it got (the window shows it and lets
  // its events run); null when nobody listens.
  virtual zelk::WorkProgress* workProgress() { return nullptr; }
};

class DayExcelCommands {
 public:
  DayExcelCommands(DataModule& dm, zelk::Workspace& ws, DayExcelHost& host)
      : dm_(dm), ws_(ws), host_(host) {}

  // "数据导出至 Excel ": asks where to save, writes, opens and reports.
  void exportDay();
  // "从 Excel 中返回数据": asks for the workbook and appends its day.
  void importDay();

  // The sheets of the current tab in the current work mode.
  std::vector<dayexport::DaySheet> buildSheets();
  // Writes the workbook to the path; no dialog but the failure's.
  zelk::Outcome exportTo(const QString& path);
  // The workbook's sheet is read as it is inflated and refused once it
  // holds more rows than a day could take (kImportSheetRows).
  zelk::Outcome importFrom(const QString& path);

 private:
  DataModule& dm_;
  zelk::Workspace& ws_;
  DayExcelHost& host_;
};

// The rows of a sheet the import reads at most: a day table's rows of foods
// and the rows around them (the column titles, the blank row, a header for
// each of the six meals, the total row). A sheet of more rows cannot bring a
// day the day file holds, and it is not read further.
inline constexpr int kImportSheetFrameRows = 9;

inline const QString kNothingToExportMessage = QStringLiteral("没有数据可导出。");
inline const QString kImportDialogTitle = QStringLiteral("打开Excel数据文件");
inline const QString kImportDialogFilter =
    QStringLiteral("Excel(*.xlsx);;Excel 97-2003工作簿(*.xls)");
inline const QString kExportDialogTitle = QStringLiteral("数据导出至 Excel");
inline const QString kExportDialogFilter = QStringLiteral("Excel(*.xlsx)");

}  // namespace reports
