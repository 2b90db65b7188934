// The day record window's meals, views and work modes: the meal and
// whole-day buttons, the extra-meal switches, the category page and the two
// work modes, with the small routines every view change goes through. The
// meal-button column is laid out on the window thread, right after the
// switch that changed it.
#include "daywindow/DayWindow.h"

#include "core/ZelkState.h"
#include "core/datamodule/DayTableOps.h"
#include "core/basedata/Folders.h"
#include "core/datamodule/DataModule.h"
#include "core/meals/DayCategories.h"
#include "core/meals/ExtraMeals.h"
#include "core/meals/MealViews.h"
#include "core/routines/MainWindowLayout.h"
#include "core/routines/Reported.h"
#include "core/settings/Settings.h"
#include "core/tables/DayFields.h"
#include "core/workspace/Workspace.h"
#include "daywindow/DayGrids.h"
#include "daywindow/MealArea.h"
#include "daywindow/SideButtons.h"
#include "platform/dialogs/Dialogs.h"
#include "platform/os/WinPath.h"
#include "platform/table/Filter.h"
#include "platform/table/Table.h"
#include "platform/table/TableFreeze.h"

#include <QAction>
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

// The current tab's dish and food tables frozen for a scope (the pair of
// the start, so a reopened table cannot unbalance them).
class DayGridsFrozen {
 public:
  explicit DayGridsFrozen(DataModule& dm) : dishes_(dm.dayDishes()), foods_(dm.dayFoods()) {}

 private:
  db::TableFreeze dishes_;
  db::TableFreeze foods_;
};

// Joins the tab's prefix and its number, so a prefix "D" on tab 3 gives "D3". Callers use it for
// day tabs only; on the summary tab they open kSummaryName instead.
QString currentDayName() {
  const zelk::ZelkState& st = zelk::state();
  return st.prefixOfTab(st.currentTab) + QString::number(st.currentTab);
}

}  // namespace

// Needs meals_, side_ and fileMenu_ in place, since it connects to them and adds to the file menu.
void DayWindow::connectMealArea() {
  connect(meals_, &MealArea::mealClicked, this, &DayWindow::FlatButton_BFClick);
  connect(meals_, &MealArea::wholeDayClicked, this, &DayWindow::FlatButton_0Click);
  connect(meals_, &MealArea::extraMealSwitchClicked, this, &DayWindow::extraMealSwitchClick);
  connect(meals_, &MealArea::pageChanged, this, &DayWindow::PageControl1Change);
  connect(meals_, &MealArea::mealPageResized, this, &DayWindow::layoutSideButtons);
  // Index 0 is the button for all foods; from 1 up the index names a category button, numbered as
  // ShowCategoryButtons numbers them.
  connect(meals_, &MealArea::categoryClicked, this, [this](int index) {
    if (index == 0)
      FlatButton0Click();
    else
      FlatButton1Click(index);
  });
  connect(side_, &SideButtons::modeButtonClicked, this, &DayWindow::SpeedButton_MoveClick);
  connect(side_, &SideButtons::modeBarClicked, this, &DayWindow::SpeedButton_MoveClick);

  workModeMenu_ = new QMenu(QStringLiteral("工作模式"), this);
  workModeMenu_->setObjectName(QStringLiteral("N_FormMove"));
  QAction* recipe = workModeMenu_->addAction(QStringLiteral("带量食谱"));
  recipe->setObjectName(QStringLiteral("N_Mode1"));
  QAction* list = workModeMenu_->addAction(QStringLiteral("食材列表"));
  list->setObjectName(QStringLiteral("N_Mode2"));
  for (QAction* a : {recipe, list}) a->setCheckable(true);
  connect(recipe, &QAction::triggered, this, &DayWindow::N_Mode1Click);
  connect(list, &QAction::triggered, this, &DayWindow::N_Mode2Click);
  // The check marks are set from the stored mode at each opening, so they are right even after a
  // mode change made elsewhere. A stored value other than 1 counts as the list mode.
  connect(workModeMenu_, &QMenu::aboutToShow, this, [this, recipe, list] {
    zelk::Reported([&] {
      const bool stored = zelk::ReadWorkMode() == 1;
      recipe->setChecked(stored);
      list->setChecked(!stored);
    });
  });

  moveDishMenu_ = new QMenu(QStringLiteral("当前菜肴移动到其它餐别..."), this);
  moveDishMenu_->setObjectName(QStringLiteral("N1_ToSc"));
  // enableMoveDishItems finds these actions by object name, so the names must keep coming from
  // MoveDishItemName.
  for (int i = 0; i < zelk::meals::kMealCount; ++i)
    moveDishMenu_->addAction(zelk::meals::MealName(i))->setObjectName(zelk::meals::MoveDishItemName(i));

  excelImport_ = new QAction(QStringLiteral("从 Excel 中返回数据"), fileMenu_);
  excelImport_->setObjectName(QStringLiteral("Excel2"));
  QAction* quit = fileMenu_->findChild<QAction*>(QStringLiteral("N28"));
  // If the quit item is not found, insertAction gets null and appends the import item at the end
  // of the menu.
  fileMenu_->insertAction(quit, excelImport_);
  connect(fileMenu_, &QMenu::aboutToShow, this,
          [this] { excelImport_->setVisible(!zelk::state().labelMode); });
}

