#pragma once
// The dish library window TForm_CYBase "成品菜肴库管理窗口": category
// buttons, the dish grid, the ingredient grid with amounts and unit prices,
// the nutrient panel per reference weight, the cost block and the file
// commands. Dish and ingredient names are typed into the grids themselves;
// Enter leads from the name to the amount, the price and the next row. What
// it holds and does is DishLibraryModel's, over the working copy of
// DishLibraryFiles; the window shows the model's values and outcomes and
// hands it what the user does.
#include "core/dishes/DishLibraryFiles.h"
#include "core/dishes/DishLibraryModel.h"

#include <QDialog>
#include <QPointer>

#include <array>
#include <functional>
#include <memory>
#include <optional>

class BusyPanel;
class DataModule;
class DishSetCommands;
class PickList;
class QAction;
class DishPrintCommands;
class QLabel;
class QMenu;
class QModelIndex;
class QPushButton;
class QSpinBox;
class QTableView;
class QTableWidget;
class QToolButton;
class ReferenceWeightBox;
class ReferenceWeightWindow;

namespace dishgrid {
class DishModel;
class IngredientModel;
}  // namespace dishgrid

namespace zelk {
struct AppContext;
}

class DishLibraryWindow : public QDialog {
 public:
  DishLibraryWindow(zelk::AppContext& ctx, DataModule& dm, QWidget* parent = nullptr);
  ~DishLibraryWindow() override;

  zelk::DishLibraryFiles& files() { return files_; }
  zelk::DishLibraryModel& model() { return model_; }
  // The text pages, the search, the appended page, export and clearing.
  DishSetCommands& sets() { return *sets_; }
  DishPrintCommands& printCommands() { return *print_; }

  // Entry points under the component names.
  void FlatSpeedButtonClick(int position) { showCategoryOfButton(position); }  // 16: "全部菜肴"
  void AddDishClick();                      // "添加菜肴": a new dish row, its name typed in the grid
  void RenameDishClick();                   // "修 改": the current dish's name edited in the grid
  void DeleteDishClick(bool ask);
  void DBGrid1DblClick() { addDishFromGrid(); }  // a new dish row, on the category page
  void DBGrid1Enter() { afterDishNameEntered(); }
  // Enter after an ingredient name: the food searched by the typed text,
  // one found entered, several offered in the pick list, then the amount.
  void IngredientNameEnter(const QString& typed);
  void DBGrid2Enter(int column) { afterIngredientValueEntered(column); }
  void DBGrid2DblClick() { addIngredientFromGrid(); }
  void EditIngredientNameClick();           // "修 改" / "修改主料名称"
  void DeleteIngredientClick(bool ask);
  void IngredientNameButtonClick();         // the ellipsis of 原料名称
  void AmountButtonClick();                 // the ellipsis of 用量: the calculator
  void CalculatorClick();                   // "数值计算器": the calculator, nothing written
  void RefreshAllClick();
  void EditCategoriesClick();  // TForm_EditCyLB
  void MoveDishClick();        // TForm_RenCYLB
  void ReferenceButtonClick();              // the flip box's button "设定总量" / "确定更改"
  void SetReferenceWeight(double grams);
  void SetReferenceWeightClick();           // "设定菜肴总量": TForm_OptionCYZL
  void MarginChanged(int margin);
  void N_SaveClick() { save(); }
  void N_SaveAsClick() { saveAs(); }
  void N_OpenClick(bool append) { open(append); }
  void N_NewClick() { newLibrary(); }
  // The enabled states and captions of the pop-up and edit menus.
  void UpdateMenuStates();

  // The panel as shown now (for tests): row 1 actual, row 2 scaled.
  QString panelText(int row, int column) const;
  QString statusText(int panel) const;
  BusyPanel* busyPanel() const { return busyPanel_; }
  ReferenceWeightBox* referenceBox() const { return referenceBox_; }

  // How the pick list, the calculator and the reference weight dialog are
  // run; by default modally (tests answer them).
  std::function<void(PickList&)> runPickList;
  std::function<std::optional<double>(double current)> runCalculator;
  std::function<void(ReferenceWeightWindow&)> runReferenceWindow;

