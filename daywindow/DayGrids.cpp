#include "daywindow/DayGrids.h"

#include "platform/table/TableModel.h"

#include <QHeaderView>
#include <QSplitter>
#include <QTabBar>
#include <QTableView>
#include <QVBoxLayout>

namespace {

QTableView* makeGrid(QWidget* parent, const QString& name) {
  auto* grid = new QTableView(parent);
  grid->setObjectName(name);
  grid->setSelectionBehavior(QAbstractItemView::SelectRows);
  grid->setSelectionMode(QAbstractItemView::SingleSelection);
  grid->verticalHeader()->setDefaultSectionSize(22);
  grid->verticalHeader()->hide();
  grid->horizontalHeader()->setStretchLastSection(true);
  return grid;
}

// The grid follows the table's cursor, and a row the user picks becomes
// the table's current row.
void followCursor(QTableView* grid, db::TableModel& model, std::array<QMetaObject::Connection, 2>& links) {
  for (auto& link : links) QObject::disconnect(link);
  QItemSelectionModel* previous = grid->selectionModel();
  grid->setModel(&model);
  delete previous;
  links[0] = QObject::connect(&model, &db::TableModel::currentRowChanged, grid, [grid, &model](int row) {
    if (row < 0) return;
    // The row is selected in the column the user is in: selectRow() would
    // put the current cell on the name and open the name editor where an
    // amount was clicked.
    const QModelIndex current = grid->currentIndex();
    if (current.isValid() && current.row() == row) return;
    const int column = current.isValid() ? current.column() : 0;
    grid->selectionModel()->setCurrentIndex(model.index(row, column),
                                            QItemSelectionModel::ClearAndSelect | QItemSelectionModel::Rows);
  });
  links[1] = QObject::connect(grid->selectionModel(), &QItemSelectionModel::currentRowChanged, grid,
                   [&model](const QModelIndex& current) {
                     if (!current.isValid() || current.row() == model.currentRow()) return;
                     // The new row being entered is the table's current row already;
                     // moving there would drop it while it is still untouched.
                     db::Table& t = model.table();
                     if (t.state() == db::State::Insert && current.row() >= t.recordCount()) return;
                     try {
                       model.table().setRecNo(current.row() + 1);
                     } catch (const db::Error&) {
                       // The table refused the move (a row it cannot post); it stays.
                     }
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
  if (dishGrid_->model() != &dishes) followCursor(dishGrid_, dishes, dishLinks_);
  if (foodGrid_->model() != &foods) {
    followCursor(foodGrid_, foods, foodLinks_);
    connect(foodGrid_->selectionModel(), &QItemSelectionModel::currentChanged, this,
            &DayGrids::foodCurrentChanged);
  }
}

void DayGrids::setDishPanelVisible(bool visible) { dishPanel_->setVisible(visible); }

void DayGrids::setFoodNameColumnsEditable(bool editable) {
  foodNamesEditable_ = editable;
  foodGrid_->setEditTriggers(editable ? QAbstractItemView::AllEditTriggers
                                      : QAbstractItemView::NoEditTriggers);
}

void DayGrids::setFoodNameTitle(const QString& title) {
  if (auto* model = qobject_cast<db::TableModel*>(foodGrid_->model()))
    model->setColumnTitle(0, title);
}
