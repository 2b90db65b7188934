/*
 * Carries a picked food name to its destination: the current day, a dish's ingredients or the
 * quick lists. Each target writes through the core functions and shows their messages itself, so
 * the caller gets only a yes or no. For the day, a successful entry also restores the row
 * positions, enables saving and moves the cursor to the amount.
 */
#include "daywindow/entry/EntryTargets.h"

#include "core/context/AppContext.h"
#include "core/datamodule/DataModule.h"
#include "core/foodentry/DayGridRows.h"
#include "core/foodentry/FoodEntryChecks.h"
#include "core/workspace/MainWindowView.h"
#include "daywindow/FoodEntryController.h"
#include "daywindow/entry/PickList.h"
#include "platform/table/Table.h"

DayTarget::DayTarget(zelk::AppContext& ctx, DataModule& dm, const zelk::MainWindowView& views,
                     FoodEntryController& grid, zelk::QuickListUpdate update, bool checkFirst)
    : ctx_(ctx), dm_(dm), views_(views), grid_(grid), update_(update), checkFirst_(checkFirst) {}

bool DayTarget::mayEnter() {
  if (!checkFirst_) return true;
  const zelk::Result<bool> may = zelk::CanEnterFood(dm_);
  // An error and a plain no both give false.
  return dm_.prompter().show(may.outcome()) && may.value();
}

bool DayTarget::enter(const QString& name) {
  zelk::AppContext& ctx = ctx_;
  db::Table& dishes = dm_.day.currentDishes();
  db::Table& foods = dm_.day.currentFoods();
  if (ctx.onSummaryTab() || !foods.isOpen()) return false;
  bool entered = false;
  zelk::Outcome notices;
  // The positions and the frozen grids as the typed entry has them.
  {
    // The grids stay frozen until this block ends, so the positions are settled before messages
    // appear and the focus moves.
    zelk::DayTables::FrozenGrids frozen(dm_.day);
    grid_.pressAllFoodsButton();
    ctx.dishRecNo = dishes.isOpen() ? dishes.recNo() : 0;
    const zelk::Result<bool> r = zelk::EnterFoodIntoDay(dm_, name, update_);
    notices = r.outcome();
    entered = r.ok() && r.value();
    if (entered) {
      ctx.foodRecNo = foods.isEmpty() ? 0 : foods.recNo();
      views_.saveMenus().enableSaveMenus(true);
      notices.noticeOf(zelk::RestoreEntryPositions(dm_.day, ctx.dishRecNo, ctx.foodRecNo));
    }
  }
  dm_.prompter().show(notices);
  if (!entered) return false;
  grid_.focusFoodGrid();
  grid_.selectAmountColumn();
  grid_.openNameInputMethod();
  return true;
}

IngredientTarget::IngredientTarget(DataModule& dm, std::function<bool()> replacing,
                                   std::function<void()> entered)
    : dm_(dm), replacing_(std::move(replacing)), entered_(std::move(entered)) {}

bool IngredientTarget::enter(const QString& name) {
  // The request is used up before the write, so a failed write does not leave it for the next
  // pick.
  const bool replace = replacing_ && replacing_();
  const zelk::Outcome r = zelk::PutFoodIntoIngredient(dm_, name, replace);
  dm_.prompter().show(r);
  if (!r) return false;
  if (entered_) entered_();
  return true;
}

bool QuickListsTarget::enter(const QString& name) {
  const zelk::Result<std::optional<zelk::PickedFood>> food = zelk::LookUpFood(dm_.foods, name);
  // The look-up can succeed and still bring no food, so both are tested before the lists are
  // touched.
  if (!dm_.prompter().show(food.outcome()) || !food.value()) return false;
  dm_.prompter().show(zelk::AddFoodToQuickLists(dm_.context().appFolder(), dm_.foods, name));
  return true;
}
