#pragma once
// The results area of the day record window as the logic drives it. Every
// default does nothing.

namespace evaluation {
struct ResultsModel;
}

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
  // What the print options ask of the area before a report reads the model:
  // the divisor of the current tab, the figures of a page whichever page is
  // shown (false when the page refused), the reference panels, a page's
  // sub-page, the pagoda groups, and the visible chart saved as
  // Temp_\Chart.bmp (false when the page has none or it cannot be written).
  virtual int resultsDays() { return 1; }
  virtual bool computeResultsPage(int page, int days) {
    (void)page, (void)days;
    return false;
  }
  virtual void showReferenceValues() {}
  virtual void showResultsSubPage(int page, int subPage) { (void)page, (void)subPage; }
  virtual void fillPagoda(int days) { (void)days; }
  virtual bool saveChartPicture() { return false; }
  // The figures the pages show, which a report reads; none without an area.
  virtual evaluation::ResultsModel* resultsModel() { return nullptr; }
};

}  // namespace zelk
