/*
 * Runs the panel under the day grids that shows one entry window at a time. A button or menu item
 * toggles by tag; opening picks a fitting meal, makes room, embeds the window and, for foods,
 * appends a row to type into. Closing has two halves: the window is dropped at once, while the
 * layout returns through a queued call, which a reopening in between cancels. The tags, the
 * prepared and pending flags and the saved height carry the state between these halves. An
 * application-wide event filter handles Esc, windows that close themselves and the mouse wheel.
 */
#include "daywindow/entry/EntryPanelHost.h"

#include "core/context/AppContext.h"
#include "core/context/FlagGuard.h"
#include "core/datamodule/DataModule.h"
#include "core/foodentry/DayGridRows.h"
#include "core/foodentry/FoodEntryChecks.h"
#include "core/tables/DayFields.h"
#include "core/workspace/MainWindowView.h"
#include "daywindow/DayGrids.h"
#include "daywindow/DayWindowParts.h"
#include "daywindow/FoodEntryController.h"
#include "daywindow/MealsController.h"
#include "daywindow/MainStatusBar.h"
#include "daywindow/MainToolbar.h"
#include "daywindow/SideButtons.h"
#include "daywindow/entry/EntryDialog.h"
#include "daywindow/entry/EntryTargets.h"
#include "daywindow/entry/FoodPicker.h"
#include "daywindow/entry/QuickEntryGrid.h"
#include "daywindow/results/ResultsArea.h"
#include "libraries/FoodEditorWindow.h"
#include "platform/table/Table.h"

#include <QAction>
#include <QDialog>
#include <QApplication>
#include <QKeyEvent>
#include <QMainWindow>
#include <QMenu>
#include <QTableView>
#include <QTimer>
#include <QToolButton>
#include <QVBoxLayout>
#include <QWheelEvent>

#include <vector>

namespace {

using zelk::dayfields::kBreakfast;
using zelk::dayfields::kWholeDay;

// Panel_SWLR's heights, closed and with a window, and the results area's
// while a window is shown.
constexpr int kClosedHeight = 10;
constexpr int kOpenHeight = 256;
constexpr int kResultsHeightWhileOpen = 210;

bool inside(const QWidget* w, const QWidget* area) {
  return w && (w == area || area->isAncestorOf(w));
}

}  // namespace

EntryPanelHost::EntryPanelHost(zelk::AppContext& ctx, DataModule& dm,
                               const zelk::MainWindowView& views, DayWindowParts* window)
    : QObject(window->frame()), ctx_(ctx), dm_(dm), views_(views), window_(window) {
  panel_ = new QWidget(window->frame()->centralWidget());
  panel_->setObjectName(QStringLiteral("Panel_SWLR"));
  auto* column = new QVBoxLayout(panel_);
  column->setContentsMargins(0, 0, 0, 0);
  panel_->setFixedHeight(kClosedHeight);
  panel_->hide();
  if (auto* central = qobject_cast<QVBoxLayout*>(window->frame()->centralWidget()->layout()))
    central->addWidget(panel_);

  SideButtons* side = window->sideButtons();
  // A structured binding cannot be captured directly in C++17, so kind is copied into the lambda
  // under the same name.
  for (const auto& [name, kind] : {std::pair{"Btn_LRsw", Food}, std::pair{"Btn_SLsw", Quick}}) {
    QToolButton* b = side->button(QString::fromLatin1(name));
    b->setEnabled(true);
    connect(b, &QToolButton::clicked, this, [this, kind = kind] { entryButtonClick(kind); });
  }
  dishButton_ = new QToolButton(window->frame());
  dishButton_->setObjectName(QStringLiteral("Btn_LRcy"));
  dishButton_->setText(QStringLiteral("录入菜肴"));
  dishButton_->setToolTip(QStringLiteral("从成品菜肴库中录入菜肴"));
  dishButton_->setSizePolicy(QSizePolicy::Expanding, QSizePolicy::Fixed);
  dishButton_->setEnabled(false);
  if (QWidget* dishPanel = window->grids()->findChild<QWidget*>(QStringLiteral("Panel_GL")))
    if (dishPanel->layout()) {
      dishButton_->setParent(dishPanel);
      dishPanel->layout()->addWidget(dishButton_);
    }
  connect(dishButton_, &QToolButton::clicked, this, [this] { Btn_LRcyClick(); });

  installMenus();
  FoodEntryController::Windows& windows = window->foodEntry().windows();
  if (!windows.runQuickEntry) windows.runQuickEntry = [this] { ShowModalQuickEntry(); };
  qApp->installEventFilter(this);
}

