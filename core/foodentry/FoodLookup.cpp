#include "core/foodentry/FoodLookup.h"

#include "core/context/AppContext.h"
#include "core/calc/FoodRowCalc.h"
#include "core/datamodule/DayTableOps.h"
#include "core/datamodule/DataModule.h"
#include "core/foodentry/FoodEntryChecks.h"
#include "core/foodentry/PinyinInitials.h"
#include "platform/table/Table.h"
#include "platform/table/TableFreeze.h"

#include <array>
#include <vector>

namespace zelk {
namespace {

using Action = FoodLookupResult::Action;

const QString kFoodCode = QStringLiteral("编号");
const QString kFoodName = QStringLiteral("食物名称");
const QString kCategory1 = QStringLiteral("类别1");
const QString kCategory2 = QStringLiteral("类别2");
const QString kCategory3 = QStringLiteral("类别3");

using db::TableFreeze;

// The fields a candidate copies, in the food table and in the list.
constexpr int kCopied = 5;
const std::array<QString, kCopied>& foodFields() {
  static const std::array<QString, kCopied> f{kFoodCode, kFoodName, kCategory1, kCategory2,
                                              kCategory3};
  return f;
}
const std::array<QString, kCopied>& candidateFields() {
  static const std::array<QString, kCopied> f{QStringLiteral("BH"), QStringLiteral("Name"),
                                              kCategory1, kCategory2, kCategory3};
  return f;
}

// The food table read once per search, unfiltered and in table order.
class FoodRows {
 public:
  explicit FoodRows(db::Table& foods) : foods_(foods) {
    foods_.setFiltered(false);
    for (int k = 0; k < kCopied; ++k) columns_[size_t(k)] = foods_.fieldIndex(foodFields()[size_t(k)]);
    const int nameColumn = columns_[1];
    names_.reserve(size_t(foods_.recordCount()));
    for (int row = 0; row < foods_.recordCount(); ++row)
      names_.push_back(nameColumn < 0 ? QString() : foods_.valueAt(row, nameColumn).toString());
  }

  int count() const { return int(names_.size()); }
  const QString& name(int row) const { return names_[size_t(row)]; }

  // Appends the food of that row to the candidate list.
  void append(int row, db::Table& candidates) {
    candidates.append();
    for (int k = 0; k < kCopied; ++k) {
      const int column = columns_[size_t(k)];
      if (column >= 0) candidates.setValue(candidateFields()[size_t(k)], foods_.valueAt(row, column));
    }
    candidates.post();
  }

 private:
  db::Table& foods_;
  std::array<int, kCopied> columns_{};
  std::vector<QString> names_;
};

// Whole characters only: a text never matches a byte run that straddles
// two characters of a name, as a search over the GBK bytes would.
bool containsPart(const QString& name, const QString& part) {
  return !part.isEmpty() && name.contains(part);
}

int appendContaining(FoodRows& rows, db::Table& candidates, const QString& part) {
  int added = 0;
  for (int row = 0; row < rows.count(); ++row) {
    if (!containsPart(rows.name(row), part)) continue;
    rows.append(row, candidates);
    ++added;
  }
  return added;
}

bool usable(const db::Table& t) { return t.isOpen(); }

}  // namespace

FoodLookupResult LookupTypedFood(DataModule& dm, const QString& typed) {
  if (!CanEnterFood(dm) || typed.isEmpty()) return {};
  // Without a fresh list no stale candidate may be entered.
  if (!ResetQueryList(dm)) return {};
  const QStringList names = MatchPinyinInitials(dm.foodNames, typed);
  if (names.isEmpty()) return SearchFoodTable(dm, typed, 0);
  if (names.size() == 1) {
    FoodLookupResult result = SearchFoodTable(dm, names.front(), 0);
    result.fromInitials = true;
    return result;
  }

  FoodLookupResult result;
  result.candidates = FillFoodCandidates(dm, names);
  DataModuleFlags& flags = dm.flags;
  flags.pickListTarget = 0;
  flags.dishRewrite = 0;
  result.action = Action::ShowPickList;
  result.target = 0;
  return result;
}

FoodLookupResult SearchFoodTable(DataModule& dm, const QString& text, int target) {
  dm.flags.pickListTarget = target;
  FoodLookupResult result;
  result.target = target;
  db::Table& foods = dm.DBTable_SWCF;
  db::Table& candidates = dm.DBTable_CX;
  if (usable(foods) && usable(candidates)) {
    TableFreeze frozenFoods(foods);
    TableFreeze frozenCandidates(candidates);
    FoodRows rows(foods);
    result.candidates = appendContaining(rows, candidates, text);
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

int FillFoodCandidates(DataModule& dm, const QStringList& names) {
  db::Table& foods = dm.DBTable_SWCF;
  db::Table& candidates = dm.DBTable_CX;
  if (!usable(foods) || !usable(candidates)) return 0;
  TableFreeze frozenFoods(foods);
  TableFreeze frozenCandidates(candidates);
  FoodRows rows(foods);
  int added = 0;
  for (const QString& name : names) added += appendContaining(rows, candidates, name);
  return added;
}

void EnterCandidate(DataModule& dm, int target) {
  dm.flags.resultsSwitch = 0;
  dm.addCandidate(target);
}

bool LocateFood(DataModule& dm, const QString& name) {
  if (!dm.DBTable_SWCF.isOpen()) return false;
  return calc::locateFood(dm.DBTable_SWCF, name);
}

}  // namespace zelk
