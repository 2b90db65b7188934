#pragma once
// Everything the results pages, the day reports and the spreadsheet export
// show of an evaluated view, as numbers and texts: the page widgets and the
// charts only lay these out.
#include "core/evaluation/EnergyDistribution.h"
#include "core/evaluation/FoodGroups.h"
#include "core/evaluation/FoodSources.h"
#include "core/evaluation/IntakePercent.h"
#include "core/evaluation/ReferenceValues.h"

#include <vector>

namespace evaluation {

struct ResultsModel {
  ReferencePanels references;          // intake page: reference and upper-level panels
  IntakePercentPage percents;          // percent page, numeric and detailed sub-pages
  std::vector<ChartBar> percentBars;   // percent page, chart sub-page
  MealEnergyPage mealEnergy;           // meal energy page
  MacroEnergyPage macroEnergy;         // macronutrient page
  FoodSourcePage foodSources;          // food-source page
  bool pagodaOffered = true;           // false: kPagodaRefusedMessage
  PagodaPage pagoda;                   // pagoda page
};

}  // namespace evaluation
