/*
 * Turns button, tab and menu signals, connected in the constructor, into view changes. Handlers
 * read and set the shared context (meal, work mode) and raise flags in the data module, then ask
 * zelk::meals or the workspace for rows and let ResultsController redo the figures. Failures come
 * back as outcomes and go to the prompter, whose answer often decides whether a handler goes on.
 * Order matters: grids are frozen and flags raised before rows change, and a mode is set in the
 * context before the views that depend on it are drawn.
 */
#include "daywindow/MealsController.h"
#include "daywindow/WorkModeLook.h"
#include "daywindow/WindowLayout.h"

#include "core/context/AppContext.h"
#include "core/context/FlagGuard.h"
#include "core/datamodule/DayTableOps.h"
#include "core/basedata/Folders.h"
#include "core/datamodule/DataModule.h"
#include "core/meals/DayCategories.h"
#include "core/meals/DayView.h"
#include "core/meals/ExtraMeals.h"
#include "core/meals/MealViews.h"
#include "core/settings/Settings.h"
#include "core/tables/DayFields.h"
#include "core/workspace/Workspace.h"
#include "daywindow/DayGrids.h"
#include "daywindow/ExtraMealLook.h"
#include "platform/table/TableFreeze.h"
#include "daywindow/MealArea.h"
#include "daywindow/ResultsController.h"
#include "daywindow/SideButtons.h"
#include "daywindow/results/ResultsArea.h"
#include "platform/os/WinPath.h"
#include "platform/table/Table.h"

#include <QAction>
#include <QActionGroup>
#include <QFileInfo>
#include <QMenu>
#include <QStackedWidget>
#include <QTabBar>
#include <QTableView>
#include <QToolButton>

namespace {

using zelk::dayfields::kWholeDay;
using zelk::dayfields::kBreakfast;
using zelk::folders::kWorking;
const QString& kSummaryName = zelk::dayfields::kSummaryTables;

// The tab's prefix followed by its number: prefix "X" on tab 3 gives "X3". Asked for here only off
// the summary tab, which opens its tables by kSummaryName instead.
QString currentDayName(const zelk::AppContext& ctx) {
  return ctx.prefixOfTab(ctx.currentTab) + QString::number(ctx.currentTab);
}

}  // namespace

