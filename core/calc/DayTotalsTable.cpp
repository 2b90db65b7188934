#include "core/calc/DayTotalsTable.h"

#include "core/calc/FoodRowCalc.h"
#include "core/tables/BlankValue.h"
#include "core/tables/DayFields.h"
#include "platform/table/Table.h"

#include <QHash>
#include <QMetaType>

namespace calc {
namespace {

QString textOf(const QVariant& v) { return zelk::IsBlankValue(v) ? QString() : v.toString(); }

std::optional<double> numberOf(const QVariant& v) {
  if (zelk::IsBlankValue(v)) return std::nullopt;
  bool ok = false;
  const double d = v.toDouble(&ok);
  return ok ? d : 0.0;
}

}  // namespace

std::vector<DayFoodRow> readDayFoodRows(db::Table& foods) {
  std::vector<DayFoodRow> rows;
  if (!foods.isOpen()) return rows;
  // A move of no distance posts a pending edit and takes in rows that other
  // tables on the same file posted, without scrolling the cursor.
  foods.moveBy(0);
  const int code = foods.fieldIndex(QStringLiteral("BH"));
  const int name = foods.fieldIndex(QStringLiteral("Name"));
  const int amount = foods.fieldIndex(QStringLiteral("用量"));
  const int category = foods.fieldIndex(QStringLiteral("类别"));
  const int meal = foods.fieldIndex(QStringLiteral("餐别"));
  const int link = foods.fieldIndex(zelk::dayfields::kLink);
  std::array<int, kNutrientCount> y{};
  for (int k = 0; k < kNutrientCount; ++k) y[k] = foods.fieldIndex(dayFieldName(k));

  auto at = [&foods](int row, int field) { return field < 0 ? QVariant() : foods.valueAt(row, field); };
  const int count = foods.recordCount();
  rows.reserve(count);
  for (int i = 0; i < count; ++i) {
    DayFoodRow r;
    r.code = textOf(at(i, code));
    r.name = textOf(at(i, name));
    r.amount = numberOf(at(i, amount));
    r.category = textOf(at(i, category));
    r.meal = textOf(at(i, meal));
    r.link = textOf(at(i, link));
    for (int k = 0; k < kNutrientCount; ++k)
      if (const auto v = numberOf(at(i, y[k]))) r.values.set(k, *v);
    rows.push_back(std::move(r));
  }
  return rows;
}

zelk::Result<DayTotals> calcDayTotals(const DayTotalsInput& in) {
  const bool hasDishes = in.dishes.isOpen() && !in.dishes.isEmpty();
  DayTotals t;
  zelk::Outcome notices;
  if (hasDishes) {
    const std::vector<DayFoodRow> rows = readDayFoodRows(in.foods);
    if (in.summaryTab) {
      TotalsOptions o = in.options;
      o.days = summaryDivisor(o.days, in.countDaysWithData);
      t = calcSummaryTotals(true, rows, o);
    } else {
      TotalsHooks hooks;
      hooks.wholeDayMealFood = [&notices](const QString& name) {
        notices.notice(zelk::FailureKind::Warning, wholeDayMealWarning(name));
      };
      // Each food is looked up once: a day lists the same foods many times.
      // Every row still gives its own notice, and the composition table is
      // left on the last row's food, as a lookup per row leaves it.
      QHash<QString, zelk::Outcome> looked;
      QString lastChecked, lastLocated;
      if (in.composition)
        hooks.checkFood = [&](const QString& name) {
          lastChecked = name;
          auto it = looked.find(name);
          if (it == looked.end()) {
            it = looked.insert(name, checkFoodInLibrary(*in.composition, name));
            lastLocated = name;
          }
          notices.noticeOf(*it);
        };
      t = calcDayTotals(true, rows, in.options, hooks);
      if (lastChecked != lastLocated) locateFood(*in.composition, lastChecked);
    }
  }
  return {t, notices};
}

}  // namespace calc
