/*
 * Gathers what the workbook is laid out from: the dish and food rows of the current tab and the
 * evaluation figures. Dishes and foods are read into memory and joined there by their link text,
 * and one shared rule decides which extra meals are left out. The evaluation runs the results
 * pages one after another on the caller's model, picks up what each leaves there, and finally
 * copies the model so that its figures can be asked for later.
 */
#include "core/evaluation/ShownTexts.h"
#include "core/dayexport/DayExportSource.h"

#include "core/datamodule/DataModule.h"
#include "core/evaluation/EvaluationStore.h"
#include "core/settings/Settings.h"
#include "core/tables/DayFields.h"
#include "core/routines/Attempt.h"
#include "platform/table/Table.h"

#include <memory>

namespace dayexport {

namespace {

using namespace zelk::dayfields;

// The extra meal a meal name stands for (0..2), or -1 for a main meal.
int extraMealIndex(const QString& meal) {
  // The order must stay that of the shown flags: 午加餐 is index 1 and is ruled by shown[1].
  static const QStringList extras{QStringLiteral("早加餐"), QStringLiteral("午加餐"),
                                  QStringLiteral("晚加餐")};
  return int(extras.indexOf(meal));
}

// An unknown or empty meal name counts as shown, because it gives -1 just as a main meal does.
// ReadListFoods therefore keeps a food that has no meal.
bool mealShown(const QString& meal, const std::array<bool, 3>& shown) {
  const int extra = extraMealIndex(meal);
  return extra < 0 || shown[size_t(extra)];
}

// A null nutrient stays unset instead of becoming 0, so a sheet can leave its cell empty.
ExportFood exportFood(const calc::DayFoodRow& r) {
  ExportFood f;
  f.name = r.name;
  f.amount = r.amount;
  f.meal = r.meal;
  for (int k = 0; k < nutrients::kCount; ++k)
    if (!r.values.isNull(k)) f.values[size_t(k)] = r.values[k];
  return f;
}

struct DishRow {
  QString name;
  QString meal;
  QString link;
};

// Every dish row whatever the filter; filter and cursor are put back.
std::vector<DishRow> readDishes(db::Table& dishes) {
  std::vector<DishRow> rows;
  if (!dishes.isOpen()) return rows;
  const bool filtered = dishes.filtered();
  const int recNo = dishes.recNo();
  // Declared before the filter is switched off, so it also runs when a read below throws. The
  // filter goes back before the record number, which was taken while that filter was on. The calls
  // are wrapped because an exception leaving a destructor would end the program.
  struct Restore {
    db::Table& t;
    bool filtered;
    int recNo;
    ~Restore() {
      zelk::attempted([&] {
        if (filtered) t.setFiltered(true);
        if (recNo > 0) t.setRecNo(recNo);
      });
    }
  } restore{dishes, filtered, recNo};
  if (filtered) dishes.setFiltered(false);
  const int name = dishes.fieldIndex(kDishName);
  const int meal = dishes.fieldIndex(kMeal);
  const int link = dishes.fieldIndex(kLink);
  // A column the table lacks reads as empty text.
  const auto at = [&](int row, int field) {
    return field < 0 ? QString() : dishes.valueAt(row, field).toString();
  };
  const int n = dishes.recordCount();
  for (int i = 0; i < n; ++i) rows.push_back({at(i, name), at(i, meal), at(i, link)});
  return rows;
}

}  // namespace

const QStringList& ExportMealOrder() {
  static const QStringList order{QStringLiteral("早餐"), QStringLiteral("早加餐"),
                                 QStringLiteral("午餐"), QStringLiteral("午加餐"),
                                 QStringLiteral("晚餐"), QStringLiteral("晚加餐")};
  return order;
}

// A meal without dishes still gets an entry, for which the recipe sheet writes a header and a
// total. A dish with an empty link gets no foods, since it would otherwise collect the food rows
// whose link is empty too. Dishes sharing a link each receive the same foods.
std::vector<ExportMeal> ReadRecipeMeals(DataModule& dm, const std::array<bool, 3>& extraMealShown) {
  const std::vector<DishRow> dishes = readDishes(dm.day.currentDishes());
  const std::vector<calc::DayFoodRow> foods = evaluation::readAllFoodRows(dm.day.currentFoods());
  std::vector<ExportMeal> meals;
  for (const QString& meal : ExportMealOrder()) {
    if (!mealShown(meal, extraMealShown)) continue;
    ExportMeal m;
    m.meal = meal;
    for (const DishRow& d : dishes) {
      if (d.meal != meal) continue;
      ExportDish dish;
      dish.name = d.name;
      if (!d.link.isEmpty())
        for (const calc::DayFoodRow& r : foods)
          if (r.link == d.link) dish.foods.push_back(exportFood(r));
      m.dishes.push_back(std::move(dish));
    }
    meals.push_back(std::move(m));
  }
  return meals;
}

std::vector<ExportFood> ReadListFoods(DataModule& dm, const std::array<bool, 3>& extraMealShown) {
  std::vector<ExportFood> foods;
  for (const calc::DayFoodRow& r : evaluation::readAllFoodRows(dm.day.currentFoods()))
    if (mealShown(r.meal, extraMealShown)) foods.push_back(exportFood(r));
  return foods;
}

DayEvaluation CollectEvaluation(evaluation::ResultsModel& m, int days,
                                const evaluation::ResultsContext& cx) {
  using namespace evaluation;
  DayEvaluation e;
  e.extraMealShown = cx.extraMealShown;
  // The workbook takes the pages' figures only: a page's notices (no main
  // meals, no energy unit...) are the results area's to show, not the export's.
  static_cast<void>(ShowReferenceValues(m, cx));
  static_cast<void>(ShowResultsPage(m, PercentPageIndex, days, 0, cx));
  // hasData sits in the model that the next pages fill as well, so it is read at once, and only
  // after this page succeeded.
  e.mealEnergyShown = ShowResultsPage(m, MealEnergyPageIndex, days, 0, cx).ok() && m.hasData;
  static_cast<void>(ShowResultsPage(m, MacroEnergyPageIndex, days, 0, cx));
  static_cast<void>(ShowResultsPage(m, FoodSourcePageIndex, days, 0, cx));
  if (cx.dm) {
    e.foodGroupsShown =
        zelk::ReadAgeBand(cx.dm->context().ini, zelk::WorkspaceIniPath(cx.dm->context())) > 17;
    if (e.foodGroupsShown) static_cast<void>(FillPagoda(m, m.days, cx));
  }
  // Without a data module the settings are a fresh run's.
  const zelk::AppContext fresh;
  const zelk::AppContext& ctx = cx.dm ? cx.dm->context() : fresh;
  for (int k = 0; k < 9; ++k) {
    // An unset share becomes "0" rather than an empty cell. The numbers follow the key
    // WriteDayEvaluation computes, three times the column group plus the row, so Z4 and D4 belong
    // to 维生素B1.
    const auto share = [&ctx](const QString& key) {
      const QString v = zelk::ReadOptionString(ctx, QStringLiteral("SWLY"), key);
      return v.isEmpty() ? QStringLiteral("0") : v;
    };
    e.plantShares[size_t(k)] = share(QStringLiteral("Z%1").arg(k));
    e.animalShares[size_t(k)] = share(QStringLiteral("D%1").arg(k));
  }
  // The panel function owns a copy of the model, so the caller may refill or drop m before the
  // sheets are laid out. Sharing the copy lets the evaluation itself be copied cheaply.
  const auto figures = std::make_shared<const ResultsModel>(m);
  e.panel = [figures](const QString& component) { return panelText(*figures, component); };
  return e;
}

}  // namespace dayexport
