#pragma once
// The rows of one day held in memory: read from a dish and food table pair
// (older food layouts converted to the current fields), put into meal order
// and written to another pair. Saving, re-sorting, opening and the summary
// all move days through this, so each sees one consistent copy and nothing
// of a target is touched before the whole source has been read.
//
// Reading and writing let the engine's db::Error through. Rows are read and
// written by field position, a table in one statement, and the progress
// (when one is given) is told a row at a time.
#include "core/tables/Nutrients.h"

#include <QDateTime>
#include <QString>
#include <QStringList>
#include <QVariantMap>
#include <cstddef>
#include <memory>
#include <optional>
#include <utility>
#include <vector>

namespace db {
class Table;
}

namespace zelk {

class WorkProgress;
struct MealOrderOfRows;

// 早餐, 午餐, 晚餐, 早加餐, 午加餐, 晚加餐.
const QStringList& MealOrder();
// "加餐" of older files is the midday extra meal.
QString CurrentMealName(const QString& meal);

// The rows of one day table by field position: the names of its fields
// and, row after row, a value for each (null where a row has none; an
// empty text is held as null). A row can also be seen as a map of its
// values that are not null (field name -> value), as callers that look at
// a few rows by name do.
class DayTable {
 public:
  DayTable() = default;
  explicit DayTable(QStringList fields) : fields_(std::move(fields)) {}
  // The rows given as maps, their fields in the order first seen.
  static DayTable of(const std::vector<QVariantMap>& rows);

  const QStringList& fields() const { return fields_; }
  int width() const { return int(fields_.size()); }
  // The position of a field (names as written), -1 when it has none.
  int fieldIndex(const QString& name) const { return int(fields_.indexOf(name)); }
  size_t size() const { return fields_.isEmpty() ? 0 : values_.size() / size_t(fields_.size()); }
  bool empty() const { return size() == 0; }
  void reserve(size_t rows) { values_.reserve(rows * size_t(fields_.size())); }

  // The width() values of a row.
  const QVariant* row(size_t r) const { return values_.data() + r * size_t(fields_.size()); }
  QVariant value(size_t r, const QString& field) const;
  QVariantMap map(size_t r) const;
  QVariantMap operator[](size_t r) const { return map(r); }
  std::vector<QVariantMap> maps() const;
  operator std::vector<QVariantMap>() const { return maps(); }

  // Adds a row of width() values; empty texts become null.
  void appendRow(const QVariant* values);
  // Adds a row of another table, its fields by name (a field this table
  // lacks is added, null in the rows before).
  void appendRowOf(const DayTable& other, size_t r);
  void append(const DayTable& other);
  // Adds a row given as a map.
  void push_back(const QVariantMap& row);
  // Every row, held as width() values each; for a reader that fills the
  // table at once (empty texts must already be null).
  std::vector<QVariant>& values() { return values_; }
  const std::vector<QVariant>& values() const { return values_; }

  // Rows as maps, for looking at them one after another.
  class const_iterator {
   public:
    using value_type = QVariantMap;
    using difference_type = std::ptrdiff_t;
    const_iterator() = default;
    const_iterator(const DayTable* t, size_t r) : t_(t), r_(r) {}
    QVariantMap operator*() const { return t_->map(r_); }
    const_iterator& operator++() {
      ++r_;
      return *this;
    }
    const_iterator operator++(int) { return {t_, r_++}; }
    bool operator==(const const_iterator& o) const { return r_ == o.r_; }

   private:
    const DayTable* t_ = nullptr;
    size_t r_ = 0;
  };
  using iterator = const_iterator;
  const_iterator begin() const { return {this, 0}; }
  const_iterator end() const { return {this, size()}; }

  // Equal when every row holds the same values by name, whatever the order
  // of the fields.
  friend bool operator==(const DayTable& a, const DayTable& b);
  friend bool operator==(const DayTable& a, const std::vector<QVariantMap>& b);

 private:
  int addField(const QString& name);

