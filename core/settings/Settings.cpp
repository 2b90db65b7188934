#include "core/settings/Settings.h"

#include "core/context/AppContext.h"
#include "core/routines/UnitsAndText.h"
#include "core/basedata/Folders.h"
#include "core/settings/IniKeys.h"
#include "platform/ini/IniFile.h"
#include "platform/os/WinPath.h"

namespace zelk {
namespace {

using inikeys::kZElkOption;
using inikeys::kOption;
using inikeys::kName;
using inikeys::kInt;
using inikeys::kDiners;
using inikeys::kMealRatios;
using inikeys::kMethod;
using inikeys::kAgeBand;
using inikeys::kSex;
using inikeys::kActivity;
using inikeys::kPregnantBox;
using inikeys::kPregnant;
using inikeys::kLactating;
using inikeys::kWeightUnit;
using inikeys::kEnergyUnit;
const QString& kWeightAttr = inikeys::kWeightBasis;

using inikeys::kRatioKeys;
const char* const kRatioDefaults[3] = {"25～30", "40", "30～35"};

QString ratioKey(int i) { return QString::fromLatin1(kRatioKeys[i]); }
QString ratioDefault(int i) { return QString::fromUtf8(kRatioDefaults[i]); }

const QString kPercentSuffix = QStringLiteral(" ％");

QString opt() { return OptionsIniPath(); }
QString opt(const AppContext& ctx) { return ctx.appFile(QStringLiteral("Options.ini")); }

}  // namespace

QString OptionsIniPath() { return winpath::resolve(QStringLiteral("Options.ini")); }
QString OptionsIniPath(const AppContext& ctx) { return opt(ctx); }

bool WriteFilePath(const QString& folder) {
  return ini::writeString(opt(), kZElkOption, QStringLiteral("Fielpath"), folder);
}

QString ReadFilePath() { return ini::readString(opt(), kZElkOption, QStringLiteral("Fielpath")); }

QString ReadImeName() { return ini::readString(opt(), QStringLiteral("IME"), kName); }

int ReadImeMode() { return ini::readInt(opt(), QStringLiteral("IME"), QStringLiteral("Ime"), 0); }

bool WriteWeekOption(int value) {
  return ini::writeInt(opt(), kOption, QStringLiteral("Week"), value);
}

int ReadWeekOption() { return ini::readInt(opt(), kOption, QStringLiteral("Week"), 0); }

bool WriteSaveAlter(const QString& value, int n) {
  return ini::writeString(opt(), kZElkOption, QStringLiteral("SaveAlter") + QString::number(n),
                          value);
}

int ReadSaveAlter(int n) {
  return ini::readInt(opt(), kZElkOption, QStringLiteral("SaveAlter") + QString::number(n), 111);
}

bool WriteDialogFlag(const QString& value, int n) {
  return ini::writeString(opt(), kZElkOption, QStringLiteral("Dialog") + QString::number(n),
                          value);
}

bool WriteSaveAlterAndDialogFlag(const QString& saveAlter, const QString& dialog, int n) {
  return ini::writeStrings(opt(), kZElkOption,
                           {{QStringLiteral("SaveAlter") + QString::number(n), saveAlter},
                            {QStringLiteral("Dialog") + QString::number(n), dialog}});
}

int ReadDialogFlag(int n) {
  return ini::readInt(opt(), kZElkOption, QStringLiteral("Dialog") + QString::number(n), 111);
}

bool WriteDishEntryMode(bool firstButtonDown) {
  return ini::writeBool(opt(), QStringLiteral("ButtonMov"), QStringLiteral("Default1"),
                        firstButtonDown);
}

bool WriteDishEntryMode(const AppContext& ctx) {
  return WriteDishEntryMode(ctx.dishEntryFirstButtonDown);
}

bool ReadDishEntryMode(AppContext& ctx) {
  const bool first =
      ctx.ini.readBool(opt(ctx), QStringLiteral("ButtonMov"), QStringLiteral("Default1"), true);
  ctx.dishEntryFirstButtonDown = first;
  ctx.notifyShown();
  return first;
}

bool WriteWorkMode(int value) {
  return ini::writeInt(opt(), QStringLiteral("MDbBox"), QStringLiteral("MDBase"), value);
}

int ReadWorkMode() {
  return ini::readInt(opt(), QStringLiteral("MDbBox"), QStringLiteral("MDBase"), 1);
}

int ReadSaveMode(AppContext& ctx) {
  const int mode = ctx.ini.readInt(opt(ctx), kOption, QStringLiteral("SaveDefault"), 0);
  ctx.saveMode = mode;
  if (mode == 0 || mode == 1) {
    ctx.shown.saveMode.show(mode);
    ctx.notifyShown();
  }
  return mode;
}

bool WriteOptionString(const QString& section, const QString& key, const QString& value) {
  return ini::writeString(opt(), section, key, value);
}

QString ReadOptionString(const QString& section, const QString& key) {
  return ini::readString(opt(), section, key);
}

bool WriteOptionInt(const QString& section, const QString& key, int value) {
  return ini::writeInt(opt(), section, key, value);
}

int ReadOptionInt(const QString& section, const QString& key, int defaultValue) {
  return ini::readInt(opt(), section, key, defaultValue);
}

int ReadDinersAndMealRatios(AppContext& ctx) {
  const QString path = opt(ctx);
  const int diners = ctx.ini.readInt(path, kDiners, kInt, 1);
  for (int i = 0; i < 3; ++i) {
    const QString share = ctx.ini.readString(path, kMealRatios, ratioKey(i), ratioDefault(i));
    ctx.mealRatios[size_t(i)] = share + kPercentSuffix;
    ctx.recommendedShares[size_t(i)] = share + kPercentSuffix;
  }
  ctx.notifyShown();
  return diners;
}

QString ReadAgeBandName(const QString& iniPath) { return ini::readString(iniPath, kAgeBand, kName); }
int ReadAgeBand(const QString& iniPath) { return ini::readInt(iniPath, kAgeBand, kInt, 111); }
QString ReadSex(const QString& iniPath) {
  return ini::readString(iniPath, kSex, kName, QStringLiteral("男"));
}
QString ReadActivityLevel(const QString& iniPath) {
  return ini::readString(iniPath, kActivity, kName, QStringLiteral("轻体力"));
}
QString ReadPregnantFlag(const QString& iniPath) {
  return ini::readString(iniPath, kPregnantBox, kName, QStringLiteral("False"));
}
QString ReadPregnancyStage(const QString& iniPath) {
  return ini::readString(iniPath, kPregnant, QStringLiteral("YQ"), QStringLiteral("无"));
}
QString ReadLactatingFlag(const QString& iniPath) {
  return ini::readString(iniPath, kLactating, kName, QStringLiteral("False"));
}
QString ReadEnergyUnit(const QString& iniPath) { return ini::readString(iniPath, kEnergyUnit, kName); }
int ReadEnergyUnitIndex(const QString& iniPath) { return ini::readInt(iniPath, kEnergyUnit, kInt, 0); }
QString ReadWeightUnit(const QString& iniPath) { return ini::readString(iniPath, kWeightUnit, kName); }
int ReadWeightUnitIndex(const QString& iniPath) { return ini::readInt(iniPath, kWeightUnit, kInt, 0); }

QString ReadWeightAttribute(const QString& iniPath) {
  QString v = ini::readString(iniPath, kWeightAttr, kName);
  if (v.isEmpty()) v = ini::readString(iniPath, QStringLiteral("输入方式"), kName);
  return v.isEmpty() ? QStringLiteral("净重") : v;
}

int ReadIniWorks(const QString& iniPath) {
  return ini::readInt(iniPath, kZElkOption, QStringLiteral("Works"), 11);
}

QString WorkspaceIniPath(const AppContext& ctx, int n) {
  return ctx.appFile(folders::kWorking + ctx.prefixOfTab(n) + QString::number(n) +
                     QStringLiteral(".ini"));
}

QString WorkspaceIniPath(const AppContext& ctx) { return WorkspaceIniPath(ctx, ctx.currentTab); }

int ReadWorkspaceDiners(const AppContext& ctx, int n) {
  return ctx.ini.readInt(WorkspaceIniPath(ctx, n), kDiners, kInt, 1);
}

int ReadWorkspaceWorks(int n) {
  return ReadIniWorks(
      winpath::resolve(folders::kWorking + QStringLiteral("Zelk") + QString::number(n) + QStringLiteral(".ini")));
}

void MarkChanged(const AppContext& ctx) {
  WriteSaveAlter(QStringLiteral("1"), ctx.saveMode != 0 ? 10 : ctx.currentTab);
}

QString EnsureWeightUnit(Prompter& prompter, const AppContext& ctx,
                         const std::function<void()>& openSettingsFirstPage,
                         const std::function<void()>& writeDefaultSettings) {
  QString unit = ReadWeightUnit(WorkspaceIniPath(ctx));
  if (!unit.isEmpty()) return unit;
  const QString text = QStringLiteral("请按如下选择 进行计算设置：\n\n"
                                      "点击[Yes]按钮打开设置窗口；点击[No]按钮沿用上次设置\n");
  const PromptAnswer r =
      prompter.message(PromptKind::Information, QString(), text, PromptButtons::YesNo);
  if (r == PromptAnswer::Yes) {
    if (openSettingsFirstPage) openSettingsFirstPage();
  } else if (writeDefaultSettings) {
    writeDefaultSettings();
  }
  return ReadWeightUnit(WorkspaceIniPath(ctx));
}

QString UsKeyboardLayoutName() { return QStringLiteral("00000409"); }

QString KeyboardLayoutName(int primary, int sub) {
  const quint32 id = quint32(primary) + quint32(sub) * 1024u;
  return QStringLiteral("%1").arg(id, 8, 16, QLatin1Char('0')).toUpper();
}

void InitWorkspaceIni(AppContext& ctx, int n) {
  const QString ws = WorkspaceIniPath(ctx, n);
  const QString options = opt(ctx);
  ShownValues& shown = ctx.shown;

  ctx.ini.writeInt(ws, kZElkOption, QStringLiteral("Page"), n);
  ctx.ini.writeString(ws, kZElkOption, QStringLiteral("alter"), QStringLiteral("1"));
  ctx.ini.writeString(ws, kZElkOption, QStringLiteral("Works"), QStringLiteral("10"));

  const int diners = ReadDinersAndMealRatios(ctx);
  ctx.ini.writeInt(ws, kDiners, kInt, diners);
  shown.showDayDiners(diners);

  // The infant band is kept as "0.5": copy the number, not its integer reading.
  const QString band = ctx.ini.readString(options, kAgeBand, kInt).trimmed();
  bool bandIsNumber = false;
  band.toDouble(&bandIsNumber);
  ctx.ini.writeString(ws, kAgeBand, kInt, bandIsNumber ? band : QStringLiteral("111"));
  ctx.ini.writeString(ws, kAgeBand, kName, ReadAgeBandName(options));
  ctx.ini.writeString(ws, kSex, kName, ReadSex(options));
  ctx.ini.writeString(ws, kActivity, kName, ReadActivityLevel(options));
  const QString pregnant = ReadPregnantFlag(options);
  ctx.ini.writeString(ws, kPregnantBox, kName, pregnant);

  if (pregnant == QLatin1String("True")) {
    if (ReadLactatingFlag(options) != QLatin1String("True")) {
      ctx.ini.writeString(ws, kPregnant, QStringLiteral("YQ"), ReadPregnancyStage(options));
      ctx.ini.writeString(ws, kLactating, kName, QStringLiteral("False"));
    } else {
      ctx.ini.writeString(ws, kLactating, kName, QStringLiteral("True"));
      ctx.ini.writeString(ws, kPregnant, QStringLiteral("YQ"), QString());
    }
  }

  const QString weightUnit = ReadWeightUnit(options);
  ctx.ini.writeInt(ws, kWeightUnit, kInt, ReadWeightUnitIndex(options));
  ctx.ini.writeString(ws, kWeightUnit, kName, weightUnit);
  shown.weightUnit = weightUnit;

  const QString energyUnit = ReadEnergyUnit(options);
  ctx.ini.writeInt(ws, kEnergyUnit, kInt, ReadEnergyUnitIndex(options));
  ctx.ini.writeString(ws, kEnergyUnit, kName, energyUnit);
  shown.energyUnit = energyUnit;

  const QString attribute = ReadWeightAttribute(options);
  ctx.ini.writeString(ws, kWeightAttr, kName, attribute);
  shown.weightBasis.show(attribute);

  ctx.ini.writeInt(ws, kMethod, kInt, ctx.ini.readInt(options, kMethod, kInt, 2));

  for (int i = 0; i < 3; ++i)
    ctx.ini.writeString(ws, kMealRatios, ratioKey(i),
                        TextBefore(ctx.mealRatios[size_t(i)], QLatin1Char(' ')));
  ctx.notifyShown();
}

void RefreshWorkspaceStatus(AppContext& ctx) {
  const QString ws = WorkspaceIniPath(ctx);
  ShownValues& shown = ctx.shown;

  shown.summaryDiners = ctx.onSummaryTab();
  if (shown.summaryDiners)
    shown.diners.showCount(
        ctx.ini.readInt(ws, QStringLiteral("总人数"), QStringLiteral("HZRS"), 1));
  else
    shown.diners.showCount(ctx.ini.readInt(ws, kDiners, kInt, 1));

  for (int i = 0; i < 3; ++i)
    ctx.mealRatios[size_t(i)] =
        TextBefore(ctx.ini.readString(ws, kMealRatios, ratioKey(i), ratioDefault(i)),
                   QLatin1Char(' ')) +
        kPercentSuffix;

  shown.weightUnit = WeightUnitAbbrev(ReadWeightUnit(ws));
  shown.energyUnit = EnergyUnitAbbrev(ReadEnergyUnit(ws));
  shown.weightBasis.show(ReadWeightAttribute(ws));

  if (ctx.ini.readInt(ws, kMethod, kInt, 0) == 0)
    ctx.ini.writeInt(ws, kMethod, kInt, ctx.ini.readInt(opt(ctx), kMethod, kInt, 2));
  ctx.notifyShown();
}

}  // namespace zelk
