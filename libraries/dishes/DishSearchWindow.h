#pragma once
// The dish search TForm_SWCX "菜肴查询": a name part typed in, every dish
// whose name holds it is marked and the dish grid shows only those. The
// table display is stopped while the dialog is open (DishSearch).
#include "core/dishes/DishSearch.h"
#include "core/routines/Prompter.h"

#include <QDialog>

class DishLibraryTables;

namespace zelk {
class DishLibraryFiles;
}
class QLineEdit;
class QProgressBar;

class DishSearchWindow : public QDialog {
 public:
  DishSearchWindow(DishLibraryTables& lib, zelk::DishLibraryFiles& files,
                   QWidget* parent = nullptr);
  ~DishSearchWindow() override;

  // "确定" (also Enter in the box).
  void BitBtn_OKClick() { searchTyped(); }
  bool found() const { return search_.found(); }
  QLineEdit* nameBox() const { return name_; }

 protected:
  void done(int r) override;

 private:
  // The dishes holding the typed text; the dialog ends on a match.
  void searchTyped();

  zelk::Prompter& prompter_;  // the library's
  zelk::DishSearch search_;
  QLineEdit* name_ = nullptr;
  QProgressBar* progress_ = nullptr;
};
