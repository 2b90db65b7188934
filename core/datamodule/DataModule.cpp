/*
 * Connects the run's tables to one database session and installs the handlers that keep dishes and
 * foods in step. A changed amount recomputes its food row and moves the entry on, scrolling to a
 * dish filters the foods by its link, and renaming a dish rewrites that link in its foods. The
 * handlers set each other off through cursor moves and posts, so shared integer flags make them
 * stand aside while a routine writes rows itself. During a bulk recompute, settings and food
 * lookups are kept in memory instead of being fetched for each row.
 */
#include "core/datamodule/DataModule.h"

#include "core/basedata/Folders.h"
#include "core/context/AppContext.h"
#include "core/context/FlagGuard.h"
#include "core/calc/CalcSettings.h"
#include "core/calc/FoodRowCalc.h"
#include "core/ciphers/ScrambledNames.h"
#include "core/datamodule/DataModuleSupport.h"
#include "core/datamodule/DayTableOps.h"
#include "core/datamodule/QuickLists.h"
#include "core/datamodule/TableEvents.h"
#include "core/routines/Attempt.h"
#include "core/routines/UnitsAndText.h"
#include "core/settings/Settings.h"
#include "core/tables/Nutrients.h"
#include "core/tables/DayFields.h"
#include "platform/ini/IniFile.h"
#include "platform/os/WinPath.h"

#include <array>
#include <utility>

using namespace zelk::dm;

DataModule::DataModule(zelk::AppContext& context, zelk::Prompter& prompter)
    : day(context, flags), dishLibrary(context, flags, prompter), context_(context), prompter_(prompter) {
  setObjectName(QStringLiteral("DataModule1"));

  UserDlg1 = {QStringLiteral("退出提示"), {QStringLiteral("数据已更改，要保存吗？")},
              {QStringLiteral("保存"), QStringLiteral("不保存"), QStringLiteral("取消")}, 0};
  UserDlg2 = {QStringLiteral("操作提示"), {QStringLiteral("继续进行吗？")},
              {QStringLiteral("继续"), QStringLiteral("放弃")}, 0};
  UserDlg3 = {QStringLiteral("提示"), {QStringLiteral("已有同名食物")},
              {QStringLiteral("保存"), QStringLiteral("不保存"), QStringLiteral("取消")}, 0};
  UserDlg_UpData = {QStringLiteral("升级提示"), {QStringLiteral(" 发现新版本，要升级吗？")},
                    {QStringLiteral("立即升级"), QStringLiteral("下次再说")}, 0};
  for (zelk::QuestionDialog* dialog : {&UserDlg1, &UserDlg2, &UserDlg3, &UserDlg_UpData})
    dialog->prompter = &prompter;
  // The run's archive component tells its own errors through the same one.
  context.backupFile1.prompter = &prompter;

  // The module's tables open under the run's session, whose passwords the
  // module supplies.
  db::Session& session = context_.tableSession;
  // Kept so that the destructor can hand the session back as it was found; the session belongs to
  // the context, not to this module.
  previousPasswordHandler_ = session.onPassword;
  session.onPassword = [this](db::Session& s) { supplyPasswords(s); };
  for (db::Table* t : day.all()) t->setSession(&session);
  for (db::Table* t : {&dishLibrary.dishes,
                       &dishLibrary.ingredients,
                       &dishLibrary.texts,
                       &dishLibrary.appendedDishes,
                       &dishLibrary.appendedIngredients,
                       &dishLibrary.appendedTexts,
                       &printTables.printSelection,
                       &personTables.persons,
                       &personTables.referenceIntakes,
                       &printTables.menuFoods,
                       &catering.menuIndexBrowser})
    t->setSession(&session);
  for (db::Table* t : catering.transferTables()) t->setSession(&session);
  for (db::Table* t : foods.tables()) t->setSession(&session);

  day.foods.setFieldChangeHandler(kAmount, [this](db::Field f) { onFoodAmountChanged(f); });
  day.dishes.afterScroll = [this](db::Table&) { showFoodsOfCurrentDish(); };
  day.dishes.beforePost = [this](db::Table&) { dropNamelessNewDish(); };
  day.dishes.afterPost = [this](db::Table&) { dropNamelessPostedDish(); };
  day.dishes.setFieldChangeHandler(kDishName, [this](db::Field f) { relinkRenamedDish(f); });
  day.summaryDishes.afterScroll = [this](db::Table&) { showSummaryFoodsOfCurrentDish(); };

  recalcFoodRow = [this](db::Table& foods, const QString& unit) {
    return defaultRecalcFoodRow(foods, unit);
  };
  openWorkspace = [this](int tab) { return defaultOpenWorkspace(tab); };
  addCandidateToQuickLists = [this] {
    zelk::AddCandidateToQuickLists(context_.appFolder(), foods.candidates);
  };
}

