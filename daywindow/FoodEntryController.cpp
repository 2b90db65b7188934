#include "daywindow/FoodEntryController.h"

#include "core/context/AppContext.h"
#include "core/context/FlagGuard.h"
#include "core/datamodule/DayTableOps.h"
#include "core/datamodule/DataModule.h"
#include "core/dishentry/DishEntry.h"
#include "core/foodentry/DayGridRows.h"
#include "core/foodentry/FoodEntryChecks.h"
#include "core/foodentry/FoodLookup.h"
#include "core/tables/DayFields.h"
#include "daywindow/DayGrids.h"
#include "daywindow/MealArea.h"
#include "daywindow/MealsController.h"
#include "daywindow/entry/FoodGridDelegate.h"
#include "daywindow/entry/GridKeys.h"
#include "daywindow/entry/NewRowStarter.h"
#include "daywindow/entry/PickList.h"
#include "libraries/calculator/CalculatorDialog.h"
#include "platform/table/Table.h"
#include "platform/table/TableModel.h"

#include <QApplication>
#include <QKeyEvent>
#include <QLineEdit>
#include <QMouseEvent>
#include <QTableView>
#include <QTimer>

#include <algorithm>
#include <cmath>
#include <utility>

namespace {

using zelk::dayfields::kWholeDay;
using zelk::dayfields::kBreakfast;
using zelk::dayfields::kName;
constexpr int kEnter = 13;

const QString kNameFirst = QStringLiteral(" 请先录入食物名称！");
// The grids' hints are tooltips, which break lines at line feeds.
const QString kFoodGridHint = QStringLiteral(
    "点击下方 [录入食物] 或 [速录食物] 按钮，输入食材名称。\n或在菜肴配料栏下方光标处，录入食材名称后，按回车键。");
const QString kDishGridHint = QStringLiteral(
    "点击下方 [录入菜肴] 按钮，输入菜肴名称。\n或直接在光标出录入一个菜肴名后，按回车键。");

}  // namespace

FoodEntryController::FoodEntryController(zelk::AppContext& ctx, DataModule& dm,
                                         const zelk::MainWindowView& views, MealsController& meals,
                                         QWidget* window, DayGrids* grids)
    : ctx_(ctx), dm_(dm), views_(views), meals_(meals), window_(window), grids_(grids) {
  installFoodEntry();
}

// Nothing of this controller may hear the focus moving while the window's
// children are deleted.
FoodEntryController::~FoodEntryController() { disconnect(foodGridFocus_); }

void FoodEntryController::installFoodEntry() {
  QTableView* grid = grids_->foodGrid();
  foodDelegate_ = new entry::FoodGridDelegate(dm_.prompter(), grid);
  grid->setItemDelegate(foodDelegate_);
  grid->setTabKeyNavigation(true);
  grid->setToolTip(kFoodGridHint);
  grids_->dishGrid()->setToolTip(kDishGridHint);

  connect(foodDelegate_, &entry::FoodGridDelegate::keyTyped, this,
          [this](int column, QChar key) { foodGridKey(column, key.unicode()); });
  connect(foodDelegate_, &entry::FoodGridDelegate::enterPressed, this,
          [this](int column) { foodGridKey(column, kEnter); });
  connect(foodDelegate_, &entry::FoodGridDelegate::editButtonClicked, this,
          [this](int column) { foodEditButton(column); });
  connect(foodDelegate_, &entry::FoodGridDelegate::amountRefused, this,
          [this] { dm_.prompter().warn(zelk::kAmountRefused); });
  new NewRowStarter(grid, this, [this, grid](bool anyView) {
    // A grid with rows takes a click or a key as usual.
    if (!anyView && grid->model() && grid->model()->rowCount() > 0) return false;
    return appendFoodRow();
  });
  // An open editor keeps its Enter: the delegate reports that one.
  grid->installEventFilter(new GridKeys(
      this, [this] { typeInFoodGrid(kEnter); },
      [this, grid] {
        const QModelIndex current = grid->currentIndex();
        if (!grid->model() || current.row() != grid->model()->rowCount() - 1) return false;
        // What the open editor holds is written before the row is left.
        if (QWidget* editor = grid->indexWidget(current))
          foodDelegate_->commitAndClose(editor, QAbstractItemDelegate::NoHint);
        return appendFoodRow();
      }));
  installDishEntry();
  connect(grids_, &DayGrids::foodCurrentChanged, this,
          [this](const QModelIndex& current, const QModelIndex& previous) {
            // The view reset after the grid was left opens no editor: that
            // would take the focus back from where the user clicked.
            if (leavingGrid_) return;
            if (current.isValid() && current.column() != previous.column()) foodGridEntered();
          });
  foodGridFocus_ = connect(qApp, &QApplication::focusChanged, this,
                           [this](QWidget* old, QWidget* now) { foodGridFocusChanged(old, now); });
}

