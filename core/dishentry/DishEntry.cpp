/*
 * Edits the current day's dishes and foods in place, and reads and extends the stored dish
 * library. The public operations for the typed dish, the move, the deletes and the store are thin
 * wrappers: attempt runs a function of nearly the same name in an unnamed namespace and turns an
 * engine error into a failed Outcome. Cursor positions travel through ctx.dishRecNo and
 * ctx.foodRecNo, so they have to be remembered before rows change and restored after posting and
 * filtering. A dish and its foods are tied only by the link text, meal plus name in the day and
 * category number plus name in the library, so a change of either part must reach both tables.
 */
#include "core/dishentry/DishEntry.h"

#include "core/basedata/Folders.h"
#include "core/calc/FoodCalc.h"
#include "core/calc/FoodRowCalc.h"
#include "core/context/AppContext.h"
#include "core/context/FlagGuard.h"
#include "core/datamodule/DataModule.h"
#include "core/datamodule/DataModuleSupport.h"
#include "core/datamodule/DayTableOps.h"
#include "core/dishes/CategoryFile.h"
#include "core/foodentry/PinyinInitials.h"
#include "core/routines/Attempt.h"
#include "core/routines/UnitsAndText.h"
#include "core/settings/Settings.h"
#include "core/tables/Nutrients.h"
#include "core/workspace/MainWindowView.h"
#include "platform/os/WinPath.h"

#include <algorithm>
#include <array>
#include <vector>

