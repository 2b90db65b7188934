#pragma once
// The day record window Zelk30: the hub of the program, created right after
// the data module and alive until the program ends. Its regions are small
// widgets of their own (toolbar, results area, meal area, day tabs and grids,
// side buttons, status bar); what it does is in controllers of their own (the
// meals, the file commands, food entry, the settings host, the results, the
// update and help commands), each the view of its part of the window that
// zelk::MainLifecycle, zelk::Workspace and zelk::DayFiles drive. The window
// builds them and keeps the frame, the captions and its events.
// No exception leaves an event handler: each is reported and the event ends.
#include "core/dayfiles/DayFiles.h"
#include "core/workspace/MainLifecycle.h"
#include "core/workspace/MainWindowView.h"
#include "core/workspace/WindowFrameView.h"
#include "daywindow/DayWindowParts.h"
#include "daywindow/FileCommands.h"
#include "daywindow/FoodEntryController.h"
#include "daywindow/LongCommands.h"
#include "daywindow/MealsController.h"
#include "daywindow/PrintCommands.h"
#include "daywindow/ResultsController.h"
#include "daywindow/SettingsHost.h"
#include "daywindow/UpdateCommands.h"
#include "daywindow/query/QueryMenu.h"

#include <QMainWindow>
#include <QStringList>

#include <functional>
#include <memory>

class DataModule;
class DayMenus;
class DishEntryCommands;
class ExcelMenu;
class DayGrids;
class EntryPanelHost;
class MainStatusBar;
class MainToolbar;
class MealArea;
class OptionPanel;
class QDialog;
class QMenu;
class QSplitter;
class QTimer;
class WorkPanel;
class SideButtons;

namespace results {
class ResultsArea;
}

namespace ui {
class Dialogs;
}

class DayWindow : public QMainWindow, public zelk::WindowFrameView, public DayWindowParts {
  Q_OBJECT

 public:
  static constexpr int kMinWidth = 680;
  static constexpr int kMinHeight = 600;

  // Builds the window and runs its creation (the program's start-up
  // sequence) with the command line after the program name. `dialogs` are
  // the ones the data module's prompter shows; the print options window is
  // their parent while it is shown.
  DayWindow(zelk::AppContext& ctx, DataModule& dm, ui::Dialogs& dialogs,
            const QStringList& arguments, zelk::LifecycleHooks hooks = {},
            QWidget* parent = nullptr);
  ~DayWindow() override;

  // False when the creation could not set up the program: it is to end.
  bool created() const { return created_; }
  zelk::MainLifecycle& lifecycle() { return lifecycle_; }
  QMainWindow* frame() override { return this; }
  zelk::Workspace& workspace() override { return lifecycle_.workspace(); }
  zelk::DayFiles& dayFiles() override { return dayFiles_; }

  // ---- the regions -----------------------------------------------------------
  MainToolbar* toolbar() const override { return toolbar_; }
  results::ResultsArea* results() const override { return results_; }
  MealArea* meals() const { return meals_; }
  DayGrids* grids() const override { return grids_; }
  SideButtons* sideButtons() const override { return side_; }
  MainStatusBar* statusBarPro() const override { return status_; }

  // ---- the controllers ---------------------------------------------------------
  MealsController& mealsController() override { return *mealsControl_; }
  FileCommands& fileCommands() { return *files_; }
  FoodEntryController& foodEntry() override { return *entry_; }
  DishEntryCommands& dishEntry() { return *dishEntry_; }
  SettingsHost& settingsHost() { return *settings_; }
  ResultsController& resultsController() override { return *resultsControl_; }
  UpdateCommands& updateCommands() { return *updateCommands_; }
  PrintCommands& printCommands() override { return *printCommands_; }
  ExcelMenu& excelMenu() { return *excel_; }
  QueryMenu& queryMenu() override { return *query_; }
  // The menus' opening rules, help, calculator and file-path panel.
  DayMenus& dayMenus() { return *menus_; }
  // The entry panel Panel_SWLR and its entry windows.
  EntryPanelHost& entryPanel() { return *entryHost_; }

  // ---- menus -------------------------------------------------------------------
  // The drop-down of the toolbar's "文件" button; its items are named as the
  // commands (N_New, N_Open2, N_Open3, N_ReOpen, N_Save1, N_LSave1, N_LSave2,
  // N0_LSave, N_Reset, N28).
  QMenu* fileMenu() const override { return files_->fileMenu(); }
  // The context menus of the dish grid (grid_M) and the food grid (grid_S).
  QMenu* gridMenu(bool dishGrid) const override { return files_->gridMenu(dishGrid); }
  // The drop-down of the toolbar's "操作" button.
  QMenu* operationsMenu() const override { return files_->operationsMenu(); }
  // The settings menu's "工作模式" and the dish grid's "当前菜肴移动到其它餐别...".
  QMenu* workModeMenu() const { return mealsControl_->workModeMenu(); }
  QMenu* moveDishMenu() const override { return mealsControl_->moveDishMenu(); }
  // The drop-down of the toolbar's "设置" button.
  QMenu* settingsMenu() const override { return settings_->settingsMenu(); }
  // The drop-down of the toolbar's "帮助" button.
  QMenu* helpMenu() const override { return updateCommands_->helpMenu(); }
  UpdateController* updates() const { return updateCommands_->updates(); }

