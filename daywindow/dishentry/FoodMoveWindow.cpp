/*
 * Lets the user pick a dish in a tree of meals and moves the current food there. The constructor
 * collects the food and the possible targets from the day tables; the selection then decides
 * whether the OK button is enabled. The button and a double click both run the move, which closes
 * the window unless it is refused.
 */
#include "daywindow/dishentry/FoodMoveWindow.h"

#include "core/datamodule/DayTables.h"

#include <QHBoxLayout>
#include <QHeaderView>
#include <QLabel>
#include <QPushButton>
#include <QTreeWidget>
#include <QVBoxLayout>

namespace {

const QString kNoTarget = QStringLiteral("将当前食物移到其它菜肴中");

}  // namespace

FoodMoveWindow::FoodMoveWindow(zelk::DayTables& day, zelk::Prompter& prompter,
                               const zelk::MainWindowView& views,
                               std::function<zelk::Outcome()> resortDay, QWidget* parent)
    : QDialog(parent),
      day_(day),
      prompter_(prompter),
      views_(views),
      resortDay_(std::move(resortDay)) {
  setObjectName(QStringLiteral("Form_SwMove"));
  setWindowTitle(QStringLiteral("食物移动"));
  setModal(true);
  auto* column = new QVBoxLayout(this);
  food_ = new QLabel(this);
  food_->setObjectName(QStringLiteral("Label1"));
  column->addWidget(food_);
  tree_ = new QTreeWidget(this);
  tree_->setObjectName(QStringLiteral("TreeView1"));
  tree_->setHeaderHidden(true);
  column->addWidget(tree_, 1);
  target_ = new QLabel(this);
  target_->setObjectName(QStringLiteral("Label2"));
  column->addWidget(target_);
  auto* buttons = new QHBoxLayout;
  ok_ = new QPushButton(QStringLiteral("确定"), this);
  ok_->setObjectName(QStringLiteral("fcImageBtn1"));
  ok_->setEnabled(false);
  cancel_ = new QPushButton(QStringLiteral("放弃"), this);
  cancel_->setObjectName(QStringLiteral("fcImageBtn2"));
  buttons->addStretch(1);
  buttons->addWidget(ok_);
  buttons->addWidget(cancel_);
  column->addLayout(buttons);
  resize(300, 420);

  const zelk::Result<zelk::dishentry::MoveTargets> targets = zelk::dishentry::CollectMoveTargets(day_);
  // On failure targets_ keeps its default, and the window still opens.
  if (prompter_.show(targets.outcome())) targets_ = targets.value();
  food_->setText(QStringLiteral("当前食物：") + targets_.food);
  const auto& meals = zelk::dishentry::MoveTreeMeals();
  for (size_t m = 0; m < meals.size(); ++m) {
    auto* meal = new QTreeWidgetItem(tree_, {meals[m]});
    // Depth carries the meaning: top-level items are meals, their children dishes. Both methods
    // below tell them apart by parent(), and dishes[m] must follow the order of MoveTreeMeals().
    for (const QString& dish : targets_.dishes[m]) new QTreeWidgetItem(meal, {dish});
  }
  tree_->expandAll();
  ShowMoveTarget();

  connect(tree_, &QTreeWidget::itemSelectionChanged, this, [this] { ShowMoveTarget(); });
  connect(tree_, &QTreeWidget::itemDoubleClicked, this, [this] { MoveFoodToDish(); });
  connect(ok_, &QPushButton::clicked, this, [this] { MoveFoodToDish(); });
  connect(cancel_, &QPushButton::clicked, this, &QDialog::reject);
}

// Only a selected dish enables the button; a meal clears the target text, and no selection shows
// the grey prompt.
void FoodMoveWindow::ShowMoveTarget() {
  ok_->setEnabled(false);
  const QTreeWidgetItem* item = tree_->currentItem();
  // A tree can have a current item that is not selected, so both are tested.
  if (!item || tree_->selectedItems().isEmpty()) {
    target_->setText(kNoTarget);
    target_->setStyleSheet(QStringLiteral("color: grey;"));
    return;
  }
  target_->setStyleSheet(QString());
  if (!item->parent()) {
    target_->clear();
    return;
  }
  target_->setText(item->text(0));
  ok_->setEnabled(true);
}

bool FoodMoveWindow::MoveFoodToDish() {
  const QTreeWidgetItem* item = tree_->currentItem();
  // A double click also reaches here from a meal row, which is no target.
  if (!item || !item->parent()) return false;
  const zelk::Outcome outcome =
      zelk::dishentry::MoveFoodToDish(day_, views_, item->parent()->text(0), item->text(0), resortDay_);
  prompter_.show(outcome);
  // A refusal or an error keeps the window open; a move closes it, and so
  // does nothing to move.
  const bool moved = outcome.ok() || outcome.failure().text.isEmpty();
  if (moved) accept();
  return moved;
}
