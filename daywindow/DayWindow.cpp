#include "daywindow/DayWindow.h"

#include "core/ZelkState.h"
#include "core/calc/DayTotals.h"
#include "core/calc/Recompute.h"
#include "core/datamodule/DayTableOps.h"
#include "core/datamodule/DataModule.h"
#include "core/routines/Reported.h"
#include "core/settings/Settings.h"
#include "core/tables/Nutrients.h"
#include "core/workspace/Workspace.h"
#include "daywindow/DayGrids.h"
#include "daywindow/MainStatusBar.h"
#include "daywindow/MainToolbar.h"
#include "daywindow/MealArea.h"
#include "daywindow/SideButtons.h"
#include "platform/dialogs/Dialogs.h"
#include "platform/table/Table.h"
#include "platform/table/TableModel.h"

#include <QApplication>
#include <QCloseEvent>
#include <QHBoxLayout>
#include <QMenu>
#include <QProgressBar>
#include <QScreen>
#include <QSignalBlocker>
#include <QStackedWidget>
#include <QSplitter>
#include <QTabBar>
#include <QTableView>
#include <QTimer>
#include <QToolButton>
#include <QVBoxLayout>

#include <algorithm>

namespace {

const QString kWholeDay = QStringLiteral("全日");

// While a long operation runs, the window takes no clicks or keys: its
// tables belong to the operation. The windows the operation itself opens
// (questions, file dialogs, messages) take them as usual.
class WindowInputBlock : public QObject {
 public:
  explicit WindowInputBlock(QWidget* window) : window_(window) {
    if (qApp) qApp->installEventFilter(this);
  }
  ~WindowInputBlock() override {
    if (qApp) qApp->removeEventFilter(this);
  }

 protected:
  bool eventFilter(QObject* receiver, QEvent* event) override {
    switch (event->type()) {
      case QEvent::MouseButtonPress:
      case QEvent::MouseButtonRelease:
      case QEvent::MouseButtonDblClick:
      case QEvent::KeyPress:
      case QEvent::KeyRelease:
      case QEvent::ShortcutOverride:
      case QEvent::Wheel:
      case QEvent::ContextMenu: {
        auto* widget = qobject_cast<QWidget*>(receiver);
        return widget && widget->window() == window_;
      }
      default:
        return false;
    }
  }

 private:
  QWidget* window_;
};

}  // namespace

DayWindow::DayWindow(DataModule& dm, const QStringList& arguments, zelk::LifecycleHooks hooks,
                 QWidget* parent)
    : QMainWindow(parent), dm_(dm), lifecycle_(dm, *this), dayFiles_(dm, lifecycle_.workspace(), *this) {
  setObjectName(QStringLiteral("Zelk30"));
  setMinimumSize(kMinWidth, kMinHeight);
  buildRegions();
  buildFileMenu();
  connectSummary();
  connectMealArea();
  buildSettingsMenu();
  buildUpdateAndHelp();
  setGridColumns();
  installFoodEntry();
  // Day and week files are saved and opened by the window's own DayFiles
  // unless the caller supplied its own.
  zelk::LifecycleHooks files;
  dayFiles_.installHooks(files);
  if (!hooks.saveDay) hooks.saveDay = files.saveDay;
  if (!hooks.saveWeek) hooks.saveWeek = files.saveWeek;
  if (!hooks.openCommandLineFile) hooks.openCommandLineFile = files.openCommandLineFile;
  if (!hooks.registerDayFileType) hooks.registerDayFileType = files.registerDayFileType;
  lifecycle_.hooks = std::move(hooks);
  dayFiles_.settingsForNewWorkspace = [this] { lifecycle_.SettingsForNewWorkspace(); };
  // A long restore of a file being opened shows in the rows bar of the
  // status line.
  dayFiles_.restoreProgress = [bar = status_->findChild<QProgressBar*>(QStringLiteral("GradProgress1"))](int percent) {
    if (!bar) return;
    bar->setVisible(percent >= 0);
    if (percent < 0) return;
    bar->setRange(0, 100);
    bar->setValue(percent);
    bar->repaint();
  };
  dm_.setView(this);
  // An amount entered in the food grid shows at once in the results.
  dm_.refreshResults = [this] { zelk::Reported([&] { results_->RefreshResults(resultsDays(), 0); }); };
  zelk::state().captionsChanged = [this] { showCaptions(); };
  zelk::Reported([&] { created_ = lifecycle_.FormCreate(arguments); });
  showCaptions();
}

DayWindow::~DayWindow() {
  // Deleting the children moves the focus: nothing of this window may hear it.
  disconnect(foodGridFocus_);
  dayFiles_.summary().setSummaryTabShown = nullptr;
  zelk::state().captionsChanged = nullptr;
  dm_.refreshResults = nullptr;
  if (&dm_.view() == static_cast<zelk::DayGridView*>(this)) dm_.setView(nullptr);
}