  QStringList fields_;
  std::vector<QVariant> values_;
};

struct DayRows {
  DayTable dishes;
  DayTable foods;
  bool empty() const { return dishes.empty() && foods.empty(); }
};

// Reads every row of an open dish table and an open food table. A food
// table without Y38 has the 28 values of older files and is converted; its
// rows and every dish row get "加餐" read as "午加餐". Food rows without a
// name or a meal are left out (they were never entered).
DayRows ReadDayRows(db::Table& dishes, db::Table& foods, WorkProgress* progress = nullptr);
// The same from files; a missing dish or food file reads as no rows.
DayRows ReadDayFiles(const QString& folder, const QString& dishFile, const QString& foodFile,
                     WorkProgress* progress = nullptr);

// Bounds of the numbers a day row may hold: an amount (grams for all
// diners; the amount entry itself stops at 1e9) and a nutrient value (per
// diner, in any energy unit); those of the nutrient value check.
inline constexpr double kMaxDayAmount = nutrients::kMaxAmount;
inline constexpr double kMaxDayNutrient = nutrients::kMaxAmountValue;
// The field holding a day row's amount.
bool IsAmountField(const QString& field);
// True when every number of the rows passes the nutrient value check: an
// amount or a nutrient value for an amount, finite, not negative, within
// the bounds.
bool DayValuesAreSane(const DayRows& rows);
// ReadDayRows for tables from outside (a restored day or week file):
// db::Error when a number field of a table holds text or a blob, or a value
// of the rows is not sane.
DayRows ReadCheckedDayRows(db::Table& dishes, db::Table& foods, WorkProgress* progress = nullptr);

// The day in meal order, or only one meal of it (kind a meal name; "当日" or
// "全日" for all): each meal's dishes in their order, each followed by the
// food rows of its link, then the meal's foods whose dish is missing. A link
// two dishes share brings its foods once. Foods of no known meal come last.
// In label mode ("全日" as the only meal) the day keeps its dish order.
DayRows SortDayByMeal(const DayRows& day, const QString& kind, bool labelMode);

// Appends the rows to open tables, posting each: the fields the target has.
void AppendDayRows(db::Table& dishes, db::Table& foods, const DayRows& rows,
                   WorkProgress* progress = nullptr);
// Writes the rows into the files; the tables are closed afterwards. A
// scratch pair is made anew with the scratch layouts (a file some table
// holds open is emptied instead), and the native path of its food table
// is returned when that table was made anew: it then holds the rows' foods
// as a workspace pair would, and can be given as foodCopy for one (see
// WorkspaceRewrite::stageDay). A workspace pair (not scratch) is written as
// new files renamed over the old ones (WorkspaceRewrite), so it must not be
// open; it returns an empty text.
QString WriteDayFiles(const QString& folder, const QString& dishFile, const QString& foodFile,
                      const DayRows& rows, bool scratch, WorkProgress* progress = nullptr,
                      const QString& foodCopy = QString());

// The pair of a day restored from a day or week file (its dish and food
// table files, closed), on its way into a workspace pair. When the pages of
// both show them in the day layouts with every row one that the read keeps
// as it is and the value check passes (a meal, and for a food a name; no
// meal named "加餐", no empty text; every number within the bounds of
// DayValuesAreSane; db::pagesHoldRowsAsStored), their records go over into
// the new tables as they lie, and a table file that holds already what its
// new table would hold (db::fileIsAsAppended with the day layout) is copied
// whole. Any other pair is opened, read and checked
// (ReadCheckedDayRows) and written as rows, as before; that read lets the
// engine's db::Error through.
class RestoredDay {
 public:
  RestoredDay() = default;
  // A pair read and checked row by row.
  explicit RestoredDay(DayRows rows) : rows_(std::move(rows)) {}
  // The pair at these paths when its pages show it as above; nothing
  // otherwise, and the caller reads it row by row.
  static std::optional<RestoredDay> ofPages(const QString& dishPath, const QString& foodPath);

  // The rows the day holds.
  size_t dishCount() const { return byPages_ ? size_t(pageDishes_) : rows_.dishes.size(); }
  size_t foodCount() const { return byPages_ ? size_t(pageFoods_) : rows_.foods.size(); }
  // Every row, read from the files when first needed.
  const DayRows& rows();
  // Writes the day as WriteDayFiles writes the rows into a workspace pair
  // (scratch false).
  void write(const QString& folder, const QString& dishFile, const QString& foodFile,
             WorkProgress* progress = nullptr);
  // Whether the records go over as they lie (for tests).
  bool byPages() const { return byPages_; }
  // How many of the two tables the last write took as copies of their
  // files (for tests).
  int filesCopied() const { return filesCopied_; }