// The handlers capture this module, so they are removed before its members are torn down. The
// archive component's prompter is cleared only if it is still the one set here, which leaves a
// later owner's prompter alone.
DataModule::~DataModule() {
  if (context_.backupFile1.prompter == &prompter_) context_.backupFile1.prompter = nullptr;
  day.foods.setFieldChangeHandler(kAmount, nullptr);
  day.dishes.afterScroll = nullptr;
  day.dishes.beforePost = nullptr;
  day.dishes.afterPost = nullptr;
  day.dishes.setFieldChangeHandler(kDishName, nullptr);
  day.summaryDishes.afterScroll = nullptr;
  context_.tableSession.onPassword = previousPasswordHandler_;
}

// Falls back to noView_ when no view is attached, so callers can use the result without a null
// check.
zelk::DayGridView& DataModule::view() const { return view_ ? *view_ : noView_; }

QString DataModule::weightUnit() {
  return zelk::EnsureWeightUnit(prompter_, context_, openSettingsFirstPage, writeDefaultSettings);
}

template <typename F>
void DataModule::guarded(db::Table& table, F&& body) {
  zelk::dm::guardedEvent(prompter_, table, std::forward<F>(body));
}

// Outside a bulk recompute both INI files are loaded afresh on each call, so a changed setting
// counts from the next row on. Inside one, the first call's result is kept and reused until the
// outermost BulkRecompute ends.
calc::CalcSettings DataModule::calcSettings() {
  if (bulkDepth_ > 0 && bulkSettings_) return *bulkSettings_;
  ini::IniDocument workspace;
  ini::IniDocument options;
  workspace.load(zelk::WorkspaceIniPath(context_));
  options.load(zelk::OptionsIniPath(context_));
  const calc::IniLookup fromWorkspace = [&workspace](const QString& s, const QString& k) {
    return workspace.value(s, k);
  };
  const calc::IniLookup fromOptions = [&options](const QString& s, const QString& k) {
    return options.value(s, k);
  };
  const calc::CalcSettings settings = calc::readCalcSettings(fromWorkspace, fromOptions);
  if (bulkDepth_ > 0) bulkSettings_ = settings;
  return settings;
}

// Recomputes one food row. Only a bulk run fills in the finder, which answers name lookups from
// the in-memory index; otherwise it is passed empty. The composition table's own cursor does not
// follow index lookups, which is why the last name is remembered.
bool DataModule::defaultRecalcFoodRow(db::Table& rows, const QString& unit) {
  const calc::CalcSettings settings = calcSettings();
  calc::FoodFinder find;
  zelk::FoodTableIndex& index = foods.compositionIndex;
  if (bulkDepth_ > 0 && foods.composition.isOpen()) {
    index.update(foods.composition);
    if (index.hasCompositions())
      find = [this](const QString& name) -> const calc::FoodComposition* {
        // Recorded before the lookup, so a name that is not in the index also becomes the last
        // one.
        bulkLastFood_ = name;
        const int row = foods.compositionIndex.firstNamed(name);
        return row < 0 ? nullptr : &foods.compositionIndex.composition(row);
      };
  }
  return calc::recomputeFoodRow(prompter_, rows, foods.composition, unit, settings, refreshResults,
                                &flags.bulkRecompute, find);
}

// Scopes may nest: the depth counts them, and only the end of the outermost one drops the kept
// settings and moves the composition table's cursor.
DataModule::BulkRecompute::BulkRecompute(DataModule& dm) : dm_(dm) { ++dm_.bulkDepth_; }