EntryPanelHost::~EntryPanelHost() {
  qApp->removeEventFilter(this);
  if (current_) {
    // The window may outlive the host, and its destroyed signal must not reach a handler of an
    // object already being torn down.
    current_->removeEventFilter(this);
    disconnect(current_, nullptr, this, nullptr);
  }
}

QToolButton* EntryPanelHost::button(Kind kind) const {
  switch (kind) {
    case Food: return window_->sideButtons()->button(QStringLiteral("Btn_LRsw"));
    case Quick: return window_->sideButtons()->button(QStringLiteral("Btn_SLsw"));
    case Dish: return dishButton_;
    case None: break;
  }
  return nullptr;
}

int EntryPanelHost::buttonTag(Kind kind) const {
  return kind >= Food && kind <= Dish ? tags_[kind] : 0;
}

void EntryPanelHost::setDishEntryWidgetFactory(WidgetFactory factory) {
  dishFactory_ = std::move(factory);
  // An empty factory disables the button and both menu items again.
  dishButton_->setEnabled(bool(dishFactory_));
  if (QAction* item = window_->frame()->findChild<QAction*>(QStringLiteral("N2_AddCY")))
    item->setEnabled(bool(dishFactory_));
  if (QAction* item = window_->frame()->findChild<QAction*>(QStringLiteral("N2_CYLoad")))
    item->setEnabled(bool(dishFactory_));
}

void EntryPanelHost::installMenus() {
  const auto item = [this](QMenu* menu, const char* name, const QString& caption,
                           std::function<void()> run) {
    if (!menu) return static_cast<QAction*>(nullptr);
    QAction* a = menu->addAction(caption);
    a->setObjectName(QString::fromLatin1(name));
    connect(a, &QAction::triggered, this, [run] { run(); });
    return a;
  };
  QMenu* foodMenu = window_->gridMenu(false);
  QMenu* dishMenu = window_->gridMenu(true);
  QMenu* operations = window_->operationsMenu();
  if (foodMenu) foodMenu->addSeparator();
  addFood_ = item(foodMenu, "N2_AddSW", QStringLiteral("录入食物"), [this] { Btn_LRswClick(); });
  addQuick_ = item(foodMenu, "N2_AddQSW", QStringLiteral("速录食物"), [this] { Btn_SLswClick(); });
  item(foodMenu, "N2_CloseLRBox", QStringLiteral("关闭录入框"), [this] { closeEntryWindows(); });
  if (dishMenu) dishMenu->addSeparator();
  if (QAction* a = item(dishMenu, "N2_AddCY", QStringLiteral("添加整套菜肴（从菜肴库添加菜肴）"),
                        [this] { Btn_LRcyClick(); }))
    a->setEnabled(false);
  item(dishMenu, "N1_CloseLRBox", QStringLiteral("关闭录入框"), [this] { closeEntryWindows(); });
  if (operations) operations->addSeparator();
  if (QAction* a =
          item(operations, "N2_CYLoad", QStringLiteral("录入菜肴"), [this] { Btn_LRcyClick(); }))
    a->setEnabled(false);
  item(operations, "N2_SwLoad", QStringLiteral("录入食物"), [this] { Btn_LRswClick(); });
  item(operations, "N2_QSwLoad", QStringLiteral("速录食物"), [this] { Btn_SLswClick(); });
}

