#pragma once
// The check list of dishes in the label and menu windows: one checkable row
// per dish, checked when the dish is marked.
#include "core/printing/DishMarks.h"

#include <vector>

class QListWidget;

namespace reports {

// Lists the dishes in place of the list's rows, without signals.
void FillDishChecks(QListWidget* list, const std::vector<zelk::printing::ListedDish>& dishes);

}  // namespace reports