MealsController::MealsController(zelk::AppContext& ctx, DataModule& dm, zelk::Workspace& workspace,
                                 const zelk::MainWindowView& views, ResultsController& results,
                                 QWidget* window, MealArea* meals, DayGrids* grids,
                                 SideButtons* side, results::ResultsArea* area, QMenu* fileMenu)
    : ctx_(ctx),
      dm_(dm),
      workspace_(workspace),
      views_(views),
      results_(results),
      meals_(meals),
      grids_(grids),
      side_(side),
      area_(area),
      fileMenu_(fileMenu) {
  connect(meals_, &MealArea::mealClicked, this, &MealsController::SelectMealAndDishes);
  connect(meals_, &MealArea::wholeDayClicked, this, &MealsController::selectWholeDay);
  connect(meals_, &MealArea::extraMealSwitchClicked, this, &MealsController::switchExtraMeal);
  connect(meals_, &MealArea::pageChanged, this, &MealsController::changeLeftPage);
  connect(meals_, &MealArea::mealPageResized, this, &MealsController::layoutSideButtons);
  // Index 0 is the all-foods button; from 1 up the index is that of a category button, as
  // selectCategory expects.
  connect(meals_, &MealArea::categoryClicked, this, [this](int index) {
    if (index == 0)
      selectAllFoods();
    else
      selectCategory(index);
  });
  connect(side_, &SideButtons::modeButtonClicked, this, &MealsController::SwitchWorkMode);
  connect(side_, &SideButtons::modeBarClicked, this, &MealsController::SwitchWorkMode);

  workModeMenu_ = new QMenu(QStringLiteral("工作模式"), window);
  workModeMenu_->setObjectName(QStringLiteral("N_FormMove"));
  QAction* recipe = workModeMenu_->addAction(QStringLiteral("带量食谱"));
  recipe->setObjectName(QStringLiteral("N_Mode1"));
  QAction* list = workModeMenu_->addAction(QStringLiteral("食材列表"));
  list->setObjectName(QStringLiteral("N_Mode2"));
  // One of the two is in force: shown as radio items.
  auto* modes = new QActionGroup(workModeMenu_);
  for (QAction* a : {recipe, list}) {
    a->setCheckable(true);
    modes->addAction(a);
  }
  connect(recipe, &QAction::triggered, this, &MealsController::N_Mode1Click);
  connect(list, &QAction::triggered, this, &MealsController::N_Mode2Click);
  // Set from the stored setting at each opening, so a switch made with the side buttons shows here
  // too. setChecked does not emit triggered, so this starts no mode switch.
  connect(workModeMenu_, &QMenu::aboutToShow, this, [this, recipe, list] {
    const bool stored = zelk::ReadWorkMode(ctx_) == 1;
    recipe->setChecked(stored);
    list->setChecked(!stored);
  });

  moveDishMenu_ = new QMenu(QStringLiteral("当前菜肴移动到其它餐别..."), window);
  moveDishMenu_->setObjectName(QStringLiteral("N1_ToSc"));
  for (int i = 0; i < zelk::meals::kMealCount; ++i)
    moveDishMenu_->addAction(zelk::meals::MealName(i))->setObjectName(zelk::meals::MoveDishItemName(i));

  excelImport_ = new QAction(QStringLiteral("从 Excel 中返回数据"), fileMenu_);
  excelImport_->setObjectName(QStringLiteral("Excel2"));
  QAction* quit = fileMenu_->findChild<QAction*>(QStringLiteral("N28"));
  // Goes in above N28; were that action not found, Qt would append the item at the end of the
  // menu.
  fileMenu_->insertAction(quit, excelImport_);
  connect(fileMenu_, &QMenu::aboutToShow, this,
          [this] { excelImport_->setVisible(!ctx_.labelMode); });
}

// ---- meals ------------------------------------------------------------------

void MealsController::enableMoveDishItems(const std::array<bool, 6>& enabled, int count) {
  // Items from count on keep their state: with count 3 only items 0 to 2 are set, whatever the
  // array says for the rest.
  for (int i = 0; i < count && i < zelk::meals::kMealCount; ++i)
    if (QAction* a = moveDishMenu_->findChild<QAction*>(zelk::meals::MoveDishItemName(i)))
      a->setEnabled(enabled[size_t(i)]);
}

void MealsController::selectMeal(const QString& meal) {
  // A failure is shown once the grids are back and the flags down.
  dm_.prompter().show(showMeal(meal));
}

// Fills the view in a fixed order: foods of the meal, move-dish items, context, filters, figures.
// ctx.meal changes only after the foods were shown, so a failure there leaves the previous meal in
// force; a failure of the later refiltering leaves the new meal set but the figures not redone.
zelk::Outcome MealsController::showMeal(const QString& meal) {
  zelk::AppContext& ctx = ctx_;
  // Lowers both flags on each way out, early returns included. It is declared before the freeze
  // and so destroyed after it: the grids thaw while refresh is still up.
  struct Rest {
    zelk::DataModuleFlags& f;
    ~Rest() {
      f.refresh = 0;
      f.summaryBuild = 0;
    }
  } rest{dm_.flags};
  dm_.flags.refresh = 1;
  showOptionsPage();
  db::PairFreeze frozen(dm_.day.currentDishes(), dm_.day.currentFoods());
  if (zelk::Outcome shown = zelk::meals::ShowMealFoods(dm_.day, meal); !shown) return shown;
  if (ctx.recipeMode())
    enableMoveDishItems(zelk::meals::MoveDishItemsEnabled(meals_->pressedMeal()));
  ctx.meal = meal;
  ctx.notifyShown();
  // The view's filters as the refresh leaves them, even when it has
  // nothing to show.
  if (zelk::Outcome refiltered = zelk::meals::RefilterDayView(dm_.day, 0, 0); !refiltered)
    return refiltered;
  // A single day counts as 1; on the summary tab the number is read from the workspace.
  results_.refreshResults(ctx.onSummaryTab() ? zelk::ReadWorkspaceWorks(ctx, 7) : 1);
  return {};
}

