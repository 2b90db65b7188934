/*
 * Builds the main window from region widgets and controllers, then joins them to the workspace
 * logic through callbacks. The constructor goes from regions to controllers to hooks and only then
 * runs the creation, since that may call back into everything before it. User events come in
 * through signals or Qt event handlers, go to the lifecycle, the workspace or a controller, and
 * the outcome is shown by the data module's prompter. Long commands share one busy state, which
 * decides whether tabs may change and whether progress is shown. The destructor undoes the links
 * before it frees what they point to.
 */
#include "daywindow/DayWindow.h"
#include "daywindow/ExcelMenu.h"

#include "daywindow/DayCaptions.h"
#include "core/context/AppContext.h"
#include "core/context/FlagGuard.h"
#include "core/datamodule/DataModule.h"
#include "core/routines/Outcome.h"
#include "core/tables/Nutrients.h"
#include "core/workspace/Workspace.h"
#include "daywindow/DayGrids.h"
#include "daywindow/CateringTransferMenu.h"
#include "daywindow/DishLibraryMenu.h"
#include "daywindow/dishentry/DishEntryCommands.h"
#include "daywindow/dishentry/FinishedDishPanel.h"
#include "daywindow/MainStatusBar.h"
#include "daywindow/FoodLibraryMenu.h"
#include "daywindow/MainToolbar.h"
#include "daywindow/MealArea.h"
#include "daywindow/SideButtons.h"
#include "daywindow/WindowInputBlock.h"
#include "daywindow/WorkPanel.h"
#include "daywindow/WindowLayout.h"
#include "daywindow/menus/DayMenus.h"
#include "daywindow/entry/EntryPanelHost.h"
#include "daywindow/results/ResultsArea.h"
#include "platform/table/TableModel.h"

#include <QCloseEvent>
#include <QHBoxLayout>
#include <QProgressBar>
#include <QScreen>
#include <QSplitter>
#include <QTimer>
#include <QToolButton>
#include <QVBoxLayout>

#include <algorithm>
#include <utility>