// ---- opening and closing ---------------------------------------------------------

void EntryPanelHost::entryButtonClick(Kind kind) {
  // Refused before the tag is looked at, so on the summary tab the button does not close an open
  // window either.
  if (ctx_.onSummaryTab()) {
    dm_.prompter().warn(zelk::kSummaryRefusal);
    return;
  }
  // No amount is recomputed while the panel changes.
  const zelk::FlagGuard quiet(dm_.flags.bulkWrite);
  // The tag decides, not current_: it can be 1 with no window shown, because openEntryWindow also
  // returns true when recipe mode forbids entry without an error. The next click then resets the
  // button.
  if (tags_[kind] == 1) {
    closeEntryWindows();
    return;
  }
  // On the category page the panel still opens, over breakfast.
  if (!window_->foodEntry().refusedOnCategoryPage() && !openEntryWindow(kind)) return;
  setTags(kind);
  if (kind == Dish) return;
  if (current_) window_->foodEntry().focusFoodGrid();
  if (!appendFoodRow()) return;
  // The item of the shown kind is disabled, since triggering it would run the same toggle and
  // close the window; the other one switches windows.
  if (addFood_) addFood_->setEnabled(kind != Food);
  if (addQuick_) addQuick_->setEnabled(kind != Quick);
}

void EntryPanelHost::setTags(Kind open) {
  // At most one tag is 1: opening Quick gives 0, 1, 0 for indexes 1 to 3, and None clears all
  // three.
  for (int k = Food; k <= Dish; ++k) tags_[k] = k == open ? 1 : 0;
}

bool EntryPanelHost::openEntryWindow(Kind kind) {
  zelk::AppContext& ctx = ctx_;
  db::Table& dishes = dm_.day.currentDishes();
  ctx.dishRecNo = dishes.isOpen() ? dishes.recNo() : 0;
  if (ctx.recipeMode()) {
    const zelk::Result<bool> may = zelk::CanEnterFood(dm_);
    if (!dm_.prompter().show(may.outcome())) return false;
    // A plain no is not an error: no window opens, but the click still counts as handled.
    if (!may.value()) return true;
  }
  if (ctx.onSummaryTab()) return true;
  // Label mode works on the whole day. Otherwise the whole day is left only when it has no dish:
  // with none the view moves to breakfast, with one it stays, and a single meal is kept.
  if (ctx.labelMode) {
    if (ctx.meal != kWholeDay) {
      window_->foodEntry().pressMealButton(kWholeDay);
      window_->mealsController().selectMeal(kWholeDay);
    }
  } else if (ctx.meal == kWholeDay && (!dishes.isOpen() || dishes.isEmpty())) {
    window_->foodEntry().pressMealButton(kBreakfast);
    window_->mealsController().selectMeal(kBreakfast);
  }
  prepareEntryPanel();
  showWindow(kind);
  return true;
}

void EntryPanelHost::prepareEntryPanel() {
  // A reopening before the queued restore has run cancels it. Since prepared_ is then still true,
  // the saved height is not overwritten: with 300 saved and 210 in use, 300 remains the value to
  // return to.
  restorePending_ = false;
  if (!prepared_) {
    savedResultsHeight_ = views_.results().resultsAreaHeight();
    // What makes room goes, and only that comes back.
    hidden_.clear();
    std::vector<QWidget*> room{window_->toolbar(), window_->statusBarPro()};
    for (const char* name : {"tTabSet_Show", "ToolbarButton"})
      if (QWidget* w = window_->results()->findChild<QWidget*>(QString::fromLatin1(name)))
        room.push_back(w);
    // isHidden tells whether a widget itself was hidden; isVisible would also be false while the
    // frame is not shown, and such widgets would be left out.
    for (QWidget* w : room)
      if (!w->isHidden()) {
        hidden_.push_back(w);
        w->hide();
      }
    views_.results().setResultsAreaHeight(kResultsHeightWhileOpen);
    prepared_ = true;
  }
  panel_->setFixedHeight(kOpenHeight);
  panel_->show();
}