// The dishes are asked for after selectMeal has ended, with its flags down and its freeze over,
// and also when the foods failed, so two failures can be shown one after the other.
void MealsController::SelectMealAndDishes(const QString& meal) {
  selectMeal(meal);
  dm_.prompter().show(zelk::meals::ShowMealDishes(dm_.day, meal));
}

// Sets only the first three move-dish items (count 3). Reading the categories also hides their
// buttons, which stay hidden here; if the read fails, the results are left as they were.
void MealsController::selectWholeDay() {
  showOptionsPage();
  enableMoveDishItems({true, true, true, true, true, true}, 3);
  if (!readDayCategories()) return;
  results_.showWholeDay(0);
}

// ---- extra meals ------------------------------------------------------------

void MealsController::showExtraMealLook(int k, bool shown) {
  const daywindow::ExtraMealLook look = daywindow::SwitchLook(k, shown);
  meals_->setExtraMeal(k, shown, look.caption, look.hint);
}

void MealsController::SetExtraMeal(int k, bool shown) {
  if (k < 1 || k > 3) return;
  // Compared before the look is set, because showExtraMealLook hands the new state to the button.
  // Setting a state already in force thus renews caption and hint but does not mark the food rows
  // a second time.
  const bool changed = meals_->extraMealShown(k) != shown;
  showExtraMealLook(k, shown);
  if (changed) ToggleExtraMealFoods(shown ? QString() : QStringLiteral("_"), k);
}

// The state is saved last, since SaveExtraMealState reads back what the switches now show. It is
// saved even when marking the rows failed.
void MealsController::switchExtraMeal(int k) {
  SetExtraMeal(k, !meals_->extraMealShown(k));
  layoutExtraMealButtons();
  LayoutMealEnergyPanels();
  CenterResultsPage();
  SaveExtraMealState();
}

// The save menus are enabled before the rows are marked, so they stay enabled after a failure as
// well. The view is redone only while the meal buttons' page is in front, with the number of days
// the results already use.
void MealsController::ToggleExtraMealFoods(const QString& prefix, int k) {
  views_.saveMenus().enableSaveMenus(true);
  const zelk::Result<QList<int>> marked =
      zelk::meals::ToggleExtraMealFoods(dm_.day, dm_.prompter(), workspace_, prefix, k);
  if (!dm_.prompter().show(marked.outcome())) return;
  // The marks change the day's totals: the view and its figures anew.
  if (optionsPageShown()) {
    if (!dm_.prompter().show(zelk::meals::RefilterDayView(dm_.day, 0, 0))) return;
    results_.refreshResults(results_.days());
  }
}

void MealsController::layoutExtraMealButtons() {
  meals_->layoutExtraMealButtons();
  layoutSideButtons();
}

// Works from the height of the meal page, taken as 0 if there is none, and the height of the meal
// column; only circleTop of the computed layout is used. It runs on each resize of the page and
// after the extra-meal switches change.
void MealsController::layoutSideButtons() {
  const QWidget* sheet = meals_->widget(0);
  const int height = sheet ? sheet->height() : 0;
  const daywindow::SideButtonLayout l =
      daywindow::LayoutSideButtons(height, 0, meals_->mealColumn()->height(), 0);
  meals_->setColumnTop(l.circleTop);
}

void MealsController::LayoutMealEnergyPanels() { area_->LayoutMealEnergyPanels(); }

void MealsController::CenterResultsPage() { area_->CenterResultsPage(); }

// The workspace's ini is written only if the file exists, so this does not create one. The
// program-wide default is written besides, not instead, and not from the summary tab.
void MealsController::SaveExtraMealState() {
  const zelk::AppContext& ctx = ctx_;
  const std::array<bool, 3> shown = results_.extraMealsShown();
  const QString iniPath = zelk::WorkspaceIniPath(ctx_);
  if (QFileInfo::exists(iniPath)) zelk::meals::WriteExtraMealKeys(ctx.ini, iniPath, shown);
  // A day without entries takes the program-wide default.
  if (!ctx.onSummaryTab() && !zelk::meals::DayHasEntries(ctx, ctx.currentTab))
    zelk::meals::WriteExtraMealKeys(ctx.ini, zelk::OptionsIniPath(ctx_), shown);
}

