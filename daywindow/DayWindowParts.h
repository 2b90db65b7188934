#pragma once
// What the day window's controllers reach of the window: the window as a
// parent and the owner of the named actions, its regions, the other
// controllers, the menus and the handlers they call. DayWindow gives them;
// a controller holds this instead of the window and so never includes
// DayWindow.h, which includes the controllers.
#include <functional>

class DayGrids;
class FoodEntryController;
class MainStatusBar;
class MainToolbar;
class MealsController;
class PrintCommands;
class QMainWindow;
class QMenu;
class QueryMenu;
class ResultsController;
class SideButtons;

namespace results {
class ResultsArea;
}

namespace zelk {
class DayFiles;
class Workspace;
}

class DayWindowParts {
 public:
  // The window itself.
  virtual QMainWindow* frame() = 0;
  virtual zelk::Workspace& workspace() = 0;
  virtual zelk::DayFiles& dayFiles() = 0;

  virtual MainToolbar* toolbar() const = 0;
  virtual results::ResultsArea* results() const = 0;
  virtual DayGrids* grids() const = 0;
  virtual SideButtons* sideButtons() const = 0;
  virtual MainStatusBar* statusBarPro() const = 0;

  virtual MealsController& mealsController() = 0;
  virtual FoodEntryController& foodEntry() = 0;
  virtual ResultsController& resultsController() = 0;
  virtual PrintCommands& printCommands() = 0;
  virtual QueryMenu& queryMenu() = 0;

  virtual QMenu* fileMenu() const = 0;
  virtual QMenu* gridMenu(bool dishGrid) const = 0;
  virtual QMenu* operationsMenu() const = 0;
  virtual QMenu* moveDishMenu() const = 0;
  virtual QMenu* settingsMenu() const = 0;
  virtual QMenu* helpMenu() const = 0;

  virtual void TabControl1Change(int tab) = 0;
  virtual void showDayTab(int tab) = 0;
  // Runs a long command with its progress in the work panel.
  virtual void runLongCommand(const std::function<void()>& command) = 0;
  virtual void N1_AllDeleteClick() = 0;
  virtual void FlatButton_0Click() = 0;

 protected:
  ~DayWindowParts() = default;
};
