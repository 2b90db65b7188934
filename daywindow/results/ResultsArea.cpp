/*
 * Hosts the six results pages in a stacked notebook under a tab set and a zoom button, and passes
 * calculated figures from the results model to the pages. Pages are built on first use, so code
 * that only updates what exists reads pages_ directly, while page() and the typed accessors build.
 * A tab change goes through ShowResultsTab to ShowWholeDay, whose calculation calls back through
 * hooks() to fill or clear the model and show it. The pagoda page can be refused during that
 * calculation, which moves the area back to the last other page and makes the refresh run again.
 * Zoom layouts are posted to the event loop, with zoomTarget_ holding the state asked for and
 * enlarged_ the state reached.
 */
#include "daywindow/results/ResultsArea.h"

#include "core/context/AppContext.h"
#include "daywindow/DayCaptions.h"
#include "core/datamodule/DayTableOps.h"
#include "core/datamodule/DataModule.h"
#include "core/printing/PrintOptions.h"
#include "core/routines/Attempt.h"
#include "core/routines/Outcome.h"
#include "core/settings/Settings.h"
#include "daywindow/results/Panels.h"
#include "daywindow/results/ResultsCaptions.h"
#include "platform/os/WinPath.h"
#include "platform/table/Table.h"

#include <QHBoxLayout>
#include <QLabel>
#include <QScrollArea>
#include <QSignalBlocker>
#include <QStackedWidget>
#include <QTabBar>
#include <QTimer>
#include <QToolButton>
#include <QVBoxLayout>

#include <algorithm>

namespace results {

using namespace evaluation;

namespace {

// The order is that of the page indexes: a tab's position is used directly as its page's index,
// and label mode takes the first two entries.
const QStringList& tabCaptions() {
  static const QStringList kCaptions{QStringLiteral("营养素摄入量"),     QStringLiteral("摄入量占参考值%"),
                                     QStringLiteral("三餐能量比"),       QStringLiteral("三大营养素供能比"),
                                     QStringLiteral("营养素食物来源"),   QStringLiteral("宝塔/食物摄入量")};
  return kCaptions;
}

// Runs a step that reaches the tables; an engine error is shown and ends
// the step, so none leaves through a window event.
template <typename F>
void guarded(zelk::Prompter& prompter, F&& step) {
  prompter.show(zelk::attempt([&] { step(); }));
}

// Freezes the day grids for a scope.
class GridFreeze {
 public:
  explicit GridFreeze(DataModule* dm) : dm_(dm) {
    // The pointer may be null, in which case the scope freezes nothing and thaws nothing.
    if (dm_) dm_->day.freezeGrids();
  }
  ~GridFreeze() {
    if (dm_) dm_->day.thawGrids();
  }
  // A copy would thaw the grids a second time for a single freeze.
  GridFreeze(const GridFreeze&) = delete;
  GridFreeze& operator=(const GridFreeze&) = delete;