// Without stored keys the buttons stay as they are. Only the look is set, not SetExtraMeal, so
// restoring does not mark or unmark food rows. Keys count from 0 and meals from 1: extra meal 3
// takes element 2.
void MealsController::restoreExtraMealButtons() {
  const std::optional<std::array<bool, 3>> keys =
      zelk::meals::ReadExtraMealKeys(ctx_.ini, zelk::WorkspaceIniPath(ctx_));
  if (!keys) return;
  for (int k = 1; k <= 3; ++k) showExtraMealLook(k, (*keys)[size_t(k - 1)]);
  layoutExtraMealButtons();
  LayoutMealEnergyPanels();
  CenterResultsPage();
  meals_->mealColumn()->update();
}

// Caption and hint come from the switch record itself; the food rows are not touched.
void MealsController::setExtraMealSwitch(const zelk::ExtraMealSwitch& s) {
  const daywindow::ExtraMealLook look = daywindow::LookOfSwitch(s);
  meals_->setExtraMeal(s.meal, s.shown, look.caption, look.hint);
}

// ---- the category page ---------------------------------------------------------

void MealsController::changeLeftPage(int page) {
  // Coming back to the meal page starts at breakfast, whichever meal was shown before.
  if (page == 0) {
    meals_->pressMeal(kBreakfast);
    selectMeal(kBreakfast);
    return;
  }
  zelk::AppContext& ctx = ctx_;
  if (views_.entryWindows().anyEntryWindowOpen()) views_.entryWindows().closeEntryWindows();
  if (!readDayCategories()) return;
  ShowCategoryButtons();
  // Stays up to the end of the method, so it covers opening the tables, pressing the all-foods
  // button and showing the whole day.
  zelk::FlagGuard filling(dm_.flags.categoryFill);
  dm_.prompter().show(ctx.onSummaryTab()
                          ? workspace_.OpenSummaryTables(kWorking, kSummaryName)
                          : workspace_.OpenExistingDayTables(kWorking, currentDayName(ctx_)));
  meals_->pressAllFoods();
  results_.showWholeDay(0);
}

void MealsController::ClearDayCategories() {
  dayCategories_.fill(QString());
  meals_->pressAllFoods();
}

void MealsController::HideCategoryButtons() { meals_->hideCategoryButtons(); }

// Clears the list, hides the buttons and sets the scroll range for none before reading, so a
// failed read leaves no categories of another day behind. After a good read the buttons are still
// hidden until ShowCategoryButtons runs.
bool MealsController::readDayCategories() {
  ClearDayCategories();
  HideCategoryButtons();
  meals_->setCategoryScrollRange(daywindow::CategoryScrollRange(0));
  const zelk::Result<zelk::meals::DayCategoryList> read =
      zelk::meals::CollectCategories(dm_.day.currentFoods());
  if (!dm_.prompter().show(read.outcome())) return false;
  dayCategories_ = read.value();
  return true;
}

void MealsController::ShowCategoryButtons() {
  const zelk::meals::DayCategoryList& list = dayCategories_;
  int shown = 0;
  // Slot i belongs to button i + 1, as index 0 is the all-foods button. Empty slots are skipped
  // without closing up: with slots 0 and 2 filled, buttons 1 and 3 appear and the scroll range is
  // that for 2.
  for (int i = 0; i < zelk::meals::kCategoryButtons; ++i) {
    if (list[size_t(i)].isEmpty()) continue;
    meals_->showCategoryButton(i + 1, list[size_t(i)]);
    ++shown;
  }
  meals_->setCategoryScrollRange(daywindow::CategoryScrollRange(shown));
}

void MealsController::collectDayCategories() {
  if (readDayCategories()) ShowCategoryButtons();
}

void MealsController::selectAllFoods() {
  zelk::FlagGuard filling(dm_.flags.categoryFill);
  results_.showWholeDay(0);
}

