/*
 * Turns a menu state and the current names into a map from item object name to caption, one
 * function for each of three menus. Nothing here touches a menu or keeps state, so the same inputs
 * give the same map. An item whose caption cannot be worded, for want of a dish or because the
 * summary shows, is left out of the map. The summary flag and the tab number come separately and
 * have to agree.
 */
#include "daywindow/menus/MenuCaptions.h"

namespace daywindow {
namespace {

const QString kOpen = QStringLiteral("“");
const QString kClose = QStringLiteral("”");

// In recipe mode "录入" and "（从食物成分库录入）" give "录入配料（从食物成分库录入）"; otherwise the middle word is "食物".
QString entryItem(bool recipe, const char* verb, const char* from) {
  return QString::fromUtf8(verb) + (recipe ? QStringLiteral("配料") : QStringLiteral("食物")) +
         QString::fromUtf8(from);
}

}  // namespace

// Tab 0 is Sunday, so tab 3 gives "三". Tab 7 gives an empty string, which is why the callers test
// summaryTab before they build a "周" caption.
QString WeekdayOfTab(int tab) {
  static const char* const days[7] = {"日", "一", "二", "三", "四", "五", "六"};
  return tab >= 0 && tab < 7 ? QString::fromUtf8(days[tab]) : QString();
}

MenuCaptions OperationsMenuCaptions(const zelk::menus::MenuState& s, const CaptionNames& n) {
  MenuCaptions c;
  c.insert(QStringLiteral("N2_SwLoad"), entryItem(s.recipeMode, "录入", "（从食物成分库录入）"));
  c.insert(QStringLiteral("N2_QSwLoad"), entryItem(s.recipeMode, "速录", "（从快速录入窗口录入）"));
  c.insert(QStringLiteral("N2_AllDelete"),
           s.summaryTab ? QStringLiteral("删除 “汇总” 全部食物")
                        : QStringLiteral("删除 “周") + WeekdayOfTab(n.tab) + QStringLiteral("” 全部食物"));
  // Without a current dish these two would show empty quotes, so they get no caption.
  if (s.recipeMode && !n.dish.isEmpty()) {
    c.insert(QStringLiteral("N2_SaveCy"), kOpen + n.dish + kClose + QStringLiteral(" 复制到菜肴库"));
    c.insert(QStringLiteral("N_ToSc"), kOpen + n.dish + kClose + QStringLiteral(" 移到其它餐别中..."));
  }
  return c;
}

MenuCaptions FoodGridMenuCaptions(const zelk::menus::MenuState& s, const CaptionNames& n) {
  MenuCaptions c;
  c.insert(QStringLiteral("N2_AddSW"), entryItem(s.recipeMode, "录入", "（从食物成分库录入）"));
  c.insert(QStringLiteral("N2_AddQSW"), entryItem(s.recipeMode, "速录", "（从快速录入窗口录入）"));
  // On the summary tab the item stays, disabled, and names the summary.
  c.insert(QStringLiteral("N2_DelAll"), QStringLiteral("删除“") +
                                            (s.summaryTab ? QStringLiteral("汇总")
                                                          : QStringLiteral("周") + WeekdayOfTab(n.tab)) +
                                            QStringLiteral("”全部食物"));
  // The move and single-delete items get no caption on the summary tab.
  if (s.summaryTab) return c;
  const QString target = s.recipeMode ? QStringLiteral("移到其它菜肴中") : QStringLiteral("移到其它餐别中");
  // With no current food the caption falls back to wording that names none.
  c.insert(QStringLiteral("N2_ToSc"), n.food.isEmpty() ? target : kOpen + n.food + kClose + QLatin1Char(' ') + target);
  c.insert(QStringLiteral("N2_Del"), n.food.isEmpty() ? QStringLiteral("删除当前一条记录")
                                                      : QStringLiteral("删除 \"") + n.food + QLatin1Char('"'));
  return c;
}

MenuCaptions DishGridMenuCaptions(const zelk::menus::MenuState& s, const CaptionNames& n) {
  MenuCaptions c;
  // An empty map here also leaves out N1_DelAll, although its caption names no dish.
  if (s.summaryTab || !s.dayHasDishes || n.dish.isEmpty()) return c;
  c.insert(QStringLiteral("N1_Del"), QStringLiteral("删除“") + n.dish + kClose);
  c.insert(QStringLiteral("N1_DelAll"), s.labelMode ? QStringLiteral("清空产品名称列表")
                                                    : QStringLiteral("清除“周") + WeekdayOfTab(n.tab) +
                                                          QStringLiteral("”工作区全部食物"));
  c.insert(QStringLiteral("N1_ToSc"), kOpen + n.dish + kClose + QStringLiteral(" 移到..."));
  c.insert(QStringLiteral("N1_ToCY"), kOpen + n.dish + kClose + QStringLiteral(" 存入菜肴库"));
  return c;
}

}  // namespace daywindow
