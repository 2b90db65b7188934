#include "daywindow/results/ResultsArea.h"

#include "core/context/AppContext.h"
#include "daywindow/DayCaptions.h"
#include "core/datamodule/DayTableOps.h"
#include "core/datamodule/DataModule.h"
#include "core/settings/Settings.h"
#include "platform/dialogs/Dialogs.h"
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

namespace results {

using namespace evaluation;

namespace {

const QString kChartFile = QStringLiteral("Temp_\\Chart.bmp");

const QStringList& tabCaptions() {
  static const QStringList kCaptions{QStringLiteral("营养素摄入量"),     QStringLiteral("摄入量占参考值%"),
                                     QStringLiteral("三餐能量比"),       QStringLiteral("三大营养素供能比"),
                                     QStringLiteral("营养素食物来源"),   QStringLiteral("宝塔/食物摄入量")};
  return kCaptions;
}

// Runs a step that reaches the tables; an engine error is shown and ends
// the step, so none leaves through a window event.
template <typename F>
void guarded(F&& step) {
  try {
    step();
  } catch (const db::Error& e) {
    ui::error(e.text());
  }
}

// Freezes the day grids for a scope.
class GridFreeze {
 public:
  explicit GridFreeze(DataModule* dm) : dm_(dm) {
    if (dm_) dm_->freezeDayGrids();
  }
  ~GridFreeze() {
    if (dm_) dm_->thawDayGrids();
  }
  GridFreeze(const GridFreeze&) = delete;
  GridFreeze& operator=(const GridFreeze&) = delete;

