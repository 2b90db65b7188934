#pragma once
// The dish library window TForm_CYBase "成品菜肴库管理窗口": category
// buttons, the dish grid, the ingredient grid with amounts and unit prices,
// the nutrient panel per reference weight, the cost block and the file
// commands. It works on the working copy through DishLibraryFiles and the
// dish logic of core/dishes; it shows the outcomes and asks nothing itself.
#include "core/dishes/DishLibraryFiles.h"

#include <QDialog>
#include <QPointer>

#include <array>
#include <memory>

class DataModule;
class DishPrintCommands;
class QLabel;
class QLineEdit;
class QPushButton;
class QSpinBox;
class QTableView;
class QTableWidget;
class QToolButton;

namespace db {
class TableModel;
}

namespace zelk {
struct AppContext;
}

class DishLibraryWindow : public QDialog {
 public:
  DishLibraryWindow(zelk::AppContext& ctx, DataModule& dm, QWidget* parent = nullptr);
  ~DishLibraryWindow() override;

  zelk::DishLibraryFiles& files() { return files_; }
  DishPrintCommands& printCommands() { return *print_; }

  // Entry points under the component names.
  void FlatSpeedButtonClick(int position);  // 16: "全部菜肴"
  void AddDishClick();                      // "添加菜肴": Edit_CYName names a new dish
  void RenameDishClick();                   // "修 改": Edit_CYName renames the current dish
  void DeleteDishClick(bool ask);
  void IngredientNameEnter();  // Enter in Edit_SWName
  void DeleteIngredientClick(bool ask);
  void RefreshAllClick();
  void EditCategoriesClick();  // TForm_EditCyLB
  void MoveDishClick();        // TForm_RenCYLB
  void SetReferenceWeight(double grams);
  void MarginChanged(int margin);
  void N_SaveClick();
  void N_SaveAsClick();
  void N_OpenClick(bool append);
  void N_NewClick();

  // The panel as shown now (for tests): row 1 actual, row 2 scaled.
  QString panelText(int row, int column) const;
  QString statusText(int panel) const;

 protected:
  void closeEvent(QCloseEvent* e) override;
  // Enter belongs to the box or grid it was typed in, never to a default
  // button; Esc closes through the save question like every other close.
  void keyPressEvent(QKeyEvent* e) override;
  void reject() override;
  void showEvent(QShowEvent* e) override;

 private:
  void buildLayout();
  void loadCategoryButtons();
  void showStatus();
  void refreshPanel();
  void queuePanelRefresh();
  void afterIngredientPosted(const QString& field);
  void changed();

  zelk::AppContext& ctx_;
  DataModule& dm_;
  zelk::DishLibraryFiles files_;
  DishPrintCommands* print_ = nullptr;  // the toolbar's print menu and labels
  std::unique_ptr<db::TableModel> dishModel_;
  std::unique_ptr<db::TableModel> ingredientModel_;
  std::array<QPushButton*, 17> categoryButtons_{};
  QTableView* dishGrid_ = nullptr;
  QTableView* ingredientGrid_ = nullptr;
  QTableWidget* panel_ = nullptr;
  QLineEdit* dishName_ = nullptr;
  QLineEdit* ingredientName_ = nullptr;
  QSpinBox* margin_ = nullptr;
  QLabel* price_ = nullptr;
  QLabel* status0_ = nullptr;
  QLabel* status1_ = nullptr;
  QLineEdit* reference_ = nullptr;
  int referenceWeight_ = 100;
  bool panelQueued_ = false;
  int busy_ = 0;
};
