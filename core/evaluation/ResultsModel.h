#pragma once
// Everything the results pages, the day reports and the spreadsheet export
// show of an evaluated view, as numbers and texts: the page widgets and the
// charts only lay these out. The day window's results area holds the one of
// the figures of its last refresh and hands it over (ResultsView), so a
// report or the export reads what the pages show.
#include "core/calc/DayTotals.h"
#include "core/evaluation/EnergyDistribution.h"
#include "core/evaluation/FoodGroups.h"
#include "core/evaluation/FoodSources.h"
#include "core/evaluation/IntakePercent.h"
#include "core/evaluation/ReferenceValues.h"

#include <QString>
#include <array>
#include <optional>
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
  std::optional<QString> weightUnit;  // the workspace's weight unit, once counted (Label18)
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

  // Panel_T0 .. Panel_T5 as the window worded them for the tab, so that a
  // report reads the titles the pages show.
  std::array<QString, ResultsPageCount> pageTitles;
  CategoryWeights weights;

  // Intake page: FPanel_Y<k+1> by NutrientIndex (k 0 water .. 37).
  // "－" where no food of the view had a value.
  std::array<QString, nutrients::kCount> intakeTexts;
  // How many of the view's foods lack a value for a partial sum, or 0.
  std::array<int, nutrients::kCount> intakeLacking{};
  ReferencePanels references;          // intake page: reference and upper-level panels

  // The energy unit of the detailed sub-page's energy row (Panel_2YB1), as
  // the status bar showed it when the percent page was last filled.
  std::optional<QString> percentEnergyUnit;
  IntakePercentPage percents;          // percent page, numeric and detailed sub-pages
  std::vector<ChartBar> percentBars;   // percent page, chart sub-page
  MealEnergyPage mealEnergy;           // meal energy page
  MacroEnergyPage macroEnergy;         // macronutrient page
  FoodSourcePage foodSources;          // food-source page
  bool pagodaOffered = true;           // false: kPagodaRefusedMessage
  PagodaPage pagoda;                   // pagoda page
};

// The fixed recommended protein and fat ranges of the macronutrient page,
// which the spreadsheet export writes as well.
inline const QString kProteinRange = QStringLiteral("10～15％");
inline const QString kFatRange = QStringLiteral("20～30％");

}  // namespace evaluation
