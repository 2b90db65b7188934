#pragma once
// The checks every entry road of the day record window runs first: whether
// the current meal view admits a food or dish, and which meal is selected.
// The meal view is the context's meal ("全日" the whole
// day), label mode the context's labelMode; the meal buttons are pressed
// through the data module's DayGridView.
#include "core/routines/Outcome.h"

#include <QString>
#include <array>
#include <functional>
#include <optional>

class DataModule;

namespace zelk {

struct AppContext;

inline const QString kWholeDayEntryRefused = QStringLiteral(
    "不能在餐别为“全日”时，录入食物或菜肴。\r点击左边三餐按钮，选择当前餐别。\r\r默认餐别为：早餐");
// The page of food categories only shows; the summary only sums the days.
inline const QString kCategoryPageRefusal =
    QStringLiteral("不能在“分类”状态中修改或录入食物！\r若要进行此操作，须返回到“选项”状态。");
inline const QString kSummaryRefusal = QStringLiteral("在“汇总”工作区中不能录入数据");

// The meal buttons in the order they are tested: the whole day, then the
// six meals.
inline const std::array<QString, 7> kMealButtonOrder = {
    QStringLiteral("全日"),   QStringLiteral("早餐"),   QStringLiteral("午餐"),  QStringLiteral("晚餐"),
    QStringLiteral("早加餐"), QStringLiteral("午加餐"), QStringLiteral("晚加餐")};

// Amounts typed into the day food grid: a number from 0 to kMaxAmount with
// at most one decimal (as the calculator rounds it), in the weight unit of
// the workspace. Five whole digits keep a day's totals within the columns
// of the results table.
inline constexpr double kMaxAmount = 99999.9;
inline const QString kAmountRefused =
    QStringLiteral("用量只能录入 0～99999.9 之间的数字（最多一位小数）。");
// True when the text is such an amount or may become one by typing on
// (empty, "12.").
bool AmountTextAllowed(const QString& text);
// The amount of a finished text; none for an empty or unfinished text.
std::optional<double> ParseAmount(const QString& text);
bool AmountInRange(double amount);

// False when the current view refuses an entry, after correcting it: in
// label mode every view but the whole day is switched to the whole day
// (silently); otherwise the whole-day view refuses a food row without a
// meal, with a message, and breakfast is selected. An existing row of the
// whole-day view has a meal and may be edited there. An error of the table
// engine, reading the row or correcting the view, is the failure.
Result<bool> CanEnterFood(DataModule& dm);

// The meal of the last pressed button in kMealButtonOrder (`pressed` tells
// whether a meal's button is down), or `fallback` when none is; written
// into the meal caption.
QString GetCurrentMeal(AppContext& ctx, const std::function<bool(const QString& meal)>& pressed,
                       const QString& fallback);

}  // namespace zelk
