#pragma once
// Everything the results pages, the day reports and the spreadsheet export
// show of an evaluated view, as numbers and texts: the page widgets and the
// charts only lay these out. One instance (results()) holds the figures of
// the last refresh, so a report or the export reads what the pages show.
#include "core/calc/DayTotals.h"
#include "core/evaluation/EnergyDistribution.h"
#include "core/evaluation/FoodGroups.h"
#include "core/evaluation/FoodSources.h"
#include "core/evaluation/IntakePercent.h"
#include "core/evaluation/ReferenceValues.h"

#include <QString>
#include <array>
#include <vector>

namespace evaluation {

// The results pages in tab order.
enum ResultsPageIndex {
  IntakePageIndex = 0,     // "营养素摄入量"
  PercentPageIndex = 1,    // "摄入量占参考值%"
  MealEnergyPageIndex = 2, // "三餐能量比"
  MacroEnergyPageIndex = 3,// "三大营养素供能比"
  FoodSourcePageIndex = 4, // "营养素食物来源"
  PagodaPageIndex = 5,     // "宝塔/食物摄入量"
  ResultsPageCount = 6,
};

// Sub-pages of the percent page and of the pagoda page.
enum PercentSubPage { PercentNumbers = 0, PercentChart = 1, PercentDetails = 2 };
enum PagodaSubPage { PagodaNumbers = 0, PagodaChart = 1 };

// The total weight of the counted foods on the left side's category page.
struct CategoryWeights {
  QString unitCaption;   // Label18: "( 单位：" + weight unit + " )"
  QString allFoodsText;  // Label_SWZL, while the all-foods button is down
  QString categoryText;  // Label_FLZL, for the selected category
};

struct ResultsModel {
  // The view the figures are of.
  int page = IntakePageIndex;      // the page of the last refresh
  int days = 1;                    // summary divisor (1 on a day tab)
  bool summaryTab = false;
  bool hasData = false;            // the view has dish rows
  calc::EnergyUnit energyUnit = calc::EnergyUnit::Kcal;
  QString energyUnitText;          // [能量单位] Name of the workspace
  // Totals, meal energies, total weight, and per nutrient whether the
  // foods had data for it (totals.coverage(k)): an unknown intake is not 0.
  calc::DayTotals totals;

  std::array<QString, ResultsPageCount> pageTitles;  // Panel_T0 .. Panel_T5
  CategoryWeights weights;

  // Intake page: FPanel_Y<k+1> by NutrientIndex (k 0 water .. 37).
  // "－" where no food of the view had a value.
  std::array<QString, nutrients::kCount> intakeTexts;
  // Their hints: how many of the view's foods lack a value, or empty.
  std::array<QString, nutrients::kCount> intakeHints;
  ReferencePanels references;          // intake page: reference and upper-level panels

  QString energyCaption;               // Panel_2YB1, the energy row of the detailed sub-page
  IntakePercentPage percents;          // percent page, numeric and detailed sub-pages
  std::vector<ChartBar> percentBars;   // percent page, chart sub-page
  MealEnergyPage mealEnergy;           // meal energy page
  MacroEnergyPage macroEnergy;         // macronutrient page
  FoodSourcePage foodSources;          // food-source page
  bool pagodaOffered = true;           // false: kPagodaRefusedMessage
  PagodaPage pagoda;                   // pagoda page
};

// The results of the shown view.
ResultsModel& results();

// The text of a results control by its component name, as the page shows it
// ("FPanel_Y3", "FPanel_YC2", "FPanel_YU8", "Label_YB2", "FPanel_J2",
// "Label_2YB12", "Label_RNI12", "FLabel_BFB12", "FPane2_J12", "Panel_2YB1",
// "FPanel_YNB1".."18", "FLabel3", "FLabel_QRZNL1", "FLabel4",
// "FPanel_QRZNL2", "FPanel_YSB1".."9", "FPanel_BT1".."10", "FPanel_BTL1"..,
// "FPanel_BTJ1"..,"Panel_T0".."Panel_T5", "Label18", "Label_SWZL",
// "Label_FLZL"). Empty for any other name.
QString panelText(const ResultsModel& m, const QString& component);
inline QString panelText(const QString& component) { return panelText(results(), component); }

// Fixed captions of the pages.
QString intakeRowCaption(int k, const QString& energyCaption);  // "胆固醇 (mg)"; energy: the caption given
QString percentRowCaption(int k);                              // short name of the percent page: "维生素A"
QString mealTitle(int slot);                                   // "早餐能量比" by calc::MealSlot
// The carbohydrate share's remark on the macronutrient page, Label15.
inline const QString kCarbNoteMark = QStringLiteral("*");
// The fixed recommended protein and fat ranges.
inline const QString kProteinRange = QStringLiteral("10～15％");
inline const QString kFatRange = QStringLiteral("20～30％");

}  // namespace evaluation
