#pragma once
// The captions the day record window's menu items take when their menu
// opens: the entry items worded for ingredients or foods, and the items
// that name the current dish, the current food or the tab's weekday.
#include "core/menus/MenuRules.h"

#include <QHash>
#include <QString>

namespace daywindow {

// What the captions name besides the state.
struct CaptionNames {
  QString dish;  // the dish grid's current dish
  QString food;  // the food grid's current food
  int tab = 0;   // 0..6 the days, 7 the summary
};

// Item object name -> caption, for the items whose caption changes.
using MenuCaptions = QHash<QString, QString>;

// "日", "一" .. "六" for tabs 0..6.
QString WeekdayOfTab(int tab);

MenuCaptions OperationsMenuCaptions(const zelk::menus::MenuState& s, const CaptionNames& n);
MenuCaptions FoodGridMenuCaptions(const zelk::menus::MenuState& s, const CaptionNames& n);
MenuCaptions DishGridMenuCaptions(const zelk::menus::MenuState& s, const CaptionNames& n);

}  // namespace daywindow
