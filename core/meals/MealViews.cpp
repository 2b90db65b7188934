/*
 * Two tables in the same button order turn a meal's index into its name or its menu item, and
 * MealIndex goes back from name to index; an index out of range gives an empty string.
 */
#include "core/meals/MealViews.h"

namespace zelk::meals {
namespace {

const char* const kMeals[kMealCount] = {"早餐", "午餐", "晚餐", "早加餐", "午加餐", "晚加餐"};
const char* const kMoveItems[kMealCount] = {"MenuCb_BF", "MenuCb_LC", "MenuCb_SP",
                                            "MenuCb_JC1", "MenuCb_JC2", "MenuCb_JC3"};

}  // namespace

QString MealName(int index) {
  return index >= 0 && index < kMealCount ? QString::fromUtf8(kMeals[index]) : QString();
}

int MealIndex(const QString& meal) {
  if (meal == QStringLiteral("加餐")) return 4;
  for (int i = 0; i < kMealCount; ++i)
    if (meal == QString::fromUtf8(kMeals[i])) return i;
  return -1;
}

QString MoveDishItemName(int index) {
  return index >= 0 && index < kMealCount ? QString::fromLatin1(kMoveItems[index]) : QString();
}

std::array<bool, kMealCount> MoveDishItemsEnabled(const QString& selectedMeal) {
  std::array<bool, kMealCount> enabled;
  enabled.fill(true);
  const int selected = MealIndex(selectedMeal);
  // The whole-day view gives -1 and disables nothing, while 午餐 gives 1 and disables only that
  // item.
  if (selected >= 0) enabled[size_t(selected)] = false;
  return enabled;
}

void ZeroValues(double* values, int count) {
  if (!values) return;
  // A count of 0 or less writes nothing.
  for (int i = 0; i < count; ++i) values[i] = 0.0;
}

}  // namespace zelk::meals