void DayWindow::buildRegions() {
  auto* central = new QWidget(this);
  central->setObjectName(QStringLiteral("Panel_Main"));
  auto* column = new QVBoxLayout(central);
  column->setContentsMargins(0, 0, 0, 0);
  column->setSpacing(0);

  toolbar_ = new MainToolbar(central);
  column->addWidget(toolbar_);

  splitter_ = new QSplitter(Qt::Vertical, central);
  splitter_->setObjectName(QStringLiteral("FlatSplitter1"));
  splitter_->setChildrenCollapsible(false);
  results_ = new results::ResultsArea(&dm_, this, splitter_);
  auto* lower = new QWidget(splitter_);
  lower->setObjectName(QStringLiteral("Panel_Bottom"));
  auto* row = new QHBoxLayout(lower);
  row->setContentsMargins(0, 0, 0, 0);
  row->setSpacing(2);
  meals_ = new MealArea(lower);
  meals_->setFixedWidth(150);
  grids_ = new DayGrids(lower);
  side_ = new SideButtons(lower);
  side_->setFixedWidth(96);
  row->addWidget(meals_);
  row->addWidget(grids_, 1);
  row->addWidget(side_);
  splitter_->addWidget(results_);
  splitter_->addWidget(lower);
  splitter_->setStretchFactor(1, 1);
  column->addWidget(splitter_, 1);
  setCentralWidget(central);

  status_ = new MainStatusBar(this);
  setStatusBar(status_);

  timerFtp_ = new QTimer(this);
  timerFtp_->setObjectName(QStringLiteral("Timer_FTP"));
  timerFtp_->setSingleShot(true);
  timerFtp_->setInterval(2000);

  connect(toolbar_, &MainToolbar::quitClicked, this, &DayWindow::ToolbarButton_QuitClick);
  connect(grids_, &DayGrids::tabPicked, this, &DayWindow::TabControl1Change);
  connect(results_, &results::ResultsArea::wantedHeightChanged, this, [this](int height) {
    topHeight_ = height;
    applySplitterHeight(height);
  });
  connect(splitter_, &QSplitter::splitterMoved, this, [this] {
    const QList<int> sizes = splitter_->sizes();
    if (sizes.isEmpty()) return;
    topHeight_ = sizes.first();
    zelk::Reported([&] { results_->FlatSplitter1Moved(topHeight_); });
  });
}

void DayWindow::connectSummary() {
  zelk::WeekSummary& summary = dayFiles_.summary();
  summary.setSummaryTabShown = [this](bool shown) { grids_->showSummaryTab(shown); };
  // The days merged so far and the rows of the day being merged.
  auto* days = new QProgressBar(status_);
  days->setObjectName(QStringLiteral("FlatProgressBar2"));
  days->setRange(0, 6);
  auto* rows = new QProgressBar(status_);
  rows->setObjectName(QStringLiteral("GradProgress1"));
  for (QProgressBar* bar : {days, rows}) {
    bar->setMaximumWidth(120);
    bar->setTextVisible(false);
    status_->addPermanentWidget(bar);
    bar->hide();
  }
  summary.progress = [days, rows](const zelk::SummaryProgress& p) {
    days->setVisible(p.shown);
    rows->setVisible(p.shown);
    if (!p.shown) return;
    rows->setRange(0, std::max(p.rowCount, 1));
    rows->setValue(std::min(p.rows, rows->maximum()));
    if (days->value() != p.day) {
      days->setValue(p.day);
      days->repaint();
      rows->repaint();
    }
  };
  connect(side_->button(QStringLiteral("SpeedButton_HZ")), &QToolButton::clicked, this,
          [this, &summary] { runLongCommand([&] { summary.buildSummary(); }); });
  connect(side_->button(QStringLiteral("fcImageBtn1")), &QToolButton::clicked, this,
          [this, &summary] { runLongCommand([&] { summary.fcImageBtn1Click(); }); });
}

void DayWindow::setGridColumns() {
  const QList<db::TableModel::Column> dishes = {{QStringLiteral("饭菜名称"), QStringLiteral("菜肴名称")},
                                                {QStringLiteral("餐别"), QString()},
                                                {QStringLiteral("用量"), QString()}};
  const zelk::Captions& c = zelk::state().captions;
  const QList<db::TableModel::Column> foods = {{QStringLiteral("Name"), QStringLiteral("菜肴配料")},
                                               {QStringLiteral("用量"), c.amountColumnTitle},
                                               {nutrients::dayField(1), c.energyColumnTitle},
                                               {QStringLiteral("类别"), QString()},
                                               {QStringLiteral("餐别"), QString()}};
  for (db::TableModel* m : {&dm_.DataSource_MCY0, &dm_.DataSource_MCY7}) m->setColumns(dishes);
  for (db::TableModel* m : {&dm_.DataSource_CY0, &dm_.DataSource_CY7}) m->setColumns(foods);
  // The summary only shows what the days hold.
  dm_.DataSource_MCY7.setReadOnly(true);
  dm_.DataSource_CY7.setReadOnly(true);
}

