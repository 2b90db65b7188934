#include "core/optionpanels/OptionPanelSteps.h"

#include "core/ZelkState.h"
#include "core/datamodule/DayTableOps.h"
#include "core/datamodule/DataModule.h"
#include "core/settings/IniKeys.h"
#include "core/settings/Settings.h"
#include "core/settingswindow/SettingsModel.h"
#include "platform/ini/IniFile.h"
#include "platform/table/Table.h"

#include <QFileInfo>

namespace zelk::panels {

namespace {

using inikeys::kOption;
const QString kNet = QStringLiteral("净重");
const QString kGross = QStringLiteral("毛重");

void dropEmptyInis(DataModule* dm) {
  if (!dm) return;
  try {
    DropEmptyWorkspaceInis(*dm);
  } catch (const db::Error&) {
    // The files stay; the settings are written all the same.
  }
}

void writeToDaysAndOptions(const QString& section, const QString& key, const QString& value,
                           const std::function<void()>& caption) {
  // Options.ini first: a day without a settings file (an empty one, whose
  // file was just dropped) takes its settings from there when it is set up,
  // and is not left with a file holding this one key.
  ini::writeString(OptionsIniPath(), section, key, value);
  for (int n : PanelDays()) {
    if (QFileInfo::exists(WorkspaceIniPath(n)))
      ini::writeString(WorkspaceIniPath(n), section, key, value);
    else if (n == state().currentTab)
      InitWorkspaceIni(n);  // the whole settings of Options.ini, this value included
    else
      continue;
    caption();
  }
  caption();
  state().notifyCaptions();
}

}  // namespace

QList<int> PanelDays() {
  if (state().saveMode == 1) return {0, 1, 2, 3, 4, 5, 6};
  return {state().currentTab};
}

QList<int> DaysToRecompute() {
  const int current = state().currentTab;
  if (!SettingsModel::dayHasFoodRows(current)) return {};
  QList<int> days{current};
  for (int n : PanelDays())
    if (n != current && SettingsModel::dayHasFoodRows(n)) days << n;
  return days;
}

QString WeightBasisShown() { return ReadWeightAttribute(WorkspaceIniPath()) == kNet ? kNet : kGross; }

QList<int> ApplyWeightBasis(DataModule* dm, const QString& basis, bool changed) {
  const QString value = basis == kNet ? kNet : kGross;
  // Known before the empty days lose their files.
  const QList<int> days = changed ? DaysToRecompute() : QList<int>{};
  dropEmptyInis(dm);
  writeToDaysAndOptions(QStringLiteral("重量属性"), QStringLiteral("Name"), value,
                        [&] { state().captions.statusPanels[0] = QStringLiteral(" 重量属性: ") + value; });
  return days;
}

int DinersShown() { return ReadWorkspaceDiners(state().currentTab); }

QList<int> ApplyDiners(DataModule* dm, int diners, bool changed) {
  if (!changed) return {};
  const QList<int> days = DaysToRecompute();
  dropEmptyInis(dm);
  writeToDaysAndOptions(QStringLiteral("就餐人数"), QStringLiteral("Int"), QString::number(diners),
                        [&] { state().captions.statusPanels[1] = QStringLiteral(" 就餐人数: ") + QString::number(diners); });
  return days;
}

int SaveModeShown() { return ReadOptionInt(kOption, QStringLiteral("SaveDefault"), 0) == 1 ? 1 : 0; }

void ApplySaveMode(DataModule* dm, int mode) {
  dropEmptyInis(dm);
  WriteOptionInt(kOption, QStringLiteral("SaveDefault"), mode == 1 ? 1 : 0);
  // Keeps the mode in the state and shows it in status panel 2.
  ReadSaveMode();
  state().captions.otherModeSaveItem = state().saveMode != 0 ? QStringLiteral("保存当日数据") : QStringLiteral("保存一周数据");
  state().notifyCaptions();
}

AutoUpdateChoice AutoUpdateShown() {
  AutoUpdateChoice c;
  c.on = ini::readBool(OptionsIniPath(), kOption, QStringLiteral("UpData"), false);
  const int server = ReadOptionInt(kOption, QStringLiteral("DataServer"), 1);
  c.server = server == 2 || server == 3 ? server : 1;
  return c;
}

void ApplyAutoUpdate(const AutoUpdateChoice& c) {
  WriteOptionInt(kOption, QStringLiteral("UpData"), c.on ? 1 : 0);
  state().captions.statusPanels[3] = c.on ? QStringLiteral(" 自动升级: 打开") : QStringLiteral(" 自动升级: 关闭");
  WriteOptionInt(kOption, QStringLiteral("DataServer"), c.server >= 1 && c.server <= 3 ? c.server : 1);
  state().notifyCaptions();
}

}  // namespace zelk::panels
