#pragma once
// What the workspace and the main window's lifecycle ask of the day record
// window's widgets: binding the grids, the meal and mode buttons, the
// results area, the menus, the embedded entry windows and the window frame.
// The main window implements them region by region; every default does
// nothing, so the logic and its tests run without widgets.
#include <QRect>
#include <QSize>
#include <QString>
#include <array>

namespace zelk {

// One extra-meal switch beside breakfast (1), lunch (2) or supper (3).
struct ExtraMealSwitch {
  int meal = 1;
  bool shown = false;   // the extra meal's button is shown
  int panelWidth = 0;   // width of the main meal's energy panel; 0 leaves it
  QString caption;      // "－" / "＋"; empty leaves it
  QString hint;
};

class MainWindowView {
 public:
  virtual ~MainWindowView() = default;

  // ---- day grids and tabs ----------------------------------------------------
  // The dish grid DBGrid_M and the food grid DBGrid1 on the current-day pair
  // (DataSource_MCY0 / DataSource_CY0) or on the summary pair.
  virtual void bindGridsToDay() {}
  virtual void bindGridsToSummary() {}
  // Columns 0 and 1 of the food grid; editable also gives column 0 its
  // ellipsis button.
  virtual void setFoodNameColumnsEditable(bool editable) { (void)editable; }
  // Shows the tab without running the tab change.
  virtual void selectTab(int tab) { (void)tab; }
  // The dish grid in recipe mode, else the food grid, on column 0 editing.
  virtual void focusEntryGrid() {}
  // Focuses the entry grid once, shortly after the first show.
  virtual void startFocusTimer() {}

  // ---- meals, views and work modes -----------------------------------------
  virtual void pressWholeDayButton() {}
  // Selects the meal view (the whole day for "全日") and refreshes the results.
  virtual void selectMeal(const QString& meal) { (void)meal; }
  virtual void setRecipeMode() {}
  virtual void setIngredientListMode() {}
  // The work mode stored in the context's workMode at creation.
  virtual void initWorkMode() {}
  // The work mode in force, again (after a tab change).
  virtual void applyWorkMode() {}
  virtual void showEntryControls(bool visible) { (void)visible; }
  // Fills the day's categories and the category buttons.
  virtual void collectDayCategories() {}
  virtual void restoreExtraMealButtons() {}
  virtual void setExtraMealSwitch(const ExtraMealSwitch& s) { (void)s; }
  virtual void layoutExtraMealButtons() {}
  virtual void layoutSideButtons() {}
  // One tab "产品名称", no category page, two results tabs.
  virtual void applyLabelModeLayout() {}

  // ---- results area --------------------------------------------------------
  // Results tab 0, the first sub-pages, the scroll boxes at their start.
  virtual void resetResultsPages() {}
  virtual void clearResultPanels() {}
  virtual void clearCharts() {}
  virtual void showResultsPage(int page) { (void)page; }
  // Recomputes the visible results page with the days divisor.
  virtual void refreshResults(int days) { (void)days; }
  // Whole-day view of the current tab with its results.
  virtual void showWholeDay(int refreshFlag) { (void)refreshFlag; }
  virtual void setPageTitles(const std::array<QString, 6>& titles) { (void)titles; }
  // Lays the results area out enlarged or reduced.
  virtual void zoomResults(bool enlarge) { (void)enlarge; }
  virtual bool resultsEnlarged() const { return false; }
  virtual int resultsAreaHeight() const { return 0; }
  virtual void setResultsAreaHeight(int height) { (void)height; }

  // ---- menus ---------------------------------------------------------------
  virtual void enableSaveMenus(bool enabled) { (void)enabled; }

  // ---- embedded entry windows ----------------------------------------------
  virtual bool anyEntryWindowOpen() const { return false; }
  virtual void closeEntryWindows() {}

  // ---- the window ----------------------------------------------------------
  virtual QSize screenSize() const { return {1024, 768}; }
  virtual void setWindowSize(int width, int height) { (void)width; (void)height; }
  virtual QRect windowGeometry() const { return {}; }
  virtual void setWindowGeometry(const QRect& geometry) { (void)geometry; }
  virtual void centerOnDesktop() {}
  // The one-shot timer that starts the update check.
  virtual void setUpdateTimer(bool on) { (void)on; }
  // Closes the window (the close sequence runs).
  virtual void closeWindow() {}
};

}  // namespace zelk
