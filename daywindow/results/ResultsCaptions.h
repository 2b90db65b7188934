#pragma once
// The fixed words of the results pages: the tab captions the titles start
// with, the page titles, the row captions and the captions made from a
// unit. The figures themselves come from the results model.
#include "core/evaluation/EnergyDistribution.h"

#include <QString>
#include <array>

namespace results {

// Titles of results pages 0 to 5: for a day tab with its caption (a weekday
// caption), or the summary's wording.
std::array<QString, 6> PageTitles(const QString& tabCaption, bool summaryTab);

QString intakeRowCaption(int k,
                         const QString& energyCaption);  // "胆固醇 (mg)"; energy: the caption given
QString percentRowCaption(int k);  // short name of the percent page: "维生素A"
QString mealTitle(int slot);       // "早餐能量比" by calc::MealSlot


// The hint of an intake or percent that sums only some foods:
// "3 种食物没有此营养素的数据，显示的是其余食物的合计"; empty for none.
QString LackingDataHint(int foods);

// The carbohydrate share's hint on the macronutrient page, FPanel_YT3.
inline const QString kCarbShareHint = QStringLiteral("碳水化合物占能比=100%-(蛋白质%+脂肪%)");

}  // namespace results