DataModule::BulkRecompute::~BulkRecompute() {
  if (--dm_.bulkDepth_ > 0) return;
  // Dropped before any early return, so the next bulk run reads the settings again.
  dm_.bulkSettings_.reset();
  // Taken and cleared in one step, so the name cannot carry over into a later run even if the
  // locating below fails.
  const std::optional<QString> last = std::exchange(dm_.bulkLastFood_, std::nullopt);
  if (!last || !dm_.foods.composition.isOpen()) return;
  // Puts the composition table on the food looked up last, making up for the cursor moves the
  // index lookups skipped. A failure is only logged, as a destructor has no result to return it
  // in.
  const zelk::Outcome located = zelk::attempt([&] { calc::locateFood(dm_.foods.composition, *last); });
  if (!located) qWarning("%s", qPrintable(located.failure().text));
}

// Opens a tab's food and dish files, named by prefix and tab number: tab 2 in label mode gives
// "Yybq2" and the summary tab gives "Zelk7". A missing file is passed over and does not make the
// result false.
bool DataModule::defaultOpenWorkspace(int tab) {
  const QString name = context_.prefixOfTab(tab) + QString::number(tab);
  const QString folder = zelk::folders::kWorking;
  db::Table& dishes = tab == 7 ? day.summaryDishes : day.dishes;
  db::Table& foods = tab == 7 ? day.summaryFoods : day.foods;
  bool ok = true;
  if (context_.appFileExists(folder + name + zelk::dayfields::kFoodFile))
    ok = zelk::OpenTableFile(foods, folder, name + zelk::dayfields::kFoodFile, false) && ok;
  // The open call stands before "&& ok", so the dishes are still opened when the foods failed.
  if (context_.appFileExists(folder + name + zelk::dayfields::kDishFile))
    ok = zelk::OpenTableFile(dishes, folder, name + zelk::dayfields::kDishFile, false) && ok;
  return ok;
}

// ---- events -------------------------------------------------------------------

void DataModule::supplyPasswords(db::Session& session) {
  for (const QString& password :
       zelk::scrambled::TablePasswords(context_.ini, zelk::OptionsIniPath(context_)))
    if (!password.isEmpty()) session.addPassword(password);
}

// Runs when an amount is set, unless a bulk write is on. It recomputes the row, puts both cursors
// back and moves the entry on. A row without a food name gets a message instead, and the cursor
// stays there.
void DataModule::onFoodAmountChanged(db::Field) {
  zelk::AppContext& ctx = context_;
  if (flags.bulkWrite == 1) return;
  guarded(day.foods, [&] {
    // Read first, because the recompute refilters the day tables and can leave the cursor on
    // another row.
    const int row = day.foods.recNo();
    const QString name = day.foods.field(1).asString();
    if (!name.isEmpty() && flags.resultsSwitch == 0 && !ctx.onSummaryTab() &&
        !day.foods.isEmpty()) {
      zelk::ResetQueryList(foods);
      recomputeFoodRow(day.dishes.recNo());
      zelk::MarkChanged(context_);
      // The Enter key that committed the amount must not start a lookup.
      flags.ignoreNextGridKey = 1;
    }
    if (name.isEmpty()) {
      QString title = view().foodNameColumnTitle();
      if (title.isEmpty())
        title = ctx.recipeMode() ? QStringLiteral("菜肴配料") : QStringLiteral("食物名称");
      prompter_.inform(title + QStringLiteral("不能空缺！"));
      return;
    }
    // The dish goes first: its scroll handler can refilter the foods, which would undo a food
    // position set before it.
    if (day.dishes.isOpen() && ctx.dishRecNo >= 1) day.dishes.setRecNo(ctx.dishRecNo);
    if (row >= 1) day.foods.setRecNo(row);
    moveEntryOn(row);
  });
}

// In recipe mode the food grid follows the dish cursor through a filter on the dish's link. A
// raised refresh flag stops this, so code that moves the dish cursor under that flag has to filter
// the foods itself, as addCandidate does.
void DataModule::showFoodsOfCurrentDish() {
  zelk::AppContext& ctx = context_;
  guarded(day.dishes, [&] {
    if (flags.categoryFill == 0) view().showOptionsPage();
    if (ctx.recipeMode() && flags.refresh == 0) {
      ctx.dishRecNo = day.dishes.recNo();
      day.foods.applyFilter(linkFilter(text(day.dishes, kLink)));
      view().restoreDishGridOptions();
    }
  });
}

