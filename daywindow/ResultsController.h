#pragma once
// The day record window's results area as the logic drives it: its pages,
// refreshes, zoom and height in the splitter, and what the area asks of the
// window (tab captions, the meal side's buttons, the days with data).
#include "core/routines/Prompter.h"
#include "core/workspace/MainWindowView.h"
#include "core/workspace/ResultsView.h"
#include "daywindow/results/ResultsArea.h"

#include <QObject>

class MealArea;
class QSplitter;

namespace zelk {
class Workspace;
}

class ResultsController : public QObject, public zelk::ResultsView, public results::ResultsHost {
 public:
  // Its failures are shown through `prompter`.
  ResultsController(zelk::Workspace& workspace, zelk::Prompter& prompter,
                    const zelk::MainWindowView& views, results::ResultsArea* area, MealArea* meals,
                    QSplitter* splitter);

  // The divisor of the figures: 1 for a day, the summary's day count.
  int days();
  // The splitter gives the results area its height again (after a show).
  void applyHeight() { applySplitterHeight(topHeight_); }

  // ---- zelk::ResultsView --------------------------------------------------
  void resetResultsPages() override;
  void clearResultPanels() override;
  void clearCharts() override;
  // Shows a page without recomputing (the start: the tables are not ready).
  void showResultsPage(int page) override;
  void refreshResults(int days) override;
  void showWholeDay(int refreshFlag) override;
  void setPageTitles(int tab, bool labelMode) override;
  void zoomResults(bool enlarge) override;
  bool resultsEnlarged() const override;
  int resultsAreaHeight() const override { return topHeight_; }
  void setResultsAreaHeight(int height) override;
  int resultsDays() override { return days(); }
  bool computeResultsPage(int page, int days) override {
    return area_->ShowResultsPage(page, days, 0);
  }
  void showReferenceValues() override { area_->ShowReferenceValues(); }
  void showResultsSubPage(int page, int subPage) override;
  void fillPagoda(int days) override { area_->FillPagoda(days); }
  bool saveChartPicture() override { return area_->SaveChartPicture(); }
  evaluation::ResultsModel* resultsModel() override { return &area_->model(); }

  // ---- results::ResultsHost -----------------------------------------------
  QString tabCaption(int tab, bool labelMode) const override;
  bool allFoodsPressed() const override;
  std::array<bool, 3> extraMealsShown() const override;
  void showCategoryWeights(const evaluation::CategoryWeights& weights) override;
  void focusEntryGrid() override;
  void collectDayCategories() override;
  int countDaysWithData() override;

 private:
  void applySplitterHeight(int height);

  zelk::Workspace& workspace_;
  zelk::Prompter& prompter_;
  const zelk::MainWindowView& views_;
  results::ResultsArea* area_;
  MealArea* meals_;
  QSplitter* splitter_;
  int topHeight_ = results::ResultsArea::kReducedHeight;
};