 protected:
  // The food pickers' hook of the name ellipsis: nothing here yet.
  virtual void ingredientPickerRequested() {}
  // Whether the appended library's page is shown.
  bool appendedPageShown() const;
  // Whether an ingredient picker is open (none here yet).
  virtual bool ingredientPickerOpen() const { return false; }
  virtual void closeIngredientPickers() {}
  // The ingredient grid's cell made current and its editor opened.
  void editIngredientCell(int row, int column);
  // "查询菜肴" and "清空菜肴库".
  void dishSearchRequested();
  void clearLibraryRequested();

  void closeEvent(QCloseEvent* e) override;
  // Enter belongs to the box or grid it was typed in, never to a default
  // button; Esc closes through the save question like every other close.
  void keyPressEvent(QKeyEvent* e) override;
  void reject() override;
  void showEvent(QShowEvent* e) override;

 private:
  // The category shown made current again, after a command that filtered
  // or reloaded the dishes.
  void showCategoryAgain();
  // The category of a button (16: all dishes; -1: the one shown, its
  // button checked again), its dishes, status and panel.
  void showCategoryOfButton(int position);
  // The button of a position checked (-1: the one whose caption is the
  // category shown); its category, nothing when its caption is not found.
  std::optional<int> checkCategoryButton(int position);
  // A new dish row from the grid's double click, on the category page.
  void addDishFromGrid();
  // Enter after the dish name: on to the ingredients, or the refusal.
  void afterDishNameEntered();
  // Enter after an amount or a unit price: recomputed, on to the next cell.
  void afterIngredientValueEntered(int column);
  // A new ingredient row from the grid's double click.
  void addIngredientFromGrid();
  // The file commands "保存", "另存为...", "打开"/"追加打开", "新建".
  void save();
  void saveAs();
  void open(bool append);
  void newLibrary();
  void returnToDish(const QString& link);
  void buildLayout();
  void buildGrids();
  void buildMenus(QMenu* editMenu);
  QAction* addItem(QMenu* menu, const char* name, const QString& caption,
                   std::function<void()> run);
  void loadCategoryButtons();
  void showStatus();
  void refreshPanel();
  void showNutrientPanel(const zelk::DishPanel& panel);
  // The current dish's name, category, margin and price, its grid row.
  void showDish(const zelk::DishLibraryView& dish);
  // The focus on the current dish's ingredient rows.
  void showIngredientRows();
  // The pick list of the foods an ingredient name matches: whether one
  // was chosen.
  bool pickIngredient();
  void editIngredientName();
  // The category names edited, then the buttons and dishes shown again.
  void editCategories();
  // The calculator's amount written into the current ingredient.
  void calculateAmount();
  // Every dish of the library computed again, after the question.
  void refreshAllDishes();
  void queuePanelRefresh();
  bool nameDish(const QString& name);
  void afterIngredientPosted(const QString& field);
  void startDishRow();
  void setDishGridEditing(bool on);
  void startIngredientRow();
  void dropUnnamedIngredientRow();
  // Writes and closes the grid's open cell editor.
  void finishEditing(QTableView* grid);
  void moveDishRows(int rows);
  void moveIngredientRows(int rows);
  std::optional<double> calculator(double current);
  void changed();

  zelk::AppContext& ctx_;
  DataModule& dm_;
  zelk::DishLibraryFiles files_;
  zelk::DishLibraryModel model_;
  DishSetCommands* sets_ = nullptr;
  DishPrintCommands* print_ = nullptr;  // the toolbar's print menu and labels
  std::unique_ptr<dishgrid::DishModel> dishModel_;
  std::unique_ptr<dishgrid::IngredientModel> ingredientModel_;
  std::array<QPushButton*, 17> categoryButtons_{};
  QTableView* dishGrid_ = nullptr;
  QTableView* ingredientGrid_ = nullptr;
  QTableWidget* panel_ = nullptr;
  QLabel* dishNamePanel_ = nullptr;
  QLabel* categoryLabel_ = nullptr;
  QSpinBox* margin_ = nullptr;
  QLabel* price_ = nullptr;
  QLabel* status0_ = nullptr;
  QLabel* status1_ = nullptr;
  ReferenceWeightBox* referenceBox_ = nullptr;
  BusyPanel* busyPanel_ = nullptr;
  QMenu* dishMenu_ = nullptr;
  QMenu* ingredientMenu_ = nullptr;
  QMenu* editMenu_ = nullptr;
  bool panelQueued_ = false;
  int busy_ = 0;
  int syncing_ = 0;             // a grid's current row is set from its table's cursor
  int naming_ = 0;
  // The status line stays as it was while the hits of a search are shown.
  bool statusHeld_ = false;
};