// views_ is still empty when lifecycle_ and dayFiles_ take it; setParts fills it further down,
// once the controllers exist. The member order in the class matters too: dayFiles_ takes the
// workspace of lifecycle_, and longCommands_ takes lifecycle_ itself.
DayWindow::DayWindow(zelk::AppContext& ctx, DataModule& dm, ui::Dialogs& dialogs,
                     const QStringList& arguments, zelk::LifecycleHooks hooks, QWidget* parent)
    : QMainWindow(parent),
      ctx_(ctx),
      dm_(dm),
      lifecycle_(ctx, dm, views_),
      dayFiles_(ctx, dm, lifecycle_.workspace(), views_),
      longCommands_(lifecycle_, this) {
  setObjectName(QStringLiteral("Zelk30"));
  setMinimumSize(kMinWidth, kMinHeight);
  // The regions come first because the controllers below are handed these pointers, which are null
  // until then.
  buildRegions();
  resultsControl_ = std::make_unique<ResultsController>(workspace(), dm_.prompter(), views_,
                                                        results_, meals_, splitter_);
  results_->setHost(resultsControl_.get());
  // The file commands come before the meals controller, the update commands and the settings host,
  // which take its file menu or the object itself.
  files_ = std::make_unique<FileCommands>(ctx_, dm_.day, dm_.prompter(), lifecycle_, dayFiles_,
                                          longCommands_, this, toolbar_, grids_, meals_);
  // Must run before the restore progress is set up below, which looks up the rows bar made here by
  // its object name.
  connectSummary();
  mealsControl_ =
      std::make_unique<MealsController>(ctx_, dm_, workspace(), views_, *resultsControl_, this,
                                        meals_, grids_, side_, results_, files_->fileMenu());
  excel_ = new ExcelMenu(this, dm_);
  updateCommands_ = std::make_unique<UpdateCommands>(ctx_, dm_, views_, *resultsControl_, *files_,
                                                     this, toolbar_, status_, meals_, results_,
                                                     timerFtp_, runOptionPanel, runInfoWindow);
  settings_ = std::make_unique<SettingsHost>(ctx_, dm_, lifecycle_, views_, *mealsControl_,
                                             *resultsControl_, *files_, updateCommands_->updates(),
                                             this, toolbar_, grids_, meals_, results_);
  query_ = std::make_unique<QueryMenu>(ctx_, dm_, this, toolbar_);
  InstallDishLibraryMenu(ctx_, dm_, toolbar_, this);
  InstallCateringTransferMenu(dm_, files_->fileMenu(), this);
  AddFoodCompositionMenuItem(dm_, toolbar_, this);
  setGridColumns();
  entry_ = std::make_unique<FoodEntryController>(ctx_, dm_, views_, *mealsControl_, this, grids_);
  entryHost_ = new EntryPanelHost(ctx_, dm_, views_, this);
  // From here on the logic can reach the window's parts. The destructor empties this list again
  // before the controllers go.
  views_.setParts(
      {entry_.get(), mealsControl_.get(), resultsControl_.get(), files_.get(), entryHost_, this});
  dishEntry_ = std::make_unique<DishEntryCommands>(
      ctx_, dm_, views_, *mealsControl_, *entry_, this, grids_, files_->gridMenu(true), files_->gridMenu(false),
      settings_->settingsMenu(), [this] { return dayFiles_.summary().ResortDayByMeal(); });
  printCommands_ = std::make_unique<PrintCommands>(dm_, dialogs, views_, this, toolbar_,
                                                   settings_->settingsMenu());
  // The finished-dish window in the entry panel: an entered dish makes the
  // day savable; its edit button opens the dish library.
  entryHost_->setDishEntryWidgetFactory([this](QWidget* panel) -> QWidget* {
    auto* w = new FinishedDishWindow(dm_, panel);
    connect(w, &FinishedDishPanel::dishEntered, this, [this] { files_->enableSaveMenus(true); });
    // The entry window has gone and the layout is back before the library
    // opens over the day.
    connect(w, &FinishedDishPanel::libraryRequested, this, [this] {
      entryHost_->closeEntryWindows();
      // The zero timer runs the library command from the event loop, after the click handler has
      // returned. With the window as its context, the call is dropped if the window is destroyed
      // first.
      QTimer::singleShot(0, this, [this] {
        // The action is looked up by name at the moment of use; if there is none, the request does
        // nothing.
        if (auto* open = findChild<QAction*>(QStringLiteral("N_CYBase"))) open->trigger();
      });
    });
    return w;
  });
  menus_ = std::make_unique<DayMenus>(ctx_, dm_.day, dm_.prompter(), views_, this);
  {
    // This is a reference to the menus' own command set, so the assignments take effect there;
    // commandsChanged is called once all of them are filled in.
    DayMenus::Commands& c = menus_->commands();
    c.openFoodEntry = [this] { entryHost_->Btn_LRswClick(); };
    c.openQuickEntry = [this] { entryHost_->Btn_SLswClick(); };
    c.openDishEntry = [this] { entryHost_->Btn_LRcyClick(); };
    c.openEntry = [this] {
      using Entry = zelk::menus::MenuState::Entry;
      // Translates the panel's kind into the menus' own enumeration, so the menus need not know
      // the panel. No shown entry window, or a kind without a case, ends as None.
      switch (entryHost_->shownKind()) {
        case EntryPanelHost::Food: return Entry::Foods;
        case EntryPanelHost::Quick: return Entry::QuickList;
        case EntryPanelHost::Dish: return Entry::Dishes;
        case EntryPanelHost::None: break;
      }
      return Entry::None;
    };
    c.storeDish = [this](const QString& category) { dishEntry_->storeDish(category); };
    c.moveDish = [this](const QString& meal) { dishEntry_->moveDishToMeal(meal); };
    c.moveFood = [this] { dishEntry_->moveFood(); };
    c.deleteFood = [this] { dishEntry_->deleteFood(false); };
    c.deleteDish = [this] { dishEntry_->deleteDish(); };
    c.editFood = [this] { dishEntry_->editFood(); };
    c.editDishName = [this] { dishEntry_->editDishName(); };
    menus_->commandsChanged();
  }
  // Day and week files are saved and opened by the window's own DayFiles
  // unless the caller supplied its own; what they have to say is shown as
  // each one ends, before the next question.
  zelk::LifecycleHooks files;
  // Collects the default hooks in a separate set, so that below each one replaces only a hook the
  // caller left empty.
  dayFiles_.installHooks(files);
  if (!hooks.saveDay)
    hooks.saveDay = [this, save = files.saveDay](int day, bool atClose) {
      // The work panel is finished before the outcome is shown, so no message stands over a
      // running progress display. The result still goes back to the caller, which needs it to
      // decide how to go on.
      zelk::SaveResult r = save(day, atClose);
      workPanel_->finish();
      dm_.prompter().show(r.outcome());
      return r;
    };
  if (!hooks.saveWeek)
    hooks.saveWeek = [this, save = files.saveWeek] {
      zelk::SaveResult r = save();
      workPanel_->finish();
      dm_.prompter().show(r.outcome());
      return r;
    };
  if (!hooks.openCommandLineFile)
    hooks.openCommandLineFile = [this](const QString& path) {
      runLongCommand([&] { dm_.prompter().show(dayFiles_.OpenCommandLineFile(path)); });
    };
  if (!hooks.registerDayFileType) hooks.registerDayFileType = files.registerDayFileType;
  // The hooks must be in place before FormCreate runs at the end of this constructor, because the
  // start-up gets the command line there.
  lifecycle_.hooks = std::move(hooks);
  dayFiles_.settingsForNewWorkspace = [this] { lifecycle_.SettingsForNewWorkspace(); };
  // The rows of a long save or open show in the work panel, whose reports
  // let the window's events run; only under a long operation, whose busy
  // flag and input block keep other commands off the tables meanwhile.
  workPanel_ = new WorkPanel(this, [this] { return lifecycle_.endsAfterSave(); });
  dayFiles_.workProgress.setListener([this](qint64 done, qint64 total) {
    if (lifecycle_.busy()) workPanel_->report(done, total);
  });
  longCommands_.ended = [this] { workPanel_->finish(); };
  // A long restore of a file being opened shows in the rows bar of the
  // status line.
  dayFiles_.restoreProgress = [bar = status_->findChild<QProgressBar*>(QStringLiteral("GradProgress1"))](int percent) {
    if (!bar) return;
    // A negative percentage means the restore is over and hides the bar. For 0 or more the range
    // is set again each time, since the summary uses the same bar with its row count as maximum.
    bar->setVisible(percent >= 0);
    if (percent < 0) return;
    bar->setRange(0, 100);
    bar->setValue(percent);
    bar->repaint();
  };
  dm_.setView(entry_.get());
  // An amount entered in the food grid shows at once in the results.
  dm_.refreshResults = [this] { results_->RefreshResults(resultsControl_->days(), 0); };
  ctx_.shownChanged = [this] { showCaptions(); };
  // Runs last, when the view, the hooks and the callbacks are set. A false result stays in
  // created_ and turns off the first-show, activation and close steps.
  created_ = dm_.prompter().show(lifecycle_.FormCreate(arguments));
  showCaptions();
}

