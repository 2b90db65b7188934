#include "core/foodentry/FoodLookup.h"

#include "core/context/AppContext.h"
#include "core/calc/FoodRowCalc.h"
#include "core/datamodule/DayTableOps.h"
#include "core/datamodule/DataModule.h"
#include "core/foodentry/FoodEntryChecks.h"
#include "core/datamodule/FoodTableIndex.h"
#include "core/foodentry/PinyinInitials.h"
#include "core/routines/Attempt.h"
#include "core/tables/DayFields.h"
#include "platform/table/Table.h"
#include "platform/table/TableFreeze.h"

#include <array>
#include <vector>

namespace zelk {
namespace {

using Action = FoodLookupResult::Action;

using dayfields::kCategory1;
using dayfields::kCategory2;
using dayfields::kCategory3;

using db::TableFreeze;

// The fields a candidate copies into the list, in the order of the food
// table's FoodTableIndex::listedFields.
const std::array<QString, FoodTableIndex::kListed>& candidateFields() {
  static const std::array<QString, FoodTableIndex::kListed> f{QStringLiteral("BH"), QStringLiteral("Name"),
                                                              kCategory1, kCategory2, kCategory3};
  return f;
}

// The food table searched as it is now, unfiltered and in table order,
// through the food group's index of it; the candidates are written in one
// batch.
class FoodRows {
 public:
  FoodRows(FoodTables& foods, db::Table& candidates)
      : index_(foods.compositionIndex), candidates_(candidates), batch_(candidates) {
    foods.composition.setFiltered(false);
    index_.update(foods.composition);
    // The list's fields by position, found once for all the candidates.
    for (int k = 0; k < FoodTableIndex::kListed; ++k)
      targets_[size_t(k)] = index_.hasListed(k) ? candidates_.fieldIndex(candidateFields()[size_t(k)]) : kNotListed;
  }

  // Appends every food whose name contains the part; gives their number.
  int appendContaining(const QString& part) {
    const std::vector<int> rows = index_.rowsContaining(part);
    for (int row : rows) append(row);
    return int(rows.size());
  }

  void commit() { batch_.commit(); }

 private:
  void append(int row) {
    candidates_.append();
    const auto& values = index_.listed(row);
    for (int k = 0; k < FoodTableIndex::kListed; ++k) {
      const int target = targets_[size_t(k)];
      if (target >= 0)
        candidates_.field(target).setValue(values[size_t(k)]);
      else if (target != kNotListed)  // a list without the field: refused by name, as ever
        candidates_.setValue(candidateFields()[size_t(k)], values[size_t(k)]);
    }
    candidates_.post();
  }

  static constexpr int kNotListed = -2;
  FoodTableIndex& index_;
  std::array<int, FoodTableIndex::kListed> targets_{};
  db::Table& candidates_;
  db::Batch batch_;
};

bool usable(const db::Table& t) { return t.isOpen(); }


FoodLookupResult lookUpTypedFood(DataModule& dm, const QString& typed) {
  const Result<bool> may = CanEnterFood(dm);
  if (!may) {
    FoodLookupResult failed;
    failed.outcome = may.outcome();
    return failed;
  }
  if (!may.value() || typed.isEmpty()) return {};
  // Without a fresh list no stale candidate may be entered.
  if (!ResetQueryList(dm.foods)) return {};
  const QStringList names = MatchPinyinInitials(dm.foods.names, typed);
  if (names.isEmpty()) return SearchFoodTable(dm.foods, dm.flags, typed, 0);
  if (names.size() == 1) {
    FoodLookupResult result = SearchFoodTable(dm.foods, dm.flags, names.front(), 0);
    result.fromInitials = true;
    return result;
  }

  FoodLookupResult result;
  result.candidates = FillFoodCandidates(dm.foods, names);
  DataModuleFlags& flags = dm.flags;
  flags.pickListTarget = 0;
  flags.dishRewrite = 0;
  result.action = Action::ShowPickList;
  result.target = 0;
  return result;
}

}  // namespace

FoodLookupResult LookupTypedFood(DataModule& dm, const QString& typed) {
  Result<FoodLookupResult> looked = attempt([&] { return lookUpTypedFood(dm, typed); });
  if (looked) return std::move(looked).value();
  // The engine's error stops the lookup: it is all the window has to show.
  FoodLookupResult failed;
  failed.outcome = looked.outcome();
  return failed;
}

FoodLookupResult SearchFoodTable(FoodTables& group, DataModuleFlags& flags, const QString& text,
                                 int target) {
  flags.pickListTarget = target;
  FoodLookupResult result;
  result.target = target;
  db::Table& foods = group.composition;
  db::Table& candidates = group.candidates;
  if (usable(foods) && usable(candidates)) {
    TableFreeze frozenFoods(foods);
    TableFreeze frozenCandidates(candidates);
    FoodRows rows(group, candidates);
    result.candidates = rows.appendContaining(text);
    rows.commit();
  }
  if (result.candidates == 1) {
    result.action = Action::EnterFood;
  } else if (result.candidates > 1) {
    result.action = Action::ShowPickList;
  } else {
    result.action = Action::ShowMessage;
    result.message = kNoSuchFood;
  }
  return result;
}

int FillFoodCandidates(FoodTables& group, const QStringList& names) {
  db::Table& foods = group.composition;
  db::Table& candidates = group.candidates;
  if (!usable(foods) || !usable(candidates)) return 0;
  TableFreeze frozenFoods(foods);
  TableFreeze frozenCandidates(candidates);
  FoodRows rows(group, candidates);
  int added = 0;
  for (const QString& name : names) added += rows.appendContaining(name);
  rows.commit();
  return added;
}

Outcome EnterCandidate(DataModule& dm, int target) {
  dm.flags.resultsSwitch = 0;
  return attempt([&] { dm.addCandidate(target); });
}

bool LocateFood(FoodTables& foods, const QString& name) {
  if (!foods.composition.isOpen()) return false;
  return calc::locateFood(foods.composition, name);
}

}  // namespace zelk
