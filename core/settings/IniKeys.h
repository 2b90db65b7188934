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
inline const QString kInfantWeight = QStringLiteral("小于1岁体重");
inline const QString kHeight = QStringLiteral("身高");
inline const QString kWeight = QStringLiteral("体重");
inline const QString kWeightEvaluation = QStringLiteral("体重评价");
inline const QString kCarbohydrateCorrection = QStringLiteral("修正碳水化合物");
// Options.ini [汇总天数] HZRS<n>: the diners of day n in the last summary.
inline const QString kSummaryDays = QStringLiteral("汇总天数");

// Keys of a day INI file's [ZElkOption] and of its summary.
inline const QString kPage = QStringLiteral("Page");
inline const QString kWorks = QStringLiteral("Works");
inline const QString kSummaryDiners = QStringLiteral("总人数");
inline const QString kSummaryDinersCount = QStringLiteral("HZRS");
// [孕妇] YQ: the pregnancy stage.
inline const QString kPregnancyStage = QStringLiteral("YQ");

// The three meal energy ratio fields (breakfast, lunch, supper).
inline constexpr const char* kRatioKeys[3] = {"EditBF", "EditLC", "EditSP"};

}  // namespace zelk::inikeys