// ---- meals ------------------------------------------------------------------

void DayWindow::FlatButton_BFClick(const QString& meal) { SelectMealAndDishes(meal); }

// Sets the first count items and leaves the later ones as they were: with a count of 3, items 0 to
// 2 change and item 3 keeps its state.
void DayWindow::enableMoveDishItems(const std::array<bool, 6>& enabled, int count) {
  for (int i = 0; i < count && i < zelk::meals::kMealCount; ++i)
    if (QAction* a = moveDishMenu_->findChild<QAction*>(zelk::meals::MoveDishItemName(i)))
      a->setEnabled(enabled[size_t(i)]);
}

// Filters the foods to one meal, publishes the meal as the current view and recomputes the
// results. It does not press the meal's button; callers do that first, because the move items
// follow the pressed button and not the argument.
void DayWindow::SelectMeal(const QString& meal) {
  zelk::Reported([&] {
    zelk::ZelkState& st = zelk::state();
    // Clears both flags on every way out, exceptions included. It is declared before the freeze
    // and so destroyed after it: the tables thaw while refresh is still set. It writes zero and
    // does not put back an earlier value.
    struct Rest {
      zelk::BusyFlags& f;
      ~Rest() {
        f.refresh = 0;
        f.summaryBuild = 0;
      }
    } rest{st.flags};
    st.flags.refresh = 1;
    showOptionsPage();
    DayGridsFrozen frozen(dm_);
    zelk::FilterFoodsByMeal(dm_, meal);
    if (st.recipeMode()) enableMoveDishItems(zelk::meals::MoveDishItemsEnabled(meals_->pressedMeal()));
    // The caption is more than text: both work modes read it later to learn which view to restore,
    // so it has to change with the filter.
    st.captions.mealCaption = meal;
    st.notifyCaptions();
    // The view's filters as the refresh leaves them, even when it has
    // nothing to show.
    zelk::RefilterDayTables(dm_, 0, 0);
    // A day tab counts as one day; the summary tab takes its number of days from the workspace.
    refreshResults(st.onSummaryTab() ? zelk::ReadWorkspaceWorks(7) : 1);
  });
}

// The dish filter comes after SelectMeal has returned, so it acts on thawed tables and has the
// last word over what the refresh left there.
void DayWindow::SelectMealAndDishes(const QString& meal) {
  SelectMeal(meal);
  zelk::Reported([&] { dm_.dayDishes().applyFilter(db::Filter::equals(QStringLiteral("餐别"), meal)); });
}

void DayWindow::FlatButton_0Click() {
  zelk::Reported([&] {
    showOptionsPage();
    // Only the first three items are switched on here; the rest keep the state of the last meal
    // chosen.
    enableMoveDishItems({true, true, true, true, true, true}, 3);
    // Empties and recollects the categories but leaves their buttons hidden, since
    // ShowCategoryButtons is not called here.
    CollectDayCategories();
    showWholeDay(0);
  });
}

// ---- extra meals ------------------------------------------------------------

