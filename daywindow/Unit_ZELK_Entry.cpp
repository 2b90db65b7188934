// Food entry in the day food grid DBGrid1: a name typed into column 0 and
// Enter look the food up (pinyin initials first, then a part of the name)
// and enter it, offer a pick list, or say there is no such food; the amount
// typed into column 1 is recomputed by the data module, which then moves the
// entry on. Also the grid's ellipsis buttons, its editors and hints.
#include "daywindow/Unit_ZELK.h"

#include "core/ZelkState.h"
#include "core/datamodule/TDataModule1.h"
#include "core/foodentry/FoodEntryChecks.h"
#include "core/foodentry/FoodLookup.h"
#include "core/routines/Reported.h"
#include "daywindow/DayGrids.h"
#include "daywindow/entry/FoodGridDelegate.h"
#include "daywindow/entry/PickList.h"
#include "platform/dialogs/Dialogs.h"
#include "platform/table/Table.h"
#include "platform/table/TableModel.h"

#include <QApplication>
#include <QInputDialog>
#include <QKeyEvent>
#include <QLineEdit>
#include <QTableView>
#include <QTimer>

#include <cmath>

namespace {

const QString kWholeDay = QStringLiteral("全日");
const QString kBreakfast = QStringLiteral("早餐");
const QString kName = QStringLiteral("Name");
constexpr int kEnter = 13;

const QString kCategoryPageRefusal =
    QStringLiteral("不能在“分类”状态中修改或录入食物！\r若要进行此操作，须返回到“选项”状态。");
const QString kSummaryRefusal = QStringLiteral("在“汇总”工作区中不能录入数据");
const QString kNameFirst = QStringLiteral(" 请先录入食物名称！");
const QString kFoodGridHint = QStringLiteral(
    "点击下方 [录入食物] 或 [速录食物] 按钮，输入食材名称。\r或在菜肴配料栏下方光标处，录入食材名称后，按回车键。");
const QString kDishGridHint = QStringLiteral(
    "点击下方 [录入菜肴] 按钮，输入菜肴名称。\r或直接在光标出录入一个菜肴名后，按回车键。");

void warnOk(const QString& text) {
  ui::dialogs().message(ui::MsgKind::Warning, QString(), text, ui::MsgButtons::Ok);
}

// Keys on the grid itself (and those its open editor leaves to it): Enter,
// and Down, which on the last row gives a new row (true: the key is used).
class GridKeys : public QObject {
 public:
  GridKeys(QObject* parent, std::function<void()> enter, std::function<bool()> down)
      : QObject(parent), enter_(std::move(enter)), down_(std::move(down)) {}

 protected:
  bool eventFilter(QObject* object, QEvent* event) override {
    if (event->type() == QEvent::KeyPress) {
      const int key = static_cast<QKeyEvent*>(event)->key();
      if (key == Qt::Key_Return || key == Qt::Key_Enter) enter_();
      if (key == Qt::Key_Down && down_()) return true;
    }
    return QObject::eventFilter(object, event);
  }

 private:
  std::function<void()> enter_;
  std::function<bool()> down_;
};

}  // namespace

void TZelk30::installFoodEntry() {
  QTableView* grid = grids_->foodGrid();
  foodDelegate_ = new entry::FoodGridDelegate(grid);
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
  // An open editor keeps its Enter: the delegate reports that one.
  grid->installEventFilter(new GridKeys(
      grid, [this] { DBGrid1KeyPress(kEnter); },
      [this, grid] {
        const QModelIndex current = grid->currentIndex();
        if (!grid->model() || current.row() != grid->model()->rowCount() - 1) return false;
        // What the open editor holds is written before the row is left.
        if (QWidget* editor = grid->indexWidget(current))
          foodDelegate_->commitAndClose(editor, QAbstractItemDelegate::NoHint);
        return appendFoodRow();
      }));
  connect(grids_, &DayGrids::foodCurrentChanged, this,
          [this](const QModelIndex& current, const QModelIndex& previous) {
            if (current.isValid() && current.column() != previous.column()) DBGrid1ColEnter();
          });
  foodGridFocus_ = connect(qApp, &QApplication::focusChanged, grid,
                           [this](QWidget* old, QWidget* now) { foodGridFocusChanged(old, now); });
}

