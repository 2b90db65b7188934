#pragma once
// The file menu's workbook items of the day record window: "数据导出至 Excel "
// (Excel1) and "从 Excel 中返回数据" (Excel2, enabled in the ingredient-list
// mode by the work-mode look), and what their commands need of the window.
#include "reports/DayExcelCommands.h"

#include <QObject>
#include <functional>

class DataModule;
class DayWindowParts;
class QAction;

class ExcelMenu : public QObject, public reports::DayExcelHost {
 public:
  ExcelMenu(DayWindowParts* window, DataModule& dm);

  reports::DayExcelCommands& commands() { return commands_; }
  void Excel1Click();
  void Excel2Click();

  // The desktop's program and the completion window; a test replaces them.
  std::function<bool(const QString& path)> openFile;
  std::function<void()> completion;

  // ---- reports::DayExcelHost ----------------------------------------------
  QStringList foodColumnTitles() const override;
  QString dishNameTitle() const override;
  QString tabCaption() const override;
  std::array<bool, 3> extraMealsShown() const override;
  void showWholeDay() override;
  evaluation::ResultsContext resultsContext() override;
  evaluation::ResultsModel& resultsModel() override;
  void showFirstResultsPage() override;
  void showDayTab(int tab) override;
  void clearResultPanels() override;
  bool openWithDesktop(const QString& path) override { return openFile ? openFile(path) : false; }
  void showCompletion() override {
    if (completion) completion();
  }
  void minimise() override;
  zelk::WorkProgress* workProgress() override;

 private:
  DayWindowParts* window_;
  DataModule& dm_;
  reports::DayExcelCommands commands_;
};
