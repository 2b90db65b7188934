#pragma once
// The day tabs and the two day grids of the day record window as the logic
// drives them. Every default does nothing.

namespace zelk {

class DayGridsView {
 public:
  virtual ~DayGridsView() = default;

  // The dish grid DBGrid_M and the food grid DBGrid1 on the current-day pair
  // (DataSource_MCY0 / DataSource_CY0) or on the summary pair.
  virtual void bindGridsToDay() {}
  virtual void bindGridsToSummary() {}
  // Columns 0 and 1 of the food grid; editable also gives column 0 its
  // ellipsis button.
  virtual void setFoodNameColumnsEditable(bool editable) { (void)editable; }
  // Shows the tab without running the tab change.
  virtual void selectTab(int tab) { (void)tab; }
  // The dish grid in recipe mode, else the food grid, on column 0 editing.
  virtual void focusEntryGrid() {}
  // Focuses the entry grid once, shortly after the first show.
  virtual void startFocusTimer() {}
};

}  // namespace zelk
