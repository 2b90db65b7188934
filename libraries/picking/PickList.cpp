/*
 * Shows the candidate table in a grid and keeps the table's current record in step with the
 * selected row, so that a pick works on the record and not on the grid. A double-click, Enter or
 * the pick button leads to PickCandidate, which enters the record for the current target and
 * closes the list. The constructor raises resultsSwitch, and every way out without a completed
 * entry must lower it again.
 */
#include "libraries/picking/PickList.h"

#include "core/context/AppContext.h"
#include "core/datamodule/DayTableOps.h"
#include "core/datamodule/DataModule.h"
#include "core/dishentry/DishEntry.h"
#include "core/foodentry/DayGridRows.h"
#include "core/foodentry/FoodLookup.h"
#include "core/routines/Attempt.h"
#include "core/routines/Outcome.h"
#include "core/settings/Settings.h"
#include "platform/table/Table.h"
#include "platform/table/TableModel.h"

#include <QHBoxLayout>
#include <QHeaderView>
#include <QKeyEvent>
#include <QPushButton>
#include <QTableView>
#include <QVBoxLayout>

PickList::PickList(DataModule& dm, QWidget* parent) : QDialog(parent), dm_(dm) {
  setObjectName(QStringLiteral("Form_SwList"));
  setWindowTitle(QStringLiteral("查询结果"));
  setModal(true);
  auto* column = new QVBoxLayout(this);
  grid_ = new QTableView(this);
  grid_->setObjectName(QStringLiteral("DBGrid1"));
  grid_->setEditTriggers(QAbstractItemView::NoEditTriggers);
  grid_->setSelectionBehavior(QAbstractItemView::SelectRows);
  grid_->setSelectionMode(QAbstractItemView::SingleSelection);
  grid_->verticalHeader()->hide();
  grid_->horizontalHeader()->setStretchLastSection(true);
  grid_->setTabKeyNavigation(true);
  column->addWidget(grid_, 1);
  auto* buttons = new QHBoxLayout;
  pick_ = new QPushButton(QStringLiteral("录入"), this);
  pick_->setObjectName(QStringLiteral("fcImageBtn1"));
  cancel_ = new QPushButton(QStringLiteral("放弃"), this);
  cancel_->setObjectName(QStringLiteral("fcImageBtn2"));
  buttons->addStretch(1);
  buttons->addWidget(pick_);
  buttons->addWidget(cancel_);
  column->addLayout(buttons);
  resize(320, 360);

  db::TableModel& model = dm_.foods.candidatesModel;
  model.setColumns({{QStringLiteral("Name"), QStringLiteral("食物名称")}});
  model.setReadOnly(true);
  grid_->setModel(&model);
  // Connected after setModel, because setting a model gives the view a new selection model. Grid
  // rows count from 0 and records from 1, so row 2 means record 3; when they already agree, the
  // table is not moved.
  connect(grid_->selectionModel(), &QItemSelectionModel::currentRowChanged, this,
          [this](const QModelIndex& current) {
            db::Table& cx = dm_.foods.candidates;
            if (!current.isValid() || !cx.isOpen() || current.row() + 1 == cx.recNo()) return;
            dm_.prompter().show(zelk::attempt([&] { cx.setRecNo(current.row() + 1); }));
          });
  connect(grid_, &QTableView::doubleClicked, this, [this] { PickCandidate(); });
  connect(pick_, &QPushButton::clicked, this, [this] { PickCandidate(); });
  connect(cancel_, &QPushButton::clicked, this, &QDialog::reject);
  grid_->installEventFilter(this);

  // The first candidate is current, and no amount is recomputed meanwhile.
  dm_.flags.resultsSwitch = 1;
  dm_.prompter().show(zelk::attempt([&] {
    if (dm_.foods.candidates.isOpen() && !dm_.foods.candidates.isEmpty())
      dm_.foods.candidates.first();
  }));
  if (model.rowCount() > 0) grid_->selectRow(0);
}

// The model belongs to the data module and not to this dialog, so the grid lets go of it before
// the grid itself is destroyed.
PickList::~PickList() { grid_->setModel(nullptr); }

void PickList::done(int result) {
  // Accept and reject both end here. After a pick has begun, PickCandidate looks after the flag
  // itself, so only a close without a pick clears it here.
  if (!picked_) dm_.flags.resultsSwitch = 0;
  QDialog::done(result);
}

bool PickList::eventFilter(QObject* object, QEvent* event) {
  if (object == grid_ && event->type() == QEvent::KeyPress) {
    const int key = static_cast<QKeyEvent*>(event)->key();
    if (key == Qt::Key_Return || key == Qt::Key_Enter) {
      PickCandidate();
      // The key is consumed, so the dialog does not handle the same Enter as a button press.
      return true;
    }
  }
  return QDialog::eventFilter(object, event);
}

void PickList::PickCandidate() {
  // A second Enter or double-click must not enter the same candidate again.
  if (picked_) return;
  zelk::AppContext& ctx = dm_.context();
  db::Table& cx = dm_.foods.candidates;
  if (!cx.isOpen() || cx.isEmpty()) return;
  // Both positions are noted before the entry, which may move the day tables, and are restored
  // afterwards.
  const int dishRow = ctx.dishRecNo;
  const int foodRow = ctx.foodRecNo;
  const zelk::Result<QString> name =
      zelk::attempt([&] { return cx.field(QStringLiteral("Name")).asString(); });
  bool entered = dm_.prompter().show(name.outcome());
  if (entered) {
    picked_ = true;
    if (dm_.flags.pickListTarget == 2) {
      dm_.flags.resultsSwitch = 0;
      // An error of the engine ends the pick here; the dish's own refusal
      // is only told.
      zelk::Outcome added;
      entered = dm_.prompter().show(zelk::attempt(
          [&] { added = zelk::dishentry::EnterPickedLibraryDish(dm_, name.value()); }));
      if (entered) dm_.prompter().show(added);
    } else {
      entered = dm_.prompter().show(zelk::EnterCandidate(dm_, dm_.flags.pickListTarget));
    }
    // An ingredient of the dish library leaves the day tables alone.
    if (entered && dm_.flags.pickListTarget != 1)
      entered = dm_.prompter().show(zelk::RestoreEntryPositions(dm_.day, dishRow, foodRow));
  }
  // Needed for a failed entry: picked_ is already true by then, so done() would leave the flag
  // raised.
  if (!entered) dm_.flags.resultsSwitch = 0;
  accept();
}