void EntryPanelHost::showWindow(Kind kind) {
  if (current_ && kind_ == kind) return;
  dropWindow();
  std::shared_ptr<EntryTarget> target;
  QWidget* w = nullptr;
  const zelk::MainWindowView& views = views_;
  switch (kind) {
    case Food: {
      target = std::make_shared<DayTarget>(ctx_, dm_, views, window_->foodEntry(),
                                           zelk::QuickListUpdate::GroupRule, true);
      auto* picker = new FoodPicker(dm_, *target, FoodPicker::Place::DayPanel, panel_);
      connect(picker, &FoodPicker::closeRequested, this, [this] { closeEntryWindows(); });
      connect(picker, &FoodPicker::editRequested, this, [this] {
        closeEntryWindows();
        // The editor opens from the event loop, after the picker's signal has been handled; the
        // frame as context drops the call if the frame goes first.
        QTimer::singleShot(0, window_->frame(), [this] { OpenFoodEditor(dm_, window_->frame()); });
      });
      w = picker;
      break;
    }
    case Quick: {
      target = std::make_shared<DayTarget>(ctx_, dm_, views, window_->foodEntry(),
                                           zelk::QuickListUpdate::None, true);
      auto* grid =
          new QuickEntryGrid(dm_, *target, QuickEntryGrid::Place::DayPanel, modalRunner(), panel_);
      connect(grid, &QuickEntryGrid::closeRequested, this, [this] { closeEntryWindows(); });
      w = grid;
      break;
    }
    case Dish:
      if (dishFactory_) w = dishFactory_(panel_);
      break;
    case None: break;
  }
  if (!w) return;
  // The target lives as long as its window.
  if (target) connect(w, &QObject::destroyed, w, [target] {});
  w->setParent(panel_);
  // A dialog made with the panel as parent is still a top-level window until its flags are reset.
  // Changing the flags hides the widget, so show() comes last.
  w->setWindowFlags(Qt::Widget);
  panel_->layout()->addWidget(w);
  current_ = w;
  kind_ = kind;
  // A window that closes itself gives the layout back as well.
  w->installEventFilter(this);
  // The guarded pointer is already null when its object reports destroyed, so an unplanned
  // deletion passes this test and the layout returns.
  connect(w, &QObject::destroyed, this, [this] {
    if (!current_) scheduleRestore();
  });
  w->show();
}

void EntryPanelHost::dropWindow() {
  QWidget* w = current_;
  if (!w) return;
  // A planned removal must not look like an unplanned one, so the pointer is cleared and the
  // destroyed handler disconnected before the deletion. That is deferred because the call may come
  // from the window's own signal.
  current_ = nullptr;
  kind_ = None;
  w->removeEventFilter(this);
  disconnect(w, &QObject::destroyed, this, nullptr);
  w->hide();
  w->deleteLater();
}

void EntryPanelHost::closeEntryWindows() {
  // Also runs with no window open, as on Esc: dropWindow then does nothing, but tags set without a
  // window are still cleared by the restore.
  dropWindow();
  scheduleRestore();
}

void EntryPanelHost::scheduleRestore() {
  if (restorePending_) return;
  restorePending_ = true;
  // After the closing window has gone: from the event loop, always.
  QMetaObject::invokeMethod(
      this, [this] { restoreLayout(); }, Qt::QueuedConnection);
}

void EntryPanelHost::restoreLayout() {
  // A queued call that was cancelled, or overtaken by an earlier one, finds the flag false and
  // does nothing.
  if (!restorePending_) return;
  restorePending_ = false;
  setTags(None);
  for (const QPointer<QWidget>& w : hidden_)
    if (w) w->show();
  hidden_.clear();
  panel_->hide();
  panel_->setFixedHeight(kClosedHeight);
  if (addFood_) addFood_->setEnabled(true);
  if (addQuick_) addQuick_->setEnabled(true);
  // Without a preceding prepareEntryPanel the height was not changed, so there is nothing to
  // return; -1 and 0 are not applied either.
  if (prepared_ && savedResultsHeight_ > 0)
    views_.results().setResultsAreaHeight(savedResultsHeight_);
  prepared_ = false;
  window_->foodEntry().keepNewRowOnLeave(false);
}