void DataModule::showSummaryFoodsOfCurrentDish() {
  zelk::AppContext& ctx = context_;
  guarded(day.summaryDishes, [&] {
    if (!view().optionsPageShown() || !ctx.recipeMode() || flags.summaryBuild != 0) return;
    const QString link = text(day.summaryDishes, kLink);
    // A summary dish without a link shows no foods at all, rather than the rows whose link is also
    // empty.
    day.summaryFoods.applyFilter(link.isEmpty() ? db::Filter::nothing() : linkFilter(link));
  });
}

// Catches what dropNamelessNewDish lets through, such as an existing dish whose name was edited to
// nothing: that row is not in the Insert state.
void DataModule::dropNamelessPostedDish() {
  guarded(day.dishes, [&] {
    // Only a nameless row goes: the check reads the current row, so a named
    // dish is never removed in place of a posted row that left the view.
    if (!day.dishes.isEmpty() && text(day.dishes, kDishName).isEmpty()) day.dishes.deleteRecord();
  });
}

void DataModule::dropNamelessNewDish() {
  // A new row without a name is never written: once posted it could drop out
  // of a meal view, where the check after the post would not reach it.
  guarded(day.dishes, [&] {
    if (day.dishes.state() == db::State::Insert && text(day.dishes, kDishName).isEmpty())
      day.dishes.cancel();
  });
}

// Foods belong to a dish only through the link text, meal followed by dish name, so a rename has
// to change both tables. Renaming "米饭" to "粥" in the meal "早餐" turns the link "早餐米饭" into "早餐粥" in
// the dish and its foods. An empty new name changes nothing here, and neither does a change made
// while the results-switch flag is up.
void DataModule::relinkRenamedDish(db::Field) {
  zelk::AppContext& ctx = context_;
  if (flags.resultsSwitch == 1) return;
  guarded(day.dishes, [&] {
    db::Table& dishes = day.dishes;
    db::Table& foods = day.foods;
    const QString newName = dishes.field(0).asString();
    if (newName.isEmpty()) return;
    pendingDishRename_ = newName;

    PairFreeze freeze(day.currentDishes(), day.currentFoods());
    // A new row has no record number yet: it is found again as the last one.
    const int savedDish = dishes.state() == db::State::Insert ? -1 : dishes.recNo();
    const int savedFood = foods.state() == db::State::Insert ? -1 : foods.recNo();
    view().canEnterFood();
    if (ctx.onSummaryTab()) return;

    const QString currentMeal = ctx.meal;
    // The old link has to be read before the dish row is rewritten, as it is what finds the foods.
    // A new row has none yet, so the link it would have in the current meal stands in.
    QString oldLink = text(dishes, kLink);
    if (oldLink.isEmpty()) oldLink = currentMeal + newName;
    QString meal = text(dishes, kMeal);
    if (meal.isEmpty()) meal = currentMeal;
    const QString newLink = meal + newName;

    relinkRows(foods, oldLink, newLink, false, [&](db::Table& t) { t.setValue(kMeal, meal); });

    if (!editing(dishes)) dishes.edit();
    dishes.setValue(kMeal, meal);
    dishes.setValue(kLink, newLink);
    // Posting sets off the two nameless-dish handlers, which leave this row alone because its name
    // was checked above.
    dishes.post();

    zelk::RefilterDayTables(day, 0, 0);
    if (dishes.isOpen() && !dishes.isEmpty())
      dishes.setRecNo(savedDish < 1 ? dishes.recordCount() : savedDish);
    // A food row that was still being inserted has no number to return to, so the cursor stays
    // where the refilter left it.
    if (foods.isOpen() && savedFood >= 1) foods.setRecNo(savedFood);
    zelk::MarkChanged(context_);
  });
}

// ---- routines -----------------------------------------------------------------