 private:
  DataModule* dm_;
};

}  // namespace

// Label mode wins over the tab. Otherwise 0 to 6 are Sunday to Saturday and every other number, 7
// or -1 alike, gives the summary caption.
QString ResultsHost::tabCaption(int tab, bool labelMode) const {
  static const char* kDays[7] = {"周日", "周一", "周二", "周三", "周四", "周五", "周六"};
  if (labelMode) return QStringLiteral("产品名称");
  return tab >= 0 && tab < 7 ? QString::fromUtf8(kDays[tab]) : QStringLiteral("汇总");
}

// A null host is replaced by defaultHost_, so host_ is called without a check everywhere; dm may
// stay null and is tested wherever it is used.
ResultsArea::ResultsArea(zelk::Prompter& prompter, DataModule* dm, ResultsHost* host,
                         QWidget* parent)
    : QWidget(parent), prompter_(prompter), dm_(dm), host_(host ? host : &defaultHost_) {
  setObjectName(QStringLiteral("Panel_Top"));
  auto* v = new QVBoxLayout(this);
  v->setContentsMargins(2, 2, 2, 0);
  v->setSpacing(0);

  notebook_ = new QStackedWidget(this);
  notebook_->setObjectName(QStringLiteral("Notebook_SHow"));
  // One sheet styles every panel of the pages through its properties.
  notebook_->setStyleSheet(resultsStyleSheet());
  // Each page is built in its holder when the notebook first shows it.
  for (int i = 0; i < ResultsPageCount; ++i) {
    auto* holder = new QWidget(notebook_);
    auto* l = new QVBoxLayout(holder);
    l->setContentsMargins(0, 0, 0, 0);
    l->setSpacing(0);
    holders_[size_t(i)] = holder;
    notebook_->addWidget(holder);
  }
  // Connected after the holders are added, because the first widget added becomes current and
  // would otherwise have its page built here, before the tabs and titles exist.
  connect(notebook_, &QStackedWidget::currentChanged, this, [this](int index) {
    if (index >= 0 && index < ResultsPageCount) page(index);
  });
  v->addWidget(notebook_, 1);

  auto* bottom = new QHBoxLayout;
  bottom->setContentsMargins(0, 0, 0, 0);
  bottom->setSpacing(8);
  tabs_ = new QTabBar(this);
  tabs_->setObjectName(QStringLiteral("tTabSet_Show"));
  tabs_->setShape(QTabBar::RoundedSouth);
  tabs_->setDrawBase(false);
  tabs_->setExpanding(false);
  for (const QString& c : tabCaptions()) tabs_->addTab(c);
  zoomButton_ = new QToolButton(this);
  zoomButton_->setObjectName(QStringLiteral("ToolbarButton"));
  zoomButton_->setAutoRaise(true);
  bottom->addStretch(1);
  bottom->addWidget(tabs_);
  bottom->addWidget(zoomButton_);
  bottom->addStretch(1);
  v->addLayout(bottom);
  updateZoomButton();

  // Connected after the tabs are added: the first tab added becomes current and would start a
  // whole calculation from the constructor. The index is -1 when the tab set is empty.
  connect(tabs_, &QTabBar::currentChanged, this, [this](int index) {
    if (index >= 0) showTab(index);
  });
  connect(zoomButton_, &QToolButton::clicked, this, [this] { ToolbarButtonClick(); });

  // The titles go into the model before the first page is built, since buildPage() copies its
  // title from there.
  SetPageTitles();
  page(notebook_->currentIndex());
}

ResultsArea::~ResultsArea() = default;

QSize ResultsArea::sizeHint() const { return {1100, wantedHeight()}; }

int ResultsArea::visiblePage() const { return notebook_->currentIndex(); }

// Builds the page if it is not there yet, so even a const caller may create widgets; an index out
// of range gives null. Use pageBuilt() or pages_ to look without building.
ResultsPage* ResultsArea::page(int index) const {
  if (index < 0 || index >= ResultsPageCount) return nullptr;
  if (ResultsPage* p = pages_[size_t(index)]) return p;
  return const_cast<ResultsArea*>(this)->buildPage(index);
}

bool ResultsArea::pageBuilt(int index) const {
  return index >= 0 && index < ResultsPageCount && pages_[size_t(index)];
}

// The casts of these accessors hold because buildPage() stores exactly this type under this index;
// a new page order must change both together.
IntakeView* ResultsArea::intakePage() const { return static_cast<IntakeView*>(page(IntakePageIndex)); }
PercentView* ResultsArea::percentPage() const { return static_cast<PercentView*>(page(PercentPageIndex)); }
MealEnergyView* ResultsArea::mealEnergyPage() const {
  return static_cast<MealEnergyView*>(page(MealEnergyPageIndex));
}
MacroEnergyView* ResultsArea::macroEnergyPage() const {
  return static_cast<MacroEnergyView*>(page(MacroEnergyPageIndex));
}
FoodSourceView* ResultsArea::foodSourcePage() const {
  return static_cast<FoodSourceView*>(page(FoodSourcePageIndex));
}
PagodaView* ResultsArea::pagodaPage() const { return static_cast<PagodaView*>(page(PagodaPageIndex)); }

ResultsPage* ResultsArea::buildPage(int index) {
  // The page is built without a parent and joins its holder whole, so the
  // style sheet reaches its panels once rather than at every reparenting.
  QWidget* holder = holders_[size_t(index)];
  ResultsPage* p = nullptr;
  switch (index) {
    case IntakePageIndex: p = new IntakeView(prompter_); break;
    case PercentPageIndex: {
      auto* percent = new PercentView();
      connect(percent, &PercentView::subPageClicked, this,
              [this](int tag) { showPercentSubPage(tag); });
      p = percent;
      break;
    }
    case MealEnergyPageIndex: p = new MealEnergyView(); break;
    case MacroEnergyPageIndex: p = new MacroEnergyView(prompter_); break;
    case FoodSourcePageIndex: p = new FoodSourceView(); break;
    case PagodaPageIndex: {
      auto* pagoda = new PagodaView();
      connect(pagoda, &PagodaView::subPageClicked, this,
              [this](int tag) { showPagodaSubPage(tag); });
      p = pagoda;
      break;
    }
    default: return nullptr;
  }
  // Stored before the steps below, because showEnergyCaptions() and showPageModel() find the page
  // through pages_ and skip an empty entry.
  pages_[size_t(index)] = p;
  if (index == PercentPageIndex) showEnergyCaptions();
  holder->layout()->addWidget(p);
  p->show();
  // The new page catches up with the area: its title, the figures shown,
  // the zoom state.
  p->title()->setText(model().pageTitles[size_t(index)]);
  if (index == PagodaPageIndex) static_cast<PagodaView*>(p)->chartTitle()->setText(model().pageTitles[PagodaPageIndex]);
  showPageModel(index);
  if (enlarged_) p->applyZoom(true);
  holder->layout()->activate();
  return p;
}

// Reads pages_ rather than the accessors, so a reset does not build a page nobody has opened.
void ResultsArea::resetSubPages() {
  if (auto* percent = static_cast<PercentView*>(pages_[PercentPageIndex])) percent->setSubPage(PercentNumbers);
  if (auto* pagoda = static_cast<PagodaView*>(pages_[PagodaPageIndex])) pagoda->setSubPage(PagodaNumbers);
}

// Made anew for each call, so it carries the buttons and meals as they are at that moment. The day
// count is a callback holding this area, so a context must not outlive it. Without a data module
// the options page counts as shown.
ResultsContext ResultsArea::context() {
  ResultsContext cx;
  cx.dm = dm_;
  cx.optionsPageShown = dm_ ? dm_->view().optionsPageShown() : true;
  cx.allFoodsPressed = host_->allFoodsPressed();
  cx.extraMealShown = host_->extraMealsShown();
  cx.countDaysWithData = [this] { return host_->countDaysWithData(); };
  return cx;
}

void ResultsArea::showEnergyCaptions() {
  const DayCaptions c = DayCaptions::of(appContext().shown);
  if (auto* intake = static_cast<IntakeView*>(pages_[IntakePageIndex]))
    intake->setEnergyCaption(c.energyResultCaption1);
  if (auto* percent = static_cast<PercentView*>(pages_[PercentPageIndex]))
    percent->setEnergyCaption(c.energyResultCaption2);
}

void ResultsArea::showPageModel(int index) {
  ResultsPage* p = pages_[size_t(index)];
  if (!p) return;
  // The caption and the recommended shares come from the application context, not from the model,
  // so they are handed over before the page draws the model.
  if (index == IntakePageIndex)
    static_cast<IntakeView*>(p)->setEnergyCaption(DayCaptions::of(appContext().shown).energyResultCaption1);
  else if (index == MealEnergyPageIndex)
    static_cast<MealEnergyView*>(p)->setRecommendedShares(appContext().recommendedShares);
  p->showModel(model());
}

void ResultsArea::showModel() {
  // A page not built yet shows the model when it is.
  for (int i = 0; i < ResultsPageCount; ++i) showPageModel(i);
}

// ---- hooks -------------------------------------------------------------------

calc::ResultsHooks ResultsArea::hooks() {
  calc::ResultsHooks h;
  h.clearResultPanels = [this] { ClearResultPanels(); };
  h.setSettingsCaption = [this](const QString& path) { settingsCaption_ = path; };
  h.workspaceIniPath = zelk::WorkspaceIniPath(appContext());
  // The visible page is read when the hook runs, not when the hooks are made, so a refresh
  // repeated after a refused pagoda fills the page gone back to.
  h.showResultsPage = [this](int days, int check) { ShowResultsPage(visiblePage(), days, check); };
  // Asks the tab set, not the notebook. ShowPagoda() moves the tab back when refused, so this is
  // false in the repeated refresh. In label mode the pagoda has no tab.
  h.pagodaTabShown = [this] { return !labelMode_ && tabs_->currentIndex() == PagodaPageIndex; };
  h.showPagoda = [this](int days) { ShowPagoda(days); };
  h.showReferenceValues = [this] { ShowReferenceValues(); };
  return h;
}

calc::WholeDayHooks ResultsArea::wholeDayHooks() {
  calc::WholeDayHooks h;
  // Without a data module these four hooks stay unset; the two below are set either way.
  if (dm_) {
    h.freezeGrids = [this] { dm_->day.freezeGrids(); };
    h.thawGrids = [this] { dm_->day.thawGrids(); };
    h.pressWholeDayButton = [this] { dm_->view().pressMealButton(calc::kWholeDay); };
    h.unfilterDayTables = [this] {
      guarded(prompter_, [this] { zelk::UnfilterDayTables(dm_->day); });
    };
  }
  h.summaryWorks = zelk::ReadWorkspaceWorks(appContext(), 7);
  h.countDaysWithData = [this] { return host_->countDaysWithData(); };
  return h;
}

void ResultsArea::RefreshResults(int days, int checkFlag) {
  SetPageTitles();
  calc::refreshResults(moduleFlags().refresh, hooks(), days, checkFlag);
  // ShowPagoda() runs inside the refresh through the hooks, so it only leaves this flag. The flag
  // is cleared before the second run, which finds another tab current and therefore cannot be
  // refused again.
  if (pagodaRefused_) {
    // The page the tab set went back to shows the figures of this view.
    pagodaRefused_ = false;
    calc::refreshResults(moduleFlags().refresh, hooks(), days, checkFlag);
  }
}

int ResultsArea::ShowWholeDay(int checkFlag) {
  SetPageTitles();
  const int days =
      calc::showWholeDay(appContext(), moduleFlags().refresh, wholeDayHooks(), hooks(), checkFlag);
  if (pagodaRefused_) {
    pagodaRefused_ = false;
    // The second run takes the day count the first one worked out, so both views divide by the
    // same number.
    calc::refreshResults(moduleFlags().refresh, hooks(), days, checkFlag);
  }
  return days;
}

// ---- the routines of the pages ---------------------------------------------------

bool ResultsArea::ShowResultsPage(int page, int days, int option) {
  const bool shown =
      prompter_.show(evaluation::ShowResultsPage(model(), page, days, option, context()));
  // The weights go to the host only while the options page is not shown. The model is then shown
  // whatever the outcome, so a failed step still leaves pages and model alike.
  if (dm_ && !dm_->view().optionsPageShown()) host_->showCategoryWeights(model().weights);
  showModel();
  return shown;
}

void ResultsArea::ShowReferenceValues() {
  prompter_.show(evaluation::ShowReferenceValues(model(), context()));
  showPageModel(IntakePageIndex);
}

void ResultsArea::ClearResultPanels() {
  // Reads the sub-page only from a built page, since pagodaPage() would build one merely to clear
  // it; an unbuilt page counts as being on its numbers.
  const int pagodaSubPage = pageBuilt(PagodaPageIndex) ? pagodaPage()->subPage() : int(PagodaNumbers);
  evaluation::ClearResultPanels(model(), visiblePage(), pagodaSubPage);
  showModel();
}

void ResultsArea::ClearCharts() {
  evaluation::ClearCharts(model());
  showModel();
}

bool ResultsArea::ShowPagoda(int days) {
  const bool offered = prompter_.show(evaluation::ShowPagoda(model(), days, context()));
  if (!offered) {
    // lastResultsTab_ is never set to the pagoda by ShowResultsTab(), so going back does not land
    // on the refused page.
    const int back = lastResultsTab_;
    {
      // Unblocked, the tab change would run showTab() and start another whole-day calculation
      // inside the one now running. The notebook below keeps its signals, which build the page
      // gone back to if needed.
      const QSignalBlocker block(tabs_);
      tabs_->setCurrentIndex(back);
    }
    notebook_->setCurrentIndex(back);
    pagodaRefused_ = true;
  }
  showModel();
  return offered;
}

void ResultsArea::FillPagoda(int days) {
  prompter_.show(evaluation::FillPagoda(model(), days, context()));
  showModel();
}

void ResultsArea::SetPageTitles() {
  const zelk::AppContext& ctx = appContext();
  model().pageTitles =
      PageTitles(host_->tabCaption(ctx.currentTab, ctx.labelMode), ctx.onSummaryTab());
  // Pages not built yet are passed over; they take their title from the model in buildPage().
  for (int i = 0; i < ResultsPageCount; ++i)
    if (ResultsPage* p = pages_[size_t(i)]) p->title()->setText(model().pageTitles[size_t(i)]);
  if (pageBuilt(PagodaPageIndex)) pagodaPage()->chartTitle()->setText(model().pageTitles[PagodaPageIndex]);
}

void ResultsArea::ShowResultsTab(int pageIndex) {
  if (pageIndex < 0 || pageIndex >= ResultsPageCount) return;
  notebook_->setCurrentIndex(pageIndex);
  // Label mode has two tabs but the notebook still has six pages, so a page index of 2 or more
  // there leaves the tab set alone. The signals are blocked because this routine already does the
  // work of a tab change.
  if (pageIndex < tabs_->count() && tabs_->currentIndex() != pageIndex) {
    const QSignalBlocker block(tabs_);
    tabs_->setCurrentIndex(pageIndex);
  }
  if (pageIndex == MealEnergyPageIndex) LayoutMealEnergyPanels();
  // Comes before ShowWholeDay(), whose calculation reads through context() whether the options
  // page is shown.
  if (pageIndex != IntakePageIndex && dm_) dm_->view().showOptionsPage();
  host_->collectDayCategories();
  // Every change of the results tab shows the whole day.
  ShowWholeDay(0);
  // Asks the notebook rather than pageIndex, as the pagoda may have been refused meanwhile. Going
  // from page 2 to the pagoda keeps 2 here whether it is accepted or refused, so a later refusal
  // also returns to 2.
  if (notebook_->currentIndex() != PagodaPageIndex) lastResultsTab_ = notebook_->currentIndex();
}

void ResultsArea::CenterResultsPage() {
  // The clamp keeps the index valid when the notebook has no current page (-1); a page not built
  // is left unbuilt.
  if (ResultsPage* p = pages_[size_t(std::clamp(visiblePage(), 0, ResultsPageCount - 1))]) p->centre();
}

void ResultsArea::LayoutMealEnergyPanels() {
  mealEnergyPage()->layoutMealPanels(host_->extraMealsShown());
  mealEnergyPage()->centre();
}

// Only these three pages have a chart, and they share one file name; on the others nothing is
// saved and the result is false.
bool ResultsArea::SaveChartPicture() {
  BarChart* chart = nullptr;
  switch (visiblePage()) {
    case PercentPageIndex: chart = percentPage()->chart(); break;
    case FoodSourcePageIndex: chart = foodSourcePage()->chart(); break;
    case PagodaPageIndex: chart = pagodaPage()->chart(); break;
    default: return false;
  }
  return chart->saveBitmap(appContext().appFile(zelk::printing::kChartFile));
}

void ResultsArea::setLabelMode(bool on) {
  labelMode_ = on;
  // Held to the end of the routine, so neither emptying nor refilling the tab set starts a
  // calculation; the figures are not refreshed here.
  const QSignalBlocker block(tabs_);
  while (tabs_->count() > 0) tabs_->removeTab(tabs_->count() - 1);
  const int count = on ? 2 : ResultsPageCount;
  for (int i = 0; i < count; ++i) tabs_->addTab(tabCaptions()[i]);
  // With two tabs left, a visible page 4 gives way to the intake page while page 1 stays. The tab
  // is then set to match the page.
  if (visiblePage() >= count) notebook_->setCurrentIndex(IntakePageIndex);
  tabs_->setCurrentIndex(visiblePage());
}

// ---- zoom ----------------------------------------------------------------------

void ResultsArea::layoutVisiblePage(bool enlarged) {
  if (ResultsPage* p = page(visiblePage())) {
    p->applyZoom(enlarged);
    p->centre();
  }
}

void ResultsArea::ZoomResults(const QString& direction) {
  // The layout runs after the event that asked for it. A page change in
  // between asks again with the state last asked for, and a layout that a
  // later request overtook is dropped, so the area never ends enlarged with
  // a reduced page or the other way round.
  if (direction == QLatin1String("in")) {
    // The wish is recorded at once and the rest waits. If "out" follows before the timer fires,
    // this callback finds the target false and does nothing, and only the reduced layout runs.
    zoomTarget_ = true;
    QTimer::singleShot(0, this, [this] {
      if (!zoomTarget_) return;
      layoutVisiblePage(true);
      enlarged_ = true;
      updateZoomButton();
      emit wantedHeightChanged(kEnlargedHeight);
    });
  } else if (direction == QLatin1String("out")) {
    // Reducing goes the other way round from enlarging: the state, button and wanted height change
    // at once and the page is laid out afterwards, whereas enlarging lays the page out first and
    // then asks for the height.
    zoomTarget_ = false;
    enlarged_ = false;
    updateZoomButton();
    emit wantedHeightChanged(kReducedHeight);
    QTimer::singleShot(0, this, [this] {
      if (zoomTarget_) return;
      layoutVisiblePage(false);
    });
  }
}

// Gives the state asked for, not the one reached. A tab change while "in" is still waiting thus
// asks for "in" again; answering from enlarged_ would cancel it.
QString ResultsArea::currentZoom() const { return zoomTarget_ ? QStringLiteral("in") : QStringLiteral("out"); }

void ResultsArea::updateZoomButton() {
  // Image 0 (enlarged) offers to restore, image 1 (reduced) to enlarge.
  zoomButton_->setArrowType(enlarged_ ? Qt::DownArrow : Qt::UpArrow);
  zoomButton_->setProperty("Tag", enlarged_ ? 1 : 0);
  zoomButton_->setToolTip(enlarged_ ? QStringLiteral("窗口还原") : QStringLiteral("窗口扩大"));
}

void ResultsArea::ToolbarButtonClick() { ZoomResults(zoomTarget_ ? QStringLiteral("out") : QStringLiteral("in")); }

// Only the direction of the move counts, not its size: from 300 to 340 enlarges, 340 again does
// nothing, and 320 reduces.
void ResultsArea::resizeTopArea(int newHeight) {
  if (newHeight > splitterHeight_) ZoomResults(QStringLiteral("in"));
  else if (newHeight < splitterHeight_) ZoomResults(QStringLiteral("out"));
  splitterHeight_ = newHeight;
}

// ---- handlers ------------------------------------------------------------------

int ResultsArea::summaryDays() {
  // A single day divides by 1. On the summary tab the divisor follows the workspace's works
  // setting, with the day count passed as a callback for summaryDivisor() to use.
  if (!appContext().onSummaryTab()) return 1;
  return calc::summaryDivisor(zelk::ReadWorkspaceWorks(appContext(), 7),
                              [this] { return host_->countDaysWithData(); });
}

void ResultsArea::showTab(int index) {
  // Must come first: it may build the page or turn back from the pagoda, and the centring and zoom
  // below act on whichever page is then visible. The zoom is asked for again because each page
  // holds its own layout.
  ShowResultsTab(index);
  CenterResultsPage();
  ZoomResults(currentZoom());
  host_->focusEntryGrid();
}

void ResultsArea::showPercentSubPage(int tag) {
  percentPage()->setSubPage(tag);
  CenterResultsPage();
  ZoomResults(currentZoom());
  // Keeps the day grids frozen until the routine returns, through the whole refresh.
  GridFreeze freeze(dm_);
  RefreshResults(summaryDays(), 0);
}

void ResultsArea::showPagodaSubPage(int tag) {
  pagodaPage()->setSubPage(tag);
  // Changing the pagoda's sub-page recalculates nothing; only the numbers are centred and laid out
  // again at the current zoom.
  if (tag == PagodaNumbers) {
    CenterResultsPage();
    ZoomResults(currentZoom());
  }
}

void ResultsArea::resizeEvent(QResizeEvent* event) {
  QWidget::resizeEvent(event);
  // Centres only, without a new zoom layout, and builds no page, so it is cheap enough to run at
  // each step of a resize.
  CenterResultsPage();
}

}  // namespace results
