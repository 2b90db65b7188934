#include "platform/table/TableCopy.h"

#include "platform/table/Table.h"
#include "platform/table/TableFile.h"

#include <QFileInfo>

#include <algorithm>
#include <cmath>
#include <limits>

#include <optional>

namespace db {
namespace {

using detail::quoteName;

std::shared_ptr<detail::TableFile> fileOf(const Table& t) {
  return detail::acquire(QFileInfo(t.filePath()).canonicalFilePath());
}

bool copiedAsStored(FieldType t) {
  return t == FieldType::String || t == FieldType::Memo || t == FieldType::Float ||
         t == FieldType::Integer || t == FieldType::Boolean || t == FieldType::Blob ||
         t == FieldType::Graphic;
}

// The condition under which a stored value of the column would come out of
// a post changed; empty when none can. Every text sorts after every number
// and before every blob, so one comparison tells a value's kind (null
// passes every test, it compares as nothing).
QString changedByPost(const QString& column, const FieldDef& target) {
  switch (target.type) {
    case FieldType::Float: return QStringLiteral("%1 >= ''").arg(column);
    case FieldType::Integer:
      return QStringLiteral(
                 "%1 >= '' OR %1 <> CAST(%1 AS INTEGER) OR %1 < -2147483648 OR "
                 "%1 > 2147483647")
          .arg(column);
    case FieldType::Boolean: return QStringLiteral("%1 NOT IN (0,1)").arg(column);
    case FieldType::Memo: return QStringLiteral("%1 <= '' OR %1 >= x''").arg(column);
    case FieldType::String:
      // The width counts GBK bytes: never more than the UTF-8 bytes, and
      // two per character where no character lies beyond the BMP (?1).
      // The steps in turn: the costly look for such characters is made
      // only for the few texts that need it.
      return QStringLiteral(
                 "%1 <= '' OR %1 >= x'' OR "
                 "CASE WHEN length(CAST(%1 AS BLOB)) <= %2 THEN 0 WHEN 2 * length(%1) > %2 THEN 1 "
                 "ELSE %1 GLOB ?1 END")
          .arg(column, QString::number(target.size));
    case FieldType::Blob:
    case FieldType::Graphic: return QStringLiteral("%1 < x'' OR %1 = x''").arg(column);
    default: return QString();
  }
}

// The condition on the rows taken (?2 is the matched text); nothing when a
// field is out of range.
std::optional<QString> takenRows(const FieldDefs& source, const RowsTaken& rows) {
  QStringList taken;
  for (const int f : {rows.keep, rows.match}) {
    if (f < 0) continue;
    if (f >= int(source.size())) return std::nullopt;
    const QString column = quoteName(source[size_t(f)].name);
    taken << (f == rows.match ? QStringLiteral("%1 IS NOT NULL AND %1 = ?2").arg(column)
                              : QStringLiteral("%1 IS NOT NULL AND %1 <> ''").arg(column));
  }
  return taken.join(QStringLiteral(" AND "));
}

// Whether the pairs fill every field of `to` from the same position of
// `from`, of the same type, but for fields left empty, and the two have the
// same fields in number: a row may then go over as its whole record. The
// fields left empty are named in `empty`.
bool samePositions(const FieldDefs& source, const FieldDefs& target,
                   const std::vector<std::pair<int, int>>& fields, QStringList& empty) {
  if (source.size() != target.size()) return false;
  std::vector<char> paired(target.size(), 0);
  for (const auto& [s, t] : fields) {
    if (s != t) return false;
    paired[size_t(t)] = 1;
  }
  for (size_t i = 0; i < target.size(); ++i) {
    if (source[i].type != target[i].type) return false;
    if (!paired[i]) empty << quoteName(target[i].name);
  }
  return true;
}

}  // namespace

bool appendRowsAsStored(Table& from, Table& to, const std::vector<std::pair<int, int>>& fields,
                        const RowsTaken& rows) {
  if (!from.isOpen() || !to.isOpen() || fields.empty()) return false;
  if (!from.indexName().isEmpty() || !from.indexDefs().empty()) return false;
  const FieldDefs source = from.fieldDefs();
  const FieldDefs target = to.fieldDefs();
  std::shared_ptr<detail::TableFile> file = fileOf(to);
  if (file->inBatch()) return false;
  to.checkBrowseMode();

  // A record that goes over whole keeps a whole number as it lies, where
  // an insert of the value would make it an integer.
  QStringList into, select, changed, heldAsReal;
  for (const auto& [s, t] : fields) {
    if (s < 0 || t < 0 || s >= int(source.size()) || t >= int(target.size())) return false;
    const FieldDef& a = source[size_t(s)];
    const FieldDef& b = target[size_t(t)];
    if (a.type != b.type || !copiedAsStored(b.type)) return false;
    const QString column = quoteName(a.name);
    into << quoteName(b.name);
    select << column;
    if (b.type == FieldType::Integer || b.type == FieldType::Boolean)
      heldAsReal << QStringLiteral("typeof(%1) = 'real'").arg(column);
    if (b.type == FieldType::Float && rows.numbersHeld) continue;
    changed << QLatin1Char('(') + changedByPost(column, b) + QLatin1Char(')');
  }
  const std::optional<QString> kept = takenRows(source, rows);
  if (!kept) return false;
  auto bindTaken = [&](detail::Query& q) {
    if (rows.match >= 0) q.bindRaw(2, rows.matchText);
  };
  const QString data = QLatin1String(detail::dataTable);
  const QString attached = QStringLiteral("zelk_from.") + data;
  // Characters beyond the BMP, for the width check.
  const QString wide = QStringLiteral("*[") + QString::fromUcs4(U"\U00010000") + QLatin1Char('-') +
                       QString::fromUcs4(U"\U0010FFFF") + QStringLiteral("]*");

  {
    detail::Query attach = file->query(QStringLiteral("ATTACH DATABASE ?1 AS zelk_from"));
    attach.bindRaw(1, QFileInfo(from.filePath()).canonicalFilePath());
    attach.run();
  }
  bool copied = false;
  try {
    // One pass: the rows a post would store as they are go over, and the
    // copy is kept only when those were all the rows taken.
    QString insert =
        QStringLiteral("INSERT INTO main.%1(%2) SELECT %3 FROM %4 WHERE ")
            .arg(data, into.join(QLatin1Char(',')), select.join(QLatin1Char(',')), attached);
    if (!kept->isEmpty()) insert += *kept + QStringLiteral(" AND ");
    // Each condition on its own: SQLite works out an OR inside a function
    // such as coalesce in full for every row, where a WHERE of separate
    // tests stops at the first that settles the row.
    QStringList unchanged;
    for (const QString& c : changed) unchanged << c + QStringLiteral(" IS NOT TRUE");
    if (unchanged.isEmpty()) unchanged << QStringLiteral("1");
    insert += unchanged.join(QStringLiteral(" AND ")) + QStringLiteral(" ORDER BY rowid");
    QString count = QStringLiteral("SELECT count(*) FROM %1").arg(attached);
    if (!kept->isEmpty()) count += QStringLiteral(" WHERE ") + *kept;
    long long expected = 0;
    {
      detail::Query q = file->query(count);
      bindTaken(q);
      if (q.step()) expected = q.int64(0);
    }
    // A target that is still empty takes every row of a source that has
    // none to leave out as its records stand (SQLite moves each record
    // without taking it apart): first one look for a row the copy would
    // leave out or a post would change.
    QStringList empty;
    bool whole = false;
    if ((rows.count < 0 || expected == rows.count) && samePositions(source, target, fields, empty)) {
      long long total = -1, inMain = -1, passing = -2;
      {
        detail::Query q = file->query(QStringLiteral("SELECT count(*) FROM %1").arg(attached));
        if (q.step()) total = q.int64(0);
      }
      {
        detail::Query q = file->query(QStringLiteral("SELECT count(*) FROM main.%1").arg(data));
        if (q.step()) inMain = q.int64(0);
      }
      if (inMain == 0 && total == expected) {
        QString pass = QStringLiteral("SELECT count(*) FROM %1 WHERE ").arg(attached);
        if (!kept->isEmpty()) pass += *kept + QStringLiteral(" AND ");
        pass += QStringLiteral("NOT coalesce(%1, 0)").arg((changed + heldAsReal).join(QStringLiteral(" OR ")));
        detail::Query q = file->query(pass);
        q.bindRaw(1, wide);
        bindTaken(q);
        if (q.step()) passing = q.int64(0);
      }
      whole = passing == total;
    }
    // The copy is kept only when it took every row taken; the fields left
    // empty are emptied on the way.
    auto insertRows = [&](const QString& sql, bool conditions, const QStringList& emptied) {
      file->exec(QStringLiteral("SAVEPOINT zelk_copy"));
      try {
        {
          detail::Query q = file->query(sql);
          if (conditions) {
            q.bindRaw(1, wide);
            bindTaken(q);
          }
          q.run();
        }
        copied = file->rowsChangedByLastStatement() == expected;
        for (const QString& column : emptied)
          file->exec(QStringLiteral("UPDATE main.%1 SET %2 = NULL WHERE %2 IS NOT NULL").arg(data, column));
        if (!copied) file->exec(QStringLiteral("ROLLBACK TO zelk_copy"));
        file->exec(QStringLiteral("RELEASE zelk_copy"));
      } catch (...) {
        file->exec(QStringLiteral("ROLLBACK TO zelk_copy; RELEASE zelk_copy"));
        throw;
      }
      if (copied) file->bumpChanges();
    };
    if (whole)
      insertRows(QStringLiteral("INSERT INTO main.%1 SELECT * FROM %2").arg(data, attached), false, empty);
    else if (rows.count < 0 || expected == rows.count)
      insertRows(insert, true, {});
  } catch (...) {
    file->exec(QStringLiteral("DETACH DATABASE zelk_from"));
    throw;
  }
  file->exec(QStringLiteral("DETACH DATABASE zelk_from"));
  if (copied) to.refresh();
  return copied;
}

bool appendRowsInOrder(Table& from, Table& to, const std::vector<std::pair<int, int>>& fields,
                       const std::vector<int>& viewRows, KnownRows known,
                       const std::function<void(size_t copied)>& afterStatement) {
  if (!from.isOpen() || !to.isOpen() || fields.empty()) return false;
  if (!from.indexName().isEmpty() || from.filtered()) return false;
  from.checkBrowseMode();
  const FieldDefs source = from.fieldDefs();
  const FieldDefs target = to.fieldDefs();
  std::shared_ptr<detail::TableFile> file = fileOf(to);
  if (file->inBatch()) return false;
  to.checkBrowseMode();
  if (viewRows.empty()) return true;

  QStringList into, select, unchanged;
  for (const auto& [s, t] : fields) {
    if (s < 0 || t < 0 || s >= int(source.size()) || t >= int(target.size())) return false;
    const FieldDef& a = source[size_t(s)];
    const FieldDef& b = target[size_t(t)];
    if (a.type != b.type || !copiedAsStored(b.type)) return false;
    const QString column = QStringLiteral("s.") + quoteName(a.name);
    into << quoteName(b.name);
    select << column;
    if (known == KnownRows::AsStored || (b.type == FieldType::Float && known == KnownRows::NumbersHeld))
      continue;
    // Each condition on its own, as in appendRowsAsStored.
    unchanged << QLatin1Char('(') + changedByPost(column, b) + QStringLiteral(") IS NOT TRUE");
  }
  std::vector<long long> ids;
  ids.reserve(viewRows.size());
  for (const int r : viewRows) {
    if (r < 0 || size_t(r) >= from.rowIds_.size()) return false;
    ids.push_back(from.rowIds_[size_t(r)]);
  }
  const QString data = QLatin1String(detail::dataTable);
  const QString wide = QStringLiteral("*[") + QString::fromUcs4(U"\U00010000") + QLatin1Char('-') +
                       QString::fromUcs4(U"\U0010FFFF") + QStringLiteral("]*");
  // A block of rows is named by a list of rowids, read in the order of the
  // list (the list is the outer loop of a CROSS JOIN), and each row takes
  // the next rowid as it goes in, as a post numbers it: the target's rows
  // then stand in the order given, numbered on from its last one. Leaving
  // the rowid to the insert spares a look for it in the target, and each
  // record is put at the end of its tree. The rows a post would change are
  // left out, and a statement that took fewer than its block declines the
  // copy.
  // A block of rows that lie next to each other in the file (the day saved
  // again in the order it has) is one range of rowids, read without a list.
  QString insert = QStringLiteral(
                       "INSERT INTO main.%1(%2) SELECT %3 FROM json_each(?2) AS o "
                       "CROSS JOIN zelk_from.%1 AS s WHERE s.rowid = o.value")
                       .arg(data, into.join(QLatin1Char(',')), select.join(QLatin1Char(',')));
  QString range =
      QStringLiteral(
          "INSERT INTO main.%1(%2) SELECT %3 FROM zelk_from.%1 AS s "
          "WHERE s.rowid BETWEEN ?4 AND ?5")
          .arg(data, into.join(QLatin1Char(',')), select.join(QLatin1Char(',')));
  for (const QString& c : unchanged) {
    insert += QStringLiteral(" AND ") + c;
    range += QStringLiteral(" AND ") + c;
  }
  range += QStringLiteral(" ORDER BY s.rowid");

  {
    detail::Query attach = file->query(QStringLiteral("ATTACH DATABASE ?1 AS zelk_from"));
    attach.bindRaw(1, QFileInfo(from.filePath()).canonicalFilePath());
    attach.run();
  }
  bool copied = true;
  try {
    file->exec(QStringLiteral("SAVEPOINT zelk_copy"));
    try {
      // The insert numbers each row one past the last rowid of the target;
      // that number must stay below the largest rowid, or SQLite would
      // pick one at random.
      {
        detail::Query q = file->query(QStringLiteral("SELECT max(rowid) FROM main.%1").arg(data));
        if (q.step() && q.int64(0) > std::numeric_limits<long long>::max() - (long long)ids.size())
          copied = false;
      }
      size_t done = 0;
      while (done < ids.size() && copied) {
        const size_t end = std::min(ids.size(), done + kRowsPerCopy);
        bool run = true;
        for (size_t i = done + 1; i < end && run; ++i) run = ids[i] == ids[i - 1] + 1;
        if (run) {
          detail::Query q = file->query(range);
          q.bindRaw(1, wide);
          q.bindInt64(4, ids[done]);
          q.bindInt64(5, ids[end - 1]);
          q.run();
        } else {
          QByteArray list = "[";
          for (size_t i = done; i < end; ++i) {
            if (i > done) list += ',';
            list += QByteArray::number(ids[i]);
          }
          list += ']';
          detail::Query q = file->query(insert);
          q.bindRaw(1, wide);
          q.bindRaw(2, QString::fromLatin1(list));
          q.run();
        }
        copied = size_t(file->rowsChangedByLastStatement()) == end - done;
        done = end;
        if (copied && afterStatement) afterStatement(done);
      }
      if (!copied) file->exec(QStringLiteral("ROLLBACK TO zelk_copy"));
      file->exec(QStringLiteral("RELEASE zelk_copy"));
    } catch (...) {
      file->exec(QStringLiteral("ROLLBACK TO zelk_copy; RELEASE zelk_copy"));
      throw;
    }
  } catch (...) {
    file->exec(QStringLiteral("DETACH DATABASE zelk_from"));
    throw;
  }
  file->exec(QStringLiteral("DETACH DATABASE zelk_from"));
  if (copied) {
    file->bumpChanges();
    to.refresh();
  }
  return copied;
}

std::optional<bool> anyNumberOutside(Table& table, const std::vector<FieldRange>& ranges,
                                     const RowsTaken& rows) {
  if (!table.isOpen()) return false;
  const FieldDefs defs = table.fieldDefs();
  const std::optional<QString> kept = takenRows(defs, rows);
  if (!kept) return std::nullopt;
  QStringList outside;
  int p = 2;  // ?1 and ?2 are kept for the rows taken
  for (const FieldRange& r : ranges) {
    if (r.field < 0 || r.field >= int(defs.size())) continue;
    const QString column = quoteName(defs[size_t(r.field)].name);
    outside << QStringLiteral("NOT (%1 BETWEEN ?%2 AND ?%3)")
                   .arg(column, QString::number(p + 1), QString::number(p + 2));
    p += 2;
  }
  table.checkBrowseMode();
  std::shared_ptr<detail::TableFile> file = fileOf(table);
  const QString data = QLatin1String(detail::dataTable);
  auto bindTaken = [&](detail::Query& q) {
    if (rows.match >= 0) q.bindRaw(2, rows.matchText);
  };
  if (rows.count >= 0) {
    QString count = QStringLiteral("SELECT count(*) FROM %1").arg(data);
    if (!kept->isEmpty()) count += QStringLiteral(" WHERE ") + *kept;
    detail::Query q = file->query(count);
    bindTaken(q);
    if (!q.step() || q.int64(0) != rows.count) return std::nullopt;
  }
  if (outside.isEmpty()) return false;
  QString find =
      QStringLiteral("SELECT 1 FROM %1 WHERE (%2)").arg(data, outside.join(QStringLiteral(" OR ")));
  if (!kept->isEmpty()) find += QStringLiteral(" AND ") + *kept;
  detail::Query q = file->query(find + QStringLiteral(" LIMIT 1"));
  bindTaken(q);
  p = 2;
  for (const FieldRange& r : ranges) {
    if (r.field < 0 || r.field >= int(defs.size())) continue;
    q.bindRaw(++p, r.min);
    q.bindRaw(++p, r.max);
  }
  return q.step();
}

NumberScan scanNumbers(Table& table, const std::vector<FieldRange>& ranges, const RowsTaken& rows) {
  NumberScan scan;
  if (!table.isOpen()) return scan;
  const FieldDefs defs = table.fieldDefs();
  const std::optional<QString> kept = takenRows(defs, rows);
  if (!kept) throw Error(QStringLiteral("%1: no such field").arg(table.componentName()));
  // Per selected column: whether it must hold a number, and its range.
  struct Column {
    bool number = false;
    const FieldRange* range = nullptr;
  };
  std::vector<Column> columns(defs.size());
  for (size_t i = 0; i < defs.size(); ++i)
    columns[i].number = defs[i].type == FieldType::Integer || defs[i].type == FieldType::Float ||
                        defs[i].type == FieldType::Boolean;
  for (const FieldRange& r : ranges)
    if (r.field >= 0 && r.field < int(defs.size())) columns[size_t(r.field)].range = &r;
  // Column 0 tells whether the row is taken.
  QStringList names{kept->isEmpty() ? QStringLiteral("1") : QStringLiteral("coalesce(%1, 0)").arg(*kept)};
  std::vector<Column> selected{Column{}};
  for (size_t i = 0; i < defs.size(); ++i) {
    if (!columns[i].number && !columns[i].range) continue;
    names << quoteName(defs[i].name);
    selected.push_back(columns[i]);
  }
  table.checkBrowseMode();
  std::shared_ptr<detail::TableFile> file = fileOf(table);
  // The values are looked at as they lie in the file: a test in SQL per
  // value costs far more.
  detail::Query q = file->query(QStringLiteral("SELECT %1 FROM %2")
                                    .arg(names.join(QLatin1Char(',')), QLatin1String(detail::dataTable)));
  if (rows.match >= 0) q.bindRaw(2, rows.matchText);
  const int count = int(selected.size());
  while (q.step()) {
    const bool taken = q.int64(0) != 0;
    if (taken) ++scan.taken;
    for (int c = 1; c < count; ++c) {
      const Column& column = selected[size_t(c)];
      const bool ranged = column.range && taken;
      if (ranged && scan.withinRanges) {
        if (const std::optional<double> d = q.number(c)) {
          if (!(*d >= column.range->min && *d <= column.range->max)) scan.withinRanges = false;
          continue;
        }
      }
      const bool number = q.numberOrNull(c);
      if (column.number && !number) return {false, false, scan.taken};
      if (ranged && !number) scan.withinRanges = false;  // text or a blob
    }
  }
  return scan;
}

std::vector<QString> storedTexts(Table& table, int field) {
  std::vector<QString> out;
  if (!table.isOpen()) return out;
  const FieldDefs defs = table.fieldDefs();
  if (field < 0 || field >= int(defs.size()))
    throw Error(QStringLiteral("%1: no such field").arg(table.componentName()));
  table.checkBrowseMode();
  std::shared_ptr<detail::TableFile> file = fileOf(table);
  detail::Query q = file->query(QStringLiteral("SELECT %1 FROM %2 ORDER BY rowid")
                                    .arg(quoteName(defs[size_t(field)].name), QLatin1String(detail::dataTable)));
  while (q.step()) out.push_back(q.text(0));
  return out;
}

}  // namespace db
