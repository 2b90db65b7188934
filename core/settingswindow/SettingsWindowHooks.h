#pragma once
// What the settings window asks of the main window once its settings are
// written: the day and results tabs of the label mode, the reference panels,
// the recomputation of days, the work mode, the extra-meal buttons and
// panels, the update timer, the save menu and the entry grid it hands back
// to. What the window shows of the settings (status panels, grid column
// units, energy units, recommended meal shares) goes into the context's
// shown values instead. Every hook is optional; an unset hook does nothing.
#include "core/routines/Outcome.h"
#include "core/workspace/ExtraMealSwitch.h"

#include <QList>
#include <QString>
#include <QStringList>
#include <functional>

namespace zelk {

// The tabs of the main window: seven day tabs and six results tabs, or the
// single product tab and two results tabs of the nutrition-label mode.
struct DayTabsLayout {
  bool labelMode = false;
  bool leftPagesVisible = true;  // the left page control (meal and category buttons)
  // Results tabs selected in this order, the last one staying selected.
  QList<int> resultsTabSelection{1, 0};
};

struct SettingsWindowHooks {
  std::function<void(const DayTabsLayout&)> applyDayTabs;
  // The reference values of the person on the first results page.
  std::function<void()> showReferenceValues;
  // Recomputes every food row of these day tabs, each with its own
  // settings. Unset: the settings window does it through the data module.
  std::function<void(const QList<int>& tabs)> recomputeDays;
  // The recomputation stopped on a table error: the window shows why before
  // the day is shown again. Unset: the failure comes back with OK's outcome.
  std::function<void(const Outcome& failed)> recomputeFailed;
  // Shows the current day whole with its results after a recomputation.
  std::function<void()> refreshWholeDay;
  // Switches between the recipe and the ingredient-list mode (the main
  // window's own switch, which stores the mode).
  std::function<void()> switchWorkMode;
  // The save items of the other save mode are to be worded for this save
  // mode (0 day, 1 week).
  std::function<void(int saveMode)> setSaveItemMode;
  // An extra meal switched on or off; the main window marks its food rows
  // out of the totals (or back in) as well.
  std::function<void(const ExtraMealSwitch&)> setExtraMeal;
  // The meal-button column, the meal energy panels and the results page are
  // laid out again after the extra meals changed.
  std::function<void()> layoutExtraMeals;
  // Automatic update on: start the update timer. Off: end a running update
  // connection and show the idle update button.
  std::function<void(bool on)> setAutoUpdate;
  // On close: the entry grid's first column gets the named input method
  // (imeMode 0 or more: activate it) and starts editing.
  std::function<void(const QString& imeName, int imeMode)> focusEntryColumn;
  // On close: press the button of the meal that was selected when the
  // window opened and select that meal view.
  std::function<void(const QString& meal)> restoreMeal;
  // On close: lower the food-import busy flag and clear the settings menu's
  // page tag.
  std::function<void()> closed;
};

}  // namespace zelk