void DayWindow::showCaptions() {
  const zelk::Captions& c = zelk::state().captions;
  status_->showCaptions(c);
  if (!c.windowCaption.isEmpty()) setWindowTitle(c.windowCaption);
  meals_->setViewCaption(c.mealCaption);
  for (db::TableModel* m : {&dm_.DataSource_CY0, &dm_.DataSource_CY7}) {
    m->setColumnTitle(1, c.amountColumnTitle);
    m->setColumnTitle(2, c.energyColumnTitle);
  }
}

// ---- events -----------------------------------------------------------------

void DayWindow::showEvent(QShowEvent* event) {
  QMainWindow::showEvent(event);
  applySplitterHeight(topHeight_);
  if (shownOnce_ || !created_) return;
  shownOnce_ = true;
  zelk::Reported([&] { lifecycle_.FormShow(); });
}

bool DayWindow::event(QEvent* event) {
  const bool handled = QMainWindow::event(event);
  if (event->type() == QEvent::WindowActivate) FormActivate();
  return handled;
}

void DayWindow::FormActivate() {
  if (created_) zelk::Reported([&] { lifecycle_.FormActivate(); });
}

void DayWindow::closeEvent(QCloseEvent* event) {
  if (!created_) {
    event->accept();
    return;
  }
  // A close whose questions fail keeps the window, so nothing unsaved goes.
  zelk::CloseAction action = zelk::CloseAction::None;
  {
    const WindowInputBlock block(this);
    zelk::Reported([&] { action = lifecycle_.FormClose(); });
  }
  if (action == zelk::CloseAction::None)
    event->ignore();
  else
    event->accept();
}

void DayWindow::runLongCommand(const std::function<void()>& command) {
  const zelk::BusyGuard busy(lifecycle_);
  if (!busy) return;
  const WindowInputBlock block(this);
  zelk::Reported(command);
}

void DayWindow::TabControl1Change(int tab) {
  // The tables stay on the day being saved or opened: the tab comes back.
  if (lifecycle_.busy()) {
    grids_->selectTab(zelk::state().currentTab);
    return;
  }
  // An editor open on the day left never shows over the next one.
  grids_->closeEditors();
  // A day tab comes back in the mode the summary left.
  zelk::state().workMode = workModeMemory_;
  zelk::Reported([&] { workspace().TabControl1Change(tab); });
}

void DayWindow::N1_AllDeleteClick() {
  zelk::Reported([&] { workspace().deleteAll(); });
}

void DayWindow::Timer_formControlTimer() {
  // Someone already typing in a grid keeps the row being typed.
  const QWidget* focus = QApplication::focusWidget();
  for (const QWidget* grid : {static_cast<QWidget*>(grids_->dishGrid()), static_cast<QWidget*>(grids_->foodGrid())})
    if (focus && (focus == grid || grid->isAncestorOf(focus))) return;
  FocusEntryGrid();
}

void DayWindow::FocusEntryGrid() {
  QTableView* grid = zelk::state().recipeMode() ? grids_->dishGrid() : grids_->foodGrid();
  grid->setFocus();
  if (!grid->model() || grid->model()->rowCount() == 0) return;
  const int row = std::max(0, grid->currentIndex().row());
  const QModelIndex index = grid->model()->index(row, 0);
  grid->setCurrentIndex(index);
  if (grid->editTriggers() != QAbstractItemView::NoEditTriggers) grid->edit(index);
}

// ---- zelk::MainWindowView -----------------------------------------------------

void DayWindow::bindGridsToDay() { grids_->bind(dm_.DataSource_MCY0, dm_.DataSource_CY0); }

void DayWindow::bindGridsToSummary() { grids_->bind(dm_.DataSource_MCY7, dm_.DataSource_CY7); }

void DayWindow::setFoodNameColumnsEditable(bool editable) { grids_->setFoodNameColumnsEditable(editable); }

void DayWindow::selectTab(int tab) { grids_->selectTab(tab); }

void DayWindow::startFocusTimer() { QTimer::singleShot(500, this, &DayWindow::Timer_formControlTimer); }

void DayWindow::pressWholeDayButton() { meals_->pressMeal(kWholeDay); }

