#pragma once
// TForm_RenCYLB "菜肴移动至...": the current dish and the categories to move
// it to; "确定" stays disabled until one is chosen.
#include <QDialog>

class DishLibraryTables;
class QButtonGroup;
class QPushButton;

class DishMoveWindow : public QDialog {
 public:
  DishMoveWindow(DishLibraryTables& lib, const QString& folder, QWidget* parent = nullptr);
  void choose(const QString& caption);
  void OkClick();
  bool moved() const { return moved_; }
  // False when the current dish could not be read (its failure was shown):
  // there is nothing to move.
  bool ready() const { return ready_; }

 private:
  DishLibraryTables& lib_;
  QString folder_;
  QButtonGroup* group_ = nullptr;
  QPushButton* ok_ = nullptr;
  bool moved_ = false;
  bool ready_ = true;
};
