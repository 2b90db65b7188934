#include "daywindow/DayGrids.h"

#include "platform/table/TableModel.h"
#include "core/routines/Attempt.h"

#include <QApplication>
#include <QHeaderView>
#include <QSplitter>
#include <QTabBar>
#include <QTableView>
#include <QTimer>
#include <QVBoxLayout>

namespace {

// A day grid. An open editor that a reset of the view hides hands the
// focus back to the grid itself: passed on as a Tab, it would move the
// current cell (to the name of the first row).
class DayTable : public QTableView {
 public:
  using QTableView::QTableView;

 protected:
  bool focusNextPrevChild(bool next) override {
    QWidget* focus = QApplication::focusWidget();
    if (focus && focus != this && isAncestorOf(focus) && !focus->isVisible()) {
      setFocus(Qt::OtherFocusReason);
      return true;
    }
    return QTableView::focusNextPrevChild(next);
  }
};

QTableView* makeGrid(QWidget* parent, const QString& name) {
  auto* grid = new DayTable(parent);
  grid->setObjectName(name);
  grid->setSelectionBehavior(QAbstractItemView::SelectRows);
  grid->setSelectionMode(QAbstractItemView::SingleSelection);
  grid->verticalHeader()->setDefaultSectionSize(22);
  grid->verticalHeader()->hide();
  grid->horizontalHeader()->setStretchLastSection(true);
  return grid;
}

const char* const kColumnProperty = "dayGridColumn";

// The grid follows the table's cursor, and a row the user picks becomes
// the table's current row.
void followCursor(QTableView* grid, db::TableModel& model, std::array<QMetaObject::Connection, 3>& links) {
  for (auto& link : links) QObject::disconnect(link);
  QItemSelectionModel* previous = grid->selectionModel();
  grid->setModel(&model);
  delete previous;
  links[0] = QObject::connect(&model, &db::TableModel::currentRowChanged, grid, [grid, &model](int row) {
    // A new row being entered shows below the view.
    if (model.table().state() == db::State::Insert) row = model.rowCount() - 1;
    if (row < 0) return;
    // The row is selected in the column the user is in: selectRow() would
    // put the current cell on the name and open the name editor where an
    // amount was clicked.
    const QModelIndex current = grid->currentIndex();
    if (current.isValid() && current.row() == row) return;
    // A move that reset the view (an untouched new row dropped) keeps the
    // column the user was in as well.
    const int column = current.isValid() ? current.column() : grid->property(kColumnProperty).toInt();
    grid->selectionModel()->setCurrentIndex(model.index(row, column),
                                            QItemSelectionModel::ClearAndSelect | QItemSelectionModel::Rows);
  });
  // After a reset of the view the cursor's row is current again, in the
  // column the user was in (the view alone would go to the first cell).
  links[2] = QObject::connect(&model, &QAbstractItemModel::modelReset, grid, [grid, &model] {
    const int row = model.table().state() == db::State::Insert ? model.rowCount() - 1 : model.currentRow();
    if (row < 0 || grid->currentIndex().isValid()) return;
    grid->selectionModel()->setCurrentIndex(model.index(row, grid->property(kColumnProperty).toInt()),
                                            QItemSelectionModel::ClearAndSelect | QItemSelectionModel::Rows);
  });
  QObject::connect(grid->selectionModel(), &QItemSelectionModel::currentChanged, grid,
                   [grid](const QModelIndex& current) {
                     if (current.isValid()) grid->setProperty(kColumnProperty, current.column());
                   });
  links[1] = QObject::connect(grid->selectionModel(), &QItemSelectionModel::currentRowChanged, grid,
                   [grid, &model](const QModelIndex& current) {
                     if (!current.isValid()) return;
                     // The new row being entered is the table's current row already;
                     // moving there would drop it while it is still untouched. While
                     // it is entered the cursor still names the row before it, which
                     // is another row all the same.
                     db::Table& t = model.table();
                     const bool entering = t.state() == db::State::Insert;
                     if (entering && current.row() >= t.recordCount()) return;
                     if (!entering && current.row() == model.currentRow()) return;
                     const auto move = [&model, row = current.row()] {
                       // The table may refuse the move (a row it cannot post); it stays.
                       (void)zelk::attempted([&] { model.table().setRecNo(row + 1); });
                     };
                     // Leaving the new row drops it when untouched, which resets the
                     // view: not in the middle of the view's own change of cell.
                     if (entering)
                       QTimer::singleShot(0, grid, [move, &model, grid, row = current.row()] {
                         if (grid->model() == &model && grid->currentIndex().row() == row) move();
                       });
                     else
                       move();
                   });
}

}  // namespace