DayWindow::~DayWindow() {
  // These callbacks capture this window, while the context and the data module are only referenced
  // and live on after it. They are cleared first, so nothing calls into a half-destroyed window.
  dayFiles_.summary().setSummaryTabShown = nullptr;
  ctx_.shownChanged = nullptr;
  dm_.refreshResults = nullptr;
  // The data module's view is reset only if it is still this window's, so a view set by someone
  // else stays. The comparison needs entry_ alive and therefore comes before its reset.
  if (&dm_.view() == static_cast<zelk::DayGridView*>(entry_.get())) dm_.setView(nullptr);
  // The member is already null while the panel is being deleted. Deleting it here also takes it
  // out of the window's children, so it is not deleted a second time.
  delete std::exchange(entryHost_, nullptr);
  // The controllers go before the regions; deleting the children moves the
  // focus, and nothing of them may hear it.
  menus_.reset();
  printCommands_.reset();
  // The view list holds plain pointers to the controllers, so it is emptied before the first of
  // them is freed.
  views_.setParts({});
  query_.reset();
  dishEntry_.reset();
  entry_.reset();
  settings_.reset();
  updateCommands_.reset();
  mealsControl_.reset();
  files_.reset();
  // The results area is a child widget and outlives its controller, so it must let go of the host
  // first.
  results_->setHost(nullptr);
  resultsControl_.reset();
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
  results_ = new results::ResultsArea(dm_.prompter(), &dm_, nullptr, splitter_);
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
  // Extra height goes to the lower part with the meals and grids; the results area keeps its
  // height when the window grows.
  splitter_->setStretchFactor(1, 1);
  column->addWidget(splitter_, 1);
  setCentralWidget(central);

  status_ = new MainStatusBar(this);
  setStatusBar(status_);

  timerFtp_ = new QTimer(this);
  timerFtp_->setObjectName(QStringLiteral("Timer_FTP"));
  // Fires once, two seconds after setUpdateTimer(true); it is not started here.
  timerFtp_->setSingleShot(true);
  timerFtp_->setInterval(2000);

  connect(toolbar_, &MainToolbar::quitClicked, this, &DayWindow::ToolbarButton_QuitClick);
  connect(grids_, &DayGrids::tabPicked, this, &DayWindow::TabControl1Change);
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
    // A maximum of at least 1 keeps an empty day from giving the range 0 to 0, which Qt draws as a
    // busy indicator. With 0 rows the bar runs from 0 to 1 and stands at 0.
    rows->setRange(0, std::max(p.rowCount, 1));
    // QProgressBar ignores a value outside its range, so the count is capped: 12 rows reported out
    // of 10 show as 10.
    rows->setValue(std::min(p.rows, rows->maximum()));
    // Painting at once is forced only when the day changes, not for each row, which keeps the
    // merge from being slowed by drawing.
    if (days->value() != p.day) {
      days->setValue(p.day);
      days->repaint();
      rows->repaint();
    }
  };
  connect(side_->button(QStringLiteral("SpeedButton_HZ")), &QToolButton::clicked, this,
          [this, &summary] {
            // The refusal calls showDayTab directly. It runs inside the long operation, where
            // pickDayTab would turn the change down as busy.
            runLongCommand([&] {
              // Refused: the day tab comes back in the mode it had.
              if (!dm_.prompter().show(summary.buildSummary())) showDayTab(ctx_.currentTab);
            });
          });
  connect(side_->button(QStringLiteral("fcImageBtn1")), &QToolButton::clicked, this,
          [this, &summary] {
            runLongCommand([&] { dm_.prompter().show(summary.fcImageBtn1Click()); });
          });
}

