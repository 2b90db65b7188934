#pragma once
// How the window shows an extra-meal switch: the caption of the switch
// button, its hint and the width of the main meal's energy panel beside it.
#include "core/workspace/ExtraMealSwitch.h"

#include <QString>

namespace daywindow {

struct ExtraMealLook {
  int panelWidth = 0;  // the main meal's energy panel; 0 leaves it
  QString caption;     // "－" / "＋"; empty leaves it
  QString hint;        // "点击取消早加餐按钮" / "点击增添早加餐按钮"
};

// Width of the main meal's energy panel: 470 beside a shown extra meal,
// else 260 for breakfast and 256 for lunch and supper.
int MealPanelWidth(int k, bool extraShown);

ExtraMealLook LookOfSwitch(const zelk::ExtraMealSwitch& s);
inline ExtraMealLook SwitchLook(int k, bool shown) {
  return LookOfSwitch({k, shown, zelk::ExtraMealSwitch::Look::Switched});
}

}  // namespace daywindow
