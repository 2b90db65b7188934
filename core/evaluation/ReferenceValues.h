#pragma once
// The person's reference intakes and the tolerable upper levels as the
// intake page shows them beside the day's intake.
#include "core/evaluation/IntakePercent.h"
#include "core/intake/DriRowValues.h"

#include <QString>
#include <array>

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
// unrounded and the upper levels of the person's reference-intake row.
ReferencePanels referencePanels(bool personTableExists, const References& targets,
                                const intake::DriRowValues* driRow);

}  // namespace evaluation
