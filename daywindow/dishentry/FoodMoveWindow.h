#pragma once
// The move-food window "食物移动" (Form_SwMove): the day's dishes of the
// other meals as a tree, meal by meal; the current food row of the day goes
// into the dish chosen. Cancelling changes nothing of the day, neither its
// rows nor its view.
#include "core/dishentry/FoodMove.h"
#include "core/routines/Prompter.h"

#include <QDialog>

#include <functional>

class QLabel;
class QPushButton;
class QTreeWidget;

namespace zelk {
class DayTables;
class MainWindowView;
}  // namespace zelk

class FoodMoveWindow : public QDialog {
  Q_OBJECT

 public:
  FoodMoveWindow(zelk::DayTables& day, zelk::Prompter& prompter, const zelk::MainWindowView& views,
                 std::function<zelk::Outcome()> resortDay, QWidget* parent = nullptr);

  QTreeWidget* tree() const { return tree_; }
  QLabel* foodLabel() const { return food_; }
  QLabel* targetLabel() const { return target_; }
  QPushButton* okButton() const { return ok_; }
  QPushButton* cancelButton() const { return cancel_; }

  // The tree's selection shown, "确定" enabled on a dish.
  void ShowMoveTarget();
  // "确定" and a double click on a dish: true when the food moved.
  bool MoveFoodToDish();

 private:
  zelk::DayTables& day_;
  zelk::Prompter& prompter_;
  const zelk::MainWindowView& views_;
  std::function<zelk::Outcome()> resortDay_;
  zelk::dishentry::MoveTargets targets_;
  QTreeWidget* tree_;
  QLabel* food_;
  QLabel* target_;
  QPushButton* ok_;
  QPushButton* cancel_;
};