bool EntryPanelHost::appendFoodRow() {
  // The row to enter into stays while the user works in the entry window.
  window_->foodEntry().keepNewRowOnLeave(current_ != nullptr);
  db::Table& foods = dm_.day.currentFoods();
  // True here means that no new row is needed or possible, not that one was added. A table in the
  // Insert state already has its new row.
  if (ctx_.onSummaryTab() || !foods.isOpen() || foods.state() == db::State::Insert) return true;
  QTableView* grid = window_->grids()->foodGrid();
  if (grid->editTriggers() == QAbstractItemView::NoEditTriggers) return true;
  if (!dm_.prompter().show(zelk::AppendNewRow(foods).outcome())) return false;
  window_->foodEntry().selectNameColumn();
  window_->foodEntry().openNameInputMethod();
  return true;
}

// The quick list's own handlers show their failures.
void EntryPanelHost::ShowModalQuickEntry() {
  // The dialog owns the grid and is declared after the target, so it is destroyed first and the
  // grid does not outlast its target.
  DayTarget target(ctx_, dm_, views_, window_->foodEntry(), zelk::QuickListUpdate::None, false);
  EntryDialog dialog(new QuickEntryGrid(dm_, target, QuickEntryGrid::Place::Modal, modalRunner()),
                     window_->frame());
  dialog.setMinimumSize(802, 497);
  dialog.setWindowFlag(Qt::WindowStaysOnTopHint);
  if (runModal)
    runModal(dialog);
  else
    dialog.exec();
}

std::function<void(QDialog&)> EntryPanelHost::modalRunner() {
  return [this](QDialog& d) {
    if (runModal)
      runModal(d);
    else
      d.exec();
  };
}

// ---- the window's keys and wheel ------------------------------------------------

bool EntryPanelHost::eventFilter(QObject* watched, QEvent* event) {
  if (current_ && watched == current_ && event->type() == QEvent::Close) {
    // The window closed itself: it goes, and the layout comes back.
    QTimer::singleShot(0, this, [this] { closeEntryWindows(); });
    return false;
  }
  if (event->type() == QEvent::KeyPress) {
    auto* key = static_cast<QKeyEvent*>(event);
    // The filter also sees the native window object, which is no QWidget; the cast gives null
    // there and the key is not counted twice.
    auto* w = qobject_cast<QWidget*>(watched);
    // The window sees Esc before its controls, once per key.
    if (key->key() == Qt::Key_Escape && w && w->window() == window_->frame() &&
        (w == QApplication::focusWidget() ||
         (!QApplication::focusWidget() && w == window_->frame())))
      closeEntryWindows();
    return false;
  }
  if (event->type() == QEvent::Wheel) {
    QTableView* grid = window_->grids()->foodGrid();
    auto* w = qobject_cast<QWidget*>(watched);
    if (!w || w->window() != window_->frame() || !inside(QApplication::focusWidget(), grid))
      return false;
    // One row a step: towards the user down, away up.
    const int delta = static_cast<QWheelEvent*>(event)->angleDelta().y();
    // A delta of 120 steps one row up and -120 one row down; 240 in one event is still one row.
    QKeyEvent step(QEvent::KeyPress, delta < 1 ? Qt::Key_Down : Qt::Key_Up, Qt::NoModifier);
    QCoreApplication::sendEvent(grid, &step);
    // Swallowing the wheel keeps the widget under the pointer from scrolling too. The step key
    // passes this filter untouched, since it is not Esc.
    return true;
  }
  return false;
}
