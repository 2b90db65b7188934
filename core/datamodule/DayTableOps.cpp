/*
 * Filters, fills and recomputes the day's dish and food tables and opens the files behind them and
 * their helper lists. A dish and its foods share one link text, the meal followed by the dish
 * name, so filtering the foods on the current dish's link shows that dish's ingredients. Adding a
 * library dish finds it by name, writes the day's dish row, copies each ingredient scaled by one
 * factor, then recomputes the day's foods through the module's replaceable recalcFoodRow. Long row
 * loops run under busy flags, freezes or both, held by scope objects so that an engine error also
 * releases them.
 */
#include "core/datamodule/DayTableOps.h"

#include "core/context/AppContext.h"
#include "core/context/FlagGuard.h"
#include "core/datamodule/DataModuleSupport.h"
#include "core/basedata/Folders.h"
#include "core/calc/FoodCalc.h"
#include "core/datamodule/DayGridView.h"
#include "core/datamodule/DataModule.h"
#include "core/datamodule/DayTables.h"
#include "core/routines/UnitsAndText.h"
#include "core/settings/Settings.h"
#include "core/tables/Nutrients.h"
#include "core/tables/TableLayouts.h"
#include "core/routines/Attempt.h"
#include "core/tables/DayFields.h"
#include "platform/os/WinPath.h"

#include <QFile>

namespace zelk {

using namespace dm;

namespace {

// Position of energy among the nutrients, the one value CopyIngredientToDay converts to another
// unit.
constexpr int kEnergyIndex = 1;

// The multiplier RoundDecimals expects: 0, 1 and 2 decimals give 1, 10 and 100.
int multiplierOf(int decimals) { return decimals == 0 ? 1 : decimals == 1 ? 10 : 100; }

double roundNutrient(int k, double v) { return RoundDecimals(multiplierOf(DishValueDecimals(k)), v); }

// Hides a progress bar on every exit path.
class BarScope {
 public:
  // A null bar is allowed and turns every call into nothing, so the loops need no test of their
  // own.
  explicit BarScope(ProgressView* bar) : bar_(bar) {}
  // Also runs when start was never reached, for example on an early return, so finish has to
  // tolerate that.
  ~BarScope() {
    if (bar_) bar_->finish();
  }
  void start(int maximum) {
    if (bar_) bar_->start(maximum);
  }
  void step() {
    if (bar_) bar_->step();
  }
  BarScope(const BarScope&) = delete;
  BarScope& operator=(const BarScope&) = delete;

