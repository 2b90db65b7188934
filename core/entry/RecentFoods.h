#pragma once
// The recently picked foods of the food pickers: the table
// SdbFile\Foodrank.dat (one SWName a row, the most recent first, at most
// 101 rows, rewritten whole after every pick) and the list a picker keeps
// while it is open, which may grow past what is stored.
#include "platform/table/Table.h"

#include <QString>
#include <QStringList>

namespace zelk {

class RecentFoods {
 public:
  static constexpr int kStored = 101;

  // The table opens under the run's session, in its application folder.
  explicit RecentFoods(db::Session& session) : table_(QStringLiteral("DBTable_SWRank"), &session) {}

  // Opens its own table on SdbFile\Foodrank.dat and reads it whole, so
  // that several pickers open at once keep their tables; a table that is
  // missing or does not open leaves the list empty and makes store() write
  // nothing. Nothing is reported.
  void open();
  // Closes the table (the list stays).
  void close();

  const QStringList& names() const { return names_; }
  // The name first, held once.
  void moveToFront(const QString& name);
  // Empties the table and writes the first kStored names.
  void store();

 private:
  db::Table table_;
  bool usable_ = false;
  QStringList names_;
};

// The foods in the order a picker shows them: those among the recent names
// first, the most recent first, then the others in their order. Names are
// compared as the quick lists compare them.
QStringList OrderByRecentUse(const QStringList& foods, const QStringList& recent);

}  // namespace zelk