 private:
  // A table file whose pages showed it as a new table would hold its rows
  // (db::PagesSeen), as it was then.
  struct WholeFile {
    bool asAppended = false;
    qint64 size = -1;
    QDateTime modified;
    static WholeFile of(const QString& path);
    bool unchanged(const QString& path) const;
  };
  QString dishPath_, foodPath_;
  bool byPages_ = false;
  WholeFile dishFile_, foodFile_;
  int filesCopied_ = 0;
  long long pageDishes_ = 0, pageFoods_ = 0;
  DayRows rows_;
};

// A day of a workspace pair in meal order (SortDayByMeal), written to a
// scratch pair and back over the pair itself as WriteDayFiles writes the
// sorted rows. Only the meal, link and name of each row are read to find the
// order, off the pages of the files when they show every row as a post
// stores it (db::textsOfPages). A table whose pages show its rows so into a
// new scratch table has its records written in that order straight into
// the pages of that table (db::writeRecordsInOrder); the rest is copied
// inside the table engine in that order, a run of rows per statement with
// the progress told between the statements, wherever the engine stores them
// as a post of the rows read would (see db::appendRowsInOrder). A pair it
// cannot copy so (the food layout of older files, a meal named "加餐", an
// empty text, a value a post would cut or turn into a number, a file some
// table holds open) is read, sorted and written row by row, and so is a day
// of fewer than kFewestRows rows, whose copy would cost more in its
// statements than in its rows. Lets the engine's db::Error through.
class MealOrderedDay {
 public:
  static constexpr int kFewestRows = 256;

  MealOrderedDay(QString folder, QString dishFile, QString foodFile, const QString& kind,
                 bool labelMode, WorkProgress* progress = nullptr);
  ~MealOrderedDay();
  MealOrderedDay(const MealOrderedDay&) = delete;
  MealOrderedDay& operator=(const MealOrderedDay&) = delete;

  // The rows of the sorted day.
  size_t dishCount();
  size_t foodCount();
  // WriteDayFiles of the sorted day into a scratch pair (scratch true); its
  // food table's path when that was made anew. No table may hold the day's
  // own pair open any more.
  QString writeScratch(const QString& folder, const QString& dishFile, const QString& foodFile);
  // The same over the day's own pair (scratch false), its food table copied
  // from foodCopy when one is given.
  void rewrite(const QString& foodCopy = QString());
  // Whether the last write was copied inside the engine (for tests).
  bool copiedInEngine() const { return copiedInEngine_; }
  // How many tables of the last write took their records straight into
  // their pages (for tests).
  int recordsWritten() const { return recordsWritten_; }
  // Whether the order was found from the pages of the files (for tests).
  bool plannedByPages() const { return plannedByPages_; }

 private:
  // Finds the rows to copy and their order from the open tables; false
  // when the day is to be read row by row.
  bool plan(db::Table& dishes, db::Table& foods);
  // The same from the pages of the files, when every row of them is one a
  // post stores as it is; false when plan() is to find them.
  bool planByPages();
  // Takes the order found (the foods by position among the rows entered,
  // `foodRows` their positions in the table).
  void settle(MealOrderOfRows order, const std::vector<int>& foodRows, int dishRows, int foodRowCount,
              bool inDayLayouts);
  // False, with nothing written, when the engine declined the copy; the
  // tables are open then, and may be closed after a copy.
  bool copyInto(db::Table& dishes, db::Table* foods);
  bool copyInEngine(db::Table& dishes, db::Table* foods);
  // The copy of a pair already in that order whose pages showed every row
  // as a post would store it into the targets, record by record; false,
  // with nothing written, when the files no longer hold those rows.
  bool copyWhole(const QString& dishPath, const QString& foodPath, db::Table& dishes, db::Table* foods);
  // The dishes of the scratch pair written last appended as they lie, when
  // they went over inside the engine and the target's fields hold them as
  // they are; false, with nothing written, otherwise.
  bool copyScratchDishes(db::Table& dishes);
  // Every row, read and sorted when first needed.
  const DayRows& rows();

  QString folder_, dishFile_, foodFile_, kind_;
  bool labelMode_;
  WorkProgress* progress_;
  // The order found from the keys, by position in the pair's tables.
  bool planned_ = false;
  std::vector<int> dishOrder_, foodOrder_;
  int dishRows_ = 0, foodRows_ = 0;
  std::unique_ptr<DayRows> rows_;
  bool copiedInEngine_ = false;
  int recordsWritten_ = 0;
  bool plannedByPages_ = false;
  // The pair is in the day layouts and its order is the meal order: a
  // scratch copy that took its records whole leaves nothing to rewrite.
  bool inDayLayouts_ = false;
  bool inOrder_ = false;
  bool copiedWhole_ = false;
  // The scratch dish table that took the day's dishes inside the engine.
  QString scratchDishes_;
};

}  // namespace zelk
