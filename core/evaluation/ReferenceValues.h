#pragma once
// The person's reference intakes and the tolerable upper levels as the
// intake page shows them beside the day's intake.
#include "core/evaluation/IntakePercent.h"
#include "core/intake/DriRowValues.h"

#include <QString>
#include <array>
#include <optional>

namespace evaluation {

struct ReferencePanels {
  // By NutrientIndex; water always "－".
  std::array<QString, nutrients::kCount> reference;
  std::array<QString, nutrients::kCount> upperLevel;
};

// The nutrients that have an upper level column ("维生素A(UL)" ..).
bool hasUpperLevel(int k);
// The nutrients whose reference 0 means "not set" and shows "－".
bool zeroShowsDash(int k);

// Everything "－" without a person table; otherwise the person's targets
// and the upper levels of the person's reference-intake row. A school-lunch
// person compares one meal: `upperLevelShare` is the lunch's share of the
// day's energy, and the row's day upper levels are scaled by it. The targets
// and the scaled levels show with the decimals of their intake row.
ReferencePanels referencePanels(bool personTableExists, const References& targets,
                                const intake::DriRowValues* driRow,
                                std::optional<double> upperLevelShare = std::nullopt,
                                calc::EnergyUnit unit = calc::EnergyUnit::Kcal);

}  // namespace evaluation
