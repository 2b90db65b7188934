#include "core/settings/Settings.h"

#include "core/ZelkState.h"
#include "core/routines/UnitsAndText.h"
#include "core/basedata/Folders.h"
#include "core/settings/IniKeys.h"
#include "platform/dialogs/Dialogs.h"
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

void showEnergyUnit(Captions& c, const QString& unit) {
  c.energyColumnTitle = QStringLiteral("能量(") + unit + QLatin1Char(')');
  c.energyResultCaption1 = QStringLiteral("能 量 (") + unit + QLatin1Char(')');
  c.energyResultCaption2 = QStringLiteral("能 量(") + unit + QLatin1Char(')');
}

QString countCaption(const QString& caption, int n) {
  return n > 0 ? caption + QLatin1Char(' ') + QString::number(n) : caption;
}

}  // namespace

QString OptionsIniPath() { return winpath::resolve(QStringLiteral("Options.ini")); }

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

int ReadDialogFlag(int n) {
  return ini::readInt(opt(), kZElkOption, QStringLiteral("Dialog") + QString::number(n), 111);
}

bool WriteDishEntryMode(bool firstButtonDown) {
  return ini::writeBool(opt(), QStringLiteral("ButtonMov"), QStringLiteral("Default1"),
                        firstButtonDown);
}

bool WriteDishEntryMode() { return WriteDishEntryMode(state().captions.dishEntryFirstButtonDown); }

bool ReadDishEntryMode() {
  const bool first =
      ini::readBool(opt(), QStringLiteral("ButtonMov"), QStringLiteral("Default1"), true);
  state().captions.dishEntryFirstButtonDown = first;
  state().notifyCaptions();
  return first;
}

bool WriteWorkMode(int value) {
  return ini::writeInt(opt(), QStringLiteral("MDbBox"), QStringLiteral("MDBase"), value);
}

int ReadWorkMode() {
  return ini::readInt(opt(), QStringLiteral("MDbBox"), QStringLiteral("MDBase"), 1);
}

