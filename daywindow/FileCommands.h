#pragma once
// The file commands of the day record window: the file menu with the recent
// files, the copies of its save items in the dish and food grid menus, the
// re-sort item of the operations menu, and the rules that caption and enable
// the save items each time one of these menus opens. The commands
// themselves are zelk::DayFiles, run as long commands.
#include "core/routines/Prompter.h"
#include "core/workspace/SaveMenusView.h"

#include <QObject>
#include <QString>

class DayGrids;
class LongCommands;
class MainToolbar;
class MealArea;
class QAction;
class QMenu;
class QWidget;

namespace zelk {
struct AppContext;
class DayFiles;
class DayTables;
class MainLifecycle;
}

class FileCommands : public QObject, public zelk::SaveMenusView {
 public:
  // The menus belong to the window; their items are named as the commands
  // (N_New, N_Open2, N_Open3, N_ReOpen, N_Save1, N_LSave1, N_LSave2,
  // N0_LSave, N_Reset, N28).
  // Their failures are shown through `prompter`.
  FileCommands(zelk::AppContext& ctx, zelk::DayTables& day, zelk::Prompter& prompter,
               zelk::MainLifecycle& lifecycle, zelk::DayFiles& dayFiles,
               const LongCommands& commands, QWidget* window, MainToolbar* toolbar, DayGrids* grids,
               MealArea* meals);

  // The drop-down of the toolbar's "文件" button.
  QMenu* fileMenu() const { return fileMenu_; }
  // The context menus of the dish grid (grid_M) and the food grid (grid_S),
  // made on first use; they hold copies of the save items (N1_*, N2_*).
  QMenu* gridMenu(bool dishGrid) const;
  // The drop-down of the toolbar's "操作" button.
  QMenu* operationsMenu() const;

  // The file menu opens: save captions for the mode and tab, the recent files.
  void fillRecentFiles();
  // "还原初始默认路径": the default folder again, after a restart.
  void resetDefaultFolder();
  // "按餐别重新排序" of the operations menu.
  void N47Click();
  // The caption of "当日数据另存为..." (N_LSave1) for the save mode.
  void setOtherModeSaveCaption(const QString& caption);

  void enableSaveMenus(bool enabled) override;

 private:
  QAction* fileItem(const QString& name, const QString& caption, QMenu* menu = nullptr);
  QAction* fileAction(const char* name) const;
  void showSaveItemStates();
  // Rows in the current day, whichever meal is shown.
  bool currentDayHasRows();
  void saveWeekFromAnEmptyDay();
  void CaptionMealSaveMenus();

  zelk::AppContext& ctx_;
  zelk::DayTables& day_;
  zelk::Prompter& prompter_;
  zelk::MainLifecycle& lifecycle_;
  zelk::DayFiles& files_;
  const LongCommands& commands_;
  QWidget* window_;
  MainToolbar* toolbar_;
  DayGrids* grids_;
  MealArea* meals_;
  QMenu* fileMenu_ = nullptr;
  QMenu* recentMenu_ = nullptr;
  QMenu* saveOtherMenu_ = nullptr;
};
