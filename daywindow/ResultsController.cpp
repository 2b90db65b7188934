/*
 * Drives the results area on behalf of the rest of the program and answers what the area asks of
 * the window. Commands are handed on to the area, while the area's questions go the other way, to
 * the meal side, the window's views or the workspace. The area's own requests, a dragged splitter
 * and calls from outside all write the one remembered height, which can then be applied again
 * after a show.
 */
#include "daywindow/ResultsController.h"

#include "core/evaluation/ShownTexts.h"
#include "core/context/AppContext.h"
#include "core/context/FlagGuard.h"
#include "core/calc/DayTotals.h"
#include "core/settings/Settings.h"
#include "core/workspace/Workspace.h"
#include "daywindow/MealArea.h"
#include "daywindow/results/ResultsCaptions.h"

#include <QSignalBlocker>
#include <QSplitter>
#include <QStackedWidget>
#include <QTabBar>
#include <QToolButton>

#include <algorithm>

ResultsController::ResultsController(zelk::Workspace& workspace, zelk::Prompter& prompter,
                                     const zelk::MainWindowView& views, results::ResultsArea* area,
                                     MealArea* meals, QSplitter* splitter)
    : workspace_(workspace),
      prompter_(prompter),
      views_(views),
      area_(area),
      meals_(meals),
      splitter_(splitter) {
  connect(area_, &results::ResultsArea::wantedHeightChanged, this, [this](int height) {
    topHeight_ = height;
    applySplitterHeight(height);
  });
  // A drag has already sized the panes, so the height is only remembered and handed to the area.
  // QSplitter::setSizes() does not emit splitterMoved, so applying a height does not come back
  // here.
  connect(splitter_, &QSplitter::splitterMoved, this, [this] {
    const QList<int> sizes = splitter_->sizes();
    if (sizes.isEmpty()) return;
    topHeight_ = sizes.first();
    area_->resizeTopArea(topHeight_);
  });
}

// Off the summary tab nothing is counted. On it the count is passed as a callback, and running
// that can also put up a message.
int ResultsController::days() {
  if (!workspace_.context().onSummaryTab()) return 1;
  return calc::summaryDivisor(zelk::ReadWorkspaceWorks(workspace_.context(), 7),
                              [this] { return countDaysWithData(); });
}

void ResultsController::showResultsPage(int page) {
  if (page < 0 || page >= area_->notebook()->count()) return;
  area_->notebook()->setCurrentIndex(page);
  // Unblocked, the tab bar would announce this change like a user's click. The notebook may have
  // more pages than there are tabs: with two tabs, page 4 is shown and the selected tab stays as
  // it was.
  const QSignalBlocker block(area_->tabSet());
  if (page < area_->tabSet()->count()) area_->tabSet()->setCurrentIndex(page);
}

// Pages other than these two are ignored.
void ResultsController::showResultsSubPage(int page, int subPage) {
  if (page == evaluation::PercentPageIndex)
    area_->percentPage()->setSubPage(subPage);
  else if (page == evaluation::PagodaPageIndex)
    area_->pagodaPage()->setSubPage(subPage);
}

void ResultsController::resetResultsPages() {
  showResultsPage(0);
  area_->resetSubPages();
}

void ResultsController::clearResultPanels() { area_->ClearResultPanels(); }

void ResultsController::clearCharts() { area_->ClearCharts(); }

void ResultsController::refreshResults(int days) { area_->RefreshResults(days, 0); }

void ResultsController::showWholeDay(int refreshFlag) { area_->ShowWholeDay(refreshFlag); }

// The area words its titles from the current tab of the run's context.
void ResultsController::setPageTitles(int, bool) { area_->SetPageTitles(); }

void ResultsController::zoomResults(bool enlarge) {
  area_->ZoomResults(enlarge ? QStringLiteral("in") : QStringLiteral("out"));
}

bool ResultsController::resultsEnlarged() const { return area_->enlarged(); }

void ResultsController::setResultsAreaHeight(int height) {
  topHeight_ = height;
  applySplitterHeight(height);
}

// With 600 in total and 290 asked, the panes get 290 and 310. A splitter of 200 gets 290 and 1,
// one not yet laid out (0) gets 290 twice, and QSplitter scales such sizes to the room it has. The
// remembered height is not reduced.
void ResultsController::applySplitterHeight(int height) {
  const int total = splitter_->height();
  if (total <= height) {
    splitter_->setSizes({height, std::max(1, total > 0 ? total - height : height)});
    return;
  }
  splitter_->setSizes({height, total - height});
}

// ---- results::ResultsHost ---------------------------------------------------------

QString ResultsController::tabCaption(int tab, bool labelMode) const {
  return zelk::TabCaption(labelMode, tab);
}

bool ResultsController::allFoodsPressed() const { return meals_->categoryButton(0)->isChecked(); }

// Extra meals count from 1 but the array from 0, so element 0 is meal 1.
std::array<bool, 3> ResultsController::extraMealsShown() const {
  return {meals_->extraMealShown(1), meals_->extraMealShown(2), meals_->extraMealShown(3)};
}

void ResultsController::showCategoryWeights(const evaluation::CategoryWeights& weights) {
  meals_->setCategoryWeights(
      weights.weightUnit ? evaluation::WeightUnitCaption(*weights.weightUnit) : QString(),
      weights.allFoodsText, weights.categoryText);
}

void ResultsController::focusEntryGrid() { views_.grids().focusEntryGrid(); }

void ResultsController::collectDayCategories() { views_.meals().collectDayCategories(); }

// The value is returned whatever the outcome shown.
int ResultsController::countDaysWithData() {
  const zelk::Result<int> counted = workspace_.CountDaysWithData();
  prompter_.show(counted.outcome());
  return counted.value();
}
