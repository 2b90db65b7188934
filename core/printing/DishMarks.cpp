#include "core/printing/DishMarks.h"

#include "core/datamodule/DataModuleFlags.h"
#include "core/datamodule/DishLibraryTables.h"
#include "core/routines/Attempt.h"
#include "core/tables/DayFields.h"
#include "platform/table/Editing.h"
#include "platform/table/Table.h"

namespace zelk::printing {

namespace {

using dayfields::kName;
using dayfields::kCategory;
const QString kMark = QStringLiteral("PrintBJ");

// The whole dish table read through a table of its own: the library
// window's table keeps its filter and cursor.
template <typename Visit>
void eachDish(DishLibraryTables& lib, Visit visit) {
  db::Table& like = lib.dishes;
  if (!like.isOpen()) return;
  db::Table t(QString(), like.session());
  t.bind(like.databaseName(), like.tableName());
  t.open();
  const int name = t.fieldIndex(kName);
  const int category = t.fieldIndex(kCategory);
  const int mark = t.fieldIndex(kMark);
  for (int r = 0; r < t.recordCount(); ++r) {
    const QString n = name < 0 ? QString() : t.valueAt(r, name).toString();
    const QString c = category < 0 ? QString() : t.valueAt(r, category).toString();
    const bool marked = mark >= 0 && t.valueAt(r, mark).toString() == kPrintMark;
    visit(n, c, marked);
  }
}

// A walk over every row of the data module's dish table: its observers
// hear nothing until the end, the row change does not refilter the
// ingredient and text rows, and filter, cursor and flag are put back on
// every way out.
class MasterWalk {
 public:
  explicit MasterWalk(DishLibraryTables& lib)
      : lib_(lib),
        t_(lib.dishes),
        rewrite_(lib.flags().dishRewrite),
        filter_(t_.filter()),
        filtered_(t_.filtered()),
        recNo_(t_.recNo()) {
    t_.disableControls();
    lib_.flags().dishRewrite = 1;
  }
  ~MasterWalk() {
    // A failure here means the walk is ending on an engine error, which
    // its caller reports.
    attempted([&] {
      if (db::editing(t_)) t_.cancel();
      t_.setFilter(filter_);
      t_.setFiltered(filtered_);
      if (recNo_ > 0 && recNo_ <= t_.recordCount()) t_.setRecNo(recNo_);
    });
    lib_.flags().dishRewrite = rewrite_;
    t_.enableControls();
  }
  MasterWalk(const MasterWalk&) = delete;
  MasterWalk& operator=(const MasterWalk&) = delete;

 private:
  DishLibraryTables& lib_;
  db::Table& t_;
  int rewrite_;
  db::Filter filter_;
  bool filtered_;
  int recNo_;
};

// Writes the mark of every row `which` picks.
template <typename Pick>
Result<int> writeMarks(DishLibraryTables& lib, bool marked, Pick which) {
  db::Table& m = lib.dishes;
  if (!m.isOpen()) return 0;
  int changed = 0;
  return attempt([&] {
    m.checkBrowseMode();
    MasterWalk walk(lib);
    m.setFiltered(false);
    const int name = m.fieldIndex(kName);
    const int mark = m.fieldIndex(kMark);
    if (mark < 0) return 0;
    const int count = m.recordCount();
    for (int r = 0; r < count; ++r) {
      if (!which(m.valueAt(r, name).toString())) continue;
      if ((m.valueAt(r, mark).toString() == kPrintMark) == marked) continue;
      m.setRecNo(r + 1);
      m.edit();
      m.setValue(kMark, marked ? kPrintMark : QString());
      m.post();
      ++changed;
    }
    return changed;
  });
}

}  // namespace

Result<std::vector<ListedDish>> CategoryDishes(DishLibraryTables& lib, int category) {
  const QString wanted = QString::number(category);
  return attempt([&] {
    std::vector<ListedDish> out;
    eachDish(lib, [&](const QString& name, const QString& c, bool marked) {
      if (!name.isEmpty() && c == wanted) out.push_back({name, marked});
    });
    return out;
  });
}

Result<std::vector<ListedDish>> SearchDishes(DishLibraryTables& lib, const QString& part) {
  return attempt([&] {
    std::vector<ListedDish> out;
    eachDish(lib, [&](const QString& name, const QString&, bool marked) {
      if (!name.isEmpty() && name.contains(part)) out.push_back({name, marked});
    });
    return out;
  });
}

Result<QStringList> MarkedDishNames(DishLibraryTables& lib) {
  return attempt([&] {
    QStringList out;
    eachDish(lib, [&](const QString& name, const QString&, bool marked) {
      if (marked && !name.isEmpty()) out << name;
    });
    return out;
  });
}

Result<int> FirstDishCategory(DishLibraryTables& lib, const QString& name) {
  return attempt([&] {
    int found = -1;
    bool seen = false;
    eachDish(lib, [&](const QString& n, const QString& c, bool) {
      if (seen || n != name) return;
      seen = true;
      bool ok = false;
      const int v = c.toInt(&ok);
      found = ok ? v : -1;
    });
    return found;
  });
}

Result<int> SetDishMarks(DishLibraryTables& lib, const QStringList& names, bool marked) {
  return writeMarks(lib, marked,
                    [&](const QString& name) { return !name.isEmpty() && names.contains(name); });
}

Result<int> ClearDishMarks(DishLibraryTables& lib) {
  return writeMarks(lib, false, [](const QString&) { return true; });
}

}  // namespace zelk::printing