// The order of the food columns is fixed: showCaptions later retitles column 1 (amount) and column
// 2 (energy) by index. The day and summary models get the same columns, so the grids look alike on
// either tab.
void DayWindow::setGridColumns() {
  const QList<db::TableModel::Column> dishes = {{QStringLiteral("饭菜名称"), QStringLiteral("菜肴名称")},
                                                {QStringLiteral("餐别"), QString()},
                                                {QStringLiteral("用量"), QString()}};
  const DayCaptions c = DayCaptions::of(ctx_.shown);
  const QList<db::TableModel::Column> foods = {{QStringLiteral("Name"), QStringLiteral("菜肴配料")},
                                               {QStringLiteral("用量"), c.amountColumnTitle},
                                               {nutrients::dayField(1), c.energyColumnTitle},
                                               {QStringLiteral("类别"), QString()},
                                               {QStringLiteral("餐别"), QString()}};
  for (db::TableModel* m : {&dm_.day.dishesModel, &dm_.day.summaryDishesModel})
    m->setColumns(dishes);
  for (db::TableModel* m : {&dm_.day.foodsModel, &dm_.day.summaryFoodsModel}) m->setColumns(foods);
  // The summary only shows what the days hold.
  dm_.day.summaryDishesModel.setReadOnly(true);
  dm_.day.summaryFoodsModel.setReadOnly(true);
}

void DayWindow::showCaptions() {
  const zelk::AppContext& ctx = ctx_;
  const DayCaptions c = DayCaptions::of(ctx.shown);
  status_->showCaptions(c);
  // An empty caption leaves the former window title standing.
  if (!c.windowCaption.isEmpty()) setWindowTitle(c.windowCaption);
  meals_->setViewCaption(ctx.meal);
  for (db::TableModel* m : {&dm_.day.foodsModel, &dm_.day.summaryFoodsModel}) {
    m->setColumnTitle(1, c.amountColumnTitle);
    m->setColumnTitle(2, c.energyColumnTitle);
  }
  if (results_) results_->showEnergyCaptions();
}

// ---- events -----------------------------------------------------------------