void DayWindow::showExtraMealLook(int k, bool shown) {
  const zelk::ExtraMealSwitch look = zelk::meals::SwitchLook(k, shown);
  meals_->setExtraMeal(k, look.shown, look.caption, look.hint);
}

// The one way to switch an extra meal that also marks its foods; showExtraMealLook alone changes
// just the button. Values of k outside 1 to 3 are ignored.
void DayWindow::SetExtraMeal(int k, bool shown) {
  if (k < 1 || k > 3) return;
  // Compared before the look changes, because showExtraMealLook overwrites the state being asked
  // for.
  const bool changed = meals_->extraMealShown(k) != shown;
  showExtraMealLook(k, shown);
  // Hiding passes "_" and showing passes an empty prefix. Setting a meal to the state it already
  // has leaves the foods untouched.
  if (changed) ToggleExtraMealFoods(shown ? QString() : QStringLiteral("_"), k);
}

// The layouts run once the switch has its new state, and saving comes last because it writes the
// state the switches then have.
void DayWindow::extraMealSwitchClick(int k) {
  zelk::Reported([&] {
    SetExtraMeal(k, !meals_->extraMealShown(k));
    LayoutExtraMealButtons();
    LayoutMealEnergyPanels();
    CenterResultsPage();
    SaveExtraMealState();
  });
}

void DayWindow::ToggleExtraMealFoods(const QString& prefix, int k) {
  zelk::Reported([&] {
    enableSaveMenus(true);
    zelk::meals::ToggleExtraMealFoods(dm_, workspace(), prefix, k);
    // The marks change the day's totals: the view and its figures anew.
    if (optionsPageShown()) {
      // Only needed while the options page is up. The filters are renewed first, so that the
      // figures are computed on rows that match the new marks.
      zelk::RefilterDayTables(dm_, 0, 0);
      refreshResults(resultsDays());
    }
  });
}

// The column is laid out first, because layoutSideButtons reads its height to place it.
void DayWindow::LayoutExtraMealButtons() {
  meals_->layoutExtraMealButtons();
  layoutSideButtons();
}

// Also runs when the meal page is resized. With no page yet the height counts as 0.
void DayWindow::layoutSideButtons() {
  const QWidget* sheet = meals_->widget(0);
  const int height = sheet ? sheet->height() : 0;
  const zelk::SideButtonLayout l = zelk::LayoutSideButtons(height, 0, meals_->mealColumn()->height(), 0);
  meals_->setColumnTop(l.circleTop);
}

void DayWindow::LayoutMealEnergyPanels() { results_->LayoutMealEnergyPanels(); }

void DayWindow::CenterResultsPage() { results_->CenterResultsPage(); }

// The workspace's file is written only if it already exists, so saving never creates one there.
// The summary tab never touches the program-wide default.
void DayWindow::SaveExtraMealState() {
  zelk::Reported([&] {
    const zelk::ZelkState& st = zelk::state();
    const std::array<bool, 3> shown = extraMealsShown();
    const QString iniPath = zelk::WorkspaceIniPath();
    if (QFileInfo::exists(iniPath)) zelk::meals::WriteExtraMealKeys(iniPath, shown);
    // A day without entries takes the program-wide default.
    if (!st.onSummaryTab() && !zelk::meals::DayHasEntries(st.currentTab))
      zelk::meals::WriteExtraMealKeys(zelk::OptionsIniPath(), shown);
  });
}

void DayWindow::RestoreExtraMealButtons() {
  zelk::Reported([&] {
    const std::optional<std::array<bool, 3>> keys = zelk::meals::ReadExtraMealKeys(zelk::WorkspaceIniPath());
    // Without stored keys the buttons stay as they are.
    if (!keys) return;
    // Uses the look alone and not SetExtraMeal, so restoring the buttons neither marks foods nor
    // enables the save menus. Meals count from 1 and the keys from 0: meal 3 reads key 2.
    for (int k = 1; k <= 3; ++k) showExtraMealLook(k, (*keys)[size_t(k - 1)]);
    LayoutExtraMealButtons();
    LayoutMealEnergyPanels();
    CenterResultsPage();
    meals_->mealColumn()->update();
  });
}

