#pragma once
// The meal and whole-day buttons, the extra-meal switches, the category
// page and the work modes of the day record window as the logic drives
// them. Every default does nothing.
#include "core/workspace/ExtraMealSwitch.h"

#include <QString>

namespace zelk {

class MealsView {
 public:
  virtual ~MealsView() = default;

  virtual void pressWholeDayButton() {}
  // Selects the meal view (the whole day for "全日") and refreshes the results.
  virtual void selectMeal(const QString& meal) { (void)meal; }
  virtual void setRecipeMode() {}
  virtual void setIngredientListMode() {}
  // The work mode stored in the context's workMode at creation.
  virtual void initWorkMode() {}
  // The work mode in force, again (after a tab change).
  virtual void applyWorkMode() {}
  virtual void showEntryControls(bool visible) { (void)visible; }
  // Fills the day's categories and the category buttons.
  virtual void collectDayCategories() {}
  virtual void restoreExtraMealButtons() {}
  virtual void setExtraMealSwitch(const ExtraMealSwitch& s) { (void)s; }
  virtual void layoutExtraMealButtons() {}
  virtual void layoutSideButtons() {}
  // One tab "产品名称", no category page, two results tabs.
  virtual void applyLabelModeLayout() {}
};

}  // namespace zelk