namespace zelk::dishentry {

using namespace zelk::dm;

namespace {

// Ends in the separator because file names are appended to it directly.
const QString kLibraryFolder = QStringLiteral("CYLib\\");
// The index of the one nutrient whose value depends on the day's energy unit.
constexpr int kEnergy = 1;

// Record numbers count from 1, so the 0 remembered for a closed table leaves the cursor where it
// is. There is no upper check here; callers that delete rows lower the number first.
void moveTo(db::Table& t, int row) {
  if (row >= 1 && t.isOpen() && !t.isEmpty()) t.setRecNo(row);
}

// A dish row not yet written has no number: it is the last row.
int dishRowOf(db::Table& dishes, int row) { return row == -1 ? dishes.recordCount() : row; }

// The resolved dish number is written back to the context, so a remembered -1 does not outlive
// this call.
void restorePositions(AppContext& ctx, DayTables& day) {
  ctx.dishRecNo = dishRowOf(day.currentDishes(), ctx.dishRecNo);
  moveTo(day.currentDishes(), ctx.dishRecNo);
  moveTo(day.currentFoods(), ctx.foodRecNo);
}

// Call this before posting: a row being inserted is recognised only by its state, which the post
// ends. For a fourth dish just typed, -1 is kept here, and restorePositions turns it into 4 once
// the row counts.
void rememberPositions(AppContext& ctx, DayTables& day) {
  db::Table& dishes = day.currentDishes();
  db::Table& foods = day.currentFoods();
  ctx.dishRecNo = !dishes.isOpen() ? 0 : dishes.state() == db::State::Insert ? -1 : dishes.recNo();
  ctx.foodRecNo = foods.isOpen() ? foods.recNo() : 0;
}

void postIfEditing(db::Table& t) {
  if (t.isOpen() && editing(t)) t.post();
}

// An option that is not set counts as 1 and so gives factor 1; every other value gives 0, which
// asks for scaling instead of the amounts as stored.
double libraryFactor(const AppContext& ctx) {
  return ReadOptionInt(ctx, QStringLiteral("CYBase"), QStringLiteral("XZZL"), 1) == 1 ? 1.0 : 0.0;
}

void appendCandidate(db::Table& candidates, const QString& name, const QString& category) {
  candidates.append();
  candidates.setValue(kName, name);
  candidates.setValue(kCategory1, category);
  candidates.post();
}

// Appends every library dish whose Name contains the part; their number.
int appendDishesContaining(DataModule& dm, const QString& part) {
  db::Table& master = dm.dishLibrary.dishes;
  db::Table& candidates = dm.foods.candidates;
  if (!master.isOpen() || !candidates.isOpen() || part.isEmpty()) return 0;
  // The filter is dropped so that dishes of every category are searched. Rows are read by index
  // from 0, unlike setRecNo, which counts from 1, and the match is case-sensitive.
  FlagGuard quiet(dm.flags.dishRewrite);
  TableFreeze frozen(master);
  master.setFiltered(false);
  const int nameColumn = master.fieldIndex(kName);
  const int categoryColumn = master.fieldIndex(kCategory);
  int found = 0;
  for (int row = 0; row < master.recordCount(); ++row) {
    const QString name = master.valueAt(row, nameColumn).toString();
    if (!name.contains(part)) continue;
    appendCandidate(candidates, name, master.valueAt(row, categoryColumn).toString());
    ++found;
  }
  return found;
}

// The day value of nutrient k brought back to one diner in kilocalories,
// for a food the composition table no longer holds.
double perOneDinerKcal(int k, double value, const calc::CalcSettings& day) {
  // Fewer than one diner counts as one. With 3 diners and 836.8 kJ each, 836.8 * 3 = 2510.4 and
  // 2510.4 / 4.184 = 600 kcal; 0.8368 MJ each gives the same 600.
  const int diners = day.diners >= 1 ? day.diners : 1;
  double v = value * diners;
  if (k == kEnergy) {
    const calc::EnergyUnit unit = calc::energyUnitFromName(day.energyUnit);
    if (unit == calc::EnergyUnit::KJ) v /= 4.184;
    else if (unit == calc::EnergyUnit::MJ) v = v * 1000 / 4.184;
  }
  const int decimals = DishValueDecimals(k);
  // The first argument is a power of ten, not a number of decimals: 0 decimals pass 1, 1 passes 10
  // and everything else passes 100. Rounding comes last, so the conversion works on the full
  // value.
  return RoundDecimals(decimals == 0 ? 1 : decimals == 1 ? 10 : 100, v);
}

}  // namespace

// ---- typed dish -----------------------------------------------------------------

namespace {

TypedDishResult lookUpTypedDish(DataModule& dm, bool searchEntry) {
  TypedDishResult result;
  AppContext& ctx = dm.context();
  // The summary tab takes no typed dishes, and leaving here lets the rest use the day's own tables
  // directly.
  if (ctx.onSummaryTab()) return result;
  db::Table& dishes = dm.day.dishes;
  if (!dishes.isOpen()) return result;
  // The name and the positions are both taken while the row may still be in insert state; the post
  // that follows would lose the -1 mark of a new row.
  const QString typed = text(dishes, kDishName);
  rememberPositions(ctx, dm.day);
  postIfEditing(dishes);
  // An empty name still has its row posted, but it starts no search and does not enable saving.
  if (typed.isEmpty()) return result;

  if (searchEntry) {
    OpenStoredDishLibrary(dm.dishLibrary);
    const DishSearch search = SearchDishLibrary(dm, typed);
    result.outcome.add(search.outcome);
    if (!search.outcome) return result;
    // The window goes on with the pick list, so the food filter, the save items and the positions
    // are left alone here; the context still holds the remembered numbers.
    if (search.pickList) {
      result.pickList = true;
      return result;
    }
    if (!search.found.isEmpty()) {
      // The row was posted above, so a remembered -1 can now become the number of the last row.
      ctx.dishRecNo = dishRowOf(dishes, ctx.dishRecNo);
      moveTo(dishes, ctx.dishRecNo);
      QuestionDialog& ask = dm.UserDlg1;
      // The dialog object is shared, so it is copied whole and put back before the answer is acted
      // on; otherwise these buttons and lines would show up in someone else's question.
      const QuestionDialog kept = ask;
      // Titled for the question, not with whatever the shared dialog asked last.
      ask.title = QStringLiteral("菜肴录入");
      ask.buttons = {QStringLiteral("录入"), QStringLiteral("不录入")};
      ask.defaultButton = 0;
      ask.lines = {QString(), QStringLiteral("从菜肴库找到“ ") + search.found + QStringLiteral(" ”，是否录入？")};
      const int answer = ask.show();
      ask = kept;
      // The answer is the index of the button: 0 enters the library dish, and anything else keeps
      // the typed one and goes on below as if nothing had been found.
      if (answer == 0) {
        const Outcome added = AddLibraryDishToMeal(dm, search.found, QStringLiteral("1"), nullptr, libraryFactor(dm.context()));
        result.outcome.add(added);
        result.entered = added.ok();
        restorePositions(ctx, dm.day);
      }
    }
    dm.flags.bulkRecompute = 0;
  }
  // Filter first, position second: a changed filter changes which food rows are visible, and the
  // remembered number has to be applied to the final view.
  FilterFoodRows(dm.day);
  result.enableSave = true;
  restorePositions(ctx, dm.day);
  return result;
}

}  // namespace

// When an engine error is caught, the half-filled result is dropped with it, so pickList, entered
// and enableSave are all false beside the error.
TypedDishResult LookupTypedDish(DataModule& dm, bool searchEntry) {
  Result<TypedDishResult> looked = attempt([&] { return lookUpTypedDish(dm, searchEntry); });
  if (looked) return std::move(looked).value();
  // The engine's error stops the lookup: it is all the window has to show.
  TypedDishResult failed;
  failed.outcome = looked.outcome();
  return failed;
}

// Works in two stages: the text is first matched as pinyin initials against the loaded dish names,
// and only when none match is it looked for as a part of the name. An empty text finds nothing and
// is no refusal.
DishSearch SearchDishLibrary(DataModule& dm, const QString& text) {
  DishSearch search;
  if (text.isEmpty()) return search;
  // Checked before the query list is reset, so a refusal leaves the candidates as they were.
  if (!dm.context().appFileExists(kLibraryFolder + QStringLiteral("CYBaseM.Dat"))) {
    search.outcome = Outcome::warning(kLibraryFileMissing);
    return search;
  }
  ResetQueryList(dm.foods);
  dm.flags.pickListTarget = 2;
  const QStringList names = MatchPinyinInitials(dm.dishLibrary.dishNames, text);
  if (names.isEmpty()) return SearchLibraryDishNames(dm, text);
  // A single match by initials is returned straight away and never enters the candidate table.
  if (names.size() == 1) {
    search.found = names.front();
    return search;
  }
  FillDishCandidates(dm, names);
  search.pickList = true;
  return search;
}

// Appends to the candidates without clearing them, so the list must be empty on entry: a single
// hit is read back from the first row, which would otherwise be an older entry. No hit leaves
// found empty and pickList false.
DishSearch SearchLibraryDishNames(DataModule& dm, const QString& text) {
  DishSearch search;
  dm.flags.pickListTarget = 2;
  const int found = appendDishesContaining(dm, text);
  if (found == 1) {
    db::Table& candidates = dm.foods.candidates;
    candidates.first();
    search.found = candidates.field(kName).asString();
  } else if (found > 1) {
    search.pickList = true;
  }
  return search;
}

// The result counts appended rows, not names: one name can bring in several dishes that contain
// it, and a name no dish contains adds nothing.
int FillDishCandidates(DataModule& dm, const QStringList& names) {
  int added = 0;
  for (const QString& name : names) added += appendDishesContaining(dm, name);
  return added;
}

// The library filter goes off first because the picked dish may belong to any category. There is
// no attempt around this call, so an engine error reaches the caller.
Outcome EnterPickedLibraryDish(DataModule& dm, const QString& name) {
  dm.dishLibrary.dishes.setFiltered(false);
  return AddLibraryDishToMeal(dm, name, QStringLiteral("1"), nullptr, libraryFactor(dm.context()));
}

// ---- move -------------------------------------------------------------------------

QString SameDishInMealMessage(const QString& meal, const QString& name) {
  return QStringLiteral("在") + meal + QStringLiteral("中已有“") + name +
         QStringLiteral("”，不能移动到该餐别。");
}

namespace {

Outcome moveDishToMeal(DataModule& dm, const MainWindowView& views, const QString& targetMeal) {
  AppContext& ctx = dm.context();
  db::Table& dishes = dm.day.currentDishes();
  db::Table& foods = dm.day.currentFoods();
  if (!dishes.isOpen() || dishes.isEmpty() || targetMeal.isEmpty()) return {};
  postIfEditing(dishes);
  const QString name = text(dishes, kDishName);
  const QString oldLink = text(dishes, kLink);
  // The link is the meal followed by the name: 炒饭 moved to 午餐 gets 午餐炒饭. If that equals the old
  // link, the dish is already in the target meal and nothing is written.
  const QString newLink = targetMeal + name;
  if (name.isEmpty() || oldLink == newLink) return {};
  // Two dishes of one link would each carry the other's foods.
  const int nameColumn = dishes.fieldIndex(kDishName);
  const int mealColumn = dishes.fieldIndex(kMeal);
  {
    // Read through a table of its own: the day's view and cursor stay.
    db::Table all(QString(), dishes.session());
    // Bound to the same table, so the column indexes taken from the day's view fit here too. No
    // filter is set on it, so dishes that the view hides are compared as well.
    all.bind(dishes.databaseName(), dishes.tableName());
    all.open();
    for (int row = 0; row < all.recordCount(); ++row)
      if (all.valueAt(row, nameColumn).toString() == name &&
          all.valueAt(row, mealColumn).toString() == targetMeal)
        return Outcome::warning(SameDishInMealMessage(targetMeal, name));
  }

  {
    // This block ends before the results are refreshed, so the flags that hold back refreshing and
    // recalculation are already released when refreshResults runs.
    PairFreeze freeze(dishes, foods);
    rememberPositions(ctx, dm.day);
    FlagGuard quiet(dm.flags.refresh);
    FlagGuard noRecalc(dm.flags.resultsSwitch);
    FlagGuard bulk(dm.flags.bulkWrite);
    // Every food row of the old link takes the new link and the new meal; a row left behind would
    // no longer belong to the dish.
    relinkRows(foods, oldLink, newLink, true, [&](db::Table& t) { t.setValue(kMeal, targetMeal); });
    dishes.edit();
    dishes.setValue(kMeal, targetMeal);
    dishes.setValue(kLink, newLink);
    dishes.post();
  }
  views.results().refreshResults(1);
  // Links and meals have changed, so the filters are applied anew with the positions remembered
  // before the move.
  RefilterDayTables(dm.day, ctx.dishRecNo, ctx.foodRecNo);
  MarkChanged(ctx);
  return {};
}

}  // namespace

Outcome MoveDishToMeal(DataModule& dm, const MainWindowView& views, const QString& targetMeal) {
  return attempt([&] { return moveDishToMeal(dm, views, targetMeal); });
}

// ---- delete -----------------------------------------------------------------------

namespace {

bool deleteCurrentDish(DataModule& dm, const MainWindowView& views) {
  AppContext& ctx = dm.context();
  db::Table& dishes = dm.day.currentDishes();
  db::Table& foods = dm.day.currentFoods();
  // The summary tab only has its pending edits posted; a dish cannot be deleted there.
  if (ctx.onSummaryTab()) {
    PostPendingEdits(dm.day);
    return false;
  }
  if (!dishes.isOpen() || dishes.isEmpty()) return false;
  const QString name = text(dishes, kDishName);
  if (!dm.prompter().confirm(QStringLiteral("确定删除“") + name + QStringLiteral("”吗？")))
    return false;
  {
    PairFreeze freeze(dishes, foods);
    rememberPositions(ctx, dm.day);
    postIfEditing(dishes);
    const QString link = text(dishes, kLink);
    {
      FlagGuard quiet(dm.flags.refresh);
      FlagGuard noRecalc(dm.flags.resultsSwitch);
      // Destroyed before the flag guards above it, so the old food filter returns while refreshing
      // and recalculation are still held back.
      FilterRestore keep(foods);
      // With only this dish's foods visible, deleting the first row until the table is empty
      // removes exactly those foods.
      foods.applyFilter(linkFilter(link));
      while (!foods.isEmpty()) {
        const int before = foods.recordCount();
        foods.first();
        foods.deleteRecord();
        // A delete that does not lower the count would repeat for ever, so the loop gives up.
        if (foods.recordCount() >= before) break;
      }
      dishes.deleteRecord();
    }
    MarkChanged(ctx);
    views.meals().collectDayCategories();
    views.results().refreshResults(1);
    // The foods follow the dish that is now current. With no dish left in recipe mode there is
    // nothing to follow, so the filter lets no row through.
    if (!dishes.isEmpty()) FilterFoodRows(dm.day);
    else if (ctx.recipeMode()) foods.applyFilter(db::Filter::nothing());
    // Deleting dish 5 of 5 leaves 4 rows, so the position drops to 4. With no dish left it becomes
    // 0, which moveTo ignores.
    ctx.dishRecNo = std::min(ctx.dishRecNo, dishes.recordCount());
    ctx.foodRecNo = 1;
    restorePositions(ctx, dm.day);
  }
  return true;
}

// Deletes the current food row (asking first with `confirm`); the results
// are refreshed afterwards, also when it was the day's last food.
bool deleteFoodRow(DayTables& day, Prompter& prompter, const MainWindowView& views, bool confirm) {
  const AppContext& ctx = day.context();
  db::Table& foods = day.currentFoods();
  if (ctx.onSummaryTab() || !foods.isOpen() || foods.isEmpty()) return false;
  bool deleted = false;
  const QString name = text(foods, kName);
  // A food row without a name gets a general question, since there is nothing to quote.
  const bool go =
      !confirm || prompter.confirm(name.isEmpty() ? QStringLiteral("要删除当前记录吗？")
                                                  : QStringLiteral("确定删除“") + name +
                                                        QStringLiteral("”吗？"));
  {
    FlagGuard noRecalc(day.flags().resultsSwitch);
    if (go) {
      foods.deleteRecord();
      deleted = true;
      if (!foods.isEmpty()) views.meals().collectDayCategories();
      // The last food too: the results would go on showing it.
      views.results().refreshResults(1);
    }
    MarkChanged(ctx);
  }
  return deleted;
}

bool deleteCurrentFood(DataModule& dm, const MainWindowView& views, bool confirm) {
  AppContext& ctx = dm.context();
  bool deleted = false;
  {
    PairFreeze freeze(dm.day.currentDishes(), dm.day.currentFoods());
    rememberPositions(ctx, dm.day);
    deleted = deleteFoodRow(dm.day, dm.prompter(), views, confirm);
    views.meals().collectDayCategories();
    // The remembered row may have been the last: after deleting row 7 of 7 the position becomes 6.
    const int foodRow = std::min(ctx.foodRecNo, dm.day.currentFoods().recordCount());
    RefilterDayTables(dm.day, ctx.dishRecNo, foodRow);
    moveTo(dm.day.currentDishes(), ctx.dishRecNo);
  }
  return deleted;
}

// A closed or empty table, the summary tab and a declined question all arrive here as false, so
// none of them shows a message.
Outcome deletedOrNot(bool deleted) { return deleted ? Outcome() : Outcome::cancelled(); }

}  // namespace

Outcome DeleteCurrentDish(DataModule& dm, const MainWindowView& views) {
  return attempt([&] { return deletedOrNot(deleteCurrentDish(dm, views)); });
}

Outcome DeleteCurrentFood(DataModule& dm, const MainWindowView& views, bool confirm) {
  return attempt([&] { return deletedOrNot(deleteCurrentFood(dm, views, confirm)); });
}

void PostPendingEdits(DayTables& day) {
  postIfEditing(day.currentDishes());
  postIfEditing(day.currentFoods());
}

double SumFoodAmounts(DayTables& day) {
  db::Table& foods = day.currentFoods();
  if (!foods.isOpen()) return 0.0;
  // Posted first, so that an amount still being typed is part of the sum. The rows are then read
  // by index, which leaves the cursor alone.
  postIfEditing(foods);
  const int column = foods.fieldIndex(kAmount);
  double sum = 0.0;
  for (int row = 0; row < foods.recordCount(); ++row) sum += foods.valueAt(row, column).toDouble();
  return sum;
}

// ---- store into the library ---------------------------------------------------------

QString DuplicateInLibraryMessage(const QString& categoryCaption) {
  return QStringLiteral("在“") + categoryCaption + QStringLiteral("”中，已有同名菜肴，不能重复存入。");
}

namespace {

Outcome storeDishInLibrary(DataModule& dm, const QString& categoryCaption) {
  AppContext& ctx = dm.context();
  const Result<int> number = FindCategoryNumber(ctx.appFolder(), kLibraryFolder, categoryCaption);
  if (!number) return number.outcome();
  const int category = number.value();
  // A negative number means there is no category to store under; the call ends without a message
  // and without touching the library.
  if (category < 0) return {};
  ctx.dishCategory = category;

  db::Table& dishes = dm.day.dishes;
  db::Table& foods = dm.day.foods;
  if (!dishes.isOpen() || dishes.isEmpty() || !foods.isOpen()) return {};
  const QString dishName = text(dishes, kDishName);
  if (dishName.isEmpty()) return {};

  // Kept because the ingredient loop below walks the day's own food cursor with setRecNo.
  const int foodRow = foods.recNo();
  DataModuleFlags& f = dm.flags;
  FlagGuard quiet(f.dishRewrite);
  FlagGuard texts(f.textRewrite);
  PairFreeze freeze(dishes, foods);

  // The day's amounts are in its weight unit, its values per diner in its
  // energy unit; the library keeps grams, kilocalories and one diner.
  const calc::CalcSettings day = dm.calcSettings();
  // A weight unit that is not recognised counts as grams. With a unit of 50 grams, an amount of
  // 2.5 is stored as 125.
  const int gramsPerUnit = calc::gramsPerUnit(day.weightUnit).value_or(1);
  // Both this sum and the loop below take the rows the food view shows, so its filter must already
  // be on the current dish.
  const double total = SumFoodAmounts(dm.day) * gramsPerUnit;

  db::Table& master = dm.dishLibrary.dishes;
  db::Table& ingredients = dm.dishLibrary.ingredients;
  // Closes both tables on every way out from here: success, refusal, a failed open or a thrown
  // engine error.
  struct CloseTables {
    db::Table& a;
    db::Table& b;
    ~CloseTables() {
      a.close();
      b.close();
    }
  } closing{master, ingredients};
  bool opened = OpenTableFile(master, kLibraryFolder, QStringLiteral("CYBaseM.dat"), false);
  // The call stands before the && so that the second file is tried even when the first did not
  // open.
  opened = OpenTableFile(ingredients, kLibraryFolder, QStringLiteral("CYBaseS.dat"), false) && opened;
  if (!opened) return Outcome::error(kLibraryOpenFailed);

  master.setFiltered(false);
  ingredients.setFiltered(false);
  const int nameColumn = master.fieldIndex(kName);
  const int categoryColumn = master.fieldIndex(kCategory);
  for (int row = 0; row < master.recordCount(); ++row) {
    if (master.valueAt(row, nameColumn).toString() != dishName) continue;
    // A name may occur only once in the whole library, not once per category, so the message names
    // the category that already holds the dish, which can differ from the chosen one.
    const int held = master.valueAt(row, categoryColumn).toString().toInt();
    return Outcome::warning(DuplicateInLibraryMessage(
        ReadCategoryCaption(dm.context().appFolder(), kLibraryFolder, held)));
  }

  const QString categoryText = QString::number(category);
  // For category 3 and the dish 炒饭 the link is 3炒饭. The dish row and all its ingredient rows must
  // carry the same text.
  const QString link = categoryText + dishName;
  master.append();
  master.setValue(kName, dishName);
  master.setValue(kCategory, categoryText);
  master.setValue(kLink, link);
  master.field(kTotal).setFloat(total);
  master.setValue(kMargin, 45);
  master.post();

  std::array<double, nutrients::kCount> sums{};
  // Tells a nutrient without data from one that adds up to 0: the first stays null in the dish
  // row, the second is stored as 0.
  std::array<bool, nutrients::kCount> anyValue{};
  const int foodCount = foods.recordCount();
  for (int row = 1; row <= foodCount; ++row) {
    foods.setRecNo(row);
    const QString name = text(foods, kName);
    if (name.isEmpty()) continue;
    const double grams = foods.field(kAmount).asFloat() * gramsPerUnit;
    // Always a row of its own: an empty row may belong to another dish.
    ingredients.append();
    ingredients.setValue(kCode, text(foods, kCode));
    ingredients.setValue(kIngredientName, name);
    ingredients.field(kAmount).setFloat(grams);
    ingredients.setValue(kCategory, categoryText);
    ingredients.setValue(kCategory3, text(foods, kCategory));
    ingredients.setValue(kLink, link);
    // The values are worked out from the composition table where it holds the food. Otherwise the
    // day's own values are converted back, and a null there stays null.
    bool computed = false;
    if (dm.foods.composition.isOpen() && calc::locateFood(dm.foods.composition, name)) {
      const calc::FoodComposition food = calc::readComposition(dm.foods.composition);
      computed = calc::writeFoodNutrients(dm.prompter(), food, ingredients, 1,
                                          calc::CalcMode::DishIngredient, grams, day);
    }
    if (!computed) {
      if (!editing(ingredients)) ingredients.edit();
      for (int k = 0; k < nutrients::kCount; ++k) {
        db::Field from = foods.field(nutrients::dayField(k));
        db::Field to = ingredients.field(nutrients::dayField(k));
        if (from.isNull()) to.clear();
        else to.setFloat(perOneDinerKcal(k, from.asFloat(), day));
      }
      ingredients.post();
    }
    // Covers both ways the row can arrive here, still in edit or already posted.
    if (editing(ingredients)) ingredients.post();
    // The sums are read back from the row just stored, so the dish totals agree with its
    // ingredients as the library holds them.
    ingredients.last();
    for (int k = 0; k < nutrients::kCount; ++k) {
      db::Field v = ingredients.field(nutrients::dayField(k));
      if (v.isNull()) continue;
      sums[size_t(k)] += v.asFloat();
      anyValue[size_t(k)] = true;
    }
  }
  if (dm.foods.composition.isOpen()) dm.foods.composition.setFiltered(false);

  // The dish row was posted before its ingredients existed, so it is opened again to take their
  // totals, rounded to two decimals.
  master.last();
  master.edit();
  for (int k = 0; k < nutrients::kCount; ++k) {
    db::Field to = master.field(nutrients::dayField(k));
    if (anyValue[size_t(k)]) to.setFloat(RoundDecimals(100, sums[size_t(k)]));
    else to.clear();
  }
  master.post();

  // The name index is an extra: if it does not open, the dish is still stored and reported as
  // done.
  if (OpenDishNameIndex(dm.foods)) {
    db::Table& index = dm.foods.userDishNames;
    index.append();
    index.setValue(kName, dishName);
    index.setValue(kCategory, categoryText);
    index.field(kTotal).setFloat(total);
    index.post();
  }
  moveTo(foods, foodRow);
  Outcome done;
  done.notice(FailureKind::Information, kStoreDone);
  return done;
}

}  // namespace

// By the time attempt has a failure to give back, the guards, the frozen grids and the closing of
// the library tables have already unwound.
Outcome StoreDishInLibrary(DataModule& dm, const QString& categoryCaption) {
  return attempt([&] { return storeDishInLibrary(dm, categoryCaption); });
}

// ---- entry method -------------------------------------------------------------------

void SetDishEntryMethod(AppContext& ctx, bool immediate) {
  // Nothing compares the new state with the old one, so setting the same method again also writes
  // the option.
  ctx.dishEntryFirstButtonDown = immediate;
  WriteDishEntryMode(ctx, immediate);
}

}  // namespace zelk::dishentry
