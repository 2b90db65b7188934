#include "platform/table/TableCopy.h"

#include "platform/table/Table.h"
#include "platform/table/TableFile.h"

#include <QFileInfo>

#include <cmath>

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
      return QStringLiteral(
                 "%1 <= '' OR %1 >= x'' OR "
                 "(length(CAST(%1 AS BLOB)) > %2 AND (2 * length(%1) > %2 OR %1 GLOB ?1))")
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

  QStringList into, select, changed;
  for (const auto& [s, t] : fields) {
    if (s < 0 || t < 0 || s >= int(source.size()) || t >= int(target.size())) return false;
    const FieldDef& a = source[size_t(s)];
    const FieldDef& b = target[size_t(t)];
    if (a.type != b.type || !copiedAsStored(b.type)) return false;
    const QString column = quoteName(a.name);
    into << quoteName(b.name);
    select << column;
    if (b.type == FieldType::Float && rows.numbersHeld) continue;
    // Each condition on its own: SQLite evaluates an OR inside a function
    // such as coalesce in full for every row, where a WHERE of separate
    // tests stops at the first that settles the row.
    changed << QLatin1Char('(') + changedByPost(column, b) + QStringLiteral(") IS NOT TRUE");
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
    if (changed.isEmpty()) changed << QStringLiteral("1");
    insert += changed.join(QStringLiteral(" AND ")) + QStringLiteral(" ORDER BY rowid");
    QString count = QStringLiteral("SELECT count(*) FROM %1").arg(attached);
    if (!kept->isEmpty()) count += QStringLiteral(" WHERE ") + *kept;
    long long expected = 0;
    {
      detail::Query q = file->query(count);
      bindTaken(q);
      if (q.step()) expected = q.int64(0);
    }
    if (rows.count < 0 || expected == rows.count) {
      file->exec(QStringLiteral("SAVEPOINT zelk_copy"));
      try {
        {
          detail::Query q = file->query(insert);
          q.bindRaw(1, wide);
          bindTaken(q);
          q.run();
        }
        copied = file->rowsChangedByLastStatement() == expected;
        if (!copied) file->exec(QStringLiteral("ROLLBACK TO zelk_copy"));
        file->exec(QStringLiteral("RELEASE zelk_copy"));
      } catch (...) {
        file->exec(QStringLiteral("ROLLBACK TO zelk_copy; RELEASE zelk_copy"));
        throw;
      }
      if (copied) file->bumpChanges();
    }
  } catch (...) {
    file->exec(QStringLiteral("DETACH DATABASE zelk_from"));
    throw;
  }
  file->exec(QStringLiteral("DETACH DATABASE zelk_from"));
  if (copied) to.refresh();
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
  if (!table.isOpen()) throw Error(QStringLiteral("%1 is not open").arg(table.componentName()));
  const FieldDefs defs = table.fieldDefs();
  const std::optional<QString> kept = takenRows(defs, rows);
  if (!kept) throw Error(QStringLiteral("%1: no such field").arg(table.componentName()));
  table.checkBrowseMode();
  // Column 0 tells whether the row is taken, the number fields follow, then
  // any field of a range that is not a number field.
  QStringList columns{kept->isEmpty() ? QStringLiteral("1") : QStringLiteral("coalesce(%1, 0)").arg(*kept)};
  std::vector<int> columnOf(defs.size(), -1);
  for (size_t f = 0; f < defs.size(); ++f) {
    const FieldType t = defs[f].type;
    if (t != FieldType::Integer && t != FieldType::Float && t != FieldType::Boolean) continue;
    columnOf[f] = int(columns.size());
    columns << quoteName(defs[f].name);
  }
  const int numbers = int(columns.size()) - 1;
  std::vector<std::pair<int, FieldRange>> checked;
  for (const FieldRange& r : ranges) {
    if (r.field < 0 || r.field >= int(defs.size())) continue;
    if (columnOf[size_t(r.field)] < 0) {
      columnOf[size_t(r.field)] = int(columns.size());
      columns << quoteName(defs[size_t(r.field)].name);
    }
    checked.emplace_back(columnOf[size_t(r.field)], r);
  }
  std::shared_ptr<detail::TableFile> file = fileOf(table);
  detail::Query q = file->query(QStringLiteral("SELECT %1 FROM %2")
                                    .arg(columns.join(QLatin1Char(',')), QLatin1String(detail::dataTable)));
  if (rows.match >= 0) q.bindRaw(2, rows.matchText);
  NumberScan found;
  // The row's values by column; a column past the number fields that holds
  // text or a blob is marked as such.
  std::vector<double> row(columns.size());
  std::vector<char> other(columns.size(), 0);
  while (q.step()) {
    for (int c = 1; c <= numbers; ++c)
      if (!q.numberOrNull(c, row[size_t(c)])) {
        found.numbersHeld = false;
        return found;
      }
    if (q.int64(0) == 0) continue;
    ++found.taken;
    if (found.outside) continue;
    for (size_t c = size_t(numbers) + 1; c < row.size(); ++c)
      other[c] = !q.numberOrNull(int(c), row[c]);
    // Text and blobs lie outside every range, as they sort after every
    // number; null is within.
    for (const auto& [c, r] : checked) {
      const double d = row[size_t(c)];
      if (other[size_t(c)] || (!std::isnan(d) && !(d >= r.min && d <= r.max))) {
        found.outside = true;
        break;
      }
    }
  }
  return found;
}

}  // namespace db
