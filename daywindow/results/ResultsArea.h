#pragma once
// The results area of the day record window (Panel_Top): the tab set
// tTabSet_Show under the notebook Notebook_SHow with its six pages, the zoom
// button, and the routines that fill, clear, switch and lay out the pages.
// The figures live in the area's results model (model()), which the reports
// and the workbook export read; the area shows them. The main window hosts
// the area, plugs its hooks() and wholeDayHooks() into the recomputation and
// answers its ResultsHost questions.
#include "core/calc/Recompute.h"
#include "core/context/AppContext.h"
#include "core/datamodule/DataModule.h"
#include "core/evaluation/ResultsFill.h"
#include "core/routines/Prompter.h"
#include "daywindow/results/ResultsPages.h"

#include <QWidget>
#include <array>

class QStackedWidget;
class QTabBar;
class QToolButton;
class DataModule;

namespace results {

// What the results area asks of the window that hosts it.
class ResultsHost {
 public:
  virtual ~ResultsHost() = default;
  // Caption of day tab 0..6 ("周日" .. "周六"); the summary's titles have
  // their own wording.
  virtual QString tabCaption(int tab, bool labelMode) const;
  // The category page's all-foods button FlatButton0 is down.
  virtual bool allFoodsPressed() const { return true; }
  // The extra-meal buttons FlatButton_JC1 .. 3 are shown.
  virtual std::array<bool, 3> extraMealsShown() const { return {false, false, false}; }
  // The total weights of the category page changed (Label18, Label_SWZL,
  // Label_FLZL).
  virtual void showCategoryWeights(const evaluation::CategoryWeights& weights) { (void)weights; }
  // The entry grid takes the focus (the dish grid in recipe mode).
  virtual void focusEntryGrid() {}
  // Rebuilds the day's category list and its buttons.
  virtual void collectDayCategories() {}
  // Days with data, for a summary whose stored day count is unusable.
  virtual int countDaysWithData() { return 0; }
};

class ResultsArea : public QWidget {
  Q_OBJECT

 public:
  static constexpr int kReducedHeight = 290;
  static constexpr int kEnlargedHeight = 350;

  // Without a host the defaults of ResultsHost apply. Its messages are
  // shown through `prompter`.
  ResultsArea(zelk::Prompter& prompter, DataModule* dm, ResultsHost* host = nullptr,
              QWidget* parent = nullptr);
  ~ResultsArea() override;
  // The host once it exists; nullptr gives the defaults again.
  void setHost(ResultsHost* host) { host_ = host ? host : &defaultHost_; }

  QTabBar* tabSet() const { return tabs_; }
  QStackedWidget* notebook() const { return notebook_; }
  // The pages are built when first shown or asked for.
  IntakeView* intakePage() const;
  PercentView* percentPage() const;
  MealEnergyView* mealEnergyPage() const;
  MacroEnergyView* macroEnergyPage() const;
  FoodSourceView* foodSourcePage() const;
  PagodaView* pagodaPage() const;
  // Page `index` has been built.
  bool pageBuilt(int index) const;
  // The percent and pagoda pages back on their numbers.
  void resetSubPages();
  // The energy rows of the built pages named in the energy unit shown.
  void showEnergyCaptions();
  int visiblePage() const;
  // The results page shown before the pagoda page was asked for.
  int lastResultsTab() const { return lastResultsTab_; }
  evaluation::ResultsModel& model() const { return model_; }

  // The recomputation's view of this area.
  calc::ResultsHooks hooks();
  calc::WholeDayHooks wholeDayHooks();

  // RefreshResults and ShowWholeDay over this area's hooks.
  void RefreshResults(int days, int checkFlag);
  int ShowWholeDay(int checkFlag);

  // The routines of the results pages (the page is the visible one).
  bool ShowResultsPage(int page, int days, int option);
  void ShowReferenceValues();
  void ClearResultPanels();
  void ClearCharts();
  void ShowResultsTab(int page);
  bool ShowPagoda(int days);
  void FillPagoda(int days);
  void SetPageTitles();
  void CenterResultsPage();
  void LayoutMealEnergyPanels();
  // "in" enlarges, "out" reduces; the page is laid out after the event
  // that asked for it.
  void ZoomResults(const QString& direction);
  bool enlarged() const { return enlarged_; }
  int wantedHeight() const { return enlarged_ ? kEnlargedHeight : kReducedHeight; }

  // Saves the chart of the visible page (percent chart, food sources or
  // pagoda) as Temp_\Chart.bmp for the chart reports; false when the page
  // has no chart or the file cannot be written.
  bool SaveChartPicture();

  // Nutrition-label mode: only "营养素摄入量" and "摄入量占参考值%".
  void setLabelMode(bool on);

  // The tab bar, the sub-page buttons of two pages, the zoom button and the
  // splitter; the component names stay as one-line entry points.
  void tTabSet_ShowClick(int index) { showTab(index); }
  void showTab(int index);
  void FlatSpeedButton3Click(int tag) { showPercentSubPage(tag); }
  void showPercentSubPage(int tag);
  void FlatSpeedButton1Click(int tag) { showPagodaSubPage(tag); }
  void showPagodaSubPage(int tag);
  void ToolbarButtonClick();
  void resizeTopArea(int newHeight);

  QSize sizeHint() const override;

 signals:
  // Panel_Top asks for this height (290 reduced, 350 enlarged).
  void wantedHeightChanged(int height);

 protected:
  void resizeEvent(QResizeEvent* event) override;

 private:
  evaluation::ResultsContext context();
  // The run the data module serves and its busy flags; without a module,
  // defaults of the area's own.
  zelk::AppContext& appContext() const { return dm_ ? dm_->context() : noContext_; }
  zelk::DataModuleFlags& moduleFlags() const { return dm_ ? dm_->flags : noFlags_; }
  // Page `index`, built on the first call.
  ResultsPage* page(int index) const;
  ResultsPage* buildPage(int index);
  void showModel();
  // The figures of the model on page `index`, when it is built.
  void showPageModel(int index);
  void layoutVisiblePage(bool enlarged);
  void updateZoomButton();
  // "in" or "out": the zoom state last asked for.
  QString currentZoom() const;
  int summaryDays();

  zelk::Prompter& prompter_;
  DataModule* dm_;
  mutable zelk::AppContext noContext_;
  mutable zelk::DataModuleFlags noFlags_;
  // The figures of the last refresh.
  mutable evaluation::ResultsModel model_;
  ResultsHost* host_;
  int lastResultsTab_ = 0;  // the page the pagoda refusal goes back to
  ResultsHost defaultHost_;
  QTabBar* tabs_;
  QStackedWidget* notebook_;
  QToolButton* zoomButton_;
  // The notebook's page holders and the pages built in them so far.
  std::array<QWidget*, evaluation::ResultsPageCount> holders_{};
  std::array<ResultsPage*, evaluation::ResultsPageCount> pages_{};
  bool enlarged_ = false;
  bool zoomTarget_ = false;  // the state last asked for; enlarged_ follows when laid out
  bool labelMode_ = false;
  bool pagodaRefused_ = false;
  int splitterHeight_ = kReducedHeight;
  QString settingsCaption_;  // Panel1: the settings file the refresh reads
};

}  // namespace results