// ---- dish entry in the dish grid DBGrid_M ---------------------------------------

void FoodEntryController::installDishEntry() {
  QTableView* grid = grids_->dishGrid();
  new NewRowStarter(
      grid, this,
      [this, grid](bool anyView) {
        if (!anyView && grid->model() && grid->model()->rowCount() > 0) return false;
        startNewDish();
        return true;
      },
      true);
  // Enter in the dish name editor: the name is written, then looked up.
  connect(grid->itemDelegate(), &QAbstractItemDelegate::closeEditor, this,
          [this](QWidget* editor, QAbstractItemDelegate::EndEditHint hint) {
            QTableView* dishes = grids_->dishGrid();
            if (hint != QAbstractItemDelegate::SubmitModelCache || !dishes->isAncestorOf(editor)) return;
            if (dishes->currentIndex().column() == 0)
              QTimer::singleShot(0, this, [this] { typeInDishGrid(kEnter); });
          });
}

bool FoodEntryController::refusedOnCategoryPage() {
  if (optionsPageShown()) return false;
  dm_.prompter().warn(zelk::kCategoryPageRefusal);
  pressMealButton(kBreakfast);
  meals_.selectMeal(kBreakfast);
  return true;
}

// A dish can be started in a meal only: the whole day (and the category
// page) refuse it as they refuse a food, and select breakfast.
bool FoodEntryController::canStartDish() {
  zelk::AppContext& ctx = ctx_;
  if (refusedOnCategoryPage()) return false;
  // The summary only shows what the days hold.
  if (ctx.onSummaryTab()) {
    dm_.prompter().warn(zelk::kSummaryRefusal);
    return false;
  }
  if (!ctx.recipeMode()) return false;
  const zelk::Result<bool> may = zelk::CanEnterFood(dm_);
  if (!dm_.prompter().show(may.outcome()) || !may.value()) return false;
  if (ctx.meal == kWholeDay) {
    dm_.prompter().message(zelk::PromptKind::Information, QString(), zelk::kWholeDayEntryRefused,
                           zelk::PromptButtons::Ok);
    pressMealButton(kBreakfast);
    meals_.SelectMealAndDishes(kBreakfast);
    return false;
  }
  return true;
}

void FoodEntryController::startNewDish() {
  if (!canStartDish()) return;
  db::Table& dishes = dm_.day.dishes;
  if (!dishes.isOpen()) return;
  QTableView* grid = grids_->dishGrid();
  if (dishes.state() == db::State::Insert) {
    // The new row is being named already: its open editor stays as it is
    // (taking the focus from it would drop the untouched row).
    const QModelIndex entered = grid->model()->index(grid->model()->rowCount() - 1, 0);
    if (QWidget* editor = grid->indexWidget(entered)) {
      editor->setFocus();
      return;
    }
  }
  dm_.clearPendingDishRename();
  if (!dm_.prompter().show(zelk::AppendNewRow(dishes).outcome())) return;
  const QModelIndex name = grid->model()->index(grid->model()->rowCount() - 1, 0);
  grid->setFocus();
  grid->setCurrentIndex(name);
  grid->edit(name);
}

void FoodEntryController::typeInDishGrid(int key) {
  if (key != kEnter) return;
  enterTypedDish();
  FocusFoodGrid();
}

void FoodEntryController::enterTypedDish() {
  zelk::AppContext& ctx = ctx_;
  if (ctx.onSummaryTab() || !ctx.recipeMode()) return;
  db::Table& dishes = dm_.day.dishes;
  if (!dishes.isOpen() || dishes.isEmpty()) return;
  const zelk::Result<bool> may = zelk::CanEnterFood(dm_);
  if (!dm_.prompter().show(may.outcome()) || !may.value()) return;
  // The name was written by the grid (its change event gave the dish its
  // meal and link); with search entry the dish library is asked first.
  const zelk::dishentry::TypedDishResult typed =
      zelk::dishentry::LookupTypedDish(dm_, !ctx.dishEntryFirstButtonDown);
  dm_.prompter().show(typed.outcome);
  if (typed.pickList) ShowCandidateList();
  if (typed.enableSave || typed.entered) views_.saveMenus().enableSaveMenus(true);
}

