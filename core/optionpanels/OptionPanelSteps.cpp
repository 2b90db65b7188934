#include "core/optionpanels/OptionPanelSteps.h"

#include "core/context/AppContext.h"
#include "core/datamodule/DayTableOps.h"
#include "core/datamodule/DataModule.h"
#include "core/settings/IniKeys.h"
#include "core/settings/Settings.h"
#include "core/settingswindow/SettingsModel.h"
#include "core/routines/Attempt.h"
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
  // A failure leaves the files; the settings are written all the same.
  attempted([&] { DropEmptyWorkspaceInis(*dm); });
}

void writeToDaysAndOptions(AppContext& ctx, const QString& section, const QString& key,
                           const QString& value, const std::function<void()>& caption) {
  // Options.ini first: a day without a settings file (an empty one, whose
  // file was just dropped) takes its settings from there when it is set up,
  // and is not left with a file holding this one key.
  ctx.ini.writeString(OptionsIniPath(ctx), section, key, value);
  for (int n : PanelDays(ctx)) {
    if (QFileInfo::exists(WorkspaceIniPath(ctx, n)))
      ctx.ini.writeString(WorkspaceIniPath(ctx, n), section, key, value);
    else if (n == ctx.currentTab)
      InitWorkspaceIni(ctx, n);  // the whole settings of Options.ini, this value included
    else
      continue;
    caption();
  }
  caption();
  ctx.notifyShown();
}

}  // namespace

QList<int> PanelDays(const AppContext& ctx) {
  if (ctx.saveMode == 1) return {0, 1, 2, 3, 4, 5, 6};
  return {ctx.currentTab};
}

QList<int> DaysToRecompute(const AppContext& ctx) {
  const int current = ctx.currentTab;
  if (!SettingsModel::dayHasFoodRows(ctx, current)) return {};
  QList<int> days{current};
  for (int n : PanelDays(ctx))
    if (n != current && SettingsModel::dayHasFoodRows(ctx, n)) days << n;
  return days;
}

QString WeightBasisShown(const AppContext& ctx) {
  return ReadWeightAttribute(ctx.ini, WorkspaceIniPath(ctx)) == kNet ? kNet : kGross;
}

QList<int> ApplyWeightBasis(AppContext& ctx, DataModule* dm, const QString& basis, bool changed) {
  const QString value = basis == kNet ? kNet : kGross;
  // Known before the empty days lose their files.
  const QList<int> days = changed ? DaysToRecompute(ctx) : QList<int>{};
  dropEmptyInis(dm);
  writeToDaysAndOptions(ctx, QStringLiteral("重量属性"), QStringLiteral("Name"), value,
                        [&] { ctx.shown.weightBasis.show(value); });
  return days;
}

int DinersShown(const AppContext& ctx) { return ReadWorkspaceDiners(ctx, ctx.currentTab); }

QList<int> ApplyDiners(AppContext& ctx, DataModule* dm, int diners, bool changed) {
  if (!changed) return {};
  const QList<int> days = DaysToRecompute(ctx);
  dropEmptyInis(dm);
  writeToDaysAndOptions(ctx, QStringLiteral("就餐人数"), QStringLiteral("Int"),
                        QString::number(diners), [&] { ctx.shown.showDayDiners(diners); });
  return days;
}

int SaveModeShown(const AppContext& ctx) {
  return ReadOptionInt(ctx, kOption, QStringLiteral("SaveDefault"), 0) == 1 ? 1 : 0;
}

void ApplySaveMode(AppContext& ctx, DataModule* dm, int mode) {
  dropEmptyInis(dm);
  WriteOptionInt(ctx, kOption, QStringLiteral("SaveDefault"), mode == 1 ? 1 : 0);
  // Keeps the mode in the state and shows it in status panel 2.
  ReadSaveMode(ctx);
  ctx.shown.otherModeSaveItemFor = ctx.saveMode;
  ctx.notifyShown();
}

AutoUpdateChoice AutoUpdateShown(const AppContext& ctx) {
  AutoUpdateChoice c;
  const QString options = OptionsIniPath(ctx);
  c.on = ctx.ini.readBool(options, kOption, QStringLiteral("UpData"), false);
  const int server = ctx.ini.readInt(options, kOption, QStringLiteral("DataServer"), 1);
  c.server = server == 2 || server == 3 ? server : 1;
  return c;
}

void ApplyAutoUpdate(AppContext& ctx, const AutoUpdateChoice& c) {
  WriteOptionInt(ctx, kOption, QStringLiteral("UpData"), c.on ? 1 : 0);
  ctx.shown.autoUpdate.show(c.on);
  WriteOptionInt(ctx, kOption, QStringLiteral("DataServer"), c.server >= 1 && c.server <= 3 ? c.server : 1);
  ctx.notifyShown();
}

}  // namespace zelk::panels
