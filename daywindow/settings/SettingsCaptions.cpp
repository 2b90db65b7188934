/*
 * Turns single values of the settings window into the fixed Chinese texts shown for them, by
 * switch or comparison, with no state and no access to widgets. Each switch ends in a fallback
 * text, so a number outside its cases still gets an answer. ReferenceType gives a short code for a
 * nutrient and ReferenceTypeHint takes that code as its key, so both must spell the codes alike.
 */
#include "daywindow/settings/SettingsCaptions.h"

#include "core/tables/Nutrients.h"

namespace settingscaptions {

using namespace nutrients;

// Method 2 has no case of its own and takes the default text, as does a number outside 1 to 4.
QString MethodDescription(int method) {
  switch (method) {
    case 1: return QStringLiteral("  按照身高体重计算每日营养素参考摄入量。非官方推荐，仅供参考。");
    case 3: return QStringLiteral("  中小学生营养午餐营养供给量，符合中华人民共和国卫生行业标准 WS/T 100-1998");
    case 4: return QStringLiteral("  用于制作营养标签，营养素参考值符合国标 GB 28050-2011 NRV标准。");
    default: return QStringLiteral("  按照中国营养学会2023版《中国居民膳食营养素参考摄入量》DRIs");
  }
}

QString CorrectionDescription(int correction) {
  return correction == 1
             ? QStringLiteral("  修正因膳食纤维含量对碳水化合物数值造成的计算误差，使三大供能营养素所提供的能量值与食物总能量值相匹配。")
             : QStringLiteral("  不修正碳水化合物值，仍然采用食物成分表中原有的数值。");
}

QString EnergyFieldCaption(const QString& energyUnit) {
  return QStringLiteral("能量(") + energyUnit + QLatin1Char(')');
}

QString EditButtonCaption(zelk::EditButton button) {
  switch (button) {
    case zelk::EditButton::EndModify: return QStringLiteral("结束修改");
    case zelk::EditButton::ModifyIntakes: return QStringLiteral("修改参考摄入量");
    case zelk::EditButton::Modify: break;
  }
  // Modify leaves the switch and lands here. With no default label, a compiler can warn when a new
  // enumerator is not handled.
  return QStringLiteral("修 改");
}

QString EditHint(bool editing) {
  return editing ? QStringLiteral("点击完成修改，回到不可修改状态，点击右边[确定]按钮方可保存。")
                 : QStringLiteral("点击进入修改参考摄入量状态");
}

// The fallback differs from the one in MethodDescription: 5 gives the NRV text here but the DRIs
// text there.
QString IntakeNote(int noteMethod) {
  switch (noteMethod) {
    case 0: return QStringLiteral("注：");
    case 1: return QStringLiteral("11岁以上能量数值采用非官方推荐之算法，仅供参考。");
    case 2: return QStringLiteral("以上数据来自中国营养学会最新发布的 2023版DRIs");
    case 3: return QStringLiteral("  中小学生营养午餐营养供给量，符合中华人民共和国卫生行业标准 WS/T 100-1998");
    default: return QStringLiteral("以上营养素参考值符合国标 GB 28050-2011 NRV标准");
  }
}

// A nutrient that is not listed counts as RNI, so a newly added one shows RNI until it gets a
// case.
QString ReferenceType(int k) {
  switch (k) {
    case Energy: return QStringLiteral("EER");
    case Fat: case Carbohydrate: return QStringLiteral("AMDR");
    case DietaryFibre: case Cholesterol: case VitaminE: case VitaminK: case PantothenicAcid:
    case Potassium: case Sodium: case Fluorine: case Chromium: case Manganese: case Choline:
    case Biotin:
      return QStringLiteral("AI");
    case Nicotinamide: return QStringLiteral("UL");
    case SoyIsoflavones: return QStringLiteral("SPL");
    default: return QStringLiteral("RNI");
  }
}

// The comparison is exact and case-sensitive; an empty or unknown code gets the RNI hint.
QString ReferenceTypeHint(const QString& type) {
  if (type == QLatin1String("EER")) return QStringLiteral("EER为能量需要量");
  if (type == QLatin1String("AMDR")) return QStringLiteral("AMDR为宏量营养素可接受范围");
  if (type == QLatin1String("AI")) return QStringLiteral("AI为适宜摄入量");
  if (type == QLatin1String("UL")) return QStringLiteral("UL为可耐受最高摄入量");
  if (type == QLatin1String("SPL")) return QStringLiteral("SPL为特定建议值");
  return QStringLiteral("RNI为推荐摄入量");
}

QString SaveModeNote(int saveMode) {
  return saveMode == 0 ? QStringLiteral("  在保存数据时，仅保存当前工作区内一天的数据。")
                       : QStringLiteral("  同时保存七个工作区内的全部数据。");
}

QString AutoOpenHint(bool autoOpen) {
  return autoOpen ? QStringLiteral("选择自动打开后，在启动软件或变更\n工作区时，会自动打开本设置窗口。")
                  : QStringLiteral("启动软件或变更工作区，不自动打开本窗口");
}

}  // namespace settingscaptions