// The category is taken from the button's text, which ShowCategoryButtons set from the list, so
// the caption must stay the exact category name. The index must be that of an existing button, as
// the result is used unchecked.
void MealsController::selectCategory(int index) {
  zelk::AppContext& ctx = ctx_;
  const QString category = meals_->categoryButton(index)->text();
  db::PairFreeze frozen(dm_.day.currentDishes(), dm_.day.currentFoods());
  zelk::FlagGuard filling(dm_.flags.categoryFill);
  // A category is picked from all meals, so the meal becomes the whole day first; it stays so even
  // if the tables cannot be opened.
  meals_->pressMeal(kWholeDay);
  ctx.meal = kWholeDay;
  ctx.notifyShown();
  // If opening fails, results page 0 and the caption still change, but no foods are filtered and
  // no figures redone. If filtering fails, the method ends before the caption is set.
  bool opened = false;
  int days = 1;
  if (ctx.onSummaryTab()) {
    opened = dm_.prompter().show(workspace_.OpenSummaryTables(kWorking, kSummaryName));
    days = results_.days();
  } else {
    opened = dm_.prompter().show(workspace_.OpenExistingDayTables(kWorking, currentDayName(ctx_)));
  }
  results_.showResultsPage(0);
  if (opened) {
    if (!dm_.prompter().show(zelk::meals::ShowCategoryFoods(dm_.day, category))) return;
    results_.refreshResults(days);
  }
  meals_->setCategoryCaption(category);
}

// ---- work modes ------------------------------------------------------------------

void MealsController::showWorkModeLook(bool recipeMode) {
  const WorkModeLook look = LookOf(recipeMode);
  grids_->setFoodNameTitle(look.foodColumnTitle);
  // Enabled by work mode here, while the file menu decides its visibility by labelMode at opening;
  // the item can be used only when both allow it.
  excelImport_->setEnabled(look.excelImportEnabled);
  side_->setModeButton(look.modeHint, ctx_.appFile(look.glyph), recipeMode);
  side_->setSideBarHint(look.sideBarHint);
}

// A toggle on ctx.workMode, so callers wanting a given mode must compare first, as chooseWorkMode
// does. The stored setting is 1 for recipe mode and 0 for the ingredient list.
void MealsController::SwitchWorkMode() {
  zelk::AppContext& ctx = ctx_;
  if (views_.entryWindows().anyEntryWindowOpen()) views_.entryWindows().closeEntryWindows();
  if (ctx.recipeMode()) {
    // The dish entry mode is written and read back while the context still says recipe mode;
    // setIngredientListMode changes that next.
    zelk::WriteDishEntryMode(ctx_);
    zelk::ReadDishEntryMode(ctx_);
    setIngredientListMode();
    zelk::WriteWorkMode(ctx_, 0);
    side_->setEntryHint(IngredientListLook().entryHint);
  } else {
    setRecipeMode();
    zelk::WriteWorkMode(ctx_, 1);
    side_->setEntryHint(RecipeLook().entryHint);
  }
  // Taken after the switch, when ctx.workMode already holds the new mode.
  workModeMemory_ = ctx.workMode;
  side_->button(QStringLiteral("SpeedButton_Move"))->update();
  views_.grids().focusEntryGrid();
}

void MealsController::N_Mode1Click() { chooseWorkMode(true); }

void MealsController::N_Mode2Click() { chooseWorkMode(false); }

// Both items are set because the choice may repeat the mode in force, in which case SwitchWorkMode
// must not run: it would go to the other mode.
void MealsController::chooseWorkMode(bool recipe) {
  workModeMenu_->findChild<QAction*>(QStringLiteral("N_Mode1"))->setChecked(recipe);
  workModeMenu_->findChild<QAction*>(QStringLiteral("N_Mode2"))->setChecked(!recipe);
  if (ctx_.recipeMode() != recipe) SwitchWorkMode();
}

