#pragma once
// The checks every entry road of the day record window runs first: whether
// the current meal view admits a food or dish, and which meal is selected.
// The meal view is zelk::state().captions.mealCaption ("全日" the whole
// day), label mode zelk::state().labelMode; the meal buttons are pressed
// through the data module's DayGridView.
#include <QString>
#include <array>
#include <functional>

class TDataModule1;

namespace zelk {

inline const QString kWholeDayEntryRefused = QStringLiteral(
    "不能在餐别为“全日”时，录入食物或菜肴。\r点击左边三餐按钮，选择当前餐别。\r\r默认餐别为：早餐");

// The meal buttons in the order they are tested: the whole day, then the
// six meals.
inline const std::array<QString, 7> kMealButtonOrder = {
    QStringLiteral("全日"),   QStringLiteral("早餐"),   QStringLiteral("午餐"),  QStringLiteral("晚餐"),
    QStringLiteral("早加餐"), QStringLiteral("午加餐"), QStringLiteral("晚加餐")};

// False when the current view refuses an entry, after correcting it: in
// label mode every view but the whole day is switched to the whole day
// (silently); otherwise the whole-day view refuses a food row without a
// meal, with a message, and breakfast is selected. An existing row of the
// whole-day view has a meal and may be edited there.
bool CanEnterFood(TDataModule1& dm);

// The meal of the last pressed button in kMealButtonOrder (`pressed` tells
// whether a meal's button is down), or `fallback` when none is; written
// into the meal caption.
QString GetCurrentMeal(const std::function<bool(const QString& meal)>& pressed,
                       const QString& fallback);

}  // namespace zelk
