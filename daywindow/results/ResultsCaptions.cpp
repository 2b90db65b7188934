/*
 * Builds the fixed wording of the results pages from a page, nutrient, meal or food count and
 * keeps no state, so a view can ask for a caption at any time.
 */
#include "daywindow/results/ResultsCaptions.h"

#include "core/calc/DayTotals.h"
#include "core/tables/Nutrients.h"

namespace results {

// The array index is the page number, so the order must stay that of the pages. With summaryTab
// set, tabCaption is ignored.
std::array<QString, 6> PageTitles(const QString& tabCaption, bool summaryTab) {
  if (summaryTab)
    return {QStringLiteral("平均每人每日营养素摄入量"),
            QStringLiteral("平均每人每日营养素摄入量占参考值百分比"),
            QStringLiteral("平均每人每日三餐能量占全日能量百分比"),
            QStringLiteral("平均每人每日三大营养素供能百分比"),
            QStringLiteral("平均每人每日营养素食物来源"),
            QStringLiteral("各类食物平均每人每日摄入量与膳食宝塔的比较")};
  const QString& t = tabCaption;
  return {t + QStringLiteral("每人每日营养素摄入量"),
          t + QStringLiteral("营养素摄入量占参考值的百分比"),
          t + QStringLiteral("三餐能量占全日能量百分比"),
          t + QStringLiteral("三大营养素供能百分比"),
          t + QStringLiteral("营养素食物来源"),
          t + QStringLiteral("各类食物摄入量与膳食宝塔的比较")};
}

QString intakeRowCaption(int k, const QString& energyCaption) {
  if (k < 0 || k >= nutrients::kCount) return {};
  // An empty energyCaption falls through to the nutrient's own caption, so the energy row keeps a
  // name before a unit is chosen.
  if (k == nutrients::Energy && !energyCaption.isEmpty()) return energyCaption;
  return nutrients::spacedCaption(k);
}

QString percentRowCaption(int k) { return nutrients::name(k); }

QString mealTitle(int slot) {
  switch (slot) {
    case calc::Breakfast: return QStringLiteral("早餐能量比");
    case calc::EarlyExtra: return QStringLiteral("早加餐能量比");
    case calc::Lunch: return QStringLiteral("午餐能量比");
    case calc::MiddayExtra: return QStringLiteral("午加餐能量比");
    case calc::Supper: return QStringLiteral("晚餐能量比");
    case calc::LateExtra: return QStringLiteral("晚加餐能量比");
    default: return {};
  }
}

QString LackingDataHint(int foods) {
  // Zero or less gives an empty string, which as a tooltip shows nothing.
  if (foods <= 0) return {};
  return QStringLiteral("%1 种食物没有此营养素的数据，显示的是其余食物的合计").arg(foods);
}

}  // namespace results