// The food grid gets the focus in its name column, with a row to type into.
void FoodEntryController::FocusFoodGrid() {
  QTableView* grid = grids_->foodGrid();
  grid->setFocus();
  if (grid->model() && grid->model()->rowCount() == 0) {
    appendFoodRow();
    return;
  }
  selectNameColumn();
  openNameInputMethod();
}

void FoodEntryController::foodGridFocusChanged(QWidget* old, QWidget* now) {
  QTableView* grid = grids_->foodGrid();
  const auto inGrid = [grid](QWidget* w) { return w && (w == grid || grid->isAncestorOf(w)); };
  if (inGrid(now) && !inGrid(old)) {
    foodGridEntered();
    return;
  }
  // Leaving the grid drops a new row that was never typed into; a message
  // or dialog over the window only borrows the focus.
  if (keepsNewRowOnLeave_) return;
  if (inGrid(old) && now && !inGrid(now) && now->window() == grid->window()) {
    const zelk::FlagGuard leaving(leavingGrid_);
    dm_.prompter().show(zelk::DropUntouchedNewRow(dm_.day.currentFoods()));
  }
}

void FoodEntryController::typeInFoodGrid(int key) {
  const QModelIndex current = grids_->foodGrid()->currentIndex();
  foodGridKey(current.isValid() ? current.column() : 0, key);
}

void FoodEntryController::foodGridKey(int column, int key) {
  zelk::AppContext& ctx = ctx_;
  if (refusedOnCategoryPage()) return;
  const zelk::Result<bool> may = zelk::CanEnterFood(dm_);
  if (!dm_.prompter().show(may.outcome()) || !may.value()) return;
  // The summary shows read-only rows: nothing typed there may reach the day.
  if (dm_.flags.ignoreNextGridKey == 0 && column == entry::FoodGridDelegate::kNameColumn &&
      key == kEnter && !ctx.onSummaryTab() && !runTypedFoodLookup())
    return;
  dm_.flags.ignoreNextGridKey = 0;
}

bool FoodEntryController::runTypedFoodLookup() {
  zelk::AppContext& ctx = ctx_;
  db::Table& dishes = dm_.day.currentDishes();
  db::Table& foods = dm_.day.currentFoods();
  if (!foods.isOpen()) return true;
  zelk::Result<TypedLookup> looked = TypedLookup{};
  {
    zelk::DayTables::FrozenGrids frozen(dm_.day);
    pressAllFoodsButton();
    ctx.dishRecNo = dishes.isOpen() ? dishes.recNo() : 0;
    // A new row is written at the end of the view.
    ctx.foodRecNo = foods.state() == db::State::Insert ? foods.recordCount() + 1 : foods.recNo();
    looked = lookUpTypedName(foods);
  }
  // An engine error is shown once the grids are back.
  if (!dm_.prompter().show(looked.outcome())) return false;
  const TypedLookup& l = looked.value();
  if (l.ended) return true;
  if (l.accepted) {
    selectAmountColumn();
  } else if (!l.typed.isEmpty() && foods.isOpen()) {
    // Another try: the name editor again, holding the text.
    selectNameColumn();
    pendingNameText_ = l.typed;
    openNameInputMethod();
  }
  return true;
}

zelk::Result<FoodEntryController::TypedLookup> FoodEntryController::lookUpTypedName(
    db::Table& foods) {
  zelk::AppContext& ctx = ctx_;
  TypedLookup l;
  const zelk::Result<zelk::FoodRowText> row = zelk::ReadCurrentFoodRow(foods);
  if (!row) return row.outcome();
  l.typed = row.value().name;
  const zelk::FoodLookupResult result = zelk::LookupTypedFood(dm_, l.typed);
  l.ended = true;
  if (!dm_.prompter().show(result.outcome)) return l;
  bool picked = true;
  switch (result.action) {
    case zelk::FoodLookupResult::Action::EnterFood:
      if (!dm_.prompter().show(zelk::EnterCandidate(dm_, result.target))) return l;
      break;
    case zelk::FoodLookupResult::Action::ShowPickList: picked = ShowCandidateList(); break;
    case zelk::FoodLookupResult::Action::ShowMessage: dm_.prompter().warn(result.message); break;
    case zelk::FoodLookupResult::Action::Nothing: break;
  }
  l.ended = false;
  l.accepted = result.accepted() && picked;
  if (l.accepted) {
    views_.saveMenus().enableSaveMenus(true);
    if (zelk::Outcome restored = zelk::RestoreEntryPositions(dm_.day, ctx.dishRecNo, ctx.foodRecNo);
        !restored)
      return restored;
  } else if (!l.typed.isEmpty()) {
    // A name no food was found for (or the pick list closed without a
    // choice) never stays on its row; only the editor holds the text then.
    if (zelk::Outcome back = zelk::TakeBackTypedName(foods); !back) return back;
  }
  return l;
}