int ReadSaveMode() {
  const int mode = ini::readInt(opt(), kOption, QStringLiteral("SaveDefault"), 0);
  state().saveMode = mode;
  if (mode == 0 || mode == 1) {
    state().captions.statusPanels[2] =
        mode == 0 ? QStringLiteral("保存模式: 当日数据") : QStringLiteral("保存模式: 一周数据");
    state().notifyCaptions();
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

int ReadDinersAndMealRatios() {
  const QString path = opt();
  const int diners = ini::readInt(path, kDiners, kInt, 1);
  Captions& c = state().captions;
  for (int i = 0; i < 3; ++i) {
    const QString share = ini::readString(path, kMealRatios, ratioKey(i), ratioDefault(i));
    c.mealRatioPanels[size_t(i)] = share + kPercentSuffix;
    c.recommendedMealShares[size_t(i)] = share + kPercentSuffix;
  }
  state().notifyCaptions();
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

QString WorkspaceIniPath(int n) {
  return winpath::resolve(QStringLiteral("Working\\") + state().prefixOfTab(n) +
                          QString::number(n) + QStringLiteral(".ini"));
}

QString WorkspaceIniPath() { return WorkspaceIniPath(state().currentTab); }

int ReadWorkspaceDiners(int n) { return ini::readInt(WorkspaceIniPath(n), kDiners, kInt, 1); }

int ReadWorkspaceWorks(int n) {
  return ReadIniWorks(
      winpath::resolve(folders::kWorking + QStringLiteral("Zelk") + QString::number(n) + QStringLiteral(".ini")));
}

void MarkChanged() {
  WriteSaveAlter(QStringLiteral("1"), state().saveMode != 0 ? 10 : state().currentTab);
}

QString EnsureWeightUnit(const std::function<void()>& openSettingsFirstPage,
                         const std::function<void()>& writeDefaultSettings) {
  QString unit = ReadWeightUnit(WorkspaceIniPath());
  if (!unit.isEmpty()) return unit;
  const QString text = QStringLiteral("请按如下选择 进行计算设置：\n\n"
                                      "点击[Yes]按钮打开设置窗口；点击[No]按钮沿用上次设置\n");
  const ui::MsgResult r =
      ui::dialogs().message(ui::MsgKind::Information, QString(), text, ui::MsgButtons::YesNo);
  if (r == ui::MsgResult::Yes) {
    if (openSettingsFirstPage) openSettingsFirstPage();
  } else if (writeDefaultSettings) {
    writeDefaultSettings();
  }
  return ReadWeightUnit(WorkspaceIniPath());
}

QString UsKeyboardLayoutName() { return QStringLiteral("00000409"); }

QString KeyboardLayoutName(int primary, int sub) {
  const quint32 id = quint32(primary) + quint32(sub) * 1024u;
  return QStringLiteral("%1").arg(id, 8, 16, QLatin1Char('0')).toUpper();
}

void InitWorkspaceIni(int n) {
  const QString ws = WorkspaceIniPath(n);
  const QString options = opt();
  Captions& c = state().captions;

  ini::writeInt(ws, kZElkOption, QStringLiteral("Page"), n);
  ini::writeString(ws, kZElkOption, QStringLiteral("alter"), QStringLiteral("1"));
  ini::writeString(ws, kZElkOption, QStringLiteral("Works"), QStringLiteral("10"));

  const int diners = ReadDinersAndMealRatios();
  ini::writeInt(ws, kDiners, kInt, diners);
  c.statusPanels[1] = QStringLiteral(" 就餐人数: ") + QString::number(diners);

  // The infant band is kept as "0.5": copy the number, not its integer reading.
  const QString band = ini::readString(options, kAgeBand, kInt).trimmed();
  bool bandIsNumber = false;
  band.toDouble(&bandIsNumber);
  ini::writeString(ws, kAgeBand, kInt, bandIsNumber ? band : QStringLiteral("111"));
  ini::writeString(ws, kAgeBand, kName, ReadAgeBandName(options));
  ini::writeString(ws, kSex, kName, ReadSex(options));
  ini::writeString(ws, kActivity, kName, ReadActivityLevel(options));
  const QString pregnant = ReadPregnantFlag(options);
  ini::writeString(ws, kPregnantBox, kName, pregnant);

  if (pregnant == QLatin1String("True")) {
    if (ReadLactatingFlag(options) != QLatin1String("True")) {
      ini::writeString(ws, kPregnant, QStringLiteral("YQ"), ReadPregnancyStage(options));
      ini::writeString(ws, kLactating, kName, QStringLiteral("False"));
    } else {
      ini::writeString(ws, kLactating, kName, QStringLiteral("True"));
      ini::writeString(ws, kPregnant, QStringLiteral("YQ"), QString());
    }
  }

  const QString weightUnit = ReadWeightUnit(options);
  ini::writeInt(ws, kWeightUnit, kInt, ReadWeightUnitIndex(options));
  ini::writeString(ws, kWeightUnit, kName, weightUnit);
  c.amountColumnTitle = QStringLiteral("用量(") + weightUnit + QLatin1Char(')');

  const QString energyUnit = ReadEnergyUnit(options);
  ini::writeInt(ws, kEnergyUnit, kInt, ReadEnergyUnitIndex(options));
  ini::writeString(ws, kEnergyUnit, kName, energyUnit);
  showEnergyUnit(c, energyUnit);

  const QString attribute = ReadWeightAttribute(options);
  ini::writeString(ws, kWeightAttr, kName, attribute);
  c.statusPanels[0] = QStringLiteral(" 重量属性: ") + attribute;

  ini::writeInt(ws, kMethod, kInt, ini::readInt(options, kMethod, kInt, 2));

  for (int i = 0; i < 3; ++i)
    ini::writeString(ws, kMealRatios, ratioKey(i),
                     TextBefore(c.mealRatioPanels[size_t(i)], QLatin1Char(' ')));
  state().notifyCaptions();
}

void RefreshWorkspaceStatus() {
  const QString ws = WorkspaceIniPath();
  Captions& c = state().captions;

  if (state().onSummaryTab())
    c.statusPanels[1] =
        countCaption(QStringLiteral(" 汇总人数:"), ini::readInt(ws, QStringLiteral("总人数"),
                                                               QStringLiteral("HZRS"), 1));
  else
    c.statusPanels[1] = countCaption(QStringLiteral(" 就餐人数:"), ini::readInt(ws, kDiners, kInt, 1));

  for (int i = 0; i < 3; ++i)
    c.mealRatioPanels[size_t(i)] =
        TextBefore(ini::readString(ws, kMealRatios, ratioKey(i), ratioDefault(i)), QLatin1Char(' ')) +
        kPercentSuffix;

  c.amountColumnTitle =
      QStringLiteral("用量(") + WeightUnitAbbrev(ReadWeightUnit(ws)) + QLatin1Char(')');
  showEnergyUnit(c, EnergyUnitAbbrev(ReadEnergyUnit(ws)));
  c.statusPanels[0] = QStringLiteral(" 重量属性: ") + ReadWeightAttribute(ws);

  if (ini::readInt(ws, kMethod, kInt, 0) == 0)
    ini::writeInt(ws, kMethod, kInt, ini::readInt(opt(), kMethod, kInt, 2));
  state().notifyCaptions();
}

}  // namespace zelk
