#pragma once
// The day record window's side of the settings window: the settings menu,
// opening the window (from the menu, and for a workspace without settings),
// and what the window's OK and close do to the tabs, the results area, the
// meal buttons, the menus and the timers.
#include <QObject>

#include <functional>

class DataModule;
class DayGrids;
class FileCommands;
class MainToolbar;
class MealArea;
class MealsController;
class QMenu;
class QWidget;
class ResultsController;
class SettingsDialog;
class UpdateController;

namespace results {
class ResultsArea;
}
namespace zelk {
struct AppContext;
class MainLifecycle;
class MainWindowView;
struct SettingsWindowHooks;
}

class SettingsHost : public QObject {
 public:
  // Runs the shown settings window to its end and gives its result.
  using Runner = std::function<int(SettingsDialog&)>;

  SettingsHost(zelk::AppContext& ctx, DataModule& dm, zelk::MainLifecycle& lifecycle,
               const zelk::MainWindowView& views, MealsController& meals,
               ResultsController& results, FileCommands& files, UpdateController* updates,
               QWidget* window, MainToolbar* toolbar, DayGrids* grids, MealArea* mealArea,
               results::ResultsArea* area);

  // Lets a workspace without settings open the settings window (at
  // activation, after a tab change, after New), run by `run` (modally when
  // empty). Until then those write the default calculation settings, so a
  // window made without it never waits on a modal window.
  void connectSettingsWindow(Runner run = {});
  // The settings window on the page of the menu tag (0/1 calculation,
  // 2 person, 3 reference intakes, 4 correction, 5 system); on the summary
  // tab only a warning. True when OK closed it.
  bool OpenSettingsWindow(int menuTag);
  // The items of the settings menu.
  void openSettings(int tag);
  void PopupMenu_szPopup();
  // The drop-down of the toolbar's "设置" button: N_JSSZ, N_RYZK, N_RNISZ,
  // N_YYCF, N_XTSZ.
  QMenu* settingsMenu() const { return settingsMenu_; }
  // What the settings window's OK and close do to the day window.
  zelk::SettingsWindowHooks settingsWindowHooks();

 private:
  void openSettingsForWorkspace(int page);

  zelk::AppContext& ctx_;
  DataModule& dm_;
  zelk::MainLifecycle& lifecycle_;
  const zelk::MainWindowView& views_;
  MealsController& meals_;
  ResultsController& results_;
  FileCommands& files_;
  UpdateController* updates_;
  QWidget* window_;
  DayGrids* grids_;
  MealArea* mealArea_;
  results::ResultsArea* area_;
  QMenu* settingsMenu_ = nullptr;
  Runner runSettings_;
  bool settingsOpen_ = false;
  int settingsMenuTag_ = 0;  // PopupMenu_sz.Tag
};