void DayWindow::setExtraMealSwitch(const zelk::ExtraMealSwitch& s) {
  meals_->setExtraMeal(s.meal, s.shown, s.caption, s.hint);
}

// ---- the category page ---------------------------------------------------------

void DayWindow::PageControl1Change(int page) {
  // Page 0 is the meal page and restarts at breakfast; any other page shows the categories of the
  // whole day. The button is pressed before SelectMeal, which reads it for the move items.
  if (page == 0) {
    meals_->pressMeal(kBreakfast);
    SelectMeal(kBreakfast);
    return;
  }
  zelk::Reported([&] {
    zelk::ZelkState& st = zelk::state();
    // Entry windows are closed before the tables under them are opened again.
    if (anyEntryWindowOpen()) closeEntryWindows();
    CollectDayCategories();
    ShowCategoryButtons();
    // Stays set until showWholeDay has returned, so the reopening and the refresh both run with
    // categoryFill on.
    zelk::FlagGuard filling(st.flags.categoryFill);
    if (st.onSummaryTab())
      workspace().OpenSummaryTables(kWorking, kSummaryName);
    else
      workspace().OpenExistingDayTables(kWorking, currentDayName());
    meals_->pressAllFoods();
    showWholeDay(0);
  });
}

void DayWindow::ClearDayCategories() {
  zelk::state().dayCategories.fill(QString());
  meals_->pressAllFoods();
}

void DayWindow::HideCategoryButtons() { meals_->hideCategoryButtons(); }

// Starts from a blank page: old names, buttons and scroll range go first, then the names are
// gathered from the current foods. Showing the buttons is a separate step, ShowCategoryButtons.
void DayWindow::CollectDayCategories() {
  ClearDayCategories();
  HideCategoryButtons();
  meals_->setCategoryScrollRange(zelk::meals::CategoryScrollRange(0));
  zelk::state().dayCategories = zelk::meals::CollectCategories(dm_.dayFoods());
}

// Empty slots are skipped but do not shift the others: names in slots 0 and 2 show buttons 1 and
// 3, and the scroll range is computed for 2 buttons. Button numbers are one above the slot because
// 0 means all foods.
void DayWindow::ShowCategoryButtons() {
  const zelk::meals::DayCategoryList& list = zelk::state().dayCategories;
  int shown = 0;
  for (int i = 0; i < zelk::meals::kCategoryButtons; ++i) {
    if (list[size_t(i)].isEmpty()) continue;
    meals_->showCategoryButton(i + 1, list[size_t(i)]);
    ++shown;
  }
  meals_->setCategoryScrollRange(zelk::meals::CategoryScrollRange(shown));
}

void DayWindow::collectDayCategories() {
  zelk::Reported([&] {
    CollectDayCategories();
    ShowCategoryButtons();
  });
}

void DayWindow::FilterFoodsByCategory(const QString& category) {
  dm_.dayFoods().applyFilter(db::Filter::equals(QStringLiteral("类别"), category));
}

void DayWindow::FlatButton0Click() {
  zelk::Reported([&] {
    zelk::FlagGuard filling(zelk::state().flags.categoryFill);
    showWholeDay(0);
  });
}

// Shows one category across all meals, which is why the whole-day button is pressed and the
// caption set to the whole day before the foods are filtered.
void DayWindow::FlatButton1Click(int index) {
  zelk::Reported([&] {
    zelk::ZelkState& st = zelk::state();
    // The button's text is the filter value itself, so a caption that differs from the stored
    // category name would match no foods.
    const QString category = meals_->categoryButton(index)->text();
    DayGridsFrozen frozen(dm_);
    zelk::FlagGuard filling(st.flags.categoryFill);
    meals_->pressMeal(kWholeDay);
    st.captions.mealCaption = kWholeDay;
    st.notifyCaptions();
    bool opened = false;
    int days = 1;
    if (st.onSummaryTab()) {
      opened = workspace().OpenSummaryTables(kWorking, kSummaryName);
      days = resultsDays();
    } else {
      opened = workspace().OpenExistingDayTables(kWorking, currentDayName());
    }
    showResultsTabQuietly(0);
    // If the tables did not open, the filter and the figures are skipped, yet the category caption
    // below is still set.
    if (opened) {
      FilterFoodsByCategory(category);
      refreshResults(days);
    }
    meals_->setCategoryCaption(category);
  });
}

