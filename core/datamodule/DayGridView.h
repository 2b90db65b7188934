#pragma once
// What the data module asks of the day record window: the grid and button
// effects of its events (cursor column, focus, input method, the left page,
// the meal and category buttons) and a progress bar for long loops. The
// window implements them; without one every call does nothing, so the module
// and its tests run without widgets.
#include <QString>

namespace zelk {

class DayGridView {
 public:
  virtual ~DayGridView() = default;

  // Food grid after an amount: the next row's amount, or a new row's name.
  virtual void selectAmountColumn() {}
  virtual void selectNameColumn() {}
  virtual void takeFocusFromFoodGrid() {}
  virtual void focusFoodGrid() {}
  virtual void openNameInputMethod() {}
  // Title of the food grid's first column; empty: the title the work mode
  // gives it ("菜肴配料" or "食物名称").
  virtual QString foodNameColumnTitle() const { return QString(); }

  // Dish grid: editing, titles, resizing, lines, tabs, confirm delete,
  // cancel on exit; no indicator, no row select.
  virtual void restoreDishGridOptions() {}

  // Left page control: the options page (meal buttons) or the category page.
  virtual void showOptionsPage() {}
  virtual bool optionsPageShown() const { return true; }

  // The entry check of the day grid (the current meal view admits an entry;
  // a refused view has just been corrected).
  virtual bool canEnterFood() { return true; }
  // Presses the meal button of that meal ("全日" the whole-day button).
  virtual void pressMealButton(const QString& meal) { (void)meal; }
  // Presses the category page's button for all foods.
  virtual void pressAllFoodsButton() {}
};

// A progress bar shown around a loop over table rows.
class ProgressView {
 public:
  virtual ~ProgressView() = default;
  virtual void start(int maximum) { (void)maximum; }
  virtual void step() {}
  virtual void finish() {}
};

}  // namespace zelk