void TZelk30::foodGridFocusChanged(QWidget* old, QWidget* now) {
  QTableView* grid = grids_->foodGrid();
  const auto inGrid = [grid](QWidget* w) { return w && (w == grid || grid->isAncestorOf(w)); };
  if (inGrid(now) && !inGrid(old)) {
    DBGrid1Enter();
    return;
  }
  // Leaving the grid drops a new row that was never typed into.
  if (inGrid(old) && now && !inGrid(now)) {
    zelk::Reported([&] {
      db::Table& foods = dm_.dayFoods();
      if (foods.isOpen() && foods.state() == db::State::Insert && !foods.modified()) foods.cancel();
    });
  }
}

void TZelk30::DBGrid1KeyPress(int key) {
  const QModelIndex current = grids_->foodGrid()->currentIndex();
  foodGridKey(current.isValid() ? current.column() : 0, key);
}

void TZelk30::foodGridKey(int column, int key) {
  zelk::Reported([&] {
    zelk::ZelkState& st = zelk::state();
    if (!optionsPageShown()) {
      warnOk(kCategoryPageRefusal);
      pressMealButton(kBreakfast);
      SelectMeal(kBreakfast);
      return;
    }
    if (!zelk::CanEnterFood(dm_)) return;
    // The summary shows read-only rows: nothing typed there may reach the day.
    if (st.flags.ignoreNextGridKey == 0 && column == entry::FoodGridDelegate::kNameColumn &&
        key == kEnter && !st.onSummaryTab())
      runTypedFoodLookup();
    st.flags.ignoreNextGridKey = 0;
  });
}

void TZelk30::runTypedFoodLookup() {
  zelk::ZelkState& st = zelk::state();
  db::Table& dishes = dm_.dayDishes();
  db::Table& foods = dm_.dayFoods();
  if (!foods.isOpen()) return;
  bool accepted = false;
  dm_.freezeDayGrids();
  try {
    pressAllFoodsButton();
    st.dishRecNo = dishes.isOpen() ? dishes.recNo() : 0;
    // A new row is written at the end of the view.
    st.foodRecNo = foods.state() == db::State::Insert ? foods.recordCount() + 1 : foods.recNo();
    const zelk::FoodLookupResult result = zelk::LookupTypedFood(dm_, foods.field(kName).asString());
    switch (result.action) {
      case zelk::FoodLookupResult::Action::EnterFood: zelk::EnterCandidate(dm_, result.target); break;
      case zelk::FoodLookupResult::Action::ShowPickList: ShowCandidateList(); break;
      case zelk::FoodLookupResult::Action::ShowMessage: warnOk(result.message); break;
      case zelk::FoodLookupResult::Action::Nothing: break;
    }
    accepted = result.accepted();
    if (accepted) {
      enableSaveMenus(true);
      entry::RestoreDayPositions(dm_, st.dishRecNo, st.foodRecNo);
    }
  } catch (...) {
    dm_.thawDayGrids();
    throw;
  }
  dm_.thawDayGrids();
  if (accepted) selectAmountColumn();
}

void TZelk30::ShowCandidateList() {
  TForm_SwList list(dm_, this);
  if (foodEntryWindows_.runPickList)
    foodEntryWindows_.runPickList(list);
  else
    list.exec();
}

void TZelk30::DBGrid1EditButtonClick() {
  const QModelIndex current = grids_->foodGrid()->currentIndex();
  foodEditButton(current.isValid() ? current.column() : 0);
}