void DayWindow::showCategoryWeights(const evaluation::CategoryWeights& weights) {
  meals_->setCategoryWeights(weights.unitCaption, weights.allFoodsText, weights.categoryText);
}

// ---- work modes ------------------------------------------------------------------

void DayWindow::showWorkModeLook(bool recipeMode) {
  const zelk::meals::WorkModeLook look = zelk::meals::LookOf(recipeMode);
  grids_->setFoodNameTitle(look.foodColumnTitle);
  excelImport_->setEnabled(look.excelImportEnabled);
  side_->setModeButton(look.modeHint, winpath::resolve(look.glyph));
}

// Flips the mode, stores it as 1 for recipes or 0 for the list, and remembers it in
// workModeMemory_. SetRecipeMode and SetIngredientListMode do the visible change and store
// nothing, so start-up and ApplyWorkMode can use them without writing settings.
void DayWindow::SwitchWorkMode() {
  zelk::Reported([&] {
    zelk::ZelkState& st = zelk::state();
    st.flags.entryState = 4;
    if (anyEntryWindowOpen()) closeEntryWindows();
    if (st.recipeMode()) {
      // The dish entry mode is written and read back before SetIngredientListMode changes the work
      // mode.
      zelk::WriteDishEntryMode();
      zelk::ReadDishEntryMode();
      SetIngredientListMode();
      zelk::WriteWorkMode(0);
      side_->setEntryHint(zelk::meals::IngredientListLook().entryHint);
    } else {
      SetRecipeMode();
      zelk::WriteWorkMode(1);
      side_->setEntryHint(zelk::meals::RecipeLook().entryHint);
    }
    workModeMemory_ = st.workMode;
    side_->button(QStringLiteral("SpeedButton_Move"))->update();
    FocusEntryGrid();
  });
}

void DayWindow::N_Mode1Click() {
  // A click toggles a checkable action by itself, so choosing the mode already in force would
  // uncheck it. Setting both marks by hand undoes that, and the switch runs only if the mode
  // really differs.
  workModeMenu_->findChild<QAction*>(QStringLiteral("N_Mode1"))->setChecked(true);
  workModeMenu_->findChild<QAction*>(QStringLiteral("N_Mode2"))->setChecked(false);
  if (!zelk::state().recipeMode()) SwitchWorkMode();
}

void DayWindow::N_Mode2Click() {
  workModeMenu_->findChild<QAction*>(QStringLiteral("N_Mode1"))->setChecked(false);
  workModeMenu_->findChild<QAction*>(QStringLiteral("N_Mode2"))->setChecked(true);
  if (zelk::state().recipeMode()) SwitchWorkMode();
}

void DayWindow::SetRecipeMode() {
  zelk::Reported([&] {
    zelk::ZelkState& st = zelk::state();
    st.workMode = zelk::RecipeMode;
    QTableView* dishGrid = grids_->dishGrid();
    if (dishGrid->model() && dishGrid->model()->rowCount() > 0)
      dishGrid->setCurrentIndex(dishGrid->model()->index(std::max(0, dishGrid->currentIndex().row()), 0));
    HideDishPanel(false);
    showWorkModeLook(true);
    {
      // The dish table's scroll handler leaves the foods alone meanwhile.
      zelk::FlagGuard building(st.flags.refresh);
      if (st.onSummaryTab()) {
        meals_->pressMeal(kWholeDay);
        zelk::UnfilterDayTables(dm_);
        // Leaves only the lambda; the guard still clears the refresh flag on the way out.
        return;
      }
      const QString view = st.captions.mealCaption;
      if (view != kWholeDay) {
        db::Table& dishes = dm_.DBTable_MCY0;
        db::Table& foods = dm_.DBTable_CY0;
        dishes.applyFilter(db::Filter::equals(QStringLiteral("餐别"), view));
        foods.setFiltered(true);
        // Narrows the foods to the dish the table stands on after the meal filter. If the link is
        // empty, as when the table is closed, no link filter is applied and the foods are only
        // switched to filtered.
        const QString link = dishes.isOpen() ? dishes.field(QStringLiteral("关联")).asString() : QString();
        if (!link.isEmpty()) foods.applyFilter(db::Filter::equals(QStringLiteral("关联"), link));
        meals_->pressMeal(view);
      } else {
        meals_->pressMeal(kWholeDay);
        zelk::UnfilterDayTables(dm_);
      }
    }
  });
}

