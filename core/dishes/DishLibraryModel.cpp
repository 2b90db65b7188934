/*
 * Keeps the dish library window's rules apart from its widgets: which category is shown, which
 * dish and ingredient are current, and what follows when a name, amount, price or margin is
 * entered. The work is done on the data module's dish tables, with the filters, the library file
 * and the save state kept in the files object. Moving to another dish is followed by refiltering
 * the ingredients, and edits mark the library as changed so that closing can ask about saving.
 * Entering a name takes several calls: a start call opens the row, the naming call stores or
 * refuses the text, and the step it leads to tells the window where to go next. Engine errors come
 * back as outcomes, and row numbers given to the grid count from 0 while record numbers count from
 * 1.
 */
#include "core/dishes/DishLibraryModel.h"

#include "core/context/AppContext.h"
#include "core/context/FlagGuard.h"
#include "core/datamodule/DataModule.h"
#include "core/datamodule/DayTableOps.h"
#include "core/dishes/DishLibraryFiles.h"
#include "core/foodentry/FoodLookup.h"
#include "core/foodentry/NameLists.h"
#include "core/routines/Attempt.h"
#include "core/routines/Prompter.h"
#include "core/tables/DayFields.h"
#include "platform/table/Editing.h"
#include "platform/table/Table.h"
#include "platform/table/TableFreeze.h"

#include <QFileInfo>

