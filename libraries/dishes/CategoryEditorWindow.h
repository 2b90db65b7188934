#pragma once
// TForm_EditCyLB "编辑菜肴类别": sixteen caption boxes over a CategoryEditor;
// every box is checked before any is written.
#include "core/dishes/DishCategories.h"
#include "core/routines/Prompter.h"

#include <QDialog>

#include <array>

class QLineEdit;

class CategoryEditorWindow : public QDialog {
 public:
  // The folder of the category file, relative to the application folder.
  // Its failures are shown through `prompter`.
  CategoryEditorWindow(const QString& appFolder, const QString& folder, zelk::Prompter& prompter,
                       QWidget* parent = nullptr);
  zelk::CategoryEditor& editor() { return editor_; }
  // "确定" and "恢复默认类别"; true when the window closed with changes.
  void OkClick();
  void DefaultsClick();
  bool changed() const { return changed_; }

 protected:
  void keyPressEvent(QKeyEvent* e) override;

 private:
  void show16();
  zelk::CategoryEditor editor_;
  zelk::Prompter& prompter_;
  std::array<QLineEdit*, 16> boxes_{};
  bool changed_ = false;
};