bool FoodEntryController::ShowCandidateList() {
  PickList list(dm_, window_);
  if (windows_.runPickList)
    windows_.runPickList(list);
  else
    list.exec();
  // The day window takes the keys again, also on a desktop without a window
  // manager to hand them back: the next name is typed straight away.
  window_->activateWindow();
  return list.picked();
}

void FoodEntryController::pressFoodCellButton() {
  const QModelIndex current = grids_->foodGrid()->currentIndex();
  foodEditButton(current.isValid() ? current.column() : 0);
}

void FoodEntryController::foodEditButton(int column) {
  zelk::AppContext& ctx = ctx_;
  if (ctx.onSummaryTab()) {
    dm_.prompter().warn(zelk::kSummaryRefusal);
    return;
  }
  if (column >= entry::FoodGridDelegate::kAmountColumn) {
    db::Table& foods = dm_.day.currentFoods();
    const zelk::Result<zelk::FoodRowText> row = zelk::ReadCurrentFoodRow(foods);
    if (!dm_.prompter().show(row.outcome())) return;
    if (!foods.isOpen() || row.value().name.isEmpty()) {
      dm_.prompter().warnWithYes(kNameFirst);
      selectNameColumn();
      return;
    }
    calculatorToAmount_ = 1;
    std::optional<double> result;
    if (windows_.runCalculator) {
      result = windows_.runCalculator();
    } else {
      // The calculator starts from the row's amount; "确定" gives its number.
      zelk::CalculatorDialog calculator(window_, row.value().amount);
      if (calculator.exec() == QDialog::Accepted) result = calculator.result();
    }
    if (result) takeCalculatorAmount(*result);
    // A cancelled calculator leaves no claim on the amount: the free
    // calculator of the menu must never write into it.
    calculatorToAmount_ = 0;
    return;
  }
  const QString view = ctx.meal;
  if (ctx.labelMode) {
    if (view != kWholeDay) {
      pressMealButton(kWholeDay);
      meals_.selectMeal(kWholeDay);
    }
  } else if (view == kWholeDay &&
             (!dm_.day.currentDishes().isOpen() || dm_.day.currentDishes().isEmpty())) {
    pressMealButton(kBreakfast);
    meals_.selectMeal(kBreakfast);
  }
  if (windows_.runQuickEntry) windows_.runQuickEntry();
}

void FoodEntryController::takeCalculatorAmount(double result) {
  if (calculatorToAmount_ != 1) return;
  writeCalculatorAmount(result);
  calculatorToAmount_ = 0;
}

// The amount goes through the grid's model (or its open editor), which shows
// what the table refuses itself.
void FoodEntryController::writeCalculatorAmount(double result) {
  // One decimal, halves to even: 12.25 gives 12.2, 12.75 gives 12.8.
  const double rounded = std::nearbyint(result * 10.0) / 10.0;
  if (!zelk::AmountInRange(rounded)) {
    dm_.prompter().warn(zelk::kAmountRefused);
    return;
  }
  // Every digit of the amount, never a rounded short form.
  const QString text = QString::number(rounded, 'g', 15);
  QTableView* grid = grids_->foodGrid();
  auto* model = qobject_cast<db::TableModel*>(grid->model());
  if (ctx_.onSummaryTab() || !model || model->rowCount() == 0) return;
  db::Table& foods = model->table();
  const int row =
      foods.state() == db::State::Insert ? model->rowCount() - 1 : std::max(0, model->currentRow());
  const QModelIndex amount = model->index(row, entry::FoodGridDelegate::kAmountColumn);
  // An open amount editor takes the result, so closing it cannot write
  // the old text back over it.
  if (auto* editor = qobject_cast<QLineEdit*>(grid->indexWidget(amount))) {
    editor->setText(text);
    foodDelegate_->commitAndClose(editor, QAbstractItemDelegate::NoHint);
  } else {
    model->setData(amount, text, Qt::EditRole);
  }
}

