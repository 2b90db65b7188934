#pragma once
// The dish commands of the day window in recipe mode: the dish grid's and
// the food grid's menu items (add, rename, delete, move a food; the day
// menus route the move and store submenus here), the dish entry method (the settings menu's
// and the dish grid menu's radio items, the two hidden buttons), the dish
// grid's ellipsis button that opens the finished-dish window, and the row
// colours of both grids by meal.
#include "core/routines/Outcome.h"

#include <QList>
#include <QObject>
#include <QString>

#include <functional>

class DataModule;
class DayGrids;
class FinishedDishDialog;
class FoodEntryController;
class FoodMoveWindow;
class MealsController;
class QAction;
class QMenu;
class QPushButton;
class QWidget;

namespace zelk {
struct AppContext;
class MainWindowView;
}  // namespace zelk

class DishEntryCommands : public QObject {
 public:
  // The modal windows it opens; tests script them, so none blocks.
  struct Windows {
    std::function<void(FinishedDishDialog&)> runFinishedDishes;  // default: exec()
    std::function<void(FoodMoveWindow&)> runFoodMove;            // default: exec()
  };

  DishEntryCommands(zelk::AppContext& ctx, DataModule& dm, const zelk::MainWindowView& views,
                    MealsController& meals, FoodEntryController& entry, QWidget* window, DayGrids* grids, QMenu* dishMenu,
                    QMenu* foodMenu, QMenu* settingsMenu, std::function<zelk::Outcome()> resortDay);
  ~DishEntryCommands() override;

  Windows& windows() { return windows_; }

  // What the dish and food menus and buttons run.
  void moveDishToMeal(const QString& caption);  // move the current dish to that meal
  void deleteDish();                            // delete the current dish
  void editDishName();                          // "修改菜名": edit the dish name in the grid
  void editFood();
  // "删除当前食物" deletes without a question, the delete button asks first.
  void deleteFood(bool confirm);           // "修改": edit the current food cell
  void storeDish(const QString& caption);  // store the current dish under that category
  void moveFood();                         // the move-food window
  void DBGrid_MEditButtonClick() { openFinishedDishes(); }
  void openFinishedDishes();     // the finished-dish window
  void setEntryMethod(int tag);  // 1 immediate entry, else search entry
  void pressEntryMethodButton(bool firstDown);
  // The settings menu's two entry-method items N_Mov1_1 and N_Mov1_2.
  QList<QAction*> methodItems() const { return {immediateSettingsItem_, searchSettingsItem_}; }

 private:
  void installRowColours();
  void installEditButton();
  void showMethod();

  zelk::AppContext& ctx_;
  DataModule& dm_;
  const zelk::MainWindowView& views_;
  MealsController& meals_;
  FoodEntryController& entry_;
  QWidget* window_;
  DayGrids* grids_;
  QAction* immediateSettingsItem_ = nullptr;
  QAction* searchSettingsItem_ = nullptr;
  QAction* immediateDishItem_ = nullptr;
  QAction* searchDishItem_ = nullptr;
  QAction* toOtherDish_ = nullptr;
  QPushButton* immediateButton_ = nullptr;
  QPushButton* searchButton_ = nullptr;
  std::function<zelk::Outcome()> resortDay_;
  Windows windows_;
};
