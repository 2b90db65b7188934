#pragma once
// The eight quick-entry lists SdbFile\QLr1.txt .. QLr8.txt (GBK, one food name
// a line) and the food groups that decide which lists a food belongs to.
#include <QString>

namespace db {
class Table;
}

namespace zelk {

// Lists 1..8 whose group holds a food of that main and sub category.
bool QuickListHolds(int list, const QString& category1, const QString& category2);

// Appends the candidate table's current food to every list of its groups
// that does not hold the name yet (names compared regardless of letter
// case). Nothing is shown; a list that cannot be read or written is skipped.
void AddCandidateToQuickLists(const QString& appFolder, db::Table& candidates);

}  // namespace zelk