void TZelk30::foodEditButton(int column) {
  zelk::Reported([&] {
    zelk::ZelkState& st = zelk::state();
    if (st.onSummaryTab()) {
      warnOk(kSummaryRefusal);
      return;
    }
    if (column >= entry::FoodGridDelegate::kAmountColumn) {
      db::Table& foods = dm_.dayFoods();
      if (!foods.isOpen() || foods.field(kName).asString().isEmpty()) {
        warnOk(kNameFirst);
        selectNameColumn();
        return;
      }
      st.flags.calculatorToAmount = 1;
      std::optional<double> result;
      if (foodEntryWindows_.runCalculator) {
        result = foodEntryWindows_.runCalculator();
      } else {
        bool ok = false;
        const double value = QInputDialog::getDouble(this, QStringLiteral("计算器"), QString(),
                                                     foods.field(QStringLiteral("用量")).asFloat(),
                                                     -1e9, 1e9, 2, &ok);
        if (ok) result = value;
      }
      if (result) RxCalculator1Change(*result);
      // A cancelled calculator leaves no claim on the amount: the free
      // calculator of the menu must never write into it.
      st.flags.calculatorToAmount = 0;
      return;
    }
    const QString view = st.captions.mealCaption;
    if (st.labelMode) {
      if (view != kWholeDay) {
        pressMealButton(kWholeDay);
        SelectMeal(kWholeDay);
      }
    } else if (view == kWholeDay && (!dm_.dayDishes().isOpen() || dm_.dayDishes().isEmpty())) {
      pressMealButton(kBreakfast);
      SelectMeal(kBreakfast);
    }
    if (foodEntryWindows_.runQuickEntry) foodEntryWindows_.runQuickEntry();
  });
}

void TZelk30::RxCalculator1Change(double result) {
  zelk::ZelkState& st = zelk::state();
  if (st.flags.calculatorToAmount != 1) return;
  zelk::Reported([&] {
    // One decimal, halves to even: 12.25 gives 12.2, 12.75 gives 12.8.
    const double rounded = std::nearbyint(result * 10.0) / 10.0;
    // Every digit of the amount: the shortest form would round 123456.8 to 123457.
    const QString text = QString::number(rounded, 'g', 15);
    QTableView* grid = grids_->foodGrid();
    auto* model = qobject_cast<db::TableModel*>(grid->model());
    if (!st.onSummaryTab() && model && model->rowCount() > 0) {
      db::Table& foods = model->table();
      const int row = foods.state() == db::State::Insert ? model->rowCount() - 1
                                                         : std::max(0, model->currentRow());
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
  });
  st.flags.calculatorToAmount = 0;
}

// The grid gives a new row to type into: below the last row, and on an
// empty view when it gets the focus. Untouched, it goes again on a move or
// when the grid loses the focus.
bool TZelk30::appendFoodRow() {
  bool appended = false;
  zelk::Reported([&] {
    QTableView* grid = grids_->foodGrid();
    auto* model = qobject_cast<db::TableModel*>(grid->model());
    if (!model || zelk::state().onSummaryTab() || grid->editTriggers() == QAbstractItemView::NoEditTriggers)
      return;
    db::Table& foods = model->table();
    if (!foods.isOpen() || foods.state() == db::State::Insert) return;
    foods.append();
    appended = true;
    selectNameColumn();
    openFoodEditorSoon();
  });
  return appended;
}

void TZelk30::DBGrid1Enter() {
  QTableView* grid = grids_->foodGrid();
  if (grid->model() && grid->model()->rowCount() == 0 && appendFoodRow()) return;
  const QModelIndex current = grid->currentIndex();
  if (current.isValid() && current.column() <= entry::FoodGridDelegate::kAmountColumn) openFoodEditorSoon();
}

void TZelk30::DBGrid1ColEnter() { DBGrid1Enter(); }

void TZelk30::openNameInputMethod() { openFoodEditorSoon(); }

// The cell editor opens once the event that moved the cell is over: a grid
// still closing its previous editor would refuse a new one.
void TZelk30::openFoodEditorSoon() {
  if (foodEditorPending_) return;
  foodEditorPending_ = true;
  QTimer::singleShot(0, this, [this] {
    foodEditorPending_ = false;
    QTableView* grid = grids_->foodGrid();
    const QModelIndex current = grid->currentIndex();
    if (!current.isValid() || current.column() > entry::FoodGridDelegate::kAmountColumn) return;
    if (grid->editTriggers() == QAbstractItemView::NoEditTriggers) return;
    if (!(current.flags() & Qt::ItemIsEditable) || grid->indexWidget(current)) return;
    grid->edit(current);
  });
}
