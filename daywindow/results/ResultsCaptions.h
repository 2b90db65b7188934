#pragma once
// The fixed words of the results pages: the tab captions the titles start
// with, the page titles, the row captions and the captions made from a
// unit. The figures themselves come from the results model.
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


}  // namespace results
