/*
 * Looks foods up through an index of the composition table and carries a chosen one into the day,
 * the dish library's ingredients or the quick lists. Those three ways all rely on FindFood, which
 * copies the code, name and categories out, so the writing steps no longer depend on the index.
 * For the day, the food goes through the data module's candidate entry, with its quick-list hook
 * swapped for the length of the call. For a dish, the fields are set directly on the ingredient
 * row.
 */
#include "core/entry/FoodPicks.h"

#include "core/context/AppContext.h"
#include "core/datamodule/DataModule.h"
#include "core/datamodule/DayTableOps.h"
#include "core/dishes/DishEditing.h"
#include "core/entry/QuickEntryLists.h"
#include "core/foodentry/FoodLookup.h"
#include "core/routines/Attempt.h"
#include "core/tables/DayFields.h"
#include "platform/table/Editing.h"
#include "platform/table/Table.h"

#include <utility>

namespace zelk {
namespace {

using namespace dayfields;

// Listed fields of the index: 编号, 食物名称, 类别1, 类别2, 类别3.
constexpr int kListedCode = 0;
constexpr int kListedCategory1 = 2;
constexpr int kListedCategory2 = 3;
constexpr int kListedCategory3 = 4;

// Updates the index on each call, so the row numbers a caller takes from it belong to the table as
// it is now. A closed table gives null, which the callers turn into an empty result.
FoodTableIndex* indexOf(FoodTables& foods) {
  if (!foods.composition.isOpen()) return nullptr;
  foods.compositionIndex.update(foods.composition);
  return &foods.compositionIndex;
}

// dm.addCandidateToQuickLists for one entry.
class QuickListsDuring {
 public:
  // The former hook is kept until the destructor puts it back. That also happens when the entry
  // throws, so a failed entry cannot leave its replacement behind for the next one.
  QuickListsDuring(DataModule& dm, std::function<void()> instead)
      : dm_(dm), saved_(std::exchange(dm.addCandidateToQuickLists, std::move(instead))) {}
  ~QuickListsDuring() { dm_.addCandidateToQuickLists = std::move(saved_); }
  QuickListsDuring(const QuickListsDuring&) = delete;
  QuickListsDuring& operator=(const QuickListsDuring&) = delete;