void DayWindow::SetIngredientListMode() {
  zelk::Reported([&] {
    zelk::ZelkState& st = zelk::state();
    st.workMode = zelk::IngredientListMode;
    HideDishPanel(true);
    showWorkModeLook(false);
    // Must follow HideDishPanel, which puts the recipe mode's caption on the side bar.
    side_->setSideBarCaption(zelk::meals::IngredientListLook().sideBarCaption);
    const QString view = st.captions.mealCaption;
    // The pressed button outranks the caption: with the whole day pressed and "breakfast" as
    // caption, the caption is corrected and all foods show. An empty caption also shows everything
    // but stays empty.
    if (meals_->pressedMeal() == kWholeDay || view == kWholeDay || view.isEmpty()) {
      if (meals_->pressedMeal() == kWholeDay) {
        st.captions.mealCaption = kWholeDay;
        st.notifyCaptions();
      }
      zelk::UnfilterDayTables(dm_);
    } else {
      zelk::FilterFoodsByMeal(dm_, view);
    }
  });
}

void DayWindow::HideDishPanel(bool hidden) {
  const zelk::meals::WorkModeLook look = zelk::meals::LookOf(!hidden);
  grids_->setDishPanelVisible(!hidden);
  side_->setEntryCaptions(look.entryCaption, look.quickCaption);
  ShowEntryControls(true);
  side_->setSideBarCaption(zelk::meals::RecipeLook().sideBarCaption);
}

void DayWindow::ShowEntryControls(bool visible) {
  meals_->mealColumn()->setVisible(visible);
  side_->showEntryControls(visible);
}

// The recipe mode takes the view already in the caption, while the list mode is first given
// breakfast, so it opens on that meal unless the whole-day button is pressed.
void DayWindow::InitWorkMode() {
  if (zelk::ReadWorkMode() == 1) {
    SetRecipeMode();
  } else {
    zelk::state().captions.mealCaption = kBreakfast;
    zelk::state().notifyCaptions();
    SetIngredientListMode();
    HideDishPanel(true);
  }
  workModeMemory_ = zelk::state().workMode;
}

// Applies the mode in force once more; neither the stored mode nor workModeMemory_ changes.
void DayWindow::ApplyWorkMode() {
  if (zelk::state().recipeMode())
    SetRecipeMode();
  else
    SetIngredientListMode();
}

void DayWindow::setRecipeMode() { SetRecipeMode(); }

void DayWindow::setIngredientListMode() { SetIngredientListMode(); }

void DayWindow::initWorkMode() { InitWorkMode(); }

void DayWindow::applyWorkMode() { ApplyWorkMode(); }

void DayWindow::showEntryControls(bool visible) { ShowEntryControls(visible); }

// ---- grids and positions ---------------------------------------------------------

void DayWindow::FreezeDayGrids() { dm_.freezeDayGrids(); }

void DayWindow::ThawDayGrids() { dm_.thawDayGrids(); }

// Gives record numbers, dishes first. They point to the same rows again only if the tables have
// the same filter and order when they are restored.
std::pair<int, int> DayWindow::SaveDayPositions() {
  return {dm_.dayDishes().recNo(), dm_.dayFoods().recNo()};
}

void DayWindow::RestoreDayPositions(int dishRow, int foodRow) {
  zelk::Reported([&] {
    // Dishes go before foods, because moving in the dish table can act on the foods. Rows count
    // from 1, so a saved 0 is skipped, as is a closed or empty table.
    for (auto [table, row] : {std::pair<db::Table*, int>{&dm_.dayDishes(), dishRow},
                              std::pair<db::Table*, int>{&dm_.dayFoods(), foodRow}})
      if (row >= 1 && table->isOpen() && !table->isEmpty()) table->setRecNo(row);
  });
}

void DayWindow::ZeroValues(double* values, int count) { zelk::meals::ZeroValues(values, count); }
