#include "daywindow/ExtraMealLook.h"

namespace daywindow {

int MealPanelWidth(int k, bool extraShown) {
  if (extraShown) return 470;
  return k == 1 ? 260 : 256;
}

ExtraMealLook LookOfSwitch(const zelk::ExtraMealSwitch& s) {
  static const char* const kMeals[3] = {"早加餐", "午加餐", "晚加餐"};
  ExtraMealLook l;
  if (s.meal < 1 || s.meal > 3) return l;
  l.hint = (s.shown ? QStringLiteral("点击取消") : QStringLiteral("点击增添")) +
           QString::fromUtf8(kMeals[s.meal - 1]) + QStringLiteral("按钮");
  if (s.look == zelk::ExtraMealSwitch::Look::AtStart) {
    // At the start only a shown extra meal changes the switch and its panel.
    if (s.shown) {
      l.panelWidth = 480;
      l.caption = QStringLiteral("－");
    }
    return l;
  }
  l.panelWidth = MealPanelWidth(s.meal, s.shown);
  l.caption = s.shown ? QStringLiteral("－") : QStringLiteral("＋");
  return l;
}

}  // namespace daywindow
