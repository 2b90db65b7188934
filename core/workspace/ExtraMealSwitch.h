#pragma once
#include <QString>

namespace zelk {

// One extra-meal switch beside breakfast (1), lunch (2) or supper (3).
struct ExtraMealSwitch {
  int meal = 1;
  bool shown = false;   // the extra meal's button is shown
  int panelWidth = 0;   // width of the main meal's energy panel; 0 leaves it
  QString caption;      // "－" / "＋"; empty leaves it
  QString hint;
};

}  // namespace zelk