namespace zelk {

namespace {

using dayfields::kAmount;
using dayfields::kCategory;
using dayfields::kIngredientName;
using dayfields::kLink;
using dayfields::kName;
using dayfields::kMargin;
using dayfields::kUnitPrice;

// Whether the table has a current row (a new one being entered counts).
bool hasRow(const db::Table& t) {
  // The insert state is tested beside isEmpty() because the first row being entered into an empty
  // table is not stored yet, but its fields can already be read.
  return t.isOpen() && (!t.isEmpty() || t.state() == db::State::Insert);
}

// Moves the cursor by rows within the table (the mouse wheel); false when it
// stays, also on a new row being entered.
bool moveBy(db::Table& t, int rows) {
  if (!t.isOpen() || t.isEmpty() || t.state() == db::State::Insert) return false;
  // The target is clamped to the stored records: from record 3 of 5, a step of 4 gives 7 and stops
  // at 5, and a step of -3 gives 0 and stops at 1. At either end the target equals the current
  // record, and false spares the caller a refresh.
  const int to = qBound(1, t.recNo() + rows, t.recordCount());
  if (to == t.recNo()) return false;
  t.setRecNo(to);
  return true;
}

// Makes a grid's row current; the new row being entered is not a row to
// move to. False when the cursor stays.
bool selectRow(db::Table& t, int row) {
  // A row being entered is drawn just past the stored ones, so with 5 records it is grid row 5,
  // equal to recordCount(). Clicking it must not move the cursor, as that would leave the entry.
  if (!t.isOpen() || (t.state() == db::State::Insert && row == t.recordCount())) return false;
  if (t.recNo() == row + 1) return false;
  t.setRecNo(row + 1);
  return true;
}

const QString kChooseCategory = QStringLiteral("请选择菜肴类别");

// The user's answer to a delete question; no question for a row without a
// name.
bool deleteConfirmed(Prompter& prompter, const QString& name, const QString& question) {
  // The test on the name comes first, so an unnamed row is confirmed without the prompter being
  // called. An answer other than Yes counts as a refusal.
  return name.isEmpty() || prompter.message(PromptKind::Information, QString(), question,
                                            PromptButtons::YesNo) == PromptAnswer::Yes;
}

}  // namespace

// The reference weight is read once here and kept for currentDish(); a weight written by other
// means shows up after reloadReferenceWeight().
DishLibraryModel::DishLibraryModel(AppContext& ctx, DataModule& dm, DishLibraryFiles& files)
    : ctx_(ctx), dm_(dm), files_(files), referenceWeight_(ReadReferenceWeight(ctx)) {}

// This also replaces NameAccepted, so an edit made after a name was accepted brings back the
// question at closing.
void DishLibraryModel::changed() { files_.state = DishLibraryState::Changed; }

// ---- categories ----------------------------------------------------------------------

Result<CategoryButtons> DishLibraryModel::categoryButtons() const {
  return LoadCategoryButtons(ctx_.appFolder(), DishLibraryFiles::categoryFolder(), QString());
}

// A caption that is not found gives a negative number, which becomes the view of all categories. A
// failed lookup is passed on as a failure and is not mistaken for that view.
Result<int> DishLibraryModel::categoryOfCaption(const QString& caption) const {
  const Result<int> found =
      FindCategoryNumber(ctx_.appFolder(), DishLibraryFiles::categoryFolder(), caption);
  if (!found) return found;
  return found.value() < 0 ? kAllCategories : found.value();
}

QString DishLibraryModel::categoryCaption(int category) const {
  return ReadCategoryCaption(ctx_.appFolder(), DishLibraryFiles::categoryFolder(), category);
}

int DishLibraryModel::shownCategory() const { return files_.dishCategory; }

// The category is kept in two places that must agree: the files object's copy drives the filter
// and the status text, the context's copy is the one swapped while a food is entered. The dish
// filter comes before the detail filters because those depend on which dish is current afterwards.
// dishRewrite stays set across both, marking the cursor moves as the program's own.
Outcome DishLibraryModel::showCategory(int category) {
  files_.dishCategory = category;
  ctx_.dishCategory = category;
  FlagGuard rewriting(dm_.flags.dishRewrite);
  return attempt([&] {
    files_.FilterDishCategory(category);
    files_.filterDetails();
  });
}

// ---- what the window shows ---------------------------------------------------------------

Result<DishLibraryView> DishLibraryModel::currentDish() const {
  return attempt([&] {
    DishLibraryView v;
    // The panel is filled before the test for a dish, so the window gets one to draw also when the
    // table is closed or empty.
    v.panel = CurrentDishPanel(dm_.dishLibrary, referenceWeight_);
    db::Table& m = dm_.dishLibrary.dishes;
    v.hasDish = m.isOpen() && !m.isEmpty();
    if (!v.hasDish) return v;
    v.margin = m.field(kMargin).asInteger();
    v.price = m.field(QStringLiteral("售价")).asString();
    // On a row being entered the view keeps its default row, since that row has no record number
    // yet.
    if (m.state() != db::State::Insert) v.row = m.recNo() - 1;
    v.name = m.field(kName).asString();
    const QString category = m.field(kCategory).asString();
    if (!category.isEmpty()) v.categoryCaption = categoryCaption(category.toInt());
    return v;
  });
}

QString DishLibraryModel::libraryStatus() const {
  return QStringLiteral(" 菜肴库名: ") + QFileInfo(files_.libraryFile).fileName();
}

int DishLibraryModel::shownDishCount() const {
  db::Table& m = dm_.dishLibrary.dishes;
  return m.isOpen() ? m.recordCount() : 0;
}

// The view of all categories reports its count even when it is 0, while an empty single category
// shows no text. Category numbers start at 0 but are shown from 1: category 4 without a caption
// and with 12 dishes reads " 分类5(暂未命名) 12 种菜肴".
QString DishLibraryModel::dishCountStatus() const {
  const int count = shownDishCount();
  const int c = files_.dishCategory;
  if (c == kAllCategories) return QStringLiteral(" 全部 %1 种菜肴").arg(count);
  if (count == 0) return QString();
  const QString caption = categoryCaption(c);
  return caption.isEmpty() ? QStringLiteral(" 分类%1(暂未命名) %2 种菜肴").arg(c + 1).arg(count)
                           : QStringLiteral(" %1 %2 种菜肴").arg(caption).arg(count);
}

// ---- dishes -------------------------------------------------------------------------------

bool DishLibraryModel::hasDish() const { return hasRow(dm_.dishLibrary.dishes); }

QString DishLibraryModel::dishName() const {
  db::Table& m = dm_.dishLibrary.dishes;
  return attemptOr(QString(), [&] { return hasRow(m) ? m.field(kName).asString() : QString(); });
}

QString DishLibraryModel::ingredientName() const {
  db::Table& s = dm_.dishLibrary.ingredients;
  return attemptOr(QString(),
                   [&] { return hasRow(s) ? s.field(kIngredientName).asString() : QString(); });
}

bool DishLibraryModel::namingNewDish() const {
  return dm_.dishLibrary.dishes.state() == db::State::Insert;
}

// An empty link means there is no stored dish to come back to; returnToDish() answers false to it
// without searching.
Result<QString> DishLibraryModel::currentDishLink() const {
  db::Table& m = dm_.dishLibrary.dishes;
  if (!m.isOpen() || m.isEmpty() || m.state() == db::State::Insert) return QString();
  return attempt([&] { return m.field(kLink).asString(); });
}

// Finds a dish again by its link, because its record number can change when the filter does. The
// search reads values by row and leaves the cursor alone until a match is found, so a dish outside
// the present rows costs no movement. A match at row 4 makes record 5 current, and the ingredients
// are filtered to it.
Result<bool> DishLibraryModel::returnToDish(const QString& link) {
  db::Table& m = dm_.dishLibrary.dishes;
  if (link.isEmpty() || !m.isOpen()) return false;
  return attempt([&] {
    const int column = m.fieldIndex(kLink);
    for (int r = 0; r < m.recordCount(); ++r) {
      if (m.valueAt(r, column).toString() != link) continue;
      FlagGuard rewriting(dm_.flags.dishRewrite);
      m.setRecNo(r + 1);
      files_.filterDetails();
      return true;
    }
    return false;
  });
}

// Prepares for a new dish without appending it; startDish() does that. The view of all categories
// is refused because nameDish() files a new dish under the shown category. The current link is
// read before the filter is applied again, as that may move the cursor, and is then used to go
// back. True means the earlier dish is current again; false is no error.
Result<bool> DishLibraryModel::addDish() {
  if (files_.dishCategory == kAllCategories) return Outcome::warning(kChooseCategory);
  if (dm_.dishLibrary.dishes.state() == db::State::Insert) return false;
  const Result<QString> link = currentDishLink();
  if (!link) return link.outcome();
  const Outcome filtered = attempt([&] {
    FlagGuard rewriting(dm_.flags.dishRewrite);
    files_.FilterDishCategory(files_.dishCategory);
  });
  if (!filtered) return filtered;
  return returnToDish(link.value());
}

Outcome DishLibraryModel::addDishByGrid() {
  if (files_.dishCategory == kAllCategories) return Outcome::information(kChooseCategory);
  return {};
}

// Opens the new row, or keeps one that is already being entered, and hides the ingredients of the
// dish that was current before. The result is the grid row to edit: with 3 stored dishes it is row
// 3. No value means that the table is closed.
Result<std::optional<int>> DishLibraryModel::startDish() {
  db::Table& m = dm_.dishLibrary.dishes;
  if (!m.isOpen()) return std::optional<int>();
  const Outcome started = attempt([&] {
    FlagGuard rewriting(dm_.flags.dishRewrite);
    if (m.state() != db::State::Insert) m.append();
    // A dish without a name has no ingredients yet.
    if (dm_.dishLibrary.ingredients.isOpen())
      dm_.dishLibrary.ingredients.applyFilter(db::Filter::nothing());
  });
  if (!started) return started;
  changed();
  // finishDishName() reads this to send the user on to a new ingredient; renameDish() clears it.
  addingDish_ = true;
  return std::optional<int>(m.recordCount());
}

std::optional<int> DishLibraryModel::renameDish() {
  db::Table& m = dm_.dishLibrary.dishes;
  if (!m.isOpen() || m.isEmpty()) return std::nullopt;
  addingDish_ = false;
  return m.recNo() - 1;
}

// Stores the typed name and leaves the next step to finishDishName(), which must be called
// afterwards because it consumes the refusal noted here.
Outcome DishLibraryModel::nameDish(const QString& name) {
  dishNameRefused_ = false;
  db::Table& m = dm_.dishLibrary.dishes;
  return attempt([&] {
    const bool adding = m.state() == db::State::Insert;
    // A new dish takes the shown category, but a renamed one keeps its own: in the view of all
    // categories the shown number is not a category a dish can be filed under.
    const int category = adding ? files_.dishCategory : m.field(kCategory).asString().toInt();
    const Outcome named = NameDish(dm_.dishLibrary, name, category);
    if (!named) {
      dishNameRefused_ = true;
      {
        // Cancelling a refused entry can change the current row, so it runs under the flag, and
        // the ingredients are filtered afterwards to the dish that is then current.
        FlagGuard rewriting(dm_.flags.dishRewrite);
        if (editing(m)) m.cancel();
      }
      files_.filterDetails();
      return named;
    }
    files_.state = DishLibraryState::NameAccepted;
    return named;
  });
}

// A refusal was already reported by nameDish(), so it is cleared here and ends the entry without a
// second message. The outcome is written just for an empty name or an engine error; otherwise the
// caller's value stays.
DishNameStep DishLibraryModel::finishDishName(Outcome& outcome) {
  if (dishNameRefused_) {
    dishNameRefused_ = false;
    return DishNameStep::Refused;
  }
  db::Table& m = dm_.dishLibrary.dishes;
  if (!m.isOpen()) return DishNameStep::Refused;
  const Result<DishNameStep> step = attempt([&] {
    if (!hasRow(m) || m.field(kName).asString().isEmpty()) {
      {
        FlagGuard rewriting(dm_.flags.dishRewrite);
        // Just a row being entered is taken back; a stored row without a name is left in the
        // table.
        if (m.state() == db::State::Insert) m.cancel();
      }
      files_.filterDetails();
      outcome = Outcome::information(QStringLiteral("菜肴名称不能为空！"));
      return DishNameStep::Empty;
    }
    // This replaces the NameAccepted state that nameDish() set, so closing after this step asks
    // again.
    changed();
    files_.filterDetails();
    // The condition groups as (adding or no ingredients). A renamed dish with 3 ingredients goes
    // to its rows; a new dish, or a renamed one with none, goes to a new ingredient.
    return addingDish_ || dm_.dishLibrary.ingredients.isEmpty() ? DishNameStep::NewIngredient
                                                                : DishNameStep::IngredientRows;
  });
  if (step) return step.value();
  // Nothing more happens after an error of the engine.
  outcome = step.outcome();
  return DishNameStep::Refused;
}

// The name is read first because the question needs it while the row still exists. A declined
// question returns before any table is touched, and the state becomes changed once the deletion
// has succeeded.
Outcome DishLibraryModel::deleteDish(bool ask) {
  return attempt([&] {
    const QString name = dm_.dishLibrary.dishes.field(kName).asString();
    if (ask && !deleteConfirmed(dm_.prompter(), name,
                                QStringLiteral("将要删除“") + name +
                                    QStringLiteral("”及其全部配料，\r确定删除吗？")))
      return Outcome::cancelled();
    const Outcome deleted = DeleteDish(dm_.dishLibrary);
    if (!deleted) return deleted;
    changed();
    files_.filterDetails();
    return deleted;
  });
}

Result<bool> DishLibraryModel::moveDish(int rows) {
  return attempt([&] {
    // A wheel step at either end of the list moves nothing and so skips the detail filters.
    if (!moveBy(dm_.dishLibrary.dishes, rows)) return false;
    files_.filterDetails();
    return true;
  });
}

Outcome DishLibraryModel::selectDish(int row) {
  return attempt([&] {
    if (selectRow(dm_.dishLibrary.dishes, row)) files_.filterDetails();
  });
}

// ---- ingredients ------------------------------------------------------------------------

bool DishLibraryModel::ingredientsOpen() const { return dm_.dishLibrary.ingredients.isOpen(); }

bool DishLibraryModel::hasIngredient() const { return hasRow(dm_.dishLibrary.ingredients); }

bool DishLibraryModel::enteringNewIngredient() const {
  return dm_.dishLibrary.ingredients.state() == db::State::Insert;
}

Result<bool> DishLibraryModel::ingredientNamed() const {
  db::Table& s = dm_.dishLibrary.ingredients;
  return attempt([&] { return hasRow(s) && !s.field(kIngredientName).asString().isEmpty(); });
}

// While a new ingredient is entered its row is the one past the stored records. Otherwise the
// record number less 1 is used, held at 0 so that a table without a current record still yields a
// usable row.
int DishLibraryModel::ingredientRow() const {
  db::Table& s = dm_.dishLibrary.ingredients;
  return s.state() == db::State::Insert ? s.recordCount() : qMax(s.recNo() - 1, 0);
}

// Unlike ingredientRow(), this neither treats a new row apart nor holds the result at 0.
int DishLibraryModel::ingredientRecordRow() const {
  return dm_.dishLibrary.ingredients.recNo() - 1;
}

Outcome DishLibraryModel::checkDishTakesIngredients() const {
  return attempt([&] { return CheckDishTakesIngredients(dm_.dishLibrary); });
}

Result<std::optional<int>> DishLibraryModel::startIngredient() {
  db::Table& s = dm_.dishLibrary.ingredients;
  if (!s.isOpen()) return std::optional<int>();
  return attempt([&] {
    if (s.state() != db::State::Insert) {
      s.checkBrowseMode();
      s.append();
    }
    return std::optional<int>(s.recordCount());
  });
}

// No value means nothing was dropped: the table is closed, no row was being entered, or the row
// has a name. After a drop the result is the row to go to, or -1 when no ingredient is left.
Result<std::optional<int>> DishLibraryModel::dropUnnamedIngredient() {
  db::Table& s = dm_.dishLibrary.ingredients;
  if (!s.isOpen() || s.state() != db::State::Insert) return std::optional<int>();
  return attempt([&] {
    if (!s.field(kIngredientName).asString().isEmpty()) return std::optional<int>();
    s.cancel();
    return std::optional<int>(s.isEmpty() ? -1 : s.recNo() - 1);
  });
}

// Runs the table work under attempt(), so an engine error reaches the window as Refused with the
// error in the outcome.
IngredientNameStep DishLibraryModel::enterIngredientName(const QString& typed, int gridRow,
                                                         const std::function<bool()>& pickFromList,
                                                         Outcome& outcome) {
  const Result<IngredientNameStep> step =
      attempt([&] { return enterIngredientNameInTables(typed, gridRow, pickFromList, outcome); });
  if (step) return step.value();
  // Nothing more happens after an error of the engine.
  outcome = step.outcome();
  return IngredientNameStep::Refused;
}

IngredientNameStep DishLibraryModel::enterIngredientNameInTables(
    const QString& typed, int gridRow, const std::function<bool()>& pickFromList,
    Outcome& outcome) {
  db::Table& m = dm_.dishLibrary.dishes;
  db::Table& s = dm_.dishLibrary.ingredients;
  if (!s.isOpen()) return IngredientNameStep::Refused;
  // Used on the paths that enter no food, so that no half-filled row stays in edit; it does
  // nothing when the table is not being edited.
  auto takeBack = [&s] {
    if (editing(s)) s.cancel();
  };
  // This check comes before the one for empty text, so a dish that cannot take ingredients is
  // reported even when nothing was typed.
  if (Outcome named = CheckDishTakesIngredients(dm_.dishLibrary); !named) {
    takeBack();
    outcome = named;
    return IngredientNameStep::Refused;
  }
  // Leaving the cell blank simply ends the entry: the row is taken back and the outcome stays as
  // the caller set it.
  if (typed.isEmpty()) {
    takeBack();
    return IngredientNameStep::Refused;
  }
  changed();
  // The row whose name was typed: a new one, or the grid's current one.
  if (s.state() != db::State::Insert && gridRow >= 0 && gridRow < s.recordCount() &&
      s.recNo() != gridRow + 1)
    s.setRecNo(gridRow + 1);
  if (!ResetQueryList(dm_.foods)) {
    takeBack();
    return IngredientNameStep::Refused;
  }
  // The entered food is filed under its dish's category, also in the
  // view of all categories.
  const int shownCategory = ctx_.dishCategory;
  // The context's category is borrowed for the lookup. With all categories shown (16) and a dish
  // of category 3, it is 3 while the food is entered and 16 again afterwards. The code from here
  // to the restoring line must not return early, or the window's category would be lost.
  ctx_.dishCategory = m.field(kCategory).asString().toInt();
  bool entered = false;
  bool done = true;
  Outcome looked;
  // Both a failure returned by attempt() and a standard exception that gets past it end up in done
  // = false, so control still reaches the line that restores the category.
  try {
    looked = attempt([&]() -> Outcome {
      const FoodLookupResult found = SearchFoodTable(dm_.foods, dm_.flags, typed, 1);
      switch (found.action) {
        case FoodLookupResult::Action::EnterFood:
          if (Outcome added = EnterCandidate(dm_, 1); !added) return added;
          entered = true;
          break;
        case FoodLookupResult::Action::ShowPickList:
          // The window's callback shows the list and answers whether a food was taken. A missing
          // callback or a false answer counts as nothing entered.
          entered = pickFromList && pickFromList();
          break;
        case FoodLookupResult::Action::ShowMessage:
          // The message travels in the outcome while entered stays false, so the row is taken back
          // below and the window shows the warning.
          outcome = Outcome::warning(found.message);
          break;
        case FoodLookupResult::Action::Nothing: break;
      }
      return {};
    });
  } catch (const std::exception& e) {
    dm_.prompter().error(QString::fromLocal8Bit(e.what()));
    done = false;
  }
  if (!looked) {
    dm_.prompter().error(looked.failure().text);
    done = false;
  }
  ctx_.dishCategory = shownCategory;
  // Engine errors were already shown through the prompter, which is why the outcome is not filled
  // with them here.
  if (!done || !entered) {
    takeBack();
    return IngredientNameStep::NotEntered;
  }
  // The new food's values for the amount the row has (none yet on a new row).
  outcome = LookupIngredient(dm_);
  // The step is Entered even if this recalculation reports a problem, since the food is already in
  // the row; the problem goes to the caller in the outcome.
  return IngredientNameStep::Entered;
}

Outcome DishLibraryModel::ingredientPosted(const QString& field) {
  changed();
  db::Table& s = dm_.dishLibrary.ingredients;
  // Field and record are noted before the calculation, so that the Enter key which caused the post
  // does not make ingredientEnter() run the same calculation again, even when this one failed.
  lastPostedField_ = field;
  lastPostedRow_ = s.recNo();
  return attempt([&] {
    // A unit price affects just the selling price, while an amount needs the ingredient's values
    // looked up anew. Other fields need no calculation.
    if (field == kUnitPrice) return CalcSellingPrice(dm_.dishLibrary);
    if (field != kAmount) return Outcome();
    db::TableFreeze frozen(s);
    return LookupIngredient(dm_);
  });
}

std::optional<IngredientCell> DishLibraryModel::ingredientEnter(int column, Outcome& outcome) {
  db::Table& s = dm_.dishLibrary.ingredients;
  if (!s.isOpen()) return std::nullopt;
  const QString field = column == kAmountColumn ? kAmount : kUnitPrice;
  // Both parts must match: a post of the amount in record 2 does not spare the calculation for an
  // Enter on the price, or on the amount in record 3.
  const bool recomputed = lastPostedField_ == field && lastPostedRow_ == s.recNo();
  // The note holds for one Enter; pressing it again on the same cell without a new post calculates
  // again.
  lastPostedField_.clear();
  const Result<std::optional<IngredientCell>> next =
      attempt([&]() -> std::optional<IngredientCell> {
        const bool named = hasRow(s) && !s.field(kIngredientName).asString().isEmpty();
        if (column == kAmountColumn) {
          if (named && !recomputed) {
            changed();
            db::TableFreeze frozen(s);
            outcome = LookupIngredient(dm_);
          }
          return IngredientCell{s.recNo() - 1, kPriceColumn};
        }
        if (column != kPriceColumn) return std::nullopt;
        changed();
        // Without both a price and an amount the selling price is left as it is, but the cursor
        // still moves on.
        if (named && !recomputed && !s.field(kUnitPrice).isNull() && !s.field(kAmount).isNull())
          outcome = CalcSellingPrice(dm_.dishLibrary);
        // The next row's amount, or past the last row a new row's name.
        const int row = s.recNo();
        // The record number counted from 1 is also the next row counted from 0: on record 2 of 5
        // the result is row 2, the third ingredient. On record 5, or on a row being entered, a new
        // ingredient is asked for instead.
        if (s.state() != db::State::Insert && row < s.recordCount())
          return IngredientCell{row, kAmountColumn};
        return IngredientCell{0, kNameColumn, true};
      });
  if (next) return next.value();
  // Nothing more happens after an error of the engine.
  outcome = next.outcome();
  return std::nullopt;
}

Outcome DishLibraryModel::selectIngredient(int row) {
  return attempt([&] { selectRow(dm_.dishLibrary.ingredients, row); });
}

Result<bool> DishLibraryModel::moveIngredient(int rows) {
  return attempt([&] { return moveBy(dm_.dishLibrary.ingredients, rows); });
}

Outcome DishLibraryModel::checkIngredientNamed() const {
  const Result<bool> named = ingredientNamed();
  if (!named) return named.outcome();
  if (named.value()) return {};
  return Outcome::warningWithYes(QStringLiteral(" 请先录入食物名称！"));
}

Result<double> DishLibraryModel::currentAmount() const {
  db::Table& s = dm_.dishLibrary.ingredients;
  // An amount not entered yet reads as 0.
  return attempt([&] { return s.field(kAmount).isNull() ? 0.0 : s.field(kAmount).asFloat(); });
}

Outcome DishLibraryModel::setAmount(double grams) {
  changed();
  db::Table& s = dm_.dishLibrary.ingredients;
  return attempt([&] {
    db::TableFreeze frozen(s);
    // A row already in edit is kept as it is, so an amount set during an entry goes into that same
    // row. The value must be in place before the lookup, which works from the row's amount.
    if (!editing(s)) s.edit();
    s.setValue(kAmount, RoundDecimals(10, grams));
    return LookupIngredient(dm_);
  });
}

Outcome DishLibraryModel::deleteIngredient(bool ask) {
  return attempt([&] {
    const QString name = dm_.dishLibrary.ingredients.field(kIngredientName).asString();
    if (ask &&
        !deleteConfirmed(dm_.prompter(), name,
                         QStringLiteral("将要删除“") + name + QStringLiteral("”\n\n继续吗？")))
      return Outcome::cancelled();
    const Outcome deleted = DeleteIngredient(dm_.dishLibrary);
    changed();
    return deleted;
  });
}

// ---- cost and weight ------------------------------------------------------------------------

Result<bool> DishLibraryModel::marginDiffers(int margin) const {
  // Without a dish there is nothing to compare, so the margin counts as unchanged.
  db::Table& m = dm_.dishLibrary.dishes;
  if (!m.isOpen() || m.isEmpty()) return false;
  return attempt([&] { return m.field(kMargin).asInteger() != margin; });
}

Outcome DishLibraryModel::setMargin(int margin) {
  // Gross margin is the part of the price that is not cost: a cost of 6 at 40% means a price of
  // 10, and at 100% no price can satisfy it. The test runs before the row is edited, so a refused
  // margin changes nothing.
  if (margin >= 100) return Outcome::information(QStringLiteral("毛利率须小于100%，售价未改。"));
  db::Table& m = dm_.dishLibrary.dishes;
  return attempt([&] {
    m.edit();
    m.setValue(kMargin, margin);
    // The margin is posted before the price is worked out, so the calculation finds it stored in
    // the dish.
    m.post();
    const Outcome priced = CalcSellingPrice(dm_.dishLibrary);
    changed();
    return priced;
  });
}

// After a successful write the weight is read back, so the kept value is what a later start would
// read. A failed write leaves the old one in use.
bool DishLibraryModel::setReferenceWeight(double grams) {
  if (!WriteReferenceWeight(ctx_, grams)) return false;
  reloadReferenceWeight();
  return true;
}

void DishLibraryModel::reloadReferenceWeight() { referenceWeight_ = ReadReferenceWeight(ctx_); }

// ---- the whole library ------------------------------------------------------------------------

Result<std::optional<DishLibraryModel::RefreshRange>> DishLibraryModel::prepareRefresh() {
  db::Table& m = dm_.dishLibrary.dishes;
  if (!m.isOpen()) return std::optional<RefreshRange>();
  RefreshRange range;
  const Outcome unfiltered = attempt([&] {
    FlagGuard rewriting(dm_.flags.dishRewrite);
    m.checkBrowseMode();
    // The refresh covers the dishes of all categories, so the filter must be off before they are
    // counted. It is still off when this returns.
    m.setFiltered(false);
    range.count = m.recordCount();
  });
  if (!unfiltered) return unfiltered;
  const int start = dm_.dishLibrary.recalcResumeRecNo;
  // The resume point is a record number and the range starts from 0: resume point 8 of 20 dishes
  // gives start 7. A point below 1 or beyond the count, such as 25 of 20, starts from the
  // beginning.
  range.start = start < 1 || start > range.count ? 0 : start - 1;
  return std::optional<RefreshRange>(range);
}

Outcome DishLibraryModel::refreshAll(const std::function<void(int done, int count)>& progress,
                                     const std::function<void(int ingredients)>& step) {
  Outcome done = attempt([&] { return RefreshAllDishes(dm_, progress, step); });
  // Set whatever the result, because a run that stops partway may already have rewritten some
  // dishes.
  changed();
  if (done)
    done.notice(FailureKind::Information,
                QStringLiteral("全部数据刷新修正完毕。\n"
                               "若中途有“食物名称有误”等提示而修改过数据者，则需再次刷新。"));
  return done;
}

// ---- closing ------------------------------------------------------------------------------

Outcome DishLibraryModel::close() {
  // The state is read before the command, because a save on closing makes it clean and would hide
  // that there had been changes.
  const DishLibraryState before = files_.state;
  Outcome closed = attempt([&] { return files_.closeCommand(); });
  // A cancelled or failed close must leave the tables open for the window, and a library that was
  // clean has no new names to load. Choosing not to save counts as success, so the steps below
  // still run then.
  if (!closed || before == DishLibraryState::Clean) return closed;
  // The day window's week file is left as it is: the library has no part
  // in it, and the week's next save still goes into it without asking.
  closed.noticeOf(attempt([&] {
    files_.closeTables();
    dm_.printTables.printSelection.close();
    LoadDishNames(dm_.dishLibrary);
  }));
  return closed;
}

}  // namespace zelk
