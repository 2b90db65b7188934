/*
 * Connects the evaluation to tables and settings. readAllFoodRows and readDishMeals scan a table
 * under an UnfilteredScan, which lifts the filter for one scope, and give an empty result on
 * failure. The source shares are stored and read under the same numbered keys, so index k must
 * keep its nutrient for stored values to stay meaningful.
 */
#include "core/evaluation/EvaluationStore.h"

#include "core/calc/DayTotalsTable.h"
#include "core/intake/IntakeTables.h"
#include "core/routines/Attempt.h"
#include "core/settings/Settings.h"
#include "platform/table/Table.h"

namespace evaluation {

namespace {

const QString kSourceSection = QStringLiteral("SWLY");

// Switches a table's filter off for a scan and puts filter and cursor back.
class UnfilteredScan {
 public:
  // Filter state and record number are taken in the initialisers, before the body changes the
  // view.
  explicit UnfilteredScan(db::Table& t) : t_(t), filtered_(t.filtered()), recNo_(t.recNo()) {
    if (filtered_) t_.setFiltered(false);
  }
  ~UnfilteredScan() {
    // An exception leaving a destructor would end the program, so a failed restore is swallowed.
    // The filter goes back before the cursor, so the record number is applied to the view it was
    // taken from.
    zelk::attempted([&] {
      if (filtered_) t_.setFiltered(true);
      if (recNo_ > 0) t_.setRecNo(recNo_);
    });
  }
  UnfilteredScan(const UnfilteredScan&) = delete;
  UnfilteredScan& operator=(const UnfilteredScan&) = delete;

 private:
  db::Table& t_;
  bool filtered_;
  int recNo_;
};

}  // namespace

std::vector<calc::DayFoodRow> readAllFoodRows(db::Table& foods) {
  return zelk::attemptOr(std::vector<calc::DayFoodRow>(), [&] {
    if (!foods.isOpen()) return std::vector<calc::DayFoodRow>();
    // The returned rows are built before scan is destroyed, so the filter stays off for the whole
    // read.
    UnfilteredScan scan(foods);
    return calc::readDayFoodRows(foods);
  });
}

QStringList readDishMeals(db::Table& dishes) {
  QStringList meals;
  const bool read = zelk::attempted([&] {
    if (!dishes.isOpen()) return;
    UnfilteredScan scan(dishes);
    const int meal = dishes.fieldIndex(QStringLiteral("餐别"));
    if (meal < 0) return;
    const int n = dishes.recordCount();
    for (int i = 0; i < n; ++i) meals << dishes.valueAt(i, meal).toString();
  });
  // Drops the meals gathered before a failure, so a partial list is not taken for the whole day.
  if (!read) return {};
  return meals;
}

bool storeFoodSourceShares(const zelk::AppContext& ctx, const FoodSourceShares& shares) {
  bool ok = true;
  for (int k = 0; k < kSourceCount; ++k) {
    // The write stands left of &&, so one failure does not skip the remaining keys.
    ok = zelk::WriteOptionInt(ctx, kSourceSection, QStringLiteral("Z%1").arg(k), shares.plant[k]) && ok;
    ok = zelk::WriteOptionInt(ctx, kSourceSection, QStringLiteral("D%1").arg(k), shares.animal[k]) && ok;
  }
  return ok;
}

FoodSourceShares readFoodSourceShares(const zelk::AppContext& ctx) {
  FoodSourceShares s;
  for (int k = 0; k < kSourceCount; ++k) {
    s.plant[k] = zelk::ReadOptionInt(ctx, kSourceSection, QStringLiteral("Z%1").arg(k), 0);
    s.animal[k] = zelk::ReadOptionInt(ctx, kSourceSection, QStringLiteral("D%1").arg(k), 0);
  }
  return s;
}

References readReferences(db::Table& persons) { return intake::readPersonTargets(persons); }

}  // namespace evaluation
