#pragma once
// The day record window Zelk30: the hub of the program, created right after
// the data module and alive until the program ends. Its regions are small
// widgets of their own (toolbar, results area, meal area, day tabs and grids,
// side buttons, status bar); its start, close and workspace logic lives in
// zelk::MainLifecycle and zelk::Workspace, which it drives from its events.
// No exception leaves an event handler: each is reported and the event ends.
#include "core/ZelkState.h"
#include "core/datamodule/DayGridView.h"
#include "core/dayfiles/DayFiles.h"
#include "core/workspace/MainLifecycle.h"
#include "core/workspace/MainWindowView.h"
#include "daywindow/results/ResultsArea.h"

#include <QMainWindow>
#include <QStringList>
#include <functional>
#include <optional>

class DayGrids;
class MainStatusBar;
class MainToolbar;
class MealArea;
class OptionPanel;
class QDialog;
class UpdateController;
class QAction;
class QMenu;
class QSplitter;
class QTimer;
class SideButtons;
class DataModule;
class SettingsDialog;
class PickList;

namespace zelk {
struct SettingsWindowHooks;
}
namespace entry {
class FoodGridDelegate;
}

class DayWindow : public QMainWindow,
                public zelk::MainWindowView,
                public zelk::DayGridView,
                public results::ResultsHost {
  Q_OBJECT

 public:
  static constexpr int kMinWidth = 680;
  static constexpr int kMinHeight = 600;

  // Builds the window and runs its creation (the program's start-up
  // sequence) with the command line after the program name.
  DayWindow(DataModule& dm, const QStringList& arguments, zelk::LifecycleHooks hooks = {},
          QWidget* parent = nullptr);
  ~DayWindow() override;

  // False when the creation could not set up the program: it is to end.
  bool created() const { return created_; }
  zelk::MainLifecycle& lifecycle() { return lifecycle_; }
  zelk::Workspace& workspace() { return lifecycle_.workspace(); }
  zelk::DayFiles& dayFiles() { return dayFiles_; }

  MainToolbar* toolbar() const { return toolbar_; }
  results::ResultsArea* results() const { return results_; }
  MealArea* meals() const { return meals_; }
  DayGrids* grids() const { return grids_; }
  SideButtons* sideButtons() const { return side_; }
  MainStatusBar* statusBarPro() const { return status_; }
  // The drop-down of the toolbar's "文件" button; its items are named as the
  // commands (N_New, N_Open2, N_Open3, N_ReOpen, N_Save1, N_LSave1, N_LSave2,
  // N0_LSave, N_Reset, N28).
  QMenu* fileMenu() const { return fileMenu_; }

  // ---- meals, views and work modes (DayWindowMeals.cpp) ----------------------
  // A meal button (its caption is the meal): the meal's foods and dishes.
  void FlatButton_BFClick(const QString& meal);
  // The whole-day button.
  void FlatButton_0Click();
  void SelectMealAndDishes(const QString& meal);
  // The switches beside breakfast, lunch and supper: extra meal on or off.
  void JcButton1Click() { extraMealSwitchClick(1); }
  void JcButton2Click() { extraMealSwitchClick(2); }
  void JcButton3Click() { extraMealSwitchClick(3); }
  // Extra meal k shown or hidden with its switch's look; when that changes
  // its food rows are marked out of the totals ("_") or back in.
  void SetExtraMeal(int k, bool shown);
  // Marks ("_") or unmarks ("") the food rows of extra meal k.
  void ToggleExtraMealFoods(const QString& prefix, int k);
  // The meal-button column, laid out on the window thread.
  void LayoutMealEnergyPanels();
  void CenterResultsPage();
  void SaveExtraMealState();
  // The left page control: 0 meals, 1 categories.
  void PageControl1Change(int page);
  void ClearDayCategories();
  void HideCategoryButtons();
  void ShowCategoryButtons();
  // All foods and a category button (1..16).
  void FlatButton0Click();
  void FlatButton1Click(int index);
  // The work modes: recipe mode (image 8), ingredient-list mode (image 9).
  void SwitchWorkMode();
  void HideDishPanel(bool hidden);
  void SpeedButton_MoveClick() { SwitchWorkMode(); }
  void N_Mode1Click();
  void N_Mode2Click();
  // The mode remembered for tab changes (the summary shows its own).
  int WorkMode() const { return workModeMemory_; }
  void FreezeDayGrids();
  void ThawDayGrids();
  // Record numbers of the current tab's dish and food rows.
  std::pair<int, int> SaveDayPositions();
  void RestoreDayPositions(int dishRow, int foodRow);
  // The settings menu's "工作模式" (N_Mode1, N_Mode2) and the dish grid's
  // "当前菜肴移动到其它餐别..." (MenuCb_BF .. MenuCb_JC3).
  QMenu* workModeMenu() const { return workModeMenu_; }
  QMenu* moveDishMenu() const { return moveDishMenu_; }
  void restoreExtraMealButtons() override;
  void layoutExtraMealButtons() override;
  void layoutSideButtons() override;
  void showCategoryWeights(const evaluation::CategoryWeights& weights) override;

  // ---- events and commands ---------------------------------------------------
  void FormActivate();
  // Runs a file or summary command as a long operation of the lifecycle
  // (zelk::BusyGuard): not at all while another one runs, so a save never
  // starts inside a save and a close waits for it. Errors are reported.
  void runLongCommand(const std::function<void()>& command);
  void TabControl1Change(int tab);
  void N1_AllDeleteClick();
  void ToolbarButton_QuitClick() { close(); }
  void Timer_formControlTimer();
  // ---- file commands (DayWindowFiles.cpp) ----------------------------------
  // The file menu opens: save captions for the mode and tab, the recent files.
  void PopupMenu_FilePopup();
  // "还原初始默认路径": the default folder again, after a restart.
  void N_ResetClick();
  // "按餐别重新排序" of the operations menu.
  void N47Click();
  // The context menus of the dish grid (grid_M) and the food grid (grid_S),
  // made on first use; they hold copies of the save items (N1_*, N2_*).
  QMenu* gridMenu(bool dishGrid) const;
  // The drop-down of the toolbar's "操作" button.
  QMenu* operationsMenu() const;

  // ---- the settings window (DayWindowSettings.cpp) --------------------------
  // Runs the shown settings window to its end and gives its result.
  using SettingsWindowRunner = std::function<int(SettingsDialog&)>;
  // Lets a workspace without settings open the settings window (at
  // activation, after a tab change, after New), run by `run` (modally when
  // empty). Until then those write the default calculation settings, so a
  // window made without it never waits on a modal window.
  void connectSettingsWindow(SettingsWindowRunner run = {});
  // The settings window on the page of the menu tag (0/1 calculation,
  // 2 person, 3 reference intakes, 4 correction, 5 system); on the summary
  // tab only a warning. True when OK closed it.
  bool OpenSettingsWindow(int menuTag);
  // The items of the settings menu.
  void N_RYSZClick(int tag);
  void PopupMenu_szPopup();
  // The drop-down of the toolbar's "设置" button: N_JSSZ, N_RYZK, N_RNISZ,
  // N_YYCF, N_XTSZ.
  QMenu* settingsMenu() const { return settingsMenu_; }
  // What the settings window's OK and close do to this window.
  zelk::SettingsWindowHooks settingsWindowHooks();
  // ---- food entry in the food grid DBGrid1 (DayWindowEntry.cpp) -----------
  // A key typed in the food grid (13 for Enter) in its current column.
  void DBGrid1KeyPress(int key);
  // The ellipsis button of the current food-grid cell.
  void DBGrid1EditButtonClick();
  // A calculator result for the amount of the current food row.
  void RxCalculator1Change(double result);
  void DBGrid1Enter();
  // The dish grid DBGrid_M: a new dish row in the current meal (double
  // click, Insert, or a key on an empty grid), and Enter in its name column.
  void DBGrid_MDblClick();
  void DBGrid_MKeyPress(int key);
  void FocusFoodGrid();
  // The pick list over the candidate list, modal; true when a candidate
  // was entered.
  bool ShowCandidateList();
  // The windows the food grid opens; tests script them, so none blocks.
  struct FoodEntryWindows {
    std::function<void(PickList&)> runPickList;       // default: exec()
    std::function<std::optional<double>()> runCalculator;  // default: a number dialog
    std::function<void()> runQuickEntry;                   // the quick-entry window
  };
  FoodEntryWindows& foodEntryWindows() { return foodEntryWindows_; }

  // ---- update check, option panels, information windows (DayWindowUpdate.cpp)
  UpdateController* updates() const { return updates_; }
  // A click on status panel 0..3: the option panel of that setting slides
  // up out of the status bar (weight basis, diners, save mode, automatic
  // update).
  void StatusBarPro1PanelClick(int panel);
  // Runs an opened option panel or information window to its end (modally
  // when empty); tests script them.
  std::function<int(OptionPanel&)> runOptionPanel;
  std::function<int(QDialog&)> runInfoWindow;
  // The drop-down of the toolbar's "帮助" button: N16 "售后服务", N21 (the
  // catering service, hidden), N41 "关于...", N55 "数据版本".
  QMenu* helpMenu() const { return helpMenu_; }
  void N16Click();
  void N21Click();
  void N41Click();
  void N55Click();

  // ---- zelk::MainWindowView --------------------------------------------------
  void bindGridsToDay() override;
  void bindGridsToSummary() override;
  void setFoodNameColumnsEditable(bool editable) override;
  void selectTab(int tab) override;
  void focusEntryGrid() override;
  void startFocusTimer() override;
  void pressWholeDayButton() override;
  // Selects the meal view and refreshes the results.
  void selectMeal(const QString& meal) override;
  void setRecipeMode() override;
  void setIngredientListMode() override;
  void initWorkMode() override;
  void applyWorkMode() override;
  void showEntryControls(bool visible) override;
  void setExtraMealSwitch(const zelk::ExtraMealSwitch& s) override;
  void applyLabelModeLayout() override;
  void resetResultsPages() override;
  void clearResultPanels() override;
  void clearCharts() override;
  void showResultsPage(int page) override;
  void refreshResults(int days) override;
  void showWholeDay(int refreshFlag) override;
  void setPageTitles(const std::array<QString, 6>& titles) override;
  void zoomResults(bool enlarge) override;
  bool resultsEnlarged() const override;
  int resultsAreaHeight() const override;
  void setResultsAreaHeight(int height) override;
  QSize screenSize() const override;
  void setWindowSize(int width, int height) override;
  QRect windowGeometry() const override;
  void setWindowGeometry(const QRect& geometry) override;
  void centerOnDesktop() override;
  void setUpdateTimer(bool on) override;
  void closeWindow() override { close(); }
  void enableSaveMenus(bool enabled) override;

  // ---- zelk::DayGridView -----------------------------------------------------
  void selectAmountColumn() override;
  void selectNameColumn() override;
  void openNameInputMethod() override;
  void takeFocusFromFoodGrid() override;
  void focusFoodGrid() override;
  void showOptionsPage() override;
  bool optionsPageShown() const override;
  void pressMealButton(const QString& meal) override;
  void pressAllFoodsButton() override;

  // ---- results::ResultsHost --------------------------------------------------
  QString tabCaption(int tab) const override;
  bool allFoodsPressed() const override;
  std::array<bool, 3> extraMealsShown() const override;
  void collectDayCategories() override;
  int countDaysWithData() override;

 protected:
  void closeEvent(QCloseEvent* event) override;
  void showEvent(QShowEvent* event) override;
  bool event(QEvent* event) override;

 private:
  // Meals, views and work modes.
  void connectMealArea();
  void extraMealSwitchClick(int k);
  void readDayCategories();
  void showExtraMealLook(int k, bool shown);
  void enableMoveDishItems(const std::array<bool, 6>& enabled, int count = 6);
  void showWorkModeLook(bool recipeMode);

  void buildRegions();
  void buildFileMenu();
  void buildSettingsMenu();
  void openSettingsForWorkspace(int page);
  void connectSummary();
  QAction* fileItem(const QString& name, const QString& caption, QMenu* menu = nullptr);
  QAction* fileAction(const char* name) const;
  void Checked_SaveMunu();
  // Rows in the current day, whichever meal is shown.
  bool currentDayHasRows();
  void saveWeekFromAnEmptyDay();
  void CaptionMealSaveMenus();
  void setGridColumns();
  void showCaptions();
  void applySplitterHeight(int height);
  void selectFoodColumn(int column);
  // The divisor of the figures: 1 for a day, the summary's day count.
  int resultsDays();
  // Food entry (DayWindowEntry.cpp).
  void installFoodEntry();
  void foodGridKey(int column, int key);
  void runTypedFoodLookup();
  void foodEditButton(int column);
  bool appendFoodRow();
  void installDishEntry();
  bool canStartDish();
  void takeBackTypedName();
  void foodGridFocusChanged(QWidget* old, QWidget* now);

  // Update check, option panels, information windows.
  void buildUpdateAndHelp();
  int runPanel(OptionPanel& panel);
  int runInfo(QDialog& window);
  // After a changed weight basis or diner count: the days recomputed, the
  // results refreshed, the remembered meal selected again, the day marked.
  void recomputeAfterPanel(const QList<int>& days, const QString& meal, zelk::ProgressView* bar);

  DataModule& dm_;
  zelk::MainLifecycle lifecycle_;
  zelk::DayFiles dayFiles_;
  MainToolbar* toolbar_ = nullptr;
  results::ResultsArea* results_ = nullptr;
  MealArea* meals_ = nullptr;
  DayGrids* grids_ = nullptr;
  SideButtons* side_ = nullptr;
  MainStatusBar* status_ = nullptr;
  QSplitter* splitter_ = nullptr;
  QMenu* fileMenu_ = nullptr;
  QMenu* recentMenu_ = nullptr;
  QMenu* saveOtherMenu_ = nullptr;
  QTimer* timerFtp_ = nullptr;
  // Meals, views and work modes.
  QMenu* workModeMenu_ = nullptr;
  QMenu* moveDishMenu_ = nullptr;
  QAction* excelImport_ = nullptr;
  int workModeMemory_ = zelk::RecipeMode;
  int topHeight_ = results::ResultsArea::kReducedHeight;
  bool created_ = false;
  bool shownOnce_ = false;
  QMenu* settingsMenu_ = nullptr;
  SettingsWindowRunner runSettings_;
  bool settingsOpen_ = false;
  int settingsMenuTag_ = 0;  // PopupMenu_sz.Tag
  entry::FoodGridDelegate* foodDelegate_ = nullptr;
  // The food grid's watch on the application's focus changes; cut first
  // when the window goes, before its children are deleted.
  QMetaObject::Connection foodGridFocus_;
  FoodEntryWindows foodEntryWindows_;
  bool foodEditorPending_ = false;
  // Text for the name editor the next time it opens (another try).
  QString pendingNameText_;
  UpdateController* updates_ = nullptr;
  QMenu* helpMenu_ = nullptr;
};