 private:
  ProgressView* bar_;
};

// Record numbers start at 1. A row of 0 means no request and leaves the cursor where the filter
// put it.
void moveTo(db::Table& t, int row) {
  if (row >= 1 && t.isOpen() && !t.isEmpty()) t.setRecNo(row);
}

// Recomputes every row of the view, front to back.
void recomputeAll(DataModule& dm, db::Table& foods, const QString& unit, BarScope& bar) {
  if (!foods.isOpen()) return;
  DataModule::BulkRecompute bulk(dm);
  db::Batch batch(foods);
  const int count = foods.recordCount();
  // The count is taken once but checked against the live one as well, so the loop stops early if a
  // recomputation makes rows leave the view.
  for (int row = 1; row <= count && row <= foods.recordCount(); ++row) {
    foods.setRecNo(row);
    bar.step();
    if (dm.recalcFoodRow) dm.recalcFoodRow(foods, unit);
  }
  batch.commit();
}

QString dishNotFoundMessage(const QString& name) {
  return QStringLiteral("菜肴库中没有“") + name + QStringLiteral("”，无法录入。");
}

QString dishWithoutTotalMessage(const QString& name) {
  return QStringLiteral("菜肴“") + name +
         QStringLiteral("”的总量为0，无法按设定总量换算，未录入。\r请先在菜肴库中录入它的配料用量。");
}

}  // namespace

// Decimals kept for the nutrient at position k, one unless listed. Energy, position 1, is whole
// here; the kilojoule and megajoule cases in CopyIngredientToDay choose their own rounding.
int DishValueDecimals(int k) {
  switch (k) {
    case 1: case 6: case 7: case 19: case 20: case 21: case 23:
      return 0;
    case 9: case 10: case 11: case 12: case 13: case 14: case 27: case 28: case 29: case 32:
      return 2;
    default:
      return 1;
  }
}

// A missing file gives false, with the table closed but already bound to the new name. Emptying
// happens before the open and outside the attempt, so an engine error there reaches the caller,
// while a failed open only gives false.
bool OpenTableFile(db::Table& table, const QString& folder, const QString& fileName, bool empty) {
  table.close();
  table.bind(folder, fileName);
  if (!table.exists()) return false;
  if (empty) table.emptyTable();
  const bool opened = attempted([&] { table.open(); });
  if (!opened) table.close();
  return opened;
}

// Recipe mode takes precedence over the meal: even in the whole-day view only the current dish's
// foods show. The dish cursor must therefore be on the right row before the call.
void FilterFoodRows(DayTables& day) {
  const AppContext& ctx = day.context();
  if (ctx.recipeMode()) {
    day.foods.applyFilter(linkFilter(text(day.dishes, kLink)));
  } else if (ctx.meal == kWholeDay) {
    day.foods.applyFilter(db::Filter::all());
  } else {
    day.foods.applyFilter(db::Filter::equals(kMeal, ctx.meal));
  }
}

// Applies the current meal and work mode to both tables, then restores the given rows. Dishes
// always come before foods, because the food filter reads its link from the dish row the cursor is
// on.
void RefilterDayTables(DayTables& day, int dishRow, int foodRow) {
  const AppContext& ctx = day.context();
  const QString meal = ctx.meal;
  const db::Filter byMeal = db::Filter::equals(kMeal, meal);
  // The summary refilters one table per call: its dishes for a single meal, its foods for the
  // whole day.
  if (ctx.onSummaryTab()) {
    if (meal != kWholeDay) {
      day.summaryDishes.applyFilter(byMeal);
      moveTo(day.summaryDishes, dishRow);
    } else {
      day.summaryFoods.applyFilter(linkFilter(text(day.summaryDishes, kLink)));
      moveTo(day.summaryFoods, foodRow);
    }
    return;
  }
  db::Table& dishes = day.dishes;
  db::Table& foods = day.foods;
  if (meal != kWholeDay) {
    dishes.applyFilter(byMeal);
    moveTo(dishes, dishRow);
    foods.applyFilter(ctx.recipeMode() ? linkFilter(text(dishes, kLink)) : byMeal);
    moveTo(foods, foodRow);
  } else if (!ctx.recipeMode()) {
    UnfilterDayTables(day);
    // No dish row carries the whole-day caption: the dish view is empty.
    dishes.applyFilter(byMeal);
    moveTo(dishes, dishRow);
    moveTo(foods, foodRow);
  } else {
    // Whole day in recipe mode leaves the dish filter as it is; only the foods are narrowed, to
    // the dish just moved to.
    moveTo(dishes, dishRow);
    foods.applyFilter(linkFilter(text(dishes, kLink)));
    moveTo(foods, foodRow);
  }
}

// Switches filtering off without replacing the filters themselves. The three flags keep the table
// events quiet while the hidden rows come back and the cursors move.
void UnfilterDayTables(DayTables& day) {
  DataModuleFlags& f = day.flags();
  FlagGuard refresh(f.refresh);
  FlagGuard results(f.resultsSwitch);
  FlagGuard bulk(f.bulkWrite);
  day.currentDishes().setFiltered(false);
  day.currentFoods().setFiltered(false);
}

// Takes the meal literally: unlike in FilterFoodRows, the whole-day caption does not stand for all
// rows here.
void FilterFoodsByMeal(DayTables& day, const QString& meal) {
  day.currentFoods().applyFilter(db::Filter::equals(kMeal, meal));
}

bool AddMealRecipeRow(DayTables& day) {
  const AppContext& ctx = day.context();
  db::Table& dishes = day.dishes;
  // Only a current food row without a meal calls for the placeholder dish.
  if (!text(day.foods, kMeal).isEmpty()) return false;
  const QString meal = ctx.meal;
  QString name = meal + QStringLiteral("食谱");
  day.flags().resultsSwitch = 1;
  if (!ctx.recipeMode()) {
    name += QStringLiteral("**");
    int count = 0;
    // Only the yes or no matters here; the count is thrown away. An existing placeholder is not
    // added twice.
    if (!dishes.isEmpty() && CountDishesNamed(day, name, count)) return false;
  }
  dishes.append();
  dishes.setValue(kMeal, meal);
  // For the meal 午加餐 outside recipe mode the name is 午加餐食谱** and the link 午加餐午加餐食谱**, with the
  // meal in it twice.
  dishes.setValue(kLink, meal + name);
  dishes.setValue(kDishName, name);
  dishes.post();
  return true;
}

// Adds to counter instead of setting it, so the caller chooses the starting value. Only rows of
// the current view count, and a closed table leaves counter unchanged.
bool CountDishesNamed(DayTables& day, const QString& name, int& counter) {
  db::Table& dishes = day.dishes;
  if (!dishes.isOpen()) return false;
  // Read in place: no scroll event runs and the grids keep their rows.
  const int column = dishes.fieldIndex(kDishName);
  int found = 0;
  // valueAt counts rows from 0, whereas setRecNo counts from 1.
  for (int row = 0; row < dishes.recordCount(); ++row)
    if (dishes.valueAt(row, column).toString() == name) ++found;
  counter += found;
  return found > 0;
}

// Mode "2" adds the dish as a further row; other modes overwrite the current dish row. A factor of
// 0 asks for one derived from the dish's total, and any other factor is used as given.
Outcome AddLibraryDishToMeal(DataModule& dm, const QString& dishName, const QString& mode,
                             ProgressView* progress, double factor) {
  AppContext& ctx = dm.context();
  DataModuleFlags& f = dm.flags;
  db::Table& library = dm.dishLibrary.dishes;
  db::Table& ingredients = dm.dishLibrary.ingredients;
  db::Table& dishes = dm.day.dishes;
  db::Table& foods = dm.day.foods;
  const bool appendMode = mode == QStringLiteral("2");
  const QString meal = ctx.meal;

  BarScope bar(progress);
  PairFreeze freeze(dishes, foods);
  {
    // These flags end with the inner block, while the freeze outlasts it and also covers the
    // refiltering at the end.
    FlagGuard rewriting(f.dishRewrite);
    FlagGuard refreshing(f.refresh);
    FlagGuard results(f.resultsSwitch);
    // Append mode searches the whole library. Otherwise the search is confined to the library's
    // current view.
    if (appendMode) {
      library.setFiltered(false);
      ingredients.setFiltered(false);
    }

    QString link;
    double total = 0.0;
    bool found = false;
    if (library.isOpen() && !library.isEmpty()) {
      bar.start(library.recordCount());
      library.first();
      for (;;) {
        bar.step();
        if (text(library, kName) == dishName) {
          found = true;
          link = text(library, kLink);
          total = library.field(kTotal).asFloat();
          break;
        }
        // Stops on the last record by number, so the loop never steps beyond it. The first dish of
        // that name wins.
        if (library.recNo() >= library.recordCount()) break;
        library.next();
      }
    }
    // Refused before anything of the day is touched.
    if (!found) return Outcome::information(dishNotFoundMessage(dishName));
    double x = factor;
    if (x == 0.0) {
      // Written as a negation so that a NaN total is refused along with zero and negative ones,
      // before it becomes a divisor.
      if (!(total > 0.0)) return Outcome::information(dishWithoutTotalMessage(dishName));
      // With the option at its default of 100 and a library total of 400 the factor is 0.25, so 80
      // grams of an ingredient become 20.
      x = ReadOptionInt(dm.context(), QStringLiteral("CYBase"), QStringLiteral("CYZL"), 100) / total;
    }

    if (appendMode) {
      dishes.setFiltered(false);
      foods.setFiltered(false);
    }
    // Has to be set before the ingredients are copied, since CopyIngredientToDay writes this link
    // into each food row.
    ctx.dishLink = meal + dishName;
    ctx.notifyShown();
    // Moves to the last food row so that a nameless row waiting there is filled first.
    if (foods.isOpen() && !foods.isEmpty()) foods.last();
    // A current dish row without a name is reused instead of leaving a blank row behind.
    if (appendMode && !text(dishes, kDishName).isEmpty()) dishes.append();
    else if (!editing(dishes)) dishes.edit();
    dishes.setValue(kMeal, meal);
    dishes.setValue(kLink, meal + dishName);
    dishes.setValue(kDishName, dishName);
    dishes.post();

    // This is the link stored in the library, not the day's link built from the meal above.
    ingredients.applyFilter(linkFilter(link));
    {
      FlagGuard bulk(f.bulkWrite);
      // The day's settings are read once for all the ingredients.
      DataModule::BulkRecompute once(dm);
      const int count = ingredients.recordCount();
      for (int row = 1; row <= count; ++row) {
        ingredients.setRecNo(row);
        // A nameless row is filled in place. Once it has a name, the next ingredient finds it
        // taken and appends.
        if (text(foods, kName).isEmpty()) {
          if (!editing(foods)) foods.edit();
        } else {
          foods.append();
        }
        CopyIngredientToDay(dm, link, x);
        foods.checkBrowseMode();
      }
      // Covers all the day's foods, not just the new ones. It starts and finishes the same
      // progress bar again, so finish is called once more when this function ends.
      RecalcDayFoods(dm, progress);
    }
  }

  // Only append mode switched the day's filters off, so only it has to set them again.
  if (appendMode) {
    dishes.applyFilter(db::Filter::equals(kMeal, meal));
    foods.applyFilter(linkFilter(text(dishes, kLink)));
    if (!dishes.isEmpty()) dishes.last();
  }
  MarkChanged(dm.context());
  return {};
}

// Fills the current food row and leaves it in edit state; the caller completes it. An ingredient
// whose link differs from the given one is ignored.
void CopyIngredientToDay(DataModule& dm, const QString& link, double factor) {
  const AppContext& ctx = dm.context();
  db::Table& ingredient = dm.dishLibrary.ingredients;
  db::Table& foods = dm.day.foods;
  if (!ingredient.isOpen() || ingredient.isEmpty() || text(ingredient, kLink) != link) return;
  // The library keeps grams, kilocalories and one diner; the day row holds
  // what typing the ingredient into this day would give: its amount in the
  // day's weight unit, its values per diner in the day's energy unit (a food
  // of the composition table is recomputed from it afterwards anyway).
  const calc::CalcSettings day = dm.calcSettings();
  // A weight unit without a known gram value is treated as one gram.
  const int grams = calc::gramsPerUnit(day.weightUnit).value_or(1);
  // Fewer than one diner counts as one, which keeps the division below valid.
  const int diners = day.diners >= 1 ? day.diners : 1;
  const calc::EnergyUnit energy = calc::energyUnitFromName(day.energyUnit);
  if (!editing(foods)) foods.edit();
  foods.setValue(kCode, QStringLiteral("*"));
  // A reused row keeps nothing of its former food: a value the ingredient
  // lacks is cleared rather than left to reach the totals.
  foods.setValue(kName, text(ingredient, kIngredientName));
  for (int k = 0; k < nutrients::kCount; ++k) {
    const QString field = nutrients::dayField(k);
    db::Field from = ingredient.field(field);
    if (from.isNull()) {
      foods.field(field).clear();
      continue;
    }
    double value = factor * from.asFloat() / diners;
    // Factor 0.25, 480 kilocalories and 2 diners give 60 kilocalories. That is 251.04 kilojoules,
    // stored as 251, or 0.25104 megajoules, stored as 0.25.
    if (k == kEnergyIndex && energy != calc::EnergyUnit::Kcal) {
      value *= energy == calc::EnergyUnit::KJ ? 4.184 : 4.184 / 1000;
      foods.field(field).setFloat(
          RoundDecimals(energy == calc::EnergyUnit::MJ ? 100 : 1, value));
      continue;
    }
    foods.field(field).setFloat(roundNutrient(k, value));
  }
  // The amount is not divided by the diners. With 50 grams to the unit the multiplier is 500, so
  // one step is 0.002 units or 0.1 gram; 210 grams at factor 0.25 become 1.05 units.
  db::Field amount = ingredient.field(kAmount);
  // A tenth of a gram in every unit.
  if (amount.isNull()) foods.field(kAmount).clear();
  else foods.field(kAmount).setFloat(RoundDecimals(10 * grams, factor * amount.asFloat() / grams));
  foods.setValue(kLink, ctx.dishLink);
  foods.setValue(kCategory, text(ingredient, kCategory3));
  foods.setValue(kMeal, ctx.meal);
}

void RecalcDayFoods(DataModule& dm, ProgressView* progress) {
  // Comes before the freeze because fetching the unit may put a question to the user.
  const QString unit = dm.weightUnit();
  db::Table& foods = dm.day.foods;
  if (!foods.isOpen()) return;
  TableFreeze freeze(foods);
  BarScope bar(progress);
  int& moreRowsFollow = dm.flags.bulkRecompute;
  // All meals are recomputed, whatever is shown. Scope objects unwind in reverse order, so the
  // filter is back before the grids thaw.
  FilterRestore filter(foods);
  foods.setFiltered(false);
  const int count = foods.recordCount();
  bar.start(count);
  // The flag changes inside the loop, so this resets it to 0 on every exit; an error midway would
  // otherwise leave it at 1 and suppress later refreshes.
  struct ClearFlag {
    int& flag;
    ~ClearFlag() { flag = 0; }
  } clear{moreRowsFollow};
  DataModule::BulkRecompute bulk(dm);
  db::Batch batch(foods);
  for (int row = 1; row <= count && row <= foods.recordCount(); ++row) {
    foods.setRecNo(row);
    bar.step();
    // Only the last row's recomputation refreshes the results.
    moreRowsFollow = row < count ? 1 : 0;
    if (dm.recalcFoodRow) dm.recalcFoodRow(foods, unit);
  }
  batch.commit();
}

// Unlike RecalcDayFoods, no row refreshes the results here, not even the last. Outside the summary
// tab the filters are off afterwards, so the caller has to refilter.
void RecalcWorkspaceFoods(DataModule& dm, ProgressView* progress) {
  const QString unit = dm.weightUnit();
  BarScope bar(progress);
  FlagGuard moreRowsFollow(dm.flags.bulkRecompute);
  PairFreeze freeze(dm.day.currentDishes(), dm.day.currentFoods());
  if (!dm.context().onSummaryTab()) UnfilterDayTables(dm.day);
  db::Table& foods = dm.day.currentFoods();
  bar.start(foods.isOpen() ? foods.recordCount() : 0);
  recomputeAll(dm, foods, unit, bar);
}

// Removes the settings file of each day tab whose food table opens and holds no rows; the table
// files themselves stay.
void DropEmptyWorkspaceInis(DataModule& dm) {
  const AppContext& ctx = dm.context();
  const QString prefix = ctx.dayPrefix();
  for (int n = 0; n <= 6; ++n) {
    const QString base = folders::kWorking + prefix + QString::number(n);
    if (!dm.context().appFileExists(base + dayfields::kFoodFile)) continue;
    // From here on the day tables are bound to tab n, which is why the current tab is opened again
    // after the loop.
    if (!dm.openWorkspace || !dm.openWorkspace(n)) continue;
    // Emptiness is judged over all rows: opening the dish table may have put
    // the foods on its first dish.
    dm.day.foods.setFiltered(false);
    // A table that did not open says nothing about its rows, so its settings file is kept.
    if (dm.day.foods.isOpen() && dm.day.foods.isEmpty())
      QFile::remove(dm.context().appFile(base + QStringLiteral(".ini")));
  }
  if (dm.openWorkspace) dm.openWorkspace(ctx.currentTab);
}

// Appends one meal's dishes and their foods to the scratch tables, which must already be open and
// are not emptied here. The context is left in recipe mode on this meal, and the foods on the last
// dish's filter.
void CopyMealToSaveTables(DataModule& dm, const QString& meal, db::Table& dishes,
                          db::Table& foods) {
  AppContext& ctx = dm.context();
  ctx.workMode = RecipeMode;
  ctx.meal = meal;
  ctx.notifyShown();
  // Older files call the midday extra meal "加餐".
  dm.view().pressMealButton(meal == QStringLiteral("加餐") ? QStringLiteral("午加餐") : meal);
  // Zeros restore no rows: the copying below reads by index and needs no cursor.
  RefilterDayTables(dm.day, 0, 0);

  db::Table& saveDishes = dm.day.scratchDishes;
  db::Table& saveFoods = dm.day.scratchFoods;
  const QStringList dishFields{kDishName, kMeal, kAmount, kLink};
  const db::FieldDefs foodDefs = foods.fieldDefs();
  const int dishLinkColumn = dishes.fieldIndex(kLink);
  // Read in place, so the dish table's scroll event does not refilter the
  // foods between the copies.
  const int dishCount = dishes.recordCount();
  for (int d = 0; d < dishCount; ++d) {
    saveDishes.append();
    for (const QString& field : dishFields)
      saveDishes.setValue(field, dishes.valueAt(d, dishes.fieldIndex(field)));
    saveDishes.post();

    foods.applyFilter(linkFilter(dishes.valueAt(d, dishLinkColumn).toString()));
    for (int r = 0; r < foods.recordCount(); ++r) {
      saveFoods.append();
      // The two layouts may differ; a field the scratch table lacks is skipped.
      for (int c = 0; c < int(foodDefs.size()); ++c)
        if (saveFoods.hasField(foodDefs[size_t(c)].name))
          saveFoods.setValue(foodDefs[size_t(c)].name, foods.valueAt(r, c));
      saveFoods.post();
    }
  }
}

bool OpenStoredDishLibrary(DishLibraryTables& library) {
  bool ok = true;
  // Each table is tried on its own, so the second is opened even when the first fails. The result
  // is true only if both opened, and a failed one is left closed.
  auto openOne = [&ok](db::Table& t, const QString& file) {
    t.close();
    t.bind(QStringLiteral("CYLib\\"), file);
    if (!attempted([&] { t.open(); })) {
      t.close();
      ok = false;
    }
  };
  openOne(library.dishes, QStringLiteral("CYBaseM.Dat"));
  openOne(library.ingredients, QStringLiteral("CYBaseS.Dat"));
  return ok;
}

bool OpenDishNameIndex(FoodTables& foods) {
  db::Table& t = foods.userDishNames;
  t.close();
  t.bind(folders::kSdbFile, QStringLiteral("UserCYName.Dat"));
  const bool opened = attempted([&] {
    // A missing file is created first, so a first use starts with an empty list.
    if (!t.exists()) t.createTable(layouts::fields(layouts::Layout::UserDishName));
    t.setFiltered(false);
    t.open();
  });
  if (!opened) t.close();
  return opened;
}

bool ResetQueryList(FoodTables& foods) {
  db::Table& t = foods.candidates;
  t.close();
  t.bind(folders::kSdbFile, QStringLiteral("ListCx.dat"));
  const bool opened = attempted([&] {
    // Emptied while still closed, and inside the attempt, so an engine error here gives false as a
    // failed open does.
    t.emptyTable();
    t.open();
  });
  if (!opened) t.close();
  return opened;
}

}  // namespace zelk
