// Rows of a table read and written by field position, for copies of whole
// tables: one statement reads every row of the view, and one prepared
// insert, run once per row in one batch, writes them.
#include "platform/table/Table.h"
#include "platform/table/TableFile.h"

#include <algorithm>

namespace db {

using detail::Query;
using detail::TableFile;

// Whole rows are read by passing the other overload the list 0, 1, 2 and so on, so the values of a
// row come in the file's field order.
void Table::readRows(std::vector<QVariant>& values, int first, int count) const {
  requireOpen();
  std::vector<int> every(fileForUse()->fields().size());
  for (size_t c = 0; c < every.size(); ++c) every[c] = int(c);
  readRows(values, every, first, count);
}

// Appends to values without clearing it: row after row, one value for each entry of fields, in the
// order of that list. A field number out of range throws before anything is appended, while a
// first or count reaching beyond the view is cut to it.
void Table::readRows(std::vector<QVariant>& values, const std::vector<int>& fields, int first,
                     int count) const {
  requireOpen();
  const std::shared_ptr<TableFile> file = fileForUse();
  const FieldDefs& all = file->fields();
  FieldDefs defs;
  for (const int f : fields) {
    if (f < 0 || f >= int(all.size()))
      throw Error(QStringLiteral("Field number %1 not found in %2").arg(f).arg(tableDescription()));
    defs.push_back(all[size_t(f)]);
  }
  const size_t width = defs.size();
  const int total = int(rowIds_.size());
  first = std::clamp(first, 0, total);
  // A negative count means up to the last row. In a view of 10 rows, first 8 with count 5 gives n
  // = 2, and first 3 with count -1 gives n = 7.
  const size_t n = size_t(count < 0 ? total - first : std::min(count, total - first));
  if (n == 0 || width == 0) return;
  const long long* ids = rowIds_.data() + first;
  const size_t start = values.size();
  values.reserve(start + n * width);
  // The range statement below returns rows by ascending rowid, so its rows can be paired with ids
  // in one pass only if ids ascend as well.
  bool ascending = true;
  for (size_t i = 1; i < n && ascending; ++i) ascending = ids[i] > ids[i - 1];
  // A record in editing, or a view in another order than the file's, is
  // read as valueAt reads it.
  if (state_ != State::Browse || !ascending) {
    for (int r = first; r < first + int(n); ++r)
      for (const int c : fields) values.push_back(valueAt(r, c));
    return;
  }
  QStringList cols;
  for (const FieldDef& f : defs) cols << detail::quoteName(f.name);
  Query q = file->query(QStringLiteral("SELECT rowid,%1 FROM %2 WHERE rowid BETWEEN ? AND ? ORDER BY rowid")
                            .arg(cols.join(QLatin1Char(',')), QLatin1String(detail::dataTable)));
  q.bindInt64(1, ids[0]);
  q.bindInt64(2, ids[n - 1]);
  size_t k = 0;
  // Both sides are walked together. If the view holds 3, 5, 9 and the file returns 3, 4, 9, then 3
  // is stored, 4 is passed over, and the arrival of 9 first adds a row of invalid values for 5.
  while (k < n && q.step()) {
    const long long id = q.int64(0);
    for (; k < n && ids[k] < id; ++k) values.resize(values.size() + width);  // deleted meanwhile
    if (k == n || ids[k] != id) continue;  // not in the view
    for (size_t c = 0; c < width; ++c) q.appendValue(int(c) + 1, defs[c].type, values);
    ++k;
  }
  // View rows after the last one the file returned get invalid values here, so this path appends n
  // * width values whatever was deleted.
  values.resize(start + n * width);
}

// The i-th value of a source row goes to field columns[i]; a negative number there drops the
// value. A field that no column names is bound as an invalid value. The array must hold rowCount *
// columns.size() values.
void Table::appendRows(const std::vector<int>& columns, const QVariant* values, size_t rowCount,
                       const std::function<void()>& afterRow) {
  requireOpen();
  checkBrowseMode();
  if (rowCount == 0) return;
  const std::shared_ptr<TableFile> file = fileForUse();
  const FieldDefs& defs = file->fields();
  for (int c : columns)
    if (c >= int(defs.size()))
      throw Error(QStringLiteral("Field number %1 not found in %2").arg(c).arg(tableDescription()));
  const size_t width = columns.size();
  std::vector<QVariant> record(defs.size());
  {
    // An exception from a bind, a run or afterRow leaves this scope without commit, and the
    // destructor of Batch then ends the batch as not committed. The scope closes before refresh
    // reads the view again.
    Batch batch(*this);
    // The statement is reset after each row: nothing is mid-step while
    // afterRow runs.
    Query q = file->query(file->insertSql());
    for (size_t r = 0; r < rowCount; ++r) {
      std::fill(record.begin(), record.end(), QVariant());
      const QVariant* row = values + r * width;
      for (size_t i = 0; i < width; ++i)
        if (const int c = columns[i]; c >= 0) record[size_t(c)] = detail::normalize(row[i], defs[size_t(c)]);
      for (size_t c = 0; c < record.size(); ++c) q.bind(int(c) + 1, record[c], defs[c].type);
      q.run();
      q.reset();
      if (afterRow) afterRow();
    }
    // One bump serves the whole batch: a table on this file finds its view old once, not once per
    // row.
    file->bumpChanges();
    batch.commit();
  }
  refresh();
}

// Entries of viewRows are positions in the view once a pending edit is settled; rowIds_ is rebuilt
// only after the loop. The callback fill gets the index into viewRows, not the view position, and
// one slot per column.
void Table::updateRows(const std::vector<int>& columns, const std::vector<int>& viewRows,
                       const std::function<void(size_t r, QVariant* values)>& fill) {
  requireOpen();
  checkBrowseMode();
  if (viewRows.empty() || columns.empty()) return;
  const std::shared_ptr<TableFile> file = fileForUse();
  const FieldDefs& defs = file->fields();
  QStringList sets;
  for (int c : columns) {
    if (c < 0 || c >= int(defs.size()))
      throw Error(QStringLiteral("Field number %1 not found in %2").arg(c).arg(tableDescription()));
    sets << detail::quoteName(defs[size_t(c)].name) + QStringLiteral("=?");
  }
  const size_t width = columns.size();
  std::vector<QVariant> values(width);
  {
    Batch batch(*this);
    Query q = file->query(QStringLiteral("UPDATE %1 SET %2 WHERE rowid=?")
                              .arg(QLatin1String(detail::dataTable), sets.join(QLatin1Char(','))));
    for (size_t r = 0; r < viewRows.size(); ++r) {
      const int row = viewRows[r];
      if (row < 0 || row >= int(rowIds_.size()))
        throw Error(QStringLiteral("Row %1 not found in %2").arg(row + 1).arg(tableDescription()));
      // The buffer serves all rows, so a slot that fill leaves alone must not carry the value of
      // the row before.
      std::fill(values.begin(), values.end(), QVariant());
      fill(r, values.data());
      for (size_t i = 0; i < width; ++i) {
        const FieldDef& def = defs[size_t(columns[i])];
        // As setValue stores it: a number for a number field as it is.
        if (values[i].metaType() == QMetaType::fromType<double>() && def.type == FieldType::Float)
          q.bind(int(i) + 1, values[i], def.type);
        else
          q.bind(int(i) + 1, detail::normalize(values[i], def), def.type);
      }
      // The row id follows the field parameters: with two columns, SET takes parameters 1 and 2
      // and WHERE takes 3.
      q.bindInt64(int(width) + 1, rowIds_[size_t(row)]);
      q.run();
      // An UPDATE that meets no row is no error to SQLite, so the count of changed rows is what
      // shows a deleted record. The throw ends the batch uncommitted, with the rows written before
      // it.
      if (file->rowsChangedByLastStatement() == 0) {
        file->batchStatementFailed();
        throw Error(QStringLiteral("%1: the record was deleted meanwhile").arg(tableDescription()));
      }
      q.reset();
    }
    file->bumpChanges();
    batch.commit();
  }
  refresh();
}

}  // namespace db
