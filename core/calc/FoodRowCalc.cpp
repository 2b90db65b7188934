/*
 * Connects the pure nutrient calculation to table rows. A recompute takes amount and name from the
 * current day row, gets the composition from a finder or through locateFood and readComposition,
 * and hands it to writeFoodNutrients, which calculates first and only then fills and posts the
 * row. The current records are shared state: locateFood refilters the composition table, and
 * values go to whichever row the target stands on.
 */
#include "core/calc/FoodRowCalc.h"

#include "core/calc/DayTotals.h"
#include "platform/table/Editing.h"
#include "platform/table/Table.h"

namespace calc {
FoodComposition readComposition(db::Table& food) {
  FoodComposition c;
  c.code = food.field(QStringLiteral("编号")).asString();
  c.name = food.field(QStringLiteral("食物名称")).asString();
  c.sbs = food.field(QStringLiteral("SBS")).asString();
  for (int k = 0; k < kNutrientCount; ++k) {
    db::Field f = food.field(foodFieldName(k));
    // A null field must stay an empty slot; setting it to 0 would make an unmeasured nutrient look
    // like a measured zero in the day row.
    if (!f.isNull()) c.per100g.set(k, f.asFloat());
  }
  return c;
}

bool locateFood(db::Table& food, const QString& name) {
  const QString field = QStringLiteral("食物名称");
  food.applyFilter(db::Filter::equals(field, name));
  if (food.isEmpty()) return false;
  food.first();
  // The name is compared once more, so a first row that differs from it in any character is not
  // taken for the food.
  return food.field(field).asString() == name;
}

bool calcFoodNutrients(zelk::Prompter& prompter, db::Table& food, db::Table& target, int grams,
                       CalcMode mode, double amount, const CalcSettings& settings) {
  return writeFoodNutrients(prompter, readComposition(food), target, grams, mode, amount, settings);
}

std::optional<NutrientValues> foodRowValues(zelk::Prompter& prompter, const FoodComposition& food,
                                            int grams, CalcMode mode, double amount,
                                            const CalcSettings& settings) {
  auto values = calcFoodNutrientValues(food, makeCalcParams(mode, amount, grams, settings));
  if (!values) prompter.inform(kBadDinersMessage);
  return values;
}

bool writeFoodNutrients(zelk::Prompter& prompter, const FoodComposition& food, db::Table& target,
                        int grams, CalcMode mode, double amount, const CalcSettings& settings) {
  const auto values = calcFoodNutrientValues(food, makeCalcParams(mode, amount, grams, settings));
  if (!values) {
    // The row keeps every old value, the amount just typed included.
    if (editing(target)) target.cancel();
    prompter.inform(kBadDinersMessage);
    return false;
  }
  // In day food mode nutrients 0 to 37 go to fields 3 to 40, in dish menu mode to fields 2 to 39.
  // The writes go by position, so reordering the target's fields would put values in the wrong
  // columns.
  const int offset = firstNutrientField(mode);
  const int fields = target.fieldCount();
  // An edit already open is continued, so an amount just typed is posted together with the values
  // computed from it.
  if (!editing(target)) target.edit();
  // A nutrient the food has no value for stays empty, also over an old value.
  for (int k = 0; k < kNutrientCount && k + offset < fields; ++k) {
    db::Field f = target.field(k + offset);
    if (values->isNull(k)) f.clear();
    else f.setFloat((*values)[k]);
  }
  if (editing(target)) target.post();
  return true;
}

RecomputeResult recomputeFoodRowWithFactor(zelk::Prompter& prompter, db::Table& day,
                                           db::Table& food, int grams, const CalcSettings& settings,
                                           const std::function<void()>& refresh,
                                           const int* bulkRecompute, const FoodFinder& find) {
  db::Field amountField = day.field(QStringLiteral("用量"));
  if (amountField.isNull()) return RecomputeResult::NoAmount;
  const double amount = amountField.asFloat();
  const QString name = day.field(QStringLiteral("Name")).asString();
  const FoodComposition* found = nullptr;
  // Declared outside the branch because `found` may point to it until the values are written. A
  // composition returned by a finder has to stay alive just as long.
  FoodComposition located;
  if (find) {
    found = find(name);
  } else if (locateFood(food, name)) {
    located = readComposition(food);
    found = &located;
  }
  if (!found) {
    prompter.inform(foodNotInLibraryMessage(name));
    return RecomputeResult::NotInLibrary;
  }
  if (!editing(day)) day.edit();
  const bool ok =
      writeFoodNutrients(prompter, *found, day, grams, CalcMode::DayFood, amount, settings);
  // The flag is read through the pointer only now, after the row is written; a null pointer counts
  // as no bulk run.
  if ((!bulkRecompute || *bulkRecompute != 1) && refresh) refresh();
  return ok ? RecomputeResult::Computed : RecomputeResult::BadDiners;
}

bool recomputeFoodRow(zelk::Prompter& prompter, db::Table& day, db::Table& food,
                      const QString& unitName, const CalcSettings& settings,
                      const std::function<void()>& refresh, const int* bulkRecompute,
                      const FoodFinder& find) {
  if (unitName.isEmpty()) {
    prompter.inform(kEmptyWeightUnitMessage);
    return true;
  }
  // The result is not passed on: a missing food or a bad diner count has already been reported
  // through `prompter`.
  if (const auto grams = gramsPerUnit(unitName))
    recomputeFoodRowWithFactor(prompter, day, food, *grams, settings, refresh, bulkRecompute, find);
  return true;
}

// Leaves the composition table filtered on `name`, found or not. calcDayTotals caches these
// outcomes and therefore locates the last checked food again when its lookup was skipped.
zelk::Outcome checkFoodInLibrary(db::Table& food, const QString& name) {
  if (locateFood(food, name)) return {};
  return zelk::Outcome::information(missingFoodWarning(name));
}

QString foodNotInLibraryMessage(const QString& name) {
  return QStringLiteral("没有“") + name + QStringLiteral(" ”的食物成分数据！无法进行营养计算。") +
         QStringLiteral("\r\r") + QStringLiteral("原因是: 该食物在食物成分表中已经改名或被删除。") +
         QStringLiteral("\r");
}

}  // namespace calc