void DayWindow::showEvent(QShowEvent* event) {
  QMainWindow::showEvent(event);
  resultsControl_->applyHeight();
  if (shownOnce_ || !created_) return;
  // Set before FormShow runs, so another show event arriving while its messages are open does not
  // start it again.
  shownOnce_ = true;
  dm_.prompter().show(lifecycle_.FormShow());
}

bool DayWindow::event(QEvent* event) {
  // The base class handles the event first, so the window is already active when FormActivate may
  // open a window of its own.
  const bool handled = QMainWindow::event(event);
  if (event->type() == QEvent::WindowActivate) FormActivate();
  return handled;
}

void DayWindow::FormActivate() {
  // An activation that comes while the window closes, or after it closed
  // (a click on 退出 that also activates it), opens no settings window over
  // a workspace that is going away.
  if (!created_ || closing_ || !isVisible()) return;
  dm_.prompter().show(lifecycle_.FormActivate());
}

void DayWindow::closeEvent(QCloseEvent* event) {
  // A window whose creation failed closes without questions, as there is no day set up to save.
  if (!created_) {
    event->accept();
    return;
  }
  // A close whose questions fail keeps the window, so nothing unsaved goes.
  zelk::CloseAction action = zelk::CloseAction::None;
  {
    // The guard and the input block last only for this inner scope. The action is copied out, so
    // both are gone before the event is accepted or ignored.
    const zelk::FlagGuard closing(closing_);
    const WindowInputBlock block(this);
    const zelk::CloseResult r = lifecycle_.FormClose();
    dm_.prompter().show(r.outcome);
    action = r;
  }
  if (action == zelk::CloseAction::None) {
    event->ignore();
    // A close that waits for a save: the panel says the program ends then.
    if (workPanel_->isVisible()) workPanel_->refreshCaption();
  } else {
    event->accept();
  }
}

bool DayWindow::savingBeforeEnd() const {
  // Both are needed: the program is to end after the save, and the work panel is showing that
  // save.
  return lifecycle_.endsAfterSave() && workPanel_->isVisible();
}

void DayWindow::pickDayTab(int tab) {
  // The tables stay on the day being saved or opened: the tab comes back.
  if (lifecycle_.busy()) {
    // The tab bar has already moved to the picked tab. If day 2 is being saved and the user picks
    // 5, this puts it back on 2, and the tables are not touched.
    grids_->selectTab(ctx_.currentTab);
    return;
  }
  showDayTab(tab);
}

void DayWindow::showDayTab(int tab) {
  // An editor open on the day left never shows over the next one.
  grids_->closeEditors();
  // A day tab comes back in the mode the summary left.
  ctx_.workMode = mealsControl_->WorkMode();
  dm_.prompter().show(workspace().TabControl1Change(tab));
}

void DayWindow::openStatusPanel(int panel) {
  if (panel == 4)
    menus_->openDayFolder();
  else
    updateCommands_->showOptionPanel(panel);
}

void DayWindow::N1_AllDeleteClick() { dm_.prompter().show(workspace().deleteAll()); }

// ---- zelk::WindowFrameView ---------------------------------------------------------

zelk::WindowFit DayWindow::fitToScreen() {
  // Without a screen the fit is worked out for 1024 by 768. The results height is set after the
  // resize, and a warning from the fit goes back to the caller to show.
  const QScreen* s = screen();
  const QSize size = s ? s->size() : QSize(1024, 768);
  const daywindow::MainWindowFit fit =
      daywindow::FitMainWindowToScreen(size.width(), size.height());
  resize(fit.width, fit.height);
  resultsControl_->setResultsAreaHeight(fit.topPanelHeight);
  return {fit.warning};
}

QRect DayWindow::windowGeometry() const { return geometry(); }

void DayWindow::setWindowGeometry(const QRect& geometry) { setGeometry(geometry); }

void DayWindow::centerOnDesktop() {
  const QScreen* s = screen();
  if (!s) return;
  QRect r = geometry();
  // Uses the area without the task bar. A window of 800 by 600 in an area of 1920 by 1040 from 0,0
  // is moved to 560,220.
  r.moveCenter(s->availableGeometry().center());
  move(r.topLeft());
}

void DayWindow::setUpdateTimer(bool on) {
  // Starting a timer that is already running begins its two seconds anew.
  if (on)
    timerFtp_->start();
  else
    timerFtp_->stop();
}