DayGrids::DayGrids(QWidget* parent) : QWidget(parent) {
  auto* column = new QVBoxLayout(this);
  column->setContentsMargins(0, 0, 0, 0);
  column->setSpacing(0);
  tabs_ = new QTabBar(this);
  tabs_->setObjectName(QStringLiteral("TabControl1"));
  tabs_->setExpanding(false);
  column->addWidget(tabs_);

  auto* split = new QSplitter(Qt::Horizontal, this);
  dishPanel_ = new QWidget(split);
  dishPanel_->setObjectName(QStringLiteral("Panel_GL"));
  auto* dishColumn = new QVBoxLayout(dishPanel_);
  dishColumn->setContentsMargins(0, 0, 0, 0);
  dishGrid_ = makeGrid(dishPanel_, QStringLiteral("DBGrid_M"));
  dishColumn->addWidget(dishGrid_);
  foodGrid_ = makeGrid(split, QStringLiteral("DBGrid1"));
  split->addWidget(dishPanel_);
  split->addWidget(foodGrid_);
  split->setStretchFactor(0, 2);
  split->setStretchFactor(1, 3);
  column->addWidget(split, 1);

  setTabCaptions(false);
  connect(tabs_, &QTabBar::currentChanged, this, [this](int tab) {
    if (!selecting_ && tab >= 0) emit tabPicked(tab);
  });
}

void DayGrids::setTabCaptions(bool labelMode) {
  selecting_ = true;
  while (tabs_->count() > 0) tabs_->removeTab(0);
  if (labelMode) {
    tabs_->addTab(QStringLiteral("产品名称"));
  } else {
    static const char* const days[7] = {"周日", "周一", "周二", "周三", "周四", "周五", "周六"};
    for (int i = 0; i < 7; ++i) {
      tabs_->addTab(QStringLiteral(" ") + QString::fromUtf8(days[i]));
      tabs_->setTabToolTip(i, QString::fromUtf8(days[i]) + QStringLiteral("工作区"));
    }
    tabs_->addTab(QStringLiteral("汇总"));
    tabs_->setTabToolTip(7, QStringLiteral("汇总工作区"));
    tabs_->setTabVisible(7, false);
  }
  selecting_ = false;
}

void DayGrids::showSummaryTab(bool shown) {
  if (tabs_->count() > 7) tabs_->setTabVisible(7, shown);
}

void DayGrids::selectTab(int tab) {
  selecting_ = true;
  if (tab >= 0 && tab < tabs_->count()) tabs_->setCurrentIndex(tab);
  selecting_ = false;
}

void DayGrids::bind(db::TableModel& dishes, db::TableModel& foods) {
  closeEditors();
  if (dishGrid_->model() != &dishes) followCursor(dishGrid_, dishes, dishLinks_);
  if (foodGrid_->model() != &foods) {
    followCursor(foodGrid_, foods, foodLinks_);
    connect(foodGrid_->selectionModel(), &QItemSelectionModel::currentChanged, this,
            &DayGrids::foodCurrentChanged);
  }
  // The mode's title goes with the grid, whichever tables it shows.
  if (!foodNameTitle_.isEmpty()) foods.setColumnTitle(0, foodNameTitle_);
}

void DayGrids::setDishPanelVisible(bool visible) { dishPanel_->setVisible(visible); }

void DayGrids::setFoodNameColumnsEditable(bool editable) {
  foodNamesEditable_ = editable;
  foodGrid_->setEditTriggers(editable ? QAbstractItemView::AllEditTriggers
                                      : QAbstractItemView::NoEditTriggers);
  // A dish is named by typing into its cell; a double click starts another
  // dish, and 修改菜名 renames the current one.
  dishGrid_->setEditTriggers(editable ? QAbstractItemView::EditKeyPressed | QAbstractItemView::AnyKeyPressed
                                      : QAbstractItemView::NoEditTriggers);
  if (!editable) closeEditors();
}

void DayGrids::closeEditors() {
  for (QTableView* grid : {dishGrid_, foodGrid_}) {
    // Editors sit on the viewport; closed without a commit, so nothing of
    // another day or of the summary reaches the rows now shown.
    for (QWidget* w : grid->viewport()->findChildren<QWidget*>(Qt::FindDirectChildrenOnly)) {
      if (!w->isVisible()) continue;
      const QModelIndex at = grid->indexAt(w->geometry().center());
      QAbstractItemDelegate* delegate = grid->itemDelegate();
      if (delegate && at.isValid() && grid->indexWidget(at) == w)
        emit delegate->closeEditor(w, QAbstractItemDelegate::NoHint);
    }
  }
}

void DayGrids::setFoodNameTitle(const QString& title) {
  foodNameTitle_ = title;
  if (auto* model = qobject_cast<db::TableModel*>(foodGrid_->model()))
    model->setColumnTitle(0, title);
}
