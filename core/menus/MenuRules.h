#pragma once
// Which items of the day record window's menus are shown and usable when a
// menu opens, as a pure function of what the window is showing: the tab,
// the stored work mode, the label mode, the rows of the day, the save mode,
// the diners and an open entry window. The window gathers a MenuState,
// asks for the rules of the menu that opens and applies them by item name;
// the captions are the window's (daywindow/menus/MenuCaptions).
// The save items are not here: the file commands rule them (they also look
// at which days changed).
#include <QHash>
#include <QString>

#include <optional>

namespace zelk::menus {

struct MenuState {
  bool summaryTab = false;
  bool recipeMode = true;        // the stored work mode: dishes with their ingredients
  bool labelMode = false;        // the nutrition-label reference method
  bool dayHasFoodRows = false;   // the current tab's day has food rows
  bool gridHasFoodRows = false;  // the food grid shows rows (the view may hide some)
  bool dayHasDishes = false;     // the current tab's dish table has rows
  int diners = 1;                // the workspace's 就餐人数
  bool currentDishNamed = false; // the dish grid's current row has a name
  // The entry window open in the entry panel, if any.
  enum class Entry { None, Foods, QuickList, Dishes, Other };
  Entry openEntry = Entry::None;
  bool dishEntryImmediate = true;  // the dish entry method: immediate, not search
  QString viewMeal;                // the meal view selected: a meal, or "全日"
  QString dishMeal;                // the meal of the dish grid's current row

  bool entryWindowOpen() const { return openEntry != Entry::None; }
};

struct ItemRule {
  bool visible = true;
  bool enabled = true;
  std::optional<bool> checked;  // only for the items that carry a check
};

// Item object name -> rule (a submenu by its menu's name). An item the
// rules do not name is left as it is.
using MenuRules = QHash<QString, ItemRule>;

// The toolbar's drop-downs.
MenuRules FileMenuRules(const MenuState& s);        // 文件
MenuRules OperationsMenuRules(const MenuState& s);  // 操作
MenuRules QueryMenuRules(const MenuState& s);       // 查询
MenuRules PrintMenuRules(const MenuState& s);       // 打印
MenuRules SettingsMenuRules(const MenuState& s);    // 设置
MenuRules HelpMenuRules(const MenuState& s);        // 帮助
// The context menus of the food grid (grid_S) and the dish grid (grid_M).
MenuRules FoodGridMenuRules(const MenuState& s);
MenuRules DishGridMenuRules(const MenuState& s);

// The day tabs show the food grid's menu in the ingredient-list mode and
// the dish grid's in the recipe mode.
inline bool DayTabsUseFoodGridMenu(const MenuState& s) { return !s.recipeMode; }

}  // namespace zelk::menus
