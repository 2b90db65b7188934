#pragma once
// The results area of the day record window as the logic drives it. Every
// default does nothing.

namespace zelk {

class ResultsView {
 public:
  virtual ~ResultsView() = default;

  // Results tab 0, the first sub-pages, the scroll boxes at their start.
  virtual void resetResultsPages() {}
  virtual void clearResultPanels() {}
  virtual void clearCharts() {}
  virtual void showResultsPage(int page) { (void)page; }
  // Recomputes the visible results page with the days divisor.
  virtual void refreshResults(int days) { (void)days; }
  // Whole-day view of the current tab with its results.
  virtual void showWholeDay(int refreshFlag) { (void)refreshFlag; }
  // The results pages' titles for day tab `tab` (7 the summary).
  virtual void setPageTitles(int tab, bool labelMode) {
    (void)tab;
    (void)labelMode;
  }
  // Lays the results area out enlarged or reduced.
  virtual void zoomResults(bool enlarge) { (void)enlarge; }
  virtual bool resultsEnlarged() const { return false; }
  virtual int resultsAreaHeight() const { return 0; }
  virtual void setResultsAreaHeight(int height) { (void)height; }
};

}  // namespace zelk
