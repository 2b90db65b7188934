/*
 * Decides for the menus of the day record window which items are visible, enabled or checked. Each
 * menu's function takes the same MenuState and fills a new MenuRules keyed by item name, so the
 * answer depends on that state alone and no table or setting is read here. The items are known by
 * these keys only, so renaming an item means changing its key too. MealViews supplies the order of
 * the meals for the move-dish items.
 */
#include "core/menus/MenuRules.h"

#include "core/meals/MealViews.h"

namespace zelk::menus {
namespace {

// The empty third value says nothing about a check mark, which differs from check(false).
ItemRule shown(bool visible, bool enabled = true) { return ItemRule{visible, enabled, std::nullopt}; }
ItemRule usable(bool enabled) { return ItemRule{true, enabled, std::nullopt}; }
ItemRule check(bool checked) { return ItemRule{true, true, checked}; }

// An empty view counts as the whole day, just as in ShowIngredientListView.
bool wholeDayView(const MenuState& s) {
  return s.viewMeal.isEmpty() || s.viewMeal == QStringLiteral("全日");
}

}  // namespace

MenuRules FileMenuRules(const MenuState& s) {
  MenuRules r;
  r.insert(QStringLiteral("Excel1"), shown(!s.labelMode));
  // The workbook read back is laid out as the ingredient list.
  r.insert(QStringLiteral("Excel2"), shown(!s.labelMode, !s.recipeMode));
  r.insert(QStringLiteral("N_PelvDb"), shown(false));
  // The summary tab takes no file: one chosen there would not be loaded.
  for (const char* open : {"N_Open2", "N_Open3", "N_ReOpen"})
    r.insert(QString::fromLatin1(open), shown(true, !s.summaryTab));
  return r;
}

MenuRules OperationsMenuRules(const MenuState& s) {
  MenuRules r;
  const bool recipe = s.recipeMode;
  r.insert(QStringLiteral("N2_SwLoad"), usable(true));
  r.insert(QStringLiteral("N2_QSwLoad"), usable(true));
  r.insert(QStringLiteral("N2_CYLoad"), shown(recipe));
  r.insert(QStringLiteral("N2_CYAdd"), shown(recipe));
  if (recipe) {
    // Storing and moving a dish work on the dish of one diner.
    const bool oneDiner = s.dayHasDishes && s.diners <= 1;
    r.insert(QStringLiteral("N2_AllDelete"), usable(s.dayHasDishes));
    // With 3 diners both items are greyed while N2_AllDelete stays usable; a count of 0 passes
    // like 1.
    r.insert(QStringLiteral("N2_SaveCy"), shown(true, oneDiner));
    r.insert(QStringLiteral("N_ToSc"), shown(!s.labelMode, oneDiner));
  } else {
    // This mode asks about food rows instead of dishes, and about the whole day: an empty grid in
    // one meal's view leaves the item usable if another meal has foods.
    r.insert(QStringLiteral("N2_AllDelete"), usable(s.dayHasFoodRows));
    r.insert(QStringLiteral("N2_SaveCy"), shown(false));
    r.insert(QStringLiteral("N_ToSc"), shown(false));
  }
  r.insert(QStringLiteral("N2_HZ"), shown(!s.labelMode, s.dayHasFoodRows));
  r.insert(QStringLiteral("N47"), shown(!s.labelMode));
  return r;
}

MenuRules QueryMenuRules(const MenuState&) {
  MenuRules r;
  for (const char* name : {"CX1", "CX2", "CX3", "CX4", "CX5", "N31", "N32", "N33"})
    r.insert(QString::fromLatin1(name), shown(true));
  r.insert(QStringLiteral("N40"), shown(false));
  r.insert(QStringLiteral("CX6"), shown(false));
  return r;
}

MenuRules PrintMenuRules(const MenuState&) {
  MenuRules r;
  for (const char* name : {"N_Pring1", "N_Pring2", "N26"}) r.insert(QString::fromLatin1(name), shown(true));
  return r;
}

MenuRules SettingsMenuRules(const MenuState& s) {
  MenuRules r;
  for (const char* name : {"N_JSSZ", "N_RNISZ", "N_YYCF", "N_XTSZ", "N_QM"})
    r.insert(QString::fromLatin1(name), shown(true));
  r.insert(QStringLiteral("N_RYZK"), shown(!s.labelMode));
  r.insert(QStringLiteral("N_FormMove"), shown(true));
  r.insert(QStringLiteral("N_CYMove"), shown(true));
  // The two modes take opposite values of one flag, so exactly one is checked. N_Mov1_1 and
  // N_Mov1_2 work the same way.
  r.insert(QStringLiteral("N_Mode1"), check(s.recipeMode));
  r.insert(QStringLiteral("N_Mode2"), check(!s.recipeMode));
  r.insert(QStringLiteral("N_Mov1_1"), check(s.dishEntryImmediate));
  r.insert(QStringLiteral("N_Mov1_2"), check(!s.dishEntryImmediate));
  return r;
}

MenuRules HelpMenuRules(const MenuState&) {
  MenuRules r;
  for (const char* name : {"N12", "N25", "N36", "N16", "N41", "N55", "N30"})
    r.insert(QString::fromLatin1(name), shown(true));
  r.insert(QStringLiteral("N42"), shown(false));
  r.insert(QStringLiteral("N21"), shown(false));
  return r;
}

MenuRules FoodGridMenuRules(const MenuState& s) {
  using Entry = MenuState::Entry;
  MenuRules r;
  // Only the item whose entry is already open is greyed: with QuickList open, N2_AddSW stays
  // usable.
  r.insert(QStringLiteral("N2_AddSW"), usable(s.openEntry != Entry::Foods));
  r.insert(QStringLiteral("N2_AddQSW"), usable(s.openEntry != Entry::QuickList));
  r.insert(QStringLiteral("N2_CloseLRBox"), usable(s.entryWindowOpen()));
  // The summary only shows what the days hold. Moving and deleting work on
  // the food grid's current row, clearing on the whole day.
  const bool rows = !s.summaryTab && s.gridHasFoodRows;
  // The first two need a row in the grid as it is filtered, N2_DelAll only a row somewhere in the
  // day. With an empty 早餐 view and foods at 午餐, N2_ToSc and N2_Del are greyed and N2_DelAll is
  // not.
  r.insert(QStringLiteral("N2_ToSc"), usable(rows));
  r.insert(QStringLiteral("N2_Del"), usable(rows));
  r.insert(QStringLiteral("N2_DelAll"), usable(!s.summaryTab && s.dayHasFoodRows));
  r.insert(QStringLiteral("N52"), usable(true));
  r.insert(QStringLiteral("N4"), usable(true));
  return r;
}

MenuRules DishGridMenuRules(const MenuState& s) {
  MenuRules r;
  r.insert(QStringLiteral("N2_AddCY"), usable(s.openEntry != MenuState::Entry::Dishes));
  r.insert(QStringLiteral("N43"), usable(true));
  r.insert(QStringLiteral("N1_CloseLRBox"), usable(s.entryWindowOpen()));
  r.insert(QStringLiteral("N63"), usable(true));
  r.insert(QStringLiteral("MenuItem17"), usable(true));
  r.insert(QStringLiteral("N_Mov2_1"), check(s.dishEntryImmediate));
  r.insert(QStringLiteral("N_Mov2_2"), check(!s.dishEntryImmediate));
  // On the summary tab the four items below are greyed even if it lists dishes.
  const bool dishes = !s.summaryTab && s.dayHasDishes;
  for (const char* name : {"N1_Del", "N1_DelAll", "N1_ToSc", "N1_ToCY"})
    r.insert(QString::fromLatin1(name), usable(dishes));
  // A dish moves to any other meal: never into its own meal (shown in the
  // whole-day view) nor into the meal the view shows.
  std::array<bool, meals::kMealCount> move;
  move.fill(true);
  // In the whole-day view a dish of 午餐 closes index 1 alone. In the 早餐 view the dish's own meal is
  // not asked, and the next step closes index 0. A missing or unknown meal gives -1, which must
  // not reach the array as an index.
  if (wholeDayView(s))
    if (const int own = meals::MealIndex(s.dishMeal); own >= 0) move[size_t(own)] = false;
  if (const int view = meals::MealIndex(s.viewMeal); view >= 0) move[size_t(view)] = false;
  // Array places and item names share the index order of MealViews, so the order there decides
  // which item is greyed.
  for (int i = 0; i < meals::kMealCount; ++i) r.insert(meals::MoveDishItemName(i), usable(move[size_t(i)]));
  return r;
}

}  // namespace zelk::menus