void DataModule::addCandidate(int mode) {
  zelk::AppContext& ctx = context_;
  db::Table& cx = foods.candidates;
  if (mode == 1) {
    db::Table& ingredients = dishLibrary.ingredients;
    // The current ingredient is overwritten; a row is added only when there is none.
    if (ingredients.isEmpty()) ingredients.append();
    else ingredients.edit();
    ingredients.setValue(kCode, cx.value(kCode));
    ingredients.setValue(kIngredientName, cx.value(kName));
    ingredients.setValue(kCategory3, cx.value(kCategory3));
    ingredients.setValue(kCategory, QString::number(ctx.dishCategory));
    ingredients.setValue(kLink, dishLibrary.dishes.value(kLink));
    ingredients.post();
    dishLibrary.recalcDishTotals();
    return;
  }

  db::Table& foods = day.foods;
  db::Table& dishes = day.dishes;
  // Fetched before the flags go up and before a row is touched, since it can involve the prompter
  // and the settings page.
  const QString unit = weightUnit();
  {
    // Raised before the pseudo-dish is made, so that its scroll does not
    // refilter the foods and post the pending food row half filled.
    zelk::FlagGuard refreshing(flags.refresh);
    bool newDish = false;
    {
      // The pseudo-dish raises the results-switch flag; it is down again
      // before the food row is written, whatever happens.
      zelk::FlagGuard results(flags.resultsSwitch);
      // In recipe mode a pseudo-dish is needed only when the meal has no dish; outside it, the
      // routine is called for every food.
      if (!ctx.recipeMode() || dishes.isEmpty()) newDish = zelk::AddMealRecipeRow(day);
    }
    if (!editing(foods)) foods.edit();
    foods.setValue(kCode, cx.value(kCode));
    foods.setValue(kName, cx.value(kName));
    foods.setValue(kCategory, cx.value(kCategory3));
    // Only blanks are filled, so replacing the food in an existing row leaves it with its own meal
    // and dish.
    if (text(foods, kMeal).isEmpty()) foods.setValue(kMeal, dishes.value(kMeal));
    if (text(foods, kLink).isEmpty()) foods.setValue(kLink, dishes.value(kLink));
    foods.post();
    if (newDish && ctx.recipeMode()) {
      // The foods were filtered on the link of no dish, so the row just
      // written left the view. They follow the new dish now, as its scroll
      // would have made them, and the row is current for its amount: it is
      // the dish's only one, and the last row of the table.
      ctx.dishRecNo = dishes.recNo();
      foods.applyFilter(linkFilter(text(dishes, kLink)));
      if (!foods.isEmpty()) foods.last();
    }
    // A row without an amount has nothing to compute yet. If the recompute is not set or reports
    // false, the cursor goes to the last row.
    if (!foods.isEmpty() && !foods.field(kAmount).isNull()) {
      if (!recalcFoodRow || !recalcFoodRow(foods, unit)) foods.last();
    }
    if (addCandidateToQuickLists) addCandidateToQuickLists();
    zelk::MarkChanged(context_);
  }
  view().pressAllFoodsButton();
}

// Recomputes the current food row, then refilters both tables and returns to the given dish. A
// dishRow below 1 leaves the dish cursor alone. The food cursor is not restored here;
// onFoodAmountChanged does that itself.
void DataModule::recomputeFoodRow(int dishRow) {
  PairFreeze freeze(day.currentDishes(), day.currentFoods());
  const QString unit = weightUnit();
  if (recalcFoodRow) recalcFoodRow(day.foods, unit);
  zelk::RefilterDayTables(day, 0, 0);
  if (context_.recipeMode() && dishRow >= 1 && day.dishes.isOpen()) day.dishes.setRecNo(dishRow);
}

// Takes the entry to the next place to type. With five rows, finishing row 3 leads to the amount
// of row 4, while finishing row 5 appends a row and starts at its name.
void DataModule::moveEntryOn(int foodRow) {
  zelk::AppContext& ctx = context_;
  if (ctx.onSummaryTab()) return;
  db::Table& foods = day.foods;
  if (foodRow < foods.recordCount()) {
    foods.setRecNo(foodRow + 1);
    view().selectAmountColumn();
  } else {
    // The grid gives up the focus while the row is added and gets it back once the name column is
    // selected, before the input method opens.
    view().takeFocusFromFoodGrid();
    foods.append();
    view().selectNameColumn();
    view().focusFoodGrid();
    view().openNameInputMethod();
  }
}