  // ---- handlers under the component names ----------------------------------------
  void FormActivate();
  void TabControl1Change(int tab) override { pickDayTab(tab); }
  // The tab's day shown by a command, also one running as a long operation
  // (the workbook import from the summary goes into the first day); a tab
  // picked by the user is refused meanwhile (pickDayTab).
  void showDayTab(int tab) override;
  void N1_AllDeleteClick() override;
  void ToolbarButton_QuitClick() { close(); }
  void FlatButton_BFClick(const QString& meal) { mealsControl_->SelectMealAndDishes(meal); }
  void FlatButton_0Click() override { mealsControl_->selectWholeDay(); }
  void SpeedButton_MoveClick() { mealsControl_->SwitchWorkMode(); }
  void DBGrid1KeyPress(int key) { entry_->typeInFoodGrid(key); }
  void DBGrid1EditButtonClick() { entry_->pressFoodCellButton(); }
  void RxCalculator1Change(double result) { entry_->takeCalculatorAmount(result); }
  void StatusBarPro1PanelClick(int panel) { openStatusPanel(panel); }
  void N_RYSZClick(int tag) { settings_->openSettings(tag); }
  // Runs a file or summary command as a long operation (LongCommands).
  void runLongCommand(const std::function<void()>& command) override { longCommands_.run(command); }
  // A close waits for a save (or is saving) and the program ends when it is
  // done: a later start is told so.
  bool savingBeforeEnd() const;

  // ---- what tests script ---------------------------------------------------------
  using FoodEntryWindows = FoodEntryController::Windows;
  FoodEntryWindows& foodEntryWindows() { return entry_->windows(); }
  using SettingsWindowRunner = SettingsHost::Runner;
  void connectSettingsWindow(SettingsWindowRunner run = {}) { settings_->connectSettingsWindow(std::move(run)); }
  // Runs an opened option panel or information window to its end (modally
  // when empty).
  std::function<int(OptionPanel&)> runOptionPanel;
  std::function<int(QDialog&)> runInfoWindow;

  // ---- zelk::WindowFrameView -----------------------------------------------------
  zelk::WindowFit fitToScreen() override;
  QRect windowGeometry() const override;
  void setWindowGeometry(const QRect& geometry) override;
  void centerOnDesktop() override;
  void setUpdateTimer(bool on) override;
  void closeWindow() override { close(); }

 protected:
  void closeEvent(QCloseEvent* event) override;
  void showEvent(QShowEvent* event) override;
  bool event(QEvent* event) override;

 private:
  // A tab the user picks; while a save or an open runs, the tab comes back.
  void pickDayTab(int tab);
  // Panels 0..3 open their option panel, panel 4 (the file path) the day's folder.
  void openStatusPanel(int panel);
  void buildRegions();
  void connectSummary();
  void setGridColumns();
  void showCaptions();

  zelk::AppContext& ctx_;
  DataModule& dm_;
  // The parts of the window as the logic sees them; filled in once the
  // controllers exist.
  zelk::MainWindowView views_;
  zelk::MainLifecycle lifecycle_;
  zelk::DayFiles dayFiles_;
  LongCommands longCommands_;
  MainToolbar* toolbar_ = nullptr;
  results::ResultsArea* results_ = nullptr;
  MealArea* meals_ = nullptr;
  DayGrids* grids_ = nullptr;
  SideButtons* side_ = nullptr;
  MainStatusBar* status_ = nullptr;
  WorkPanel* workPanel_ = nullptr;
  QSplitter* splitter_ = nullptr;
  QTimer* timerFtp_ = nullptr;
  bool created_ = false;
  // While the close asks its questions: an activation then (a question box
  // closing) is no first activation of a day.
  int closing_ = 0;
  bool shownOnce_ = false;
  // Made in this order, each from the regions and those before it.
  std::unique_ptr<ResultsController> resultsControl_;
  std::unique_ptr<FileCommands> files_;
  std::unique_ptr<MealsController> mealsControl_;
  std::unique_ptr<UpdateCommands> updateCommands_;
  std::unique_ptr<SettingsHost> settings_;
  std::unique_ptr<FoodEntryController> entry_;
  std::unique_ptr<DishEntryCommands> dishEntry_;
  std::unique_ptr<PrintCommands> printCommands_;
  ExcelMenu* excel_ = nullptr;  // a child of the window
  std::unique_ptr<QueryMenu> query_;
  std::unique_ptr<DayMenus> menus_;
  EntryPanelHost* entryHost_ = nullptr;  // a child of the window, gone first
};
