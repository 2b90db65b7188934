/*
 * Browses the dish library through a name index and a master table, and copies the chosen dish
 * into the current meal, unscaled or scaled to a set total. The public calls run the private steps
 * inside attempt(), which turns table engine errors into outcomes. The index fills the list and
 * gives the shown total, the master gives the nutrients; the steps refilter these shared tables,
 * so the last one decides which rows they show. open() has to come first, since a closed index
 * gives no names and a total of 0. The chosen category is kept in the application context, not
 * here.
 */
#include "core/dishentry/FinishedDishes.h"

#include "core/context/AppContext.h"
#include "core/context/FlagGuard.h"
#include "core/datamodule/DataModule.h"
#include "core/datamodule/DataModuleSupport.h"
#include "core/datamodule/DayTableOps.h"
#include "core/dishes/CategoryFile.h"
#include "core/dishes/DishLibraryFiles.h"
#include "core/foodentry/FoodEntryChecks.h"
#include "core/routines/Attempt.h"
#include "core/routines/UnitsAndText.h"
#include "core/settings/Settings.h"
#include "core/tables/Nutrients.h"

namespace zelk {

using namespace zelk::dm;

namespace {

// Ends in a backslash because CategoryFilePath joins folder and file name as plain text:
// CYLib\CyButton.lbs.
const QString kStoredFolder = QStringLiteral("CYLib\\");
const QString kSection = QStringLiteral("CYBase");
const QString kSetTotalKey = QStringLiteral("CYZL");
const QString kBasisKey = QStringLiteral("XZZL");

int storedSetTotal(const AppContext& ctx) { return ReadOptionInt(ctx, kSection, kSetTotalKey, 100); }

}  // namespace

// The four flags are given by position, in the order of the struct's fields, so a field added or
// moved there shifts their meaning here. The value is static because FinishedDishes keeps a
// reference to it, not a copy.
const FinishedDishPolicy& FinishedDishPolicy::embedded() {
  static const FinishedDishPolicy p{
      true, true, true, true,
      QStringLiteral(".lbs 文件丢失.[Error 010]"),
      QStringLiteral("请输入食物名称或其关键字"),
      QStringLiteral(" 没有此菜肴"),
      QStringLiteral("此菜肴总量为零，数据异常不能录入。\r请点击[编辑]按钮，进入菜肴库编辑此菜肴，可修正菜肴总量。"),
  };
  return p;
}

// With the four flags off, the entry check is skipped, a press looks its caption up in the file
// again, a search leaves the pressed button down and a pending rename survives opening.
const FinishedDishPolicy& FinishedDishPolicy::modal() {
  static const FinishedDishPolicy p{
      false, false, false, false,
      QStringLiteral(".lbs 文件丢失.[Error 011]"),
      QStringLiteral("请输入要查找的食物名"),
      QStringLiteral("没有这种菜肴"),
      QStringLiteral("此菜肴总量为零，数据异常不能录入。\r请点击[编辑]按钮，进入菜肴库编辑此菜肴，修正菜肴总量后再录入。"),
  };
  return p;
}

// For the meal 午餐 this gives 在午餐中已有相同的菜肴名称，不能重复录入。
QString DuplicateInMealMessage(const QString& meal) {
  return QStringLiteral("在") + meal + QStringLiteral("中已有相同的菜肴名称，不能重复录入。");
}

FinishedDishes::FinishedDishes(DataModule& dm, const FinishedDishPolicy& policy)
    : dm_(dm), policy_(policy), files_(std::make_unique<DishLibraryFiles>(dm.context(), dm)) {}

// Defined here, where DishLibraryFiles is a complete type: the unique_ptr member could not delete
// it from the header's forward declaration.
FinishedDishes::~FinishedDishes() { close(); }

int FinishedDishes::category() const {
  const int c = dm_.context().dishCategory;
  return c < 0 ? kAllCategories : c;
}

// No pressed button reads 全部; that is also the case after a search that releases the buttons, or
// at opening for a category that has no captioned button.
QString FinishedDishes::categoryCaption() const {
  if (pressed_ < 0) return QStringLiteral("全部");
  return buttons_[size_t(pressed_)].caption;
}

Outcome FinishedDishes::open() {
  return attempt([&] { return openTables(); });
}

Outcome FinishedDishes::openTables() {
  AppContext& ctx = dm_.context();
  Outcome messages;
  if (policy_.forgetRenameOnOpen) dm_.clearPendingDishRename();
  if (ctx.dishCategory < 0) ctx.dishCategory = kAllCategories;
  setTotal_ = storedSetTotal(dm_.context());
  files_->dishCategory = kAllCategories;
  messages.noticeOf(files_->CopyDishLibraryToWorking());
  OpenDishNameIndex(dm_.foods);
  // From here on close() has work to do, so the tables are still closed by the destructor when a
  // later step throws.
  open_ = true;
  loadButtons(messages);

  // Has to run before showDishRows, which narrows the same index to a single name: by then the
  // list is already copied into names_.
  fillCategory(category());
  showDishRows(names_.isEmpty() ? QString() : names_.front());
  pressed_ = -1;
  // Matched by category and not by position, since the buttons have no gaps: with captions in
  // sections 0 and 2, category 2 is button 1.
  if (category() != kAllCategories)
    for (int i = 0; i < 16; ++i)
      if (!buttons_[size_t(i)].caption.isEmpty() && buttons_[size_t(i)].category == category()) {
        pressed_ = i;
        break;
      }
  // 1 stands for the actual total; setActualBasis writes 2 for the set total, and a value other
  // than 1 is read as that.
  actualBasis_ = ReadOptionInt(dm_.context(), kSection, kBasisKey, 1) == 1;
  return messages;
}

// The flag makes a second call do nothing, so the destructor may follow an explicit close.
void FinishedDishes::close() {
  if (!open_) return;
  open_ = false;
  dm_.foods.userDishNames.close();
  dm_.dishLibrary.dishes.close();
  dm_.dishLibrary.ingredients.close();
  dm_.dishLibrary.texts.close();
}

// The captions and the categories they select come from one file, the
// stored library's: a caption never selects the category of another file.
void FinishedDishes::loadButtons(Outcome& messages) {
  // A button shows only with a category: an empty one would look pressable.
  for (Button& b : buttons_) b = Button{};
  const auto captions =
      ReadCategoryCaptions(CategoryFilePath(dm_.context().appFolder(), kStoredFolder));
  if (!captions) {
    messages.notice(FailureKind::Information, policy_.missingCategoryFile);
    return;
  }
  // Captioned sections move up to the front but keep their section as category: captions in
  // sections 0, 3 and 5 become buttons 0, 1 and 2 with categories 0, 3 and 5.
  int next = 0;
  for (int section = 0; section < 16; ++section) {
    const QString& caption = (*captions)[size_t(section)];
    if (caption.isEmpty()) continue;
    Button& b = buttons_[size_t(next++)];
    b.caption = caption;
    b.category = section;
    b.visible = true;
  }
}

// A number outside 0 to 15 means all dishes, kAllCategories (16) among them.
Outcome FinishedDishes::pressButton(int button) {
  if (button < 0 || button >= 16) return pressAll();
  return attempt([&] { pressCategory(button); });
}

Outcome FinishedDishes::pressAll() {
  return attempt([&] {
    dm_.context().dishCategory = kAllCategories;
    pressed_ = -1;
    fillCategory(kAllCategories);
    showDishRows(names_.isEmpty() ? QString() : names_.front());
  });
}

void FinishedDishes::pressCategory(int button) {
  const Button& b = buttons_[size_t(button)];
  if (b.caption.isEmpty()) return;
  int category = b.category;
  // Without fixed categories the caption is looked up in the file as it is now; a missing file or
  // an unknown caption falls back to the category remembered at load.
  if (!policy_.fixedButtonCategories) {
    const Result<int> found =
        FindCategoryNumber(dm_.context().appFolder(), kStoredFolder, b.caption);
    category = found && found.value() >= 0 ? found.value() : b.category;
  }
  dm_.context().dishCategory = category;
  pressed_ = button;
  fillCategory(category);
  showDishRows(names_.isEmpty() ? QString() : names_.front());
}

void FinishedDishes::fillCategory(int category) {
  names_.clear();
  db::Table& index = dm_.foods.userDishNames;
  db::Table& master = dm_.dishLibrary.dishes;
  const db::Filter filter = category == kAllCategories
                                ? db::Filter::all()
                                : db::Filter::equals(kCategory, QString::number(category));
  if (master.isOpen()) {
    FlagGuard quiet(dm_.flags.dishRewrite);
    master.applyFilter(filter);
  }
  if (!index.isOpen()) return;
  index.applyFilter(filter);
  const int nameColumn = index.fieldIndex(kName);
  for (int row = 0; row < index.recordCount(); ++row) {
    const QString name = index.valueAt(row, nameColumn).toString();
    if (!name.isEmpty()) names_ << name;
  }
}

Outcome FinishedDishes::search(const QString& text) {
  return attempt([&] { return searchNames(text); });
}

Outcome FinishedDishes::searchNames(const QString& text) {
  if (text.isEmpty()) return Outcome::warning(policy_.emptySearch);
  if (policy_.releaseButtonsOnSearch) pressed_ = -1;
  names_.clear();
  db::Table& index = dm_.foods.userDishNames;
  if (index.isOpen()) {
    // Drops the category filter, or the single-name filter left by the shown dish, so the whole
    // index is searched. The category in the context stays as it was.
    index.setFiltered(false);
    const int nameColumn = index.fieldIndex(kName);
    for (int row = 0; row < index.recordCount(); ++row) {
      const QString name = index.valueAt(row, nameColumn).toString();
      if (!name.isEmpty() && name.contains(text)) names_ << name;
    }
  }
  if (names_.isEmpty()) return Outcome::information(policy_.noHit);
  return {};
}

Outcome FinishedDishes::showDish(const QString& name) {
  return attempt([&] { showDishRows(name); });
}

// An empty name clears the shown values and leaves both filters alone. A dish missing from the
// index, or one with a null total, leaves shownTotal_ at 0, which enterDishRows refuses.
void FinishedDishes::showDishRows(const QString& name) {
  shownTotal_ = 0.0;
  nutrients_ = Nutrients{};
  db::Table& index = dm_.foods.userDishNames;
  db::Table& master = dm_.dishLibrary.dishes;
  if (!name.isEmpty()) {
    if (index.isOpen()) {
      index.applyFilter(db::Filter::equals(kName, name));
      if (!index.isEmpty()) {
        index.first();
        db::Field total = index.field(kTotal);
        if (!total.isNull()) shownTotal_ = total.asFloat();
      }
    }
    if (master.isOpen()) {
      FlagGuard quiet(dm_.flags.dishRewrite);
      master.applyFilter(db::Filter::equals(kName, name));
      if (!master.isEmpty()) master.first();
    }
    computeNutrients();
  }
  // Showing the same dish again keeps a total given through setSetTotal; another dish starts from
  // the stored one.
  if (name != shownName_) setTotal_ = storedSetTotal(dm_.context());
  shownName_ = name;
}

// Scales to the stored set total, not to setTotal_, so a changed set total does not alter these
// figures. A value of 30 in a dish of 250 with a stored set total of 100 scales to 30 * 100 / 250
// = 12.
void FinishedDishes::computeNutrients() {
  db::Table& master = dm_.dishLibrary.dishes;
  if (!master.isOpen() || master.isEmpty()) return;
  const double total = master.field(kTotal).asFloat();
  const int reference = storedSetTotal(dm_.context());
  // Written as a negation so that a NaN total counts as no total too.
  nutrients_.withoutTotal = !(total > 0.0);
  for (int i = 0; i < 4; ++i) {
    db::Field v = master.field(nutrients::dayField(i + 1));
    if (v.isNull()) continue;
    nutrients_.dish[size_t(i)] = v.asFloat();
    if (!(total > 0.0)) {
      nutrients_.perSetTotal[size_t(i)] = 0.0;
      continue;
    }
    const double scaled = v.asFloat() * reference / total;
    nutrients_.perSetTotal[size_t(i)] = RoundDecimals(i == 0 ? 1 : 10, scaled);
  }
}

void FinishedDishes::setActualBasis(bool actual) {
  actualBasis_ = actual;
  WriteOptionInt(dm_.context(), kSection, kBasisKey, actual ? 1 : 2);
}

// An engine error becomes an Entry with entered and ended false and checked still true, so it
// reads neither as a finished entry nor as a refused entry check.
FinishedDishes::Entry FinishedDishes::enterDish(const QString& name, ProgressView* bar) {
  Result<Entry> done = attempt([&] { return enterDishRows(name, bar); });
  if (done) return std::move(done).value();
  Entry failed;
  failed.outcome = done.outcome();
  return failed;
}

FinishedDishes::Entry FinishedDishes::enterDishRows(const QString& name, ProgressView* bar) {
  Entry entry;
  AppContext& ctx = dm_.context();
  if (policy_.checkBeforeEntry) {
    const Result<bool> may = CanEnterFood(dm_);
    if (!may || !may.value()) {
      entry.checked = false;
      entry.outcome = may.outcome();
      return entry;
    }
  }
  if (name.isEmpty()) return entry;
  // This may put setTotal_ back to the stored value, so a set total has to be given after its dish
  // was shown.
  if (name != shownName_) showDishRows(name);
  // Scaling by a total of 0 would put inf or NaN into the day.
  if (!(shownTotal_ > 0.0)) {
    entry.outcome = Outcome::warningWithYes(policy_.zeroTotal);
    return entry;
  }
  // Matters for the set-total basis alone, where a total below 1 would make the factor 0 or
  // negative.
  if (!actualBasis_ && setTotal_ < 1) {
    entry.outcome = Outcome::warning(kSetTotalRefused);
    return entry;
  }
  int counter = 0;
  if (CountDishesNamed(dm_.day, name, counter)) {
    entry.outcome = Outcome::warningWithYes(ctx.meal == dayfields::kWholeDay ? kDuplicateInWholeDay
                                                                             : DuplicateInMealMessage(ctx.meal));
    entry.ended = true;
    return entry;
  }
  OpenStoredDishLibrary(dm_.dishLibrary);
  // A set total of 150 for a dish of 300 gives 0.5. The division needs the check above that
  // shownTotal_ is over 0.
  const double factor = actualBasis_ ? 1.0 : setTotal_ / shownTotal_;
  entry.outcome = AddLibraryDishToMeal(dm_, name, QStringLiteral("2"), bar, factor);
  dm_.flags.bulkRecompute = 0;
  entry.entered = entry.outcome.ok();
  // Set whatever the outcome, while entered follows it.
  entry.ended = true;
  return entry;
}

}  // namespace zelk
