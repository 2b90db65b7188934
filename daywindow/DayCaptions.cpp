/*
 * Turns the run's values into the main window's texts without touching a widget or keeping state,
 * so the same values give the same words. The panels share one label-and-value form, except the
 * save mode, whose wording is chosen separately.
 */
#include "daywindow/DayCaptions.h"

namespace {

// A panel's label alone, or the label, a blank and the value.
template <typename T, typename F>
QString panel(const zelk::PanelValue<T>& p, const QString& label, F&& word) {
  using State = typename zelk::PanelValue<T>::State;
  // With the label " 就餐人数:" and the value 12 the text is " 就餐人数: 12"; Blank gives an empty text.
  switch (p.state) {
    case State::Blank: return QString();
    case State::Label: return label;
    case State::Value: return label + QLatin1Char(' ') + word(p.value);
  }
  return QString();
}

}  // namespace

QString DayCaptions::otherModeSaveItemFor(int saveMode) {
  return saveMode != 0 ? QStringLiteral("保存当日数据") : QStringLiteral("保存一周数据");
}

QString DayCaptions::summaryTitle(int days) {
  return QString::number(days) + QStringLiteral("日汇总结果");
}

DayCaptions DayCaptions::of(const zelk::ShownValues& v) {
  DayCaptions c;
  const auto same = [](const QString& s) { return s; };
  c.statusPanels[0] = panel(v.weightBasis, QStringLiteral(" 重量属性:"), same);
  c.statusPanels[1] =
      panel(v.diners, v.summaryDiners ? QStringLiteral(" 汇总人数:") : QStringLiteral(" 就餐人数:"),
            [](int n) { return QString::number(n); });
  // The save mode's value reads without the panel's leading blank.
  if (v.saveMode.state == zelk::PanelValue<int>::State::Label)
    c.statusPanels[2] = QStringLiteral(" 保存模式:");
  else if (v.saveMode.hasValue())
    c.statusPanels[2] = v.saveMode.value == 0 ? QStringLiteral("保存模式: 当日数据")
                                              : QStringLiteral("保存模式: 一周数据");
  c.statusPanels[3] = panel(v.autoUpdate, QStringLiteral(" 自动升级:"), [](bool on) {
    return on ? QStringLiteral("打开") : QStringLiteral("关闭");
  });
  c.statusPanels[4] = panel(v.filePath, QStringLiteral(" 文件路径:"), same);
  c.windowCaption = v.title;
  // A title that is set wins; only when it is empty does a summaryDays of 3 give "3日汇总结果".
  if (c.windowCaption.isEmpty() && v.summaryDays) c.windowCaption = summaryTitle(*v.summaryDays);
  if (v.otherModeSaveItemFor) c.otherModeSaveItem = otherModeSaveItemFor(*v.otherModeSaveItemFor);
  c.amountColumnTitle = QStringLiteral("用量(") + v.weightUnit + QLatin1Char(')');
  // Without an energy unit the column title still reads Kj, while the two result captions stay
  // empty.
  const QString energy = v.energyUnit.value_or(QStringLiteral("Kj"));
  c.energyColumnTitle = QStringLiteral("能量(") + energy + QLatin1Char(')');
  if (v.energyUnit) {
    c.energyResultCaption1 = QStringLiteral("能 量 (") + energy + QLatin1Char(')');
    c.energyResultCaption2 = QStringLiteral("能 量(") + energy + QLatin1Char(')');
  }
  return c;
}

// Any nonzero mode counts as week mode. For the summary tab the third item is then 保存汇总数据, where
// otherModeSaveItemFor, which is given no tab, returns 保存当日数据.
DayCaptions::SaveItems DayCaptions::saveItemsFor(int saveMode, bool summaryTab) {
  if (saveMode != 0)
    return {QStringLiteral("保存(一周)"), QStringLiteral("一周数据另存为..."),
            summaryTab ? QStringLiteral("保存汇总数据") : QStringLiteral("保存当日数据")};
  return {summaryTab ? QStringLiteral("保存(汇总)") : QStringLiteral("保存(当日)"),
          QStringLiteral("当日数据另存为..."), QStringLiteral("保存一周数据")};
}