void DayWindow::applyLabelModeLayout() {
  grids_->setTabCaptions(true);
  meals_->hide();
  results_->setLabelMode(true);
}

// The start shows a page without recomputing: the tables are not ready yet.
void DayWindow::showResultsTabQuietly(int page) {
  if (page < 0 || page >= results_->notebook()->count()) return;
  results_->notebook()->setCurrentIndex(page);
  const QSignalBlocker block(results_->tabSet());
  if (page < results_->tabSet()->count()) results_->tabSet()->setCurrentIndex(page);
}

void DayWindow::resetResultsPages() {
  showResultsTabQuietly(0);
  results_->percentPage()->setSubPage(0);
  results_->pagodaPage()->setSubPage(0);
}

void DayWindow::clearResultPanels() { results_->ClearResultPanels(); }

void DayWindow::clearCharts() { results_->ClearCharts(); }

void DayWindow::showResultsPage(int page) { showResultsTabQuietly(page); }

int DayWindow::resultsDays() {
  if (!zelk::state().onSummaryTab()) return 1;
  return calc::summaryDivisor(zelk::ReadWorkspaceWorks(7), [this] { return countDaysWithData(); });
}

void DayWindow::refreshResults(int days) { results_->RefreshResults(days, 0); }

void DayWindow::showWholeDay(int refreshFlag) { results_->ShowWholeDay(refreshFlag); }

// The area words its titles from the tab caption itself.
void DayWindow::setPageTitles(const std::array<QString, 6>&) { results_->SetPageTitles(); }

void DayWindow::zoomResults(bool enlarge) {
  results_->ZoomResults(enlarge ? QStringLiteral("in") : QStringLiteral("out"));
}

bool DayWindow::resultsEnlarged() const { return results_->enlarged(); }

int DayWindow::resultsAreaHeight() const { return topHeight_; }

void DayWindow::setResultsAreaHeight(int height) {
  topHeight_ = height;
  applySplitterHeight(height);
}

void DayWindow::applySplitterHeight(int height) {
  const int total = splitter_->height();
  if (total <= height) {
    splitter_->setSizes({height, std::max(1, total > 0 ? total - height : height)});
    return;
  }
  splitter_->setSizes({height, total - height});
}

QSize DayWindow::screenSize() const {
  const QScreen* s = screen();
  return s ? s->size() : QSize(1024, 768);
}

void DayWindow::setWindowSize(int width, int height) { resize(width, height); }

QRect DayWindow::windowGeometry() const { return geometry(); }

void DayWindow::setWindowGeometry(const QRect& geometry) { setGeometry(geometry); }

void DayWindow::centerOnDesktop() {
  const QScreen* s = screen();
  if (!s) return;
  QRect r = geometry();
  r.moveCenter(s->availableGeometry().center());
  move(r.topLeft());
}

void DayWindow::setUpdateTimer(bool on) {
  if (on)
    timerFtp_->start();
  else
    timerFtp_->stop();
}

// ---- zelk::DayGridView ----------------------------------------------------------

void DayWindow::selectFoodColumn(int column) {
  QTableView* grid = grids_->foodGrid();
  if (!grid->model() || grid->model()->rowCount() == 0) return;
  // The table's row, which a new row being entered is as well.
  auto* model = qobject_cast<db::TableModel*>(grid->model());
  int row = std::max(0, grid->currentIndex().row());
  if (model && model->table().isOpen())
    row = model->table().state() == db::State::Insert ? model->rowCount() - 1
                                                      : std::max(0, model->currentRow());
  grid->setCurrentIndex(grid->model()->index(row, column));
}

void DayWindow::selectAmountColumn() { selectFoodColumn(1); }

void DayWindow::selectNameColumn() { selectFoodColumn(0); }

void DayWindow::takeFocusFromFoodGrid() { grids_->foodGrid()->clearFocus(); }

void DayWindow::focusFoodGrid() { grids_->foodGrid()->setFocus(); }

void DayWindow::showOptionsPage() { meals_->showPage(0); }

bool DayWindow::optionsPageShown() const { return meals_->currentIndex() == 0; }

void DayWindow::pressMealButton(const QString& meal) { meals_->pressMeal(meal); }

void DayWindow::pressAllFoodsButton() { meals_->pressAllFoods(); }

// ---- results::ResultsHost ---------------------------------------------------------

QString DayWindow::tabCaption(int tab) const { return zelk::TabCaption(tab); }

bool DayWindow::allFoodsPressed() const { return meals_->categoryButton(0)->isChecked(); }

std::array<bool, 3> DayWindow::extraMealsShown() const {
  return {meals_->extraMealShown(1), meals_->extraMealShown(2), meals_->extraMealShown(3)};
}

int DayWindow::countDaysWithData() { return workspace().CountDaysWithData(); }