void MealsController::setRecipeMode() {
  zelk::AppContext& ctx = ctx_;
  ctx.workMode = zelk::RecipeMode;
  QTableView* dishGrid = grids_->dishGrid();
  // With no current row, row() is -1 and the first row is taken; row 4 stays row 4, moved to
  // column 0. An empty grid is left alone.
  if (dishGrid->model() && dishGrid->model()->rowCount() > 0)
    dishGrid->setCurrentIndex(dishGrid->model()->index(std::max(0, dishGrid->currentIndex().row()), 0));
  HideDishPanel(false);
  showWorkModeLook(true);
  // The call returns the meal whose button belongs to the view; on failure the pressed button
  // stays as it is.
  const zelk::Result<QString> shown = zelk::meals::ShowRecipeView(dm_.day, ctx.meal, ctx.onSummaryTab());
  if (dm_.prompter().show(shown.outcome())) meals_->pressMeal(shown.value());
}

// Neither this nor setRecipeMode writes the stored mode or workModeMemory_; SwitchWorkMode does
// both.
void MealsController::setIngredientListMode() {
  zelk::AppContext& ctx = ctx_;
  ctx.workMode = zelk::IngredientListMode;
  HideDishPanel(true);
  showWorkModeLook(false);
  // Must follow HideDishPanel, which puts the recipe caption on the side bar in either mode.
  side_->setSideBarCaption(IngredientListLook().sideBarCaption);
  const QString pressed = meals_->pressedMeal();
  // With the whole-day button pressed the context is brought into line first; for another button
  // ctx.meal is left alone and the view is given both values.
  if (pressed == kWholeDay) {
    ctx.meal = kWholeDay;
    ctx.notifyShown();
  }
  dm_.prompter().show(zelk::meals::ShowIngredientListView(dm_.day, ctx.meal, pressed).outcome());
}

// Despite the argument, the entry controls are shown in both cases; only the dish panel and the
// entry captions depend on it.
void MealsController::HideDishPanel(bool hidden) {
  const WorkModeLook look = LookOf(!hidden);
  grids_->setDishPanelVisible(!hidden);
  side_->setEntryCaptions(look.entryCaption, look.quickCaption);
  showEntryControls(true);
  side_->setSideBarCaption(RecipeLook().sideBarCaption);
}

void MealsController::showEntryControls(bool visible) {
  meals_->mealColumn()->setVisible(visible);
  side_->showEntryControls(visible);
}

// Only a stored 1 starts recipe mode; other values start the ingredient list, at breakfast. The
// mode is remembered but not written back.
void MealsController::initWorkMode() {
  if (zelk::ReadWorkMode(ctx_) == 1) {
    setRecipeMode();
  } else {
    ctx_.meal = kBreakfast;
    ctx_.notifyShown();
    setIngredientListMode();
    HideDishPanel(true);
  }
  workModeMemory_ = ctx_.workMode;
}

// Draws the mode already in the context again, for instance after the day shown has changed,
// without toggling it.
void MealsController::applyWorkMode() {
  if (ctx_.recipeMode())
    setRecipeMode();
  else
    setIngredientListMode();
}

void MealsController::pressWholeDayButton() { meals_->pressMeal(kWholeDay); }

void MealsController::showOptionsPage() { meals_->showPage(0); }

bool MealsController::optionsPageShown() const { return meals_->currentIndex() == 0; }

void MealsController::applyLabelModeLayout() {
  grids_->setTabCaptions(true);
  meals_->hide();
  area_->setLabelMode(true);
}

// ---- grids and positions ---------------------------------------------------------

void MealsController::FreezeDayGrids() { dm_.day.freezeGrids(); }

// Ends what FreezeDayGrids began. No scope object does it, unlike PairFreeze above, so a caller
// has to get here on its early returns too.
void MealsController::ThawDayGrids() { dm_.day.thawGrids(); }

// Dish row first, food row second, the order RestoreDayPositions takes. Both work on the current
// tab, so the numbers fit only while the same tab is current.
std::pair<int, int> MealsController::SaveDayPositions() {
  return {dm_.day.currentDishes().recNo(), dm_.day.currentFoods().recNo()};
}

void MealsController::RestoreDayPositions(int dishRow, int foodRow) {
  dm_.prompter().show(zelk::meals::RestoreDayRows(dm_.day, dishRow, foodRow));
}

