#pragma once
// The dish search TForm_SWCX "菜肴查询": a name part typed in, every dish
// whose name holds it is marked and the dish grid shows only those. The
// table display is stopped while the dialog is open.
#include <QDialog>

class DataModule;
class QLineEdit;
class QProgressBar;

namespace zelk {
class DishLibraryFiles;
}

class DishSearchWindow : public QDialog {
 public:
  DishSearchWindow(DataModule& dm, zelk::DishLibraryFiles& files, QWidget* parent = nullptr);
  ~DishSearchWindow() override;

  // "确定" (also Enter in the box).
  void BitBtn_OKClick();
  bool found() const { return found_; }
  QLineEdit* nameBox() const { return name_; }

 protected:
  void done(int r) override;

 private:
  // The display and the filters back as they were for the window.
  void restart();

  DataModule& dm_;
  zelk::DishLibraryFiles& files_;
  QLineEdit* name_ = nullptr;
  QProgressBar* progress_ = nullptr;
  bool found_ = false;
  int startRow_ = 0;  // the dish shown when the dialog opened
  bool stopped_ = false;
};
