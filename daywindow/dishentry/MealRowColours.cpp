/*
 * Turns a meal's caption and a row's state into the row's background colour. The caption is first
 * reduced to a kind, and that kind then picks from one of two palettes, one for plain rows and one
 * for the selected row. An invalid QColor is an ordinary answer here, not a failure.
 */
#include "daywindow/dishentry/MealRowColours.h"

namespace dishentry {
namespace {

enum class MealKind { None, Breakfast, Lunch, Supper, Extra };

// The match is exact, so a caption not listed here ends as None: uncoloured when plain, yet green
// when selected.
MealKind kindOf(const QString& meal) {
  if (meal == QStringLiteral("早餐")) return MealKind::Breakfast;
  if (meal == QStringLiteral("午餐")) return MealKind::Lunch;
  if (meal == QStringLiteral("晚餐")) return MealKind::Supper;
  if (meal == QStringLiteral("早加餐") || meal == QStringLiteral("午加餐") || meal == QStringLiteral("晚加餐") ||
      meal == QStringLiteral("加餐"))
    return MealKind::Extra;
  return MealKind::None;
}

QColor pressed(MealKind k) {
  switch (k) {
    case MealKind::Breakfast: return QColor(0xBC, 0xFE, 0xBE);
    case MealKind::Lunch: return QColor(0xFE, 0xD8, 0xCF);
    case MealKind::Supper: return QColor(0xCA, 0xDF, 0xFF);
    case MealKind::Extra: return QColor(0xF7, 0xF7, 0xA6);
    case MealKind::None: break;
  }
  return QColor();
}

QColor selectedRow(MealKind k, bool recipeFoods) {
  switch (k) {
    case MealKind::None: return QColor(0x8D, 0xBC, 0x6B);
    case MealKind::Breakfast: return QColor(0xA0, 0xE1, 0x8C);
    case MealKind::Lunch: return recipeFoods ? QColor(0xF5, 0xBE, 0xAB) : QColor(0xE5, 0xAE, 0x9B);
    case MealKind::Supper: return recipeFoods ? QColor(0xA7, 0xC9, 0xFC) : QColor(0xA4, 0xBE, 0xEE);
    case MealKind::Extra: return QColor(0xE7, 0xEB, 0x52);
  }
  return QColor();
}

}  // namespace

QColor MealRowColour(DayGrid grid, bool recipeMode, const QString& meal, bool selected) {
  const MealKind kind = kindOf(meal);
  const bool recipeFoods = grid == DayGrid::Foods && recipeMode;
  if (selected) return selectedRow(kind, recipeFoods);
  // In recipe mode a plain lunch row of the food grid stays uncoloured; selected, it turns F5BEAB
  // instead of E5AE9B.
  if (recipeFoods) return QColor();
  return pressed(kind);
}

}  // namespace dishentry
