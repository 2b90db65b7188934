/*
 * Builds the reference and upper-level texts shown beside the intake. Both panels start as dashes
 * and a slot is overwritten only when there is something to show, so any gap in the person's data
 * leaves the dash standing.
 */
#include "core/evaluation/ReferenceValues.h"

#include "core/intake/Person.h"
#include "core/intake/ReferenceIntakes.h"

namespace evaluation {

using namespace nutrients;

bool hasUpperLevel(int k) {
  switch (k) {
    case VitaminA: case VitaminD: case VitaminE: case VitaminB6: case VitaminC: case Folate:
    case Niacin: case Calcium: case Phosphorus: case Iron: case Iodine: case Zinc: case Selenium:
    case Copper: case Fluorine: case Manganese: case Molybdenum: case Nicotinamide: case Choline:
    case SoyIsoflavones:
      return true;
    default:
      return false;
  }
}

// The percent page asks this too, so both pages treat a zero reference alike.
bool zeroShowsDash(int k) {
  switch (k) {
    case Carbohydrate: case DietaryFibre: case Cholesterol: case VitaminD: case VitaminE:
    case VitaminK: case VitaminB12: case PantothenicAcid: case Folate: case Niacin: case Chlorine:
    case Iodine: case Selenium: case Fluorine: case Chromium: case Molybdenum: case Nicotinamide:
    case Choline: case Biotin: case SoyIsoflavones:
      return true;
    default:
      return false;
  }
}

ReferencePanels referencePanels(bool personTableExists, const References& targets,
                                const intake::DriRowValues* driRow,
                                std::optional<double> upperLevelShare, calc::EnergyUnit unit) {
  ReferencePanels p;
  p.reference.fill(kNoFigure);
  p.upperLevel.fill(kNoFigure);
  if (!personTableExists) return p;
  for (int k = kFirstTarget; k < kCount; ++k) {
    if (targets[k]) {
      const double v = *targets[k];
      // A vitamin D target of 0 becomes a dash, while an iron target of 0 is formatted as a
      // number.
      p.reference[k] = v == 0 && zeroShowsDash(k) ? kNoFigure : intakeText(k, v, unit);
    }
    if (driRow && hasUpperLevel(k)) {
      const QString column = name(k) + QStringLiteral("(UL)");
      const QString ul = driRow->text(column);
      if (ul.trimmed().isEmpty()) continue;
      // Without a lunch share the row's own text is shown unchanged. Scaling needs a number, so a
      // text that yields none keeps the dash.
      if (!upperLevelShare) {
        p.upperLevel[k] = ul;
      } else if (const auto day = driRow->get(column)) {
        p.upperLevel[k] = intakeText(k, intake::scaledToLunch(*day, *upperLevelShare), unit);
      }
    }
  }
  return p;
}

}  // namespace evaluation
