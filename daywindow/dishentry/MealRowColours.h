#pragma once
// The row colours of the day grids by meal: each meal's button colour for
// its rows and a deeper one for the selected row. The text stays black.
#include <QColor>
#include <QString>

namespace dishentry {

enum class DayGrid { Dishes, Foods };

// The colour of a row of that meal; an invalid colour keeps the grid's own.
// In recipe mode the food grid colours its selected row only.
QColor MealRowColour(DayGrid grid, bool recipeMode, const QString& meal, bool selected);

}  // namespace dishentry