 private:
  DataModule* dm_;
};

}  // namespace

QString ResultsHost::tabCaption(int tab, bool labelMode) const {
  static const char* kDays[7] = {"周日", "周一", "周二", "周三", "周四", "周五", "周六"};
  if (labelMode) return QStringLiteral("产品名称");
  return tab >= 0 && tab < 7 ? QString::fromUtf8(kDays[tab]) : QStringLiteral("汇总");
}

ResultsArea::ResultsArea(DataModule* dm, ResultsHost* host, QWidget* parent)
    : QWidget(parent), dm_(dm), host_(host ? host : &defaultHost_) {
  setObjectName(QStringLiteral("Panel_Top"));
  auto* v = new QVBoxLayout(this);
  v->setContentsMargins(2, 2, 2, 0);
  v->setSpacing(0);

  notebook_ = new QStackedWidget(this);
  notebook_->setObjectName(QStringLiteral("Notebook_SHow"));
  intake_ = new IntakeView(notebook_);
  percent_ = new PercentView(notebook_);
  percent_->setEnergyCaption(DayCaptions::of(appContext().shown).energyResultCaption2);
  meals_ = new MealEnergyView(notebook_);
  macro_ = new MacroEnergyView(notebook_);
  sources_ = new FoodSourceView(notebook_);
  pagoda_ = new PagodaView(notebook_);
  for (QWidget* w : std::initializer_list<QWidget*>{intake_, percent_, meals_, macro_, sources_, pagoda_})
    notebook_->addWidget(w);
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

  connect(tabs_, &QTabBar::currentChanged, this, [this](int index) {
    if (index >= 0) tTabSet_ShowClick(index);
  });
  connect(percent_, &PercentView::subPageClicked, this, [this](int tag) { FlatSpeedButton3Click(tag); });
  connect(pagoda_, &PagodaView::subPageClicked, this, [this](int tag) { FlatSpeedButton1Click(tag); });
  connect(zoomButton_, &QToolButton::clicked, this, [this] { ToolbarButtonClick(); });

  SetPageTitles();
  showModel();
}

ResultsArea::~ResultsArea() = default;

QSize ResultsArea::sizeHint() const { return {1100, wantedHeight()}; }

int ResultsArea::visiblePage() const { return notebook_->currentIndex(); }

ResultsPage* ResultsArea::page(int index) const {
  return qobject_cast<ResultsPage*>(notebook_->widget(index));
}

ResultsContext ResultsArea::context() {
  ResultsContext cx;
  cx.dm = dm_;
  cx.optionsPageShown = dm_ ? dm_->view().optionsPageShown() : true;
  cx.allFoodsPressed = host_->allFoodsPressed();
  cx.extraMealShown = host_->extraMealsShown();
  cx.countDaysWithData = [this] { return host_->countDaysWithData(); };
  return cx;
}

void ResultsArea::showModel() {
  const ResultsModel& m = model();
  intake_->setEnergyCaption(DayCaptions::of(appContext().shown).energyResultCaption1);
  meals_->setRecommendedShares(appContext().recommendedShares);
  for (int i = 0; i < ResultsPageCount; ++i) page(i)->showModel(m);
}

// ---- hooks -------------------------------------------------------------------

calc::ResultsHooks ResultsArea::hooks() {
  calc::ResultsHooks h;
  h.clearResultPanels = [this] { ClearResultPanels(); };
  h.setSettingsCaption = [this](const QString& path) { settingsCaption_ = path; };
  h.workspaceIniPath = zelk::WorkspaceIniPath(appContext());
  h.showResultsPage = [this](int days, int check) { ShowResultsPage(visiblePage(), days, check); };
  h.pagodaTabShown = [this] { return !labelMode_ && tabs_->currentIndex() == PagodaPageIndex; };
  h.showPagoda = [this](int days) { ShowPagoda(days); };
  h.showReferenceValues = [this] { ShowReferenceValues(); };
  return h;
}

calc::WholeDayHooks ResultsArea::wholeDayHooks() {
  calc::WholeDayHooks h;
  if (dm_) {
    h.freezeGrids = [this] { dm_->freezeDayGrids(); };
    h.thawGrids = [this] { dm_->thawDayGrids(); };
    h.pressWholeDayButton = [this] { dm_->view().pressMealButton(calc::kWholeDay); };
    h.unfilterDayTables = [this] { guarded([this] { zelk::UnfilterDayTables(*dm_); }); };
  }
  h.summaryWorks = zelk::ReadWorkspaceWorks(7);
  h.countDaysWithData = [this] { return host_->countDaysWithData(); };
  return h;
}

void ResultsArea::RefreshResults(int days, int checkFlag) {
  SetPageTitles();
  calc::refreshResults(moduleFlags(), hooks(), days, checkFlag);
  if (pagodaRefused_) {
    // The page the tab set went back to shows the figures of this view.
    pagodaRefused_ = false;
    calc::refreshResults(moduleFlags(), hooks(), days, checkFlag);
  }
}

int ResultsArea::ShowWholeDay(int checkFlag) {
  SetPageTitles();
  const int days =
      calc::showWholeDay(appContext(), moduleFlags(), wholeDayHooks(), hooks(), checkFlag);
  if (pagodaRefused_) {
    pagodaRefused_ = false;
    calc::refreshResults(moduleFlags(), hooks(), days, checkFlag);
  }
  return days;
}

// ---- the routines of the pages ---------------------------------------------------

bool ResultsArea::ShowResultsPage(int page, int days, int option) {
  const bool shown = evaluation::ShowResultsPage(model(), page, days, option, context());
  if (dm_ && !dm_->view().optionsPageShown()) host_->showCategoryWeights(model().weights);
  showModel();
  return shown;
}

void ResultsArea::ShowReferenceValues() {
  evaluation::ShowReferenceValues(model(), context());
  intake_->showModel(model());
}

void ResultsArea::ClearResultPanels() {
  evaluation::ClearResultPanels(model(), visiblePage(), pagoda_->subPage());
  showModel();
}

void ResultsArea::ClearCharts() {
  evaluation::ClearCharts(model());
  showModel();
}

bool ResultsArea::ShowPagoda(int days) {
  const bool offered = evaluation::ShowPagoda(model(), days, context());
  if (!offered) {
    const int back = lastResultsTab_;
    {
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
  evaluation::FillPagoda(model(), days, context());
  showModel();
}

void ResultsArea::SetPageTitles() {
  const zelk::AppContext& ctx = appContext();
  SetResultsTitles(model(), host_->tabCaption(ctx.currentTab, ctx.labelMode), ctx.onSummaryTab());
  for (int i = 0; i < ResultsPageCount; ++i) page(i)->title()->setText(model().pageTitles[size_t(i)]);
  pagoda_->chartTitle()->setText(model().pageTitles[PagodaPageIndex]);
}

void ResultsArea::ShowResultsTab(int pageIndex) {
  if (pageIndex < 0 || pageIndex >= ResultsPageCount) return;
  notebook_->setCurrentIndex(pageIndex);
  if (pageIndex < tabs_->count() && tabs_->currentIndex() != pageIndex) {
    const QSignalBlocker block(tabs_);
    tabs_->setCurrentIndex(pageIndex);
  }
  if (pageIndex == MealEnergyPageIndex) LayoutMealEnergyPanels();
  if (pageIndex != IntakePageIndex && dm_) dm_->view().showOptionsPage();
  host_->collectDayCategories();
  // Every change of the results tab shows the whole day.
  ShowWholeDay(0);
  if (notebook_->currentIndex() != PagodaPageIndex) lastResultsTab_ = notebook_->currentIndex();
}

void ResultsArea::CenterResultsPage() {
  if (ResultsPage* p = page(visiblePage())) p->centre();
}

void ResultsArea::LayoutMealEnergyPanels() {
  meals_->layoutMealPanels(host_->extraMealsShown());
  meals_->centre();
}

bool ResultsArea::SaveChartPicture() {
  BarChart* chart = nullptr;
  switch (visiblePage()) {
    case PercentPageIndex: chart = percent_->chart(); break;
    case FoodSourcePageIndex: chart = sources_->chart(); break;
    case PagodaPageIndex: chart = pagoda_->chart(); break;
    default: return false;
  }
  return chart->saveBitmap(winpath::resolve(kChartFile));
}

void ResultsArea::setLabelMode(bool on) {
  labelMode_ = on;
  const QSignalBlocker block(tabs_);
  while (tabs_->count() > 0) tabs_->removeTab(tabs_->count() - 1);
  const int count = on ? 2 : ResultsPageCount;
  for (int i = 0; i < count; ++i) tabs_->addTab(tabCaptions()[i]);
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
    zoomTarget_ = true;
    QTimer::singleShot(0, this, [this] {
      if (!zoomTarget_) return;
      layoutVisiblePage(true);
      enlarged_ = true;
      updateZoomButton();
      emit wantedHeightChanged(kEnlargedHeight);
    });
  } else if (direction == QLatin1String("out")) {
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

QString ResultsArea::currentZoom() const { return zoomTarget_ ? QStringLiteral("in") : QStringLiteral("out"); }

void ResultsArea::updateZoomButton() {
  // Image 0 (enlarged) offers to restore, image 1 (reduced) to enlarge.
  zoomButton_->setArrowType(enlarged_ ? Qt::DownArrow : Qt::UpArrow);
  zoomButton_->setProperty("Tag", enlarged_ ? 1 : 0);
  zoomButton_->setToolTip(enlarged_ ? QStringLiteral("窗口还原") : QStringLiteral("窗口扩大"));
}

void ResultsArea::ToolbarButtonClick() { ZoomResults(zoomTarget_ ? QStringLiteral("out") : QStringLiteral("in")); }

void ResultsArea::FlatSplitter1Moved(int newHeight) {
  if (newHeight > splitterHeight_) ZoomResults(QStringLiteral("in"));
  else if (newHeight < splitterHeight_) ZoomResults(QStringLiteral("out"));
  splitterHeight_ = newHeight;
}

// ---- handlers ------------------------------------------------------------------

int ResultsArea::summaryDays() {
  if (!appContext().onSummaryTab()) return 1;
  return calc::summaryDivisor(zelk::ReadWorkspaceWorks(7), [this] { return host_->countDaysWithData(); });
}

void ResultsArea::tTabSet_ShowClick(int index) {
  ShowResultsTab(index);
  CenterResultsPage();
  ZoomResults(currentZoom());
  host_->focusEntryGrid();
}

void ResultsArea::FlatSpeedButton3Click(int tag) {
  percent_->setSubPage(tag);
  CenterResultsPage();
  ZoomResults(currentZoom());
  GridFreeze freeze(dm_);
  RefreshResults(summaryDays(), 0);
}

void ResultsArea::FlatSpeedButton1Click(int tag) {
  pagoda_->setSubPage(tag);
  if (tag == PagodaNumbers) {
    CenterResultsPage();
    ZoomResults(currentZoom());
  }
}

void ResultsArea::resizeEvent(QResizeEvent* event) {
  QWidget::resizeEvent(event);
  CenterResultsPage();
}

}  // namespace results
