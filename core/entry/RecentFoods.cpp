/*
 * Holds food names in memory, most recent first, backed by a table file, and orders other food
 * lists by such names. Opening fills the list, moveToFront changes only the memory, and store
 * replaces the table's rows with the list, so it has to run before close. OrderByRecentUse works
 * on plain lists and shares no state with the class.
 */
#include "core/entry/RecentFoods.h"

#include "core/basedata/Folders.h"
#include "core/datamodule/DayTableOps.h"
#include "core/entry/QuickEntryLists.h"
#include "core/routines/Attempt.h"
#include "platform/table/Table.h"

#include <QHash>

#include <algorithm>

#include <vector>

namespace zelk {
namespace {

const QString kRecentFile = QStringLiteral("Foodrank.dat");
const QString kNameField = QStringLiteral("SWName");

// The key under which names count as the same.
QString key(const QString& name) {
  // This is the same folding as in SameName, so names that moveToFront treats as one also share a
  // rank.
  QString k = name;
  for (QChar& c : k)
    if (c >= QLatin1Char('A') && c <= QLatin1Char('Z')) c = QChar(c.unicode() + 32);
  return k;
}

}  // namespace

void RecentFoods::open() {
  names_.clear();
  usable_ = false;
  const bool read = attempted([&] {
    if (!OpenTableFile(table_, folders::kSdbFile, kRecentFile, false)) return;
    const int field = table_.fieldIndex(kNameField);
    if (field < 0) return;
    table_.setFiltered(false);
    for (int row = 0; row < table_.recordCount(); ++row)
      names_ << table_.valueAt(row, field).toString();
    usable_ = true;
  });
  if (!read) usable_ = false;
}

void RecentFoods::close() {
  if (table_.isOpen()) table_.close();
  usable_ = false;
}

void RecentFoods::moveToFront(const QString& name) {
  // Going from the end keeps the indexes still to be visited right after each removal.
  for (qsizetype i = names_.size() - 1; i >= 0; --i)
    if (quicklists::SameName(names_[i], name)) names_.removeAt(i);
  names_.prepend(name);
}

void RecentFoods::store() {
  // After a failed open the names may be incomplete, and storing them would empty the table and
  // lose the rest.
  if (!usable_ || !table_.isOpen()) return;
  db::Table& t = table_;
  db::Batch batch(t);
  t.emptyTable();
  const int count = std::min<int>(kStored, int(names_.size()));
  for (int i = 0; i < count; ++i) {
    t.append();
    t.setValue(kNameField, names_[i]);
    t.post();
  }
  batch.commit();
}

QStringList OrderByRecentUse(const QStringList& foods, const QStringList& recent) {
  // Each recent name's rank; the first of two equal ones counts.
  QHash<QString, int> rank;
  for (int i = 0; i < recent.size(); ++i)
    rank.insert(key(recent[i]), std::min(rank.value(key(recent[i]), i), i));
  std::vector<std::pair<int, int>> ranked;  // (rank, position) of the foods in the recent list
  QStringList rest;
  for (int i = 0; i < foods.size(); ++i) {
    const auto it = rank.constFind(key(foods[i]));
    if (it == rank.constEnd())
      rest << foods[i];
    else
      ranked.emplace_back(*it, i);
  }
  // For foods A, B, C and recent names C, A the pairs are (1, 0) and (0, 2); sorted they give C,
  // A, and the unranked B follows.
  std::stable_sort(ranked.begin(), ranked.end());
  QStringList ordered;
  for (const auto& [r, position] : ranked) ordered << foods[position];
  return ordered + rest;
}

}  // namespace zelk
