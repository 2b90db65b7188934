#pragma once
// The meal views and the two work modes of the day record window as plain
// values: which meal a button or menu item stands for and which move-dish
// items a view enables.
#include <QString>
#include <array>

namespace zelk::meals {

// The six meals in button order: 早餐, 午餐, 晚餐, 早加餐, 午加餐, 晚加餐.
inline constexpr int kMealCount = 6;
QString MealName(int index);
// 0..5; "加餐" of older files is "午加餐"; -1 for "全日" or anything else.
int MealIndex(const QString& meal);
// The move-dish items MenuCb_BF, MenuCb_LC, MenuCb_SP, MenuCb_JC1..3.
QString MoveDishItemName(int index);

// Enabled move-dish items for the selected view: every meal but that one.
std::array<bool, kMealCount> MoveDishItemsEnabled(const QString& selectedMeal);

// Sets the first count values to 0.
void ZeroValues(double* values, int count);

}  // namespace zelk::meals
