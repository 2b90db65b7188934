#pragma once
// Section and key names of the program's INI files (Options.ini and the
// Zelk<n>.ini of each open day). Stored names: older files are read with
// them, so they stay byte for byte.
#include <QString>

namespace zelk::inikeys {

// Sections.
inline const QString kOption = QStringLiteral("Option");          // Options.ini: run settings
inline const QString kZElkOption = QStringLiteral("ZElkOption");  // Options.ini and day INI files

// Keys of the person and calculation settings.
inline const QString kName = QStringLiteral("Name");
inline const QString kInt = QStringLiteral("Int");
inline const QString kFloat = QStringLiteral("Float");
inline const QString kDiners = QStringLiteral("就餐人数");
inline const QString kMealRatios = QStringLiteral("三餐能量比");
inline const QString kMethod = QStringLiteral("参考摄入量方式");
inline const QString kAgeBand = QStringLiteral("年龄段");
inline const QString kSex = QStringLiteral("性别");
inline const QString kActivity = QStringLiteral("劳动强度");
inline const QString kPregnantBox = QStringLiteral("孕妇Box");
inline const QString kPregnant = QStringLiteral("孕妇");
inline const QString kLactating = QStringLiteral("乳母");
inline const QString kWeightUnit = QStringLiteral("重量单位");
inline const QString kEnergyUnit = QStringLiteral("能量单位");
inline const QString kWeightBasis = QStringLiteral("重量属性");

// The three meal energy ratio fields (breakfast, lunch, supper).
inline constexpr const char* kRatioKeys[3] = {"EditBF", "EditLC", "EditSP"};

}  // namespace zelk::inikeys
