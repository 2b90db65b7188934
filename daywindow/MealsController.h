#pragma once
// The meal side of the day record window: the meal and whole-day buttons,
// the extra-meal switches, the category page and the two work modes, with
// the small routines every view change goes through. What rows each view
// shows is zelk::meals (core/meals/DayView.h); this sets the buttons, menus
// and looks around it. The meal-button column is laid out on the window
// thread, right after the switch that changed it.
#include "core/context/AppContext.h"
#include "core/meals/DayCategories.h"
#include "core/workspace/MainWindowView.h"
#include "core/workspace/MealsView.h"

#include <QObject>
#include <QString>

#include <array>
#include <utility>

class DataModule;
class DayGrids;
class MealArea;
class QAction;
class QMenu;
class QWidget;
class ResultsController;
class SideButtons;

namespace results {
class ResultsArea;
}
namespace zelk {
class Workspace;
}

class MealsController : public QObject, public zelk::MealsView {
 public:
  // The work-mode and move-dish menus belong to the window; the Excel item
  // goes into its file menu.
  MealsController(zelk::AppContext& ctx, DataModule& dm, zelk::Workspace& workspace,
                  const zelk::MainWindowView& views, ResultsController& results, QWidget* window,
                  MealArea* meals, DayGrids* grids, SideButtons* side, results::ResultsArea* area,
                  QMenu* fileMenu);

  // The categories of the current day's foods behind the category buttons.
  const zelk::meals::DayCategoryList& dayCategories() const { return dayCategories_; }

  // ---- meals -------------------------------------------------------------------
  // The whole-day button.
  void selectWholeDay();
  // A meal button (its caption is the meal): the meal's foods and dishes.
  void SelectMealAndDishes(const QString& meal);
  // Extra meal k shown or hidden with its switch's look; when that changes
  // its food rows are marked out of the totals ("_") or back in.
  void SetExtraMeal(int k, bool shown);
  // Marks ("_") or unmarks ("") the food rows of extra meal k.
  void ToggleExtraMealFoods(const QString& prefix, int k);
  void LayoutMealEnergyPanels();
  void CenterResultsPage();
  void SaveExtraMealState();
  // The left page control: 0 meals, 1 categories.
  void changeLeftPage(int page);
  void ClearDayCategories();
  void HideCategoryButtons();
  void ShowCategoryButtons();
  // All foods and a category button (1..16).
  void selectAllFoods();
  void selectCategory(int index);
  // The left page on the options page (the meal buttons), or not.
  void showOptionsPage();
  bool optionsPageShown() const;
  MealArea* mealArea() const { return meals_; }

  // ---- work modes: recipe mode (image 8), ingredient-list mode (image 9) ---------
  void SwitchWorkMode();
  void N_Mode1Click();
  void N_Mode2Click();
  void HideDishPanel(bool hidden);
  // The mode remembered for tab changes (the summary shows its own).
  int WorkMode() const { return workModeMemory_; }
  void rememberWorkMode(int mode) { workModeMemory_ = mode; }
  // The settings menu's "工作模式" (N_Mode1, N_Mode2) and the dish grid's
  // "当前菜肴移动到其它餐别..." (MenuCb_BF .. MenuCb_JC3).
  QMenu* workModeMenu() const { return workModeMenu_; }
  QMenu* moveDishMenu() const { return moveDishMenu_; }

  // ---- grids and positions ---------------------------------------------------------
  void FreezeDayGrids();
  void ThawDayGrids();
  // Record numbers of the current tab's dish and food rows.
  std::pair<int, int> SaveDayPositions();
  void RestoreDayPositions(int dishRow, int foodRow);

  // ---- zelk::MealsView ---------------------------------------------------------------
  void pressWholeDayButton() override;
  void selectMeal(const QString& meal) override;
  void setRecipeMode() override;
  void setIngredientListMode() override;
  void initWorkMode() override;
  void applyWorkMode() override;
  void showEntryControls(bool visible) override;
  void collectDayCategories() override;
  void restoreExtraMealButtons() override;
  void setExtraMealSwitch(const zelk::ExtraMealSwitch& s) override;
  void layoutExtraMealButtons() override;
  void layoutSideButtons() override;
  void applyLabelModeLayout() override;

 private:
  // The work-mode menu's choice (recipe mode or not): its radio items, and
  // the switch when the mode is another.
  void chooseWorkMode(bool recipe);
  void switchExtraMeal(int k);
  // The day's categories read anew; false (the failure shown) when the
  // food table could not be read.
  bool readDayCategories();
  // The foods of the meal shown, the view filtered anew and its figures.
  zelk::Outcome showMeal(const QString& meal);
  void showExtraMealLook(int k, bool shown);
  void enableMoveDishItems(const std::array<bool, 6>& enabled, int count = 6);
  void showWorkModeLook(bool recipeMode);

  zelk::AppContext& ctx_;
  DataModule& dm_;
  zelk::Workspace& workspace_;
  const zelk::MainWindowView& views_;
  ResultsController& results_;
  MealArea* meals_;
  DayGrids* grids_;
  SideButtons* side_;
  results::ResultsArea* area_;
  QMenu* fileMenu_;
  QMenu* workModeMenu_ = nullptr;
  QMenu* moveDishMenu_ = nullptr;
  QAction* excelImport_ = nullptr;
  zelk::meals::DayCategoryList dayCategories_;
  int workModeMemory_ = zelk::RecipeMode;
};