 private:
  DataModule& dm_;
  std::function<void()> saved_;
};

}  // namespace

Result<QStringList> FoodsOfCategory(FoodTables& foods, int level, const QString& category) {
  return attempt([&] {
    QStringList names;
    FoodTableIndex* index = indexOf(foods);
    if (!index || (level != 0 && level != 1)) return names;
    const int field = level == 0 ? kListedCategory1 : kListedCategory2;
    if (!index->hasListed(field)) return names;
    // The comparison is exact, so an empty category picks the foods whose category cell is empty.
    for (int row = 0; row < index->count(); ++row)
      if (index->listed(row)[size_t(field)].toString() == category) names << index->name(row);
    return names;
  });
}

Result<QStringList> FoodsContaining(FoodTables& foods, const QString& text) {
  return attempt([&] {
    QStringList names;
    FoodTableIndex* index = indexOf(foods);
    if (!index || text.isEmpty()) return names;
    for (int row : index->rowsContaining(text)) names << index->name(row);
    return names;
  });
}

std::optional<PickedFood> FindFood(FoodTables& foods, const QString& name) {
  FoodTableIndex* index = indexOf(foods);
  if (!index || name.isEmpty()) return std::nullopt;
  const int row = index->firstNamed(name);
  if (row < 0) return std::nullopt;
  const auto& listed = index->listed(row);
  // The code stays a QVariant so that it is passed on with the type the index holds, while an
  // empty category cell becomes an empty string.
  return PickedFood{listed[kListedCode], index->name(row), listed[kListedCategory1].toString(),
                    listed[kListedCategory2].toString(), listed[kListedCategory3].toString()};
}

Result<std::optional<PickedFood>> LookUpFood(FoodTables& foods, const QString& name) {
  return attempt([&] { return FindFood(foods, name); });
}

Result<bool> EnterFoodIntoDay(DataModule& dm, const QString& name, QuickListUpdate update) {
  AppContext& ctx = dm.context();
  db::Table& foods = dm.day.foods;
  if (ctx.onSummaryTab() || !foods.isOpen()) return false;
  const std::optional<PickedFood> food = FindFood(dm.foods, name);
  if (!food) return false;
  if (!ResetQueryList(dm.foods)) return false;
  db::Table& cx = dm.foods.candidates;
  cx.append();
  cx.setValue(kCode, food->code);
  cx.setValue(kName, food->name);
  cx.setValue(kCategory1, food->category1);
  cx.setValue(kCategory2, food->category2);
  cx.setValue(kCategory3, food->category3);
  cx.post();

  // The row to fill: a row being entered keeps its place; otherwise the
  // view's last row when it has no food yet, else a new one.
  if (editing(foods) && !foods.field(kName).asString().isEmpty()) foods.post();
  // Say row 3 of 5 was being edited and has a name: it has just been posted, the cursor goes to
  // row 5, and a sixth row is added unless row 5 has no name. A row being edited without a name
  // skips this block and is filled where it stands.
  if (!editing(foods)) {
    if (!foods.isEmpty()) foods.last();
    if (foods.isEmpty() || !foods.field(kName).asString().isEmpty())
      foods.append();
    else
      foods.edit();
  }

  // Declared outside the block below because the GroupRule function writes to it by reference; the
  // old hook is back in place before the notices are returned.
  Outcome notices;
  std::function<void()> lists;
  switch (update) {
    case QuickListUpdate::EveryGroup: lists = dm.addCandidateToQuickLists; break;
    case QuickListUpdate::GroupRule:
      lists = [&notices, app = dm.context().appFolder(), f = *food] {
        notices.noticeOf(
            quicklists::UpdateQuickEntryList(app, f.name, f.category1, f.category2, false)
                .outcome());
      };
      break;
    case QuickListUpdate::None: break;
  }
  {
    QuickListsDuring during(dm, std::move(lists));
    // As the typed entry's EnterCandidate, with its engine errors let through
    // to the caller as the rest of this entry's.
    dm.flags.resultsSwitch = 0;
    dm.addCandidate(0);
  }
  return Result<bool>(true, notices);
}

Outcome PutFoodIntoIngredient(DataModule& dm, const QString& name, bool replace) {
  db::Table& s = dm.dishLibrary.ingredients;
  db::Table& m = dm.dishLibrary.dishes;
  if (name.isEmpty()) return {};
  if (!s.isOpen()) return Outcome::cancelled();
  // A dish still without its name would get an ingredient of no dish.
  if (Outcome named = CheckDishTakesIngredients(dm.dishLibrary); !named) return named;
  const std::optional<PickedFood> food = FindFood(dm.foods, name);
  if (!food) return Outcome::warning(kFoodNotLocated);
  const auto unnamed = [&s] { return s.field(kIngredientName).asString().isEmpty(); };
  // Replacing needs a current row. In an empty table with nothing being entered there is none, so
  // the food falls through to the last branch and gets a new row.
  if (replace && (editing(s) || !s.isEmpty())) {
    if (!editing(s)) s.edit();
  } else if (editing(s) && unnamed()) {
    // the empty row the library gave for the pick
  } else {
    if (editing(s)) s.post();
    // With a single record, first() makes it the current one so that unnamed() looks at it. One
    // unnamed record is filled; one named record, several records or an empty table lead to
    // append.
    if (s.recordCount() == 1) s.first();
    if (s.recordCount() == 1 && unnamed())
      s.edit();
    else
      s.append();
  }
  s.setValue(kCode, food->code);
  s.setValue(kIngredientName, food->name);
  s.setValue(kCategory3, food->category3);
  s.setValue(kLink, m.value(kLink));
  s.setValue(kCategory, m.value(kCategory));
  // A row with an amount holds the values of its food: a new food means new
  // values, whatever else the row holds.
  if (!s.field(kAmount).isNull()) return LookupIngredient(dm);
  s.post();
  return {};
}

Outcome AddFoodToQuickLists(const QString& appFolder, FoodTables& foods, const QString& name) {
  const std::optional<PickedFood> food = FindFood(foods, name);
  // A name that is not in the table ends here with an empty outcome and no message.
  if (!food) return {};
  return quicklists::UpdateQuickEntryList(appFolder, food->name, food->category1, food->category2,
                                          true)
      .outcome();
}

}  // namespace zelk