// The grid gives a new row to type into: below the last row, and on an
// empty view when it gets the focus. Untouched, it goes again on a move or
// when the grid loses the focus.
bool FoodEntryController::appendFoodRow() {
  QTableView* grid = grids_->foodGrid();
  auto* model = qobject_cast<db::TableModel*>(grid->model());
  if (!model || ctx_.onSummaryTab() || grid->editTriggers() == QAbstractItemView::NoEditTriggers)
    return false;
  const zelk::Result<bool> appended = zelk::AppendNewRow(model->table());
  if (!dm_.prompter().show(appended.outcome()) || !appended.value()) return false;
  selectNameColumn();
  openNameInputMethod();
  return true;
}

// Food-grid column changes come here as well (OnColEnter).
void FoodEntryController::foodGridEntered() {
  QTableView* grid = grids_->foodGrid();
  if (grid->model() && grid->model()->rowCount() == 0 && appendFoodRow()) return;
  const QModelIndex current = grid->currentIndex();
  if (current.isValid() && current.column() <= entry::FoodGridDelegate::kAmountColumn) openNameInputMethod();
}

// The cell editor opens once the event that moved the cell is over: a grid
// still closing its previous editor would refuse a new one.
void FoodEntryController::openNameInputMethod() {
  if (foodEditorPending_) return;
  foodEditorPending_ = true;
  QTimer::singleShot(0, this, [this] {
    foodEditorPending_ = false;
    QTableView* grid = grids_->foodGrid();
    const QModelIndex current = grid->currentIndex();
    if (!current.isValid() || current.column() > entry::FoodGridDelegate::kAmountColumn) return;
    if (grid->editTriggers() == QAbstractItemView::NoEditTriggers) return;
    const QString text = std::exchange(pendingNameText_, QString());
    if (!(current.flags() & Qt::ItemIsEditable) || grid->indexWidget(current)) return;
    grid->edit(current);
    auto* editor = qobject_cast<QLineEdit*>(grid->indexWidget(current));
    if (editor && !text.isEmpty() && current.column() == entry::FoodGridDelegate::kNameColumn)
      editor->setText(text);
  });
}

// ---- zelk::DayGridsView ---------------------------------------------------------

void FoodEntryController::bindGridsToDay() {
  grids_->bind(dm_.day.dishesModel, dm_.day.foodsModel);
}

void FoodEntryController::bindGridsToSummary() {
  grids_->bind(dm_.day.summaryDishesModel, dm_.day.summaryFoodsModel);
}

void FoodEntryController::setFoodNameColumnsEditable(bool editable) {
  grids_->setFoodNameColumnsEditable(editable);
}

void FoodEntryController::selectTab(int tab) { grids_->selectTab(tab); }

void FoodEntryController::startFocusTimer() {
  QTimer::singleShot(500, this, &FoodEntryController::focusEntryAfterShow);
}

void FoodEntryController::focusEntryAfterShow() {
  // Someone already typing in a grid keeps the row being typed.
  const QWidget* focus = QApplication::focusWidget();
  for (const QWidget* grid : {static_cast<QWidget*>(grids_->dishGrid()), static_cast<QWidget*>(grids_->foodGrid())})
    if (focus && (focus == grid || grid->isAncestorOf(focus))) return;
  focusEntryGrid();
}

void FoodEntryController::focusEntryGrid() {
  QTableView* grid = ctx_.recipeMode() ? grids_->dishGrid() : grids_->foodGrid();
  grid->setFocus();
  if (!grid->model() || grid->model()->rowCount() == 0) return;
  const int row = std::max(0, grid->currentIndex().row());
  const QModelIndex index = grid->model()->index(row, 0);
  grid->setCurrentIndex(index);
  if (grid->editTriggers() != QAbstractItemView::NoEditTriggers) grid->edit(index);
}

// ---- zelk::DayGridView ------------------------------------------------------------

void FoodEntryController::selectFoodColumn(int column) {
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

void FoodEntryController::selectAmountColumn() { selectFoodColumn(1); }

void FoodEntryController::selectNameColumn() { selectFoodColumn(0); }

void FoodEntryController::takeFocusFromFoodGrid() { grids_->foodGrid()->clearFocus(); }

void FoodEntryController::focusFoodGrid() { grids_->foodGrid()->setFocus(); }

void FoodEntryController::showOptionsPage() { meals_.showOptionsPage(); }

bool FoodEntryController::optionsPageShown() const { return meals_.optionsPageShown(); }

void FoodEntryController::pressMealButton(const QString& meal) { meals_.mealArea()->pressMeal(meal); }

void FoodEntryController::pressAllFoodsButton() { meals_.mealArea()->pressAllFoods(); }
