#pragma once
// The large editing window TForm_ShowTXT for one of the multi-line texts of
// the current dish: a header with the text's name, the editor, and the
// buttons "打开外部文本", "复制", "剪切", "粘贴", "保存" and "返回". "保存"
// writes the text into the text row; "返回" asks first when there is an
// unsaved change; Esc closes without asking.
#include "core/dishes/DishTexts.h"

#include <QDialog>

#include <functional>

class DishLibraryTables;
class DishTextEdit;
class QLabel;
class QPushButton;

class DishTextWindow : public QDialog {
 public:
  DishTextWindow(DishLibraryTables& lib, zelk::dishtexts::Box box, QWidget* parent = nullptr);

  // Heard at every change of the text (the library is changed).
  std::function<void()> changed;

  // Entry points under the component names.
  void BitBtn_OpenClick();
  void BitBtn_SaveClick();
  void BitBtn_ReturnClick();

  DishTextEdit* editor() const { return editor_; }
  QPushButton* saveButton() const { return save_; }
  QPushButton* pasteButton() const { return paste_; }

 private:
  void edited();
  // A text file chosen and shown in the editor, cut to what the box holds.
  void openTextFile();
  // The save question when the text changed, then back to the library.
  void returnToLibrary();

  DishLibraryTables& lib_;
  zelk::dishtexts::Box box_;
  QLabel* header_ = nullptr;
  DishTextEdit* editor_ = nullptr;
  QPushButton* save_ = nullptr;
  QPushButton* paste_ = nullptr;
};
