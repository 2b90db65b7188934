/*
 * Decides whether the current meal view takes an entry and whether a typed amount is valid.
 * CanEnterFood corrects a refusing view itself but still returns false, so that entry ends and the
 * next one meets the corrected view.
 */
#include "core/foodentry/FoodEntryChecks.h"

#include "core/context/AppContext.h"
#include "core/datamodule/DayTableOps.h"
#include "core/datamodule/DataModule.h"
#include "core/routines/Attempt.h"
#include "platform/table/Table.h"

#include <QLocale>
#include <QRegularExpression>

namespace zelk {
namespace {

// Button, context and day tables change together; otherwise the grid could show another meal than
// ctx.meal names.
void selectView(DataModule& dm, const QString& meal) {
  dm.view().pressMealButton(meal);
  AppContext& ctx = dm.context();
  ctx.meal = meal;
  ctx.notifyShown();
  RefilterDayTables(dm.day, 0, 0);
}

bool currentFoodHasMeal(DayTables& day) {
  db::Table& foods = day.currentFoods();
  return foods.isOpen() && !foods.field(QStringLiteral("餐别")).isNull();
}

}  // namespace

// Judges text still being typed: a lone "." passes here but not in ParseAmount, while "1.25" and
// "123456" fail in both.
bool AmountTextAllowed(const QString& text) {
  static const QRegularExpression partial(QStringLiteral("^\\d{0,5}(\\.\\d?)?$"));
  return partial.match(text).hasMatch();
}

std::optional<double> ParseAmount(const QString& text) {
  static const QRegularExpression whole(QStringLiteral("^(\\d{1,5}(\\.\\d?)?|\\.\\d)$"));
  QString t = text.trimmed();
  if (!whole.match(t).hasMatch()) return std::nullopt;
  // "12." counts as finished and is read as 12. The C locale keeps the point as decimal sign
  // whatever the system's settings.
  if (t.endsWith(QLatin1Char('.'))) t.chop(1);
  bool ok = false;
  const double v = QLocale::c().toDouble(t, &ok);
  if (!ok || !AmountInRange(v)) return std::nullopt;
  return v;
}

bool AmountInRange(double amount) { return amount >= 0.0 && amount <= kMaxAmount; }

Result<bool> CanEnterFood(DataModule& dm) {
  return attempt([&] {
    const AppContext& ctx = dm.context();
    if (ctx.labelMode) {
      if (ctx.meal == kWholeDay) return true;
      selectView(dm, kWholeDay);
      return false;
    }
    if (ctx.meal != kWholeDay || currentFoodHasMeal(dm.day)) return true;
    dm.prompter().message(PromptKind::Information, QString(), kWholeDayEntryRefused,
                          PromptButtons::Ok);
    selectView(dm, QStringLiteral("早餐"));
    return false;
  });
}

QString GetCurrentMeal(AppContext& ctx, const std::function<bool(const QString& meal)>& pressed,
                       const QString& fallback) {
  QString meal = fallback;
  // There is no early exit, so the last pressed button wins: with 早餐 and 晚餐 both down, the result
  // is 晚餐.
  if (pressed)
    for (const QString& m : kMealButtonOrder)
      if (pressed(m)) meal = m;
  ctx.meal = meal;
  ctx.notifyShown();
  return meal;
}

}  // namespace zelk
