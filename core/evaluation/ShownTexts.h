#pragma once
// The text of a results control by its component name, as the page shows it,
// read from the results model: what the printed reports and the workbook
// export give of a page, and what a test compares a page with. The page, the
// reports and the export show the same texts, so they are made here once.
#include "core/evaluation/ResultsModel.h"

#include <QString>

namespace evaluation {

// ("FPanel_Y3", "FPanel_YC2", "FPanel_YU8", "Label_YB2", "FPanel_J2",
// "Label_2YB12", "Label_RNI12", "FLabel_BFB12", "FPane2_J12", "Panel_2YB1",
// "FPanel_YNB1".."18", "FLabel3", "FLabel_QRZNL1", "FLabel4",
// "FPanel_QRZNL2", "FPanel_YSB1".."9", "FPanel_BT1".."10", "FPanel_BTL1"..,
// "FPanel_BTJ1"..,"Panel_T0".."Panel_T5", "Label18", "Label_SWZL",
// "Label_FLZL"). Empty for any other name.
QString panelText(const ResultsModel& m, const QString& component);

// The energy row of the percent page's detailed sub-page, Panel_2YB1: "能量(Kcal)".
QString PercentEnergyCaption(const QString& energyUnit);

// Label18 of the category page: "( 单位：g )".
QString WeightUnitCaption(const QString& weightUnit);

// The carbohydrate share's remark on the macronutrient page, Label15.
inline const QString kCarbNoteMark = QStringLiteral("*");

// FLabel3 of the meal-energy page: "全日总能量：", "平均每日能量：" or
// "全日参考能量："; empty without a basis.
QString EnergyBasisCaption(EnergyBasis basis);
// FLabel4 of the macronutrient page: "全日总能量：" once the day has energy.
QString TotalEnergyCaption(EnergyBasis basis);

}  // namespace evaluation
