/*
 * Keeps one table per SQLite file: creates such files, opens and checks them, runs statements on
 * them and brings values to their field types. A new file is built under a temporary name and
 * renamed into place. Opening goes through a registry that shares one connection per path, and the
 * constructor accepts the file after its schema, metadata and columns agree. Statements belong to
 * the TableFile, which caches them; a Query borrows one, binds, steps and reads, and resets it
 * when it goes out of scope. Values should pass normalize() before they are bound, and nested
 * batches share a single transaction.
 */
#include "platform/table/TableFile.h"

#include "platform/table/Table.h"
#include "platform/text/Gbk.h"

#include <QDate>
#include <QDateTime>
#include <QFile>
#include <QFileInfo>
#include <QJsonArray>
#include <QJsonDocument>
#include <QJsonObject>
#include <QMessageAuthenticationCode>
#include <QRandomGenerator>
#include <QSet>
#include <algorithm>
#include <atomic>
#include <cmath>
#include <cstdio>
#include <cstring>
#include <limits>
#include <sqlite3.h>

namespace db::detail {

const char* const dataTable = "zelk_data";

namespace {

// writeDefinitions() spells this name out in its INSERT, so the two have to stay the same.
constexpr const char* metaTable = "zelk_meta";
// A running number follows this prefix. load() refuses an index that has SQL of its own and a name
// without the prefix.
constexpr const char* indexPrefix = "zelk_ix_";
constexpr const char* applicationMark = "zelk-table";
// load() wants exactly this number: a file with a lower or a higher one is refused, not converted.
constexpr int formatVersion = 1;
// The count is written into each new record and is also the highest one accepted. Raising it
// leaves older records usable, because they are checked with their own count; lowering it would
// make existing records match no password.
constexpr int passwordIterations = 10000;
// Records are read from files that come from outside (restored day and
// library files), and each known password is tried against them: a record
// asking for more work than ours ever do is not one of ours and matches no
// password, so a forged work factor cannot stall an open.
constexpr int maxPasswordIterations = passwordIterations;

// SQLite keeps just the message of the latest call on the connection, so read it before a
// finalize, reset or close that follows the failure.
QString sqliteMessage(sqlite3* db) { return QString::fromUtf8(sqlite3_errmsg(db)); }

// These names are stored in the metadata of the files and read back by typeFromName(). Renaming
// one would make load() report existing files as damaged.
const char* typeName(FieldType t) {
  switch (t) {
    case FieldType::String: return "String";
    case FieldType::Integer: return "Integer";
    case FieldType::Float: return "Float";
    case FieldType::Boolean: return "Boolean";
    case FieldType::Date: return "Date";
    case FieldType::DateTime: return "DateTime";
    case FieldType::Memo: return "Memo";
    case FieldType::Blob: return "Blob";
    case FieldType::Graphic: return "Graphic";
  }
  return "String";
}

// Searches by typeName(), so the two cannot drift apart. The comparison is case-sensitive, and
// `out` keeps its old value when the name is unknown.
bool typeFromName(const QString& name, FieldType& out) {
  for (FieldType t : {FieldType::String, FieldType::Integer, FieldType::Float, FieldType::Boolean,
                      FieldType::Date, FieldType::DateTime, FieldType::Memo, FieldType::Blob,
                      FieldType::Graphic}) {
    if (name == QLatin1String(typeName(t))) {
      out = t;
      return true;
    }
  }
  return false;
}

// Declared column types chosen for their SQLite affinity: text fields keep
// digit strings such as "011101" as text, numbers stay numbers.
QString declaredType(const FieldDef& f) {
  // The text returned becomes part of the CREATE TABLE statement that holdsDefinitions() compares
  // character by character, so a changed spelling here makes existing files count as different.
  switch (f.type) {
    // SQLite does not enforce the width in the brackets; normalize() is what cuts text to it.
    case FieldType::String: return QStringLiteral("VARCHAR(%1)").arg(f.size);
    case FieldType::Integer: return QStringLiteral("INTEGER");
    case FieldType::Float: return QStringLiteral("FLOAT");
    case FieldType::Boolean: return QStringLiteral("BOOLEAN");
    // DATE and DATETIME get numeric affinity in SQLite. ISO text with its dashes does not read as
    // a number, so it is still stored as text.
    case FieldType::Date: return QStringLiteral("DATE");
    case FieldType::DateTime: return QStringLiteral("DATETIME");
    case FieldType::Memo: return QStringLiteral("TEXT");
    case FieldType::Blob:
    case FieldType::Graphic: return QStringLiteral("BLOB");
  }
  return QStringLiteral("TEXT");
}

// Orders text by its GBK bytes, the order the program's lists have always had
// (pinyin order for the common characters).
int gbkCollate(void*, int lenA, const void* a, int lenB, const void* b) {
  const QByteArray ga = gbk::encode(QString::fromUtf8(static_cast<const char*>(a), lenA));
  const QByteArray gb = gbk::encode(QString::fromUtf8(static_cast<const char*>(b), lenB));
  const int n = std::min(ga.size(), gb.size());
  // memcmp compares unsigned bytes, so the two-byte characters, whose lead byte is 0x81 or more,
  // sort after ASCII. With an empty side there is nothing to compare and the lengths decide.
  const int c = n ? std::memcmp(ga.constData(), gb.constData(), size_t(n)) : 0;
  if (c != 0) return c;
  // On a common prefix the shorter text comes first: "AB" against "ABC" is equal over 2 bytes,
  // then 2 < 3 gives -1.
  return ga.size() < gb.size() ? -1 : ga.size() > gb.size() ? 1 : 0;
}

// Settings for every connection, ours or a file from outside: nothing stored
// in a file may run code or change what our statements do.
void configure(sqlite3* db) {
  sqlite3_extended_result_codes(db, 1);
  // Defensive mode refuses statements that could corrupt the file on purpose, such as direct
  // writes to the schema table. These switches belong to the connection, not the file, so they
  // must be set again after each open and before the schema is used.
  sqlite3_db_config(db, SQLITE_DBCONFIG_DEFENSIVE, 1, nullptr);
  sqlite3_db_config(db, SQLITE_DBCONFIG_ENABLE_TRIGGER, 0, nullptr);
  sqlite3_db_config(db, SQLITE_DBCONFIG_ENABLE_VIEW, 0, nullptr);
  sqlite3_db_config(db, SQLITE_DBCONFIG_TRUSTED_SCHEMA, 0, nullptr);
  sqlite3_db_config(db, SQLITE_DBCONFIG_ENABLE_LOAD_EXTENSION, 0, nullptr);
  // Collations are not stored in the file either. A statement that says COLLATE GBK does not
  // compile on a connection where this call was not made.
  sqlite3_create_collation_v2(db, "GBK", SQLITE_UTF8, nullptr, gbkCollate, nullptr);
}

void execOn(sqlite3* db, const QString& sql, const QString& context) {
  char* err = nullptr;
  if (sqlite3_exec(db, sql.toUtf8().constData(), nullptr, nullptr, &err) != SQLITE_OK) {
    const QString msg = err ? QString::fromUtf8(err) : sqliteMessage(db);
    // The message was allocated by SQLite and already copied into msg; it has to be freed before
    // the throw leaves the function. Freeing null does nothing.
    sqlite3_free(err);
    throw Error(QStringLiteral("%1: %2").arg(context, msg));
  }
}

// PBKDF2 with HMAC-SHA256 (RFC 8018): the key of a table password.
QByteArray deriveKey(const QByteArray& password, const QByteArray& salt, int iterations, int length) {
  QMessageAuthenticationCode hmac(QCryptographicHash::Sha256, password);
  QByteArray key;
  // Each round yields 32 bytes, and blocks are numbered from 1 as the standard demands. A length
  // of 32 takes one round; a length of 40 would take two and cut the 64 bytes back to 40.
  for (quint32 block = 1; key.size() < length; ++block) {
    // The block number goes in as four bytes, highest first: block 1 is 0, 0, 0, 1. Another byte
    // order would give different keys.
    const char counter[4] = {char(block >> 24), char(block >> 16), char(block >> 8), char(block)};
    hmac.reset();
    hmac.addData(salt);
    hmac.addData(counter, 4);
    QByteArray u = hmac.result();
    QByteArray t = u;
    // Starts at 1 because the HMAC above already was the first iteration. Each further result is
    // fed into the next and XORed into t, so the work grows directly with the iteration count.
    for (int i = 1; i < iterations; ++i) {
      hmac.reset();
      hmac.addData(u);
      u = hmac.result();
      for (qsizetype j = 0; j < t.size(); ++j) t[j] = char(t[j] ^ u[j]);
    }
    key += t;
  }
  key.truncate(length);
  return key;
}

// This is the size of one SHA-256 result, so deriveKey() needs a single block. derivedKeyMatches()
// refuses keys of another length, which ties existing records to this value.
constexpr int passwordKeyLength = 32;

// The record has four parts separated by '$': scheme, iteration count, salt and key. Salt and key
// are in hex and cannot contain the separator, so splitting gives back exactly four. The random
// salt makes two records of the same password differ.
QString makePasswordRecord(const QString& password) {
  QByteArray salt(16, '\0');
  QRandomGenerator::system()->generate(salt.begin(), salt.end());
  const QByteArray hash = deriveKey(password.toUtf8(), salt, passwordIterations, passwordKeyLength);
  return QStringLiteral("pbkdf2-sha256$%1$%2$%3")
      .arg(passwordIterations)
      .arg(QString::fromLatin1(salt.toHex()), QString::fromLatin1(hash.toHex()));
}

// The direction belongs to the whole index: a descending one over a and b gives "a" DESC and "b"
// DESC.
std::vector<QString> indexColumns(const IndexDef& ix) {
  std::vector<QString> cols;
  for (const QString& f : ix.fields)
    cols.push_back(quoteName(f) + (ix.descending ? QStringLiteral(" DESC") : QString()));
  return cols;
}

// Throws on the first definition that cannot make a table. It also changes `indexes`: their field
// names take on the spelling of the field definitions, so callers pass a copy and must use that
// copy afterwards.
void checkDefinitions(const FieldDefs& fields, IndexDefs& indexes, const QString& path) {
  if (fields.empty()) throw Error(QStringLiteral("%1: a table needs at least one field").arg(path));
  QSet<QString> names;
  for (const FieldDef& f : fields) {
    if (f.name.trimmed().isEmpty()) throw Error(QStringLiteral("%1: a field has no name").arg(path));
    // Names are compared folded, as fieldIndex() finds them; two fields differing just in what
    // folding removes could not be told apart there.
    if (names.contains(foldName(f.name)))
      throw Error(QStringLiteral("%1: field %2 is defined twice").arg(path, f.name));
    names.insert(foldName(f.name));
    if (f.type == FieldType::String && f.size <= 0)
      throw Error(QStringLiteral("%1: text field %2 needs a width").arg(path, f.name));
  }
  int primaries = 0;
  for (IndexDef& ix : indexes) {
    if (ix.primary) ++primaries;
    if (ix.fields.isEmpty())
      throw Error(QStringLiteral("%1: index %2 has no fields").arg(path, ix.name));
    for (QString& f : ix.fields) {
      bool found = false;
      for (const FieldDef& def : fields) {
        if (foldName(def.name) == foldName(f)) {
          // With a field "Code" and an index on "code", the index now says "Code". The SQL and the
          // metadata made from it then come out the same for either spelling, which the comparison
          // in holdsDefinitions() needs.
          f = def.name;
          found = true;
          break;
        }
      }
      if (!found) throw Error(QStringLiteral("%1: index field %2 is not a field").arg(path, f));
    }
  }
  if (primaries > 1) throw Error(QStringLiteral("%1: more than one primary index").arg(path));
}

}  // namespace

// A quote inside the name is doubled, so a"b becomes "a""b" and cannot end the identifier early.
// It is meant for identifiers; values go in through bind calls.
QString quoteName(const QString& name) {
  QString q = name;
  q.replace(QLatin1Char('"'), QStringLiteral("\"\""));
  return QLatin1Char('"') + q + QLatin1Char('"');
}

// ---- Query -----------------------------------------------------------------

Query::Query(sqlite3* db, sqlite3_stmt* stmt, const QString& context, TableFile* file, bool rebindsAll)
    : db_(db), stmt_(stmt), context_(context), file_(file), rebindsAll_(rebindsAll) {}

// The statement goes back to its owner ready for the next use; it is not finalized here. Clearing
// the bindings keeps old values from reaching the next user of the same text. Posts skip that, as
// they overwrite every parameter anyway.
Query::~Query() {
  sqlite3_reset(stmt_);
  if (!rebindsAll_) sqlite3_clear_bindings(stmt_);
}

// Parameter positions count from 1, while the columns read from a row count from 0.
void Query::bindInt64(int pos, long long v) { sqlite3_bind_int64(stmt_, pos, v); }

// The field type decides how the value is stored, not the type the variant holds. Emptiness of a
// text is not looked at: turning empty text into null is the work of normalize().
void Query::bind(int pos, const QVariant& v, FieldType type) {
  // Values of a record come normalized: the common ones need no conversion.
  const QMetaType held = v.metaType();
  if (held == QMetaType::fromType<double>() && type == FieldType::Float) {
    sqlite3_bind_double(stmt_, pos, *static_cast<const double*>(v.constData()));
    return;
  }
  if (held == QMetaType::fromType<QString>() && (type == FieldType::String || type == FieldType::Memo)) {
    const QByteArray u = static_cast<const QString*>(v.constData())->toUtf8();
    // SQLITE_TRANSIENT makes SQLite copy the bytes at once. That is needed because `u` is gone
    // before the statement is stepped.
    sqlite3_bind_text(stmt_, pos, u.constData(), int(u.size()), SQLITE_TRANSIENT);
    return;
  }
  if (!held.isValid() || v.isNull()) {
    sqlite3_bind_null(stmt_, pos);
    return;
  }
  switch (type) {
    case FieldType::String:
    case FieldType::Memo: {
      const QByteArray u = v.toString().toUtf8();
      sqlite3_bind_text(stmt_, pos, u.constData(), int(u.size()), SQLITE_TRANSIENT);
      return;
    }
    case FieldType::Integer: sqlite3_bind_int64(stmt_, pos, v.toLongLong()); return;
    case FieldType::Float: sqlite3_bind_double(stmt_, pos, v.toDouble()); return;
    case FieldType::Boolean: sqlite3_bind_int(stmt_, pos, v.toBool() ? 1 : 0); return;
    case FieldType::Date: {
      // ISO text sorts in date order and is what Query::value() parses back, so the format here
      // and there must agree.
      const QByteArray u = v.toDate().toString(Qt::ISODate).toUtf8();
      sqlite3_bind_text(stmt_, pos, u.constData(), int(u.size()), SQLITE_TRANSIENT);
      return;
    }
    case FieldType::DateTime: {
      const QByteArray u = v.toDateTime().toString(Qt::ISODateWithMs).toUtf8();
      sqlite3_bind_text(stmt_, pos, u.constData(), int(u.size()), SQLITE_TRANSIENT);
      return;
    }
    case FieldType::Blob:
    case FieldType::Graphic: {
      const QByteArray b = v.toByteArray();
      sqlite3_bind_blob(stmt_, pos, b.constData(), int(b.size()), SQLITE_TRANSIENT);
      return;
    }
  }
}

// For values that belong to no field: the type held by the variant decides. Numbers stay numbers,
// since SQLite does not treat the text '5' and the number 5 as equal unless a column's affinity
// converts one of them.
void Query::bindRaw(int pos, const QVariant& v) {
  if (!v.isValid() || v.isNull()) {
    sqlite3_bind_null(stmt_, pos);
    return;
  }
  switch (v.typeId()) {
    case QMetaType::Double:
    case QMetaType::Float: sqlite3_bind_double(stmt_, pos, v.toDouble()); return;
    case QMetaType::Int:
    case QMetaType::UInt:
    case QMetaType::LongLong:
    case QMetaType::ULongLong:
    case QMetaType::Bool: sqlite3_bind_int64(stmt_, pos, v.toLongLong()); return;
    case QMetaType::QByteArray: {
      const QByteArray b = v.toByteArray();
      sqlite3_bind_blob(stmt_, pos, b.constData(), int(b.size()), SQLITE_TRANSIENT);
      return;
    }
    // Other types, dates among them, are stored in the text form QVariant gives them.
    default: {
      const QByteArray u = v.toString().toUtf8();
      sqlite3_bind_text(stmt_, pos, u.constData(), int(u.size()), SQLITE_TRANSIENT);
      return;
    }
  }
}

// True while there is a row to read, false at the end; failures are thrown. Values read from a row
// are valid until the next step or reset.
bool Query::step() {
  const int rc = sqlite3_step(stmt_);
  if (rc == SQLITE_ROW) return true;
  if (rc == SQLITE_DONE) return false;
  // The message is fetched before the reset, which is itself a call on the connection.
  const QString msg = sqliteMessage(db_);
  sqlite3_reset(stmt_);
  // The file hears of the failure before the throw. A query made without a file, as in
  // writeDefinitions(), has nothing to tell.
  if (file_) file_->batchStatementFailed();
  throw Error(QStringLiteral("%1: %2").arg(context_, msg));
}

void Query::run() {
  while (step()) {
  }
}

// Rewinds the statement so that it can be bound and stepped again; the bindings stay as they are.
void Query::reset() { sqlite3_reset(stmt_); }

long long Query::int64(int col) const { return sqlite3_column_int64(stmt_, col); }

int Query::columnCount() const { return sqlite3_column_count(stmt_); }

// Looks at the kind of value actually stored. SQLite lets text sit in a FLOAT column, so the
// declared type proves nothing about a row.
bool Query::numberOrNull(int col) const {
  const int type = sqlite3_column_type(stmt_, col);
  return type == SQLITE_INTEGER || type == SQLITE_FLOAT || type == SQLITE_NULL;
}

// Does not convert: a stored text "12" gives nothing here, while value() with type Float would
// turn it into 12.0.
std::optional<double> Query::number(int col) const {
  sqlite3_value* v = sqlite3_column_value(stmt_, col);
  const int type = sqlite3_value_type(v);
  if (type != SQLITE_INTEGER && type != SQLITE_FLOAT) return std::nullopt;
  return sqlite3_value_double(v);
}

QString Query::text(int col) const {
  // The text is fetched before its byte count on purpose: fetching may convert the value, and the
  // count then belongs to the converted form. A null column gives a null pointer and so a null
  // QString.
  const auto* p = reinterpret_cast<const char*>(sqlite3_column_text(stmt_, col));
  return p ? QString::fromUtf8(p, sqlite3_column_bytes(stmt_, col)) : QString();
}

QVariant Query::value(int col, FieldType type) const {
  // Null is told apart first, because the accessors below would give 0 or an empty text for it.
  // The caller gets an invalid variant, which bind() writes back as null.
  if (sqlite3_column_type(stmt_, col) == SQLITE_NULL) return QVariant();
  switch (type) {
    case FieldType::String:
    case FieldType::Memo: return text(col);
    // Narrowed to 32 bits, the range normalize() lets through for integer fields.
    case FieldType::Integer: return int(sqlite3_column_int64(stmt_, col));
    case FieldType::Float: return sqlite3_column_double(stmt_, col);
    case FieldType::Boolean: return sqlite3_column_int64(stmt_, col) != 0;
    case FieldType::Date: return QDate::fromString(text(col), Qt::ISODate);
    case FieldType::DateTime: return QDateTime::fromString(text(col), Qt::ISODateWithMs);
    case FieldType::Blob:
    case FieldType::Graphic: {
      // An empty blob gives a null pointer and a size of 0, from which QByteArray makes an empty
      // array.
      const void* p = sqlite3_column_blob(stmt_, col);
      return QByteArray(static_cast<const char*>(p), sqlite3_column_bytes(stmt_, col));
    }
  }
  return QVariant();
}

void Query::appendValue(int col, FieldType type, std::vector<QVariant>& out) const {
  // One call into the statement per column, then the value's own accessors:
  // the connection is opened without a mutex, so the column's value may be
  // read directly (every column_* call would look the column up again).
  sqlite3_value* v = sqlite3_column_value(stmt_, col);
  if (sqlite3_value_type(v) == SQLITE_NULL) {
    out.emplace_back();
    return;
  }
  switch (type) {
    case FieldType::String:
    case FieldType::Memo: {
      const auto* p = reinterpret_cast<const char*>(sqlite3_value_text(v));
      out.emplace_back(p ? QString::fromUtf8(p, sqlite3_value_bytes(v)) : QString());
      return;
    }
    case FieldType::Integer: out.emplace_back(int(sqlite3_value_int64(v))); return;
    case FieldType::Float: out.emplace_back(sqlite3_value_double(v)); return;
    // The types not handled here go through value(), which looks the column up a second time.
    default: out.push_back(value(col, type)); return;
  }
}

// The statement must select the fields in the order of `defs`, one column each, from firstCol on.
// With firstCol 1, field 0 comes from column 1 and field 2 from column 3. Values are added to
// `out`, which is not cleared, so several rows can follow one another in it.
void Query::appendRow(int firstCol, const FieldDefs& defs, std::vector<QVariant>& out) const {
  int col = firstCol;
  for (const FieldDef& def : defs) {
    sqlite3_value* v = sqlite3_column_value(stmt_, col);
    if (sqlite3_value_type(v) == SQLITE_NULL) {
      out.emplace_back();
    } else if (def.type == FieldType::Float) {
      out.emplace_back(sqlite3_value_double(v));
    } else if (def.type == FieldType::String || def.type == FieldType::Memo) {
      const auto* p = reinterpret_cast<const char*>(sqlite3_value_text(v));
      out.emplace_back(p ? QString::fromUtf8(p, sqlite3_value_bytes(v)) : QString());
    } else {
      appendValue(col, def.type, out);
    }
    ++col;
  }
}

// ---- TableFile -------------------------------------------------------------

TableFile::TableFile(const QString& canonicalPath) : path_(canonicalPath) {
  // Numbers the openings of the whole process from 1, so a file closed and opened again under the
  // same path can be told from its earlier opening.
  static std::atomic<long long> openings{0};
  serial_ = ++openings;
  // Without the CREATE flag a missing file is an error instead of a new empty database. NOMUTEX
  // means SQLite does not guard the connection, so two threads must not use it at the same time.
  const int rc = sqlite3_open_v2(path_.toUtf8().constData(), &db_,
                                 SQLITE_OPEN_READWRITE | SQLITE_OPEN_NOMUTEX, nullptr);
  if (rc != SQLITE_OK) {
    // A failed open usually still leaves a handle that carries the message and has to be closed.
    // It is null when SQLite could not allocate one.
    const QString msg = db_ ? sqliteMessage(db_) : QString::fromUtf8(sqlite3_errstr(rc));
    sqlite3_close(db_);
    db_ = nullptr;
    throw Error(QStringLiteral("Cannot open table file %1: %2").arg(path_, msg));
  }
  configure(db_);
  try {
    load();
  } catch (...) {
    // The destructor does not run when a constructor throws, so the statements load() cached are
    // released here. They go before the close, because sqlite3_close refuses a connection that
    // still has statements.
    for (sqlite3_stmt* s : std::as_const(statements_)) sqlite3_finalize(s);
    statements_.clear();
    sqlite3_close(db_);
    db_ = nullptr;
    throw;
  }
}

// Statements first, then the connection, for the same reason as in the constructor. The post
// statements may be null if nothing was written; finalizing null is harmless. A Query must not
// outlive the file whose statement it borrows.
TableFile::~TableFile() {
  for (sqlite3_stmt* s : std::as_const(statements_)) sqlite3_finalize(s);
  sqlite3_finalize(insertStatement_);
  sqlite3_finalize(updateStatement_);
  sqlite3_close(db_);
}

void TableFile::load() {
  const QString notOurs = QStringLiteral("%1 is not a table file of this program").arg(path_);
  // Makes SQLite check the cells of a page as it is read, so damage is reported as an error. It is
  // set before the schema is read to cover that read too.
  execOn(db_, QStringLiteral("PRAGMA cell_size_check=ON"), path_);

  // Only our two tables and their indexes: no triggers, no views, nothing
  // that could act when the file is used.
  {
    sqlite3_stmt* st = nullptr;
    if (sqlite3_prepare_v2(db_, "SELECT type, name, tbl_name, sql FROM sqlite_master", -1, &st,
                           nullptr) != SQLITE_OK) {
      const QString msg = sqliteMessage(db_);
      sqlite3_finalize(st);
      throw Error(notOurs + QStringLiteral(" (%1)").arg(msg));
    }
    bool hasMeta = false, hasData = false, bad = false;
    int rc;
    while ((rc = sqlite3_step(st)) == SQLITE_ROW) {
      auto col = [&](int i) {
        const auto* p = reinterpret_cast<const char*>(sqlite3_column_text(st, i));
        return p ? QString::fromUtf8(p) : QString();
      };
      const QString type = col(0), name = col(1), table = col(2);
      // The index SQLite makes by itself for a key has no SQL, so it is let through by that mark
      // instead of by the name prefix.
      const bool sqlNull = sqlite3_column_type(st, 3) == SQLITE_NULL;
      if (type == QLatin1String("table") && name == QLatin1String(metaTable)) {
        hasMeta = true;
      } else if (type == QLatin1String("table") && name == QLatin1String(dataTable)) {
        hasData = true;
      } else if (type == QLatin1String("index") &&
                 (table == QLatin1String(metaTable) || table == QLatin1String(dataTable)) &&
                 (sqlNull || name.startsWith(QLatin1String(indexPrefix)))) {
      } else {
        // A view, a trigger, a third table or an index with SQL and a foreign name ends up here
        // and makes the whole file unacceptable.
        bad = true;
      }
    }
    const QString msg = rc == SQLITE_DONE ? QString() : sqliteMessage(db_);
    sqlite3_finalize(st);
    if (!msg.isEmpty()) throw Error(notOurs + QStringLiteral(" (%1)").arg(msg));
    if (bad || !hasMeta || !hasData) throw Error(notOurs);
  }

  QHash<QString, QString> meta;
  {
    // A missing key later reads as an empty text, which fails the checks for the mark, the format
    // and the fields. A missing index list counts as no indexes, and a missing password as none.
    Query q = query(QStringLiteral("SELECT key, value FROM %1").arg(QLatin1String(metaTable)));
    while (q.step()) meta.insert(q.text(0), q.text(1));
  }
  if (meta.value(QStringLiteral("application")) != QLatin1String(applicationMark)) throw Error(notOurs);
  if (meta.value(QStringLiteral("format")).toInt() != formatVersion)
    throw Error(QStringLiteral("%1: unsupported table format %2")
                    .arg(path_, meta.value(QStringLiteral("format"))));

  const QString damaged = QStringLiteral("%1: the table definition is damaged").arg(path_);
  const QJsonDocument fieldDoc = QJsonDocument::fromJson(meta.value(QStringLiteral("fields")).toUtf8());
  if (!fieldDoc.isArray() || fieldDoc.array().isEmpty()) throw Error(damaged);
  for (const QJsonValue& v : fieldDoc.array()) {
    const QJsonObject o = v.toObject();
    FieldDef f;
    f.name = o.value(QStringLiteral("name")).toString();
    if (f.name.isEmpty() || !typeFromName(o.value(QStringLiteral("type")).toString(), f.type))
      throw Error(damaged);
    f.size = o.value(QStringLiteral("size")).toInt();
    if (f.type == FieldType::String && f.size <= 0) throw Error(damaged);
    // Width has a meaning for String alone; a number stored for another type is dropped, so equal
    // fields compare equal.
    if (f.type != FieldType::String) f.size = 0;
    fields_.push_back(f);
  }
  const QJsonDocument indexDoc =
      QJsonDocument::fromJson(meta.value(QStringLiteral("indexes"), QStringLiteral("[]")).toUtf8());
  if (!indexDoc.isArray()) throw Error(damaged);
  for (const QJsonValue& v : indexDoc.array()) {
    const QJsonObject o = v.toObject();
    IndexDef ix;
    ix.name = o.value(QStringLiteral("name")).toString();
    for (const QJsonValue& f : o.value(QStringLiteral("fields")).toArray()) ix.fields << f.toString();
    ix.primary = o.value(QStringLiteral("primary")).toBool();
    ix.unique = o.value(QStringLiteral("unique")).toBool();
    ix.descending = o.value(QStringLiteral("descending")).toBool();
    indexes_.push_back(ix);
  }
  passwordRecord_ = meta.value(QStringLiteral("password"));

  for (int i = 0; i < int(fields_.size()); ++i) {
    // Position i is both the place in fields_ and the column in the data table. Refusing a second
    // name with the same folded form keeps the folded lookup unambiguous.
    if (foldedNames_.contains(foldName(fields_[size_t(i)].name))) throw Error(damaged);
    exactNames_.emplace(fields_[size_t(i)].name, i);
    foldedNames_.insert(foldName(fields_[size_t(i)].name), i);
  }
  // Must come after the loop that fills the name maps, since fieldIndex() reads them.
  for (const IndexDef& ix : indexes_)
    for (const QString& f : ix.fields)
      if (fieldIndex(f) < 0) throw Error(damaged);

  // The data table must hold exactly the defined columns.
  {
    Query q = query(QStringLiteral("PRAGMA table_info(%1)").arg(QLatin1String(dataTable)));
    int n = 0;
    while (q.step()) {
      // The first test catches surplus columns before fields_ is indexed beyond its end: with 3
      // fields, a fourth column fails at n = 3. Too few columns are caught after the loop. The
      // order counts as well, because values are read by position.
      if (n >= int(fields_.size()) || foldName(q.text(1)) != foldName(fields_[size_t(n)].name))
        throw Error(damaged);
      ++n;
    }
    if (n != int(fields_.size())) throw Error(damaged);
  }

  execOn(db_, QStringLiteral("PRAGMA journal_mode=DELETE"), path_);
  // SQLite no longer waits for the disk, which makes posts fast. The journal still undoes a
  // half-done write after a crash of the program, but a power loss can damage the file.
  execOn(db_, QStringLiteral("PRAGMA synchronous=OFF"), path_);
  // The lock is kept from its first use until the connection closes. A second connection to the
  // same file would be shut out, so users within the program have to share one TableFile through
  // acquire().
  execOn(db_, QStringLiteral("PRAGMA locking_mode=EXCLUSIVE"), path_);
}

// The post statements are written when the file is first written through,
// not at every open of a table that is only read.
void TableFile::compilePostStatements() const {
  // For fields a and b this gives INSERT INTO zelk_data("a","b") VALUES(?,?) and UPDATE zelk_data
  // SET "a"=?,"b"=? WHERE rowid=?. Field i is parameter i + 1 in both, and the rowid is the one
  // after the last field, here 3.
  QStringList cols, marks, sets;
  for (const FieldDef& f : fields_) {
    cols << quoteName(f.name);
    marks << QStringLiteral("?");
    sets << quoteName(f.name) + QStringLiteral("=?");
  }
  insertSql_ = QStringLiteral("INSERT INTO %1(%2) VALUES(%3)")
                   .arg(QLatin1String(dataTable), cols.join(QLatin1Char(',')), marks.join(QLatin1Char(',')));
  updateSql_ = QStringLiteral("UPDATE %1 SET %2 WHERE rowid=?").arg(QLatin1String(dataTable), sets.join(QLatin1Char(',')));
}

const QString& TableFile::insertSql() const {
  if (insertSql_.isEmpty()) compilePostStatements();
  return insertSql_;
}

const QString& TableFile::updateSql() const {
  if (updateSql_.isEmpty()) compilePostStatements();
  return updateSql_;
}

void TableFile::beginBatch() {
  if (batchDepth_ == 0) {
    // If BEGIN fails, the throw leaves the depth at 0, so the caller must not call endBatch() for
    // it. Inner batches just count: SQLite does not nest BEGIN.
    exec(QStringLiteral("BEGIN"));
    batchFailed_ = false;
  }
  ++batchDepth_;
}

void TableFile::endBatch(bool commit) {
  if (batchDepth_ == 0) return;
  // One level that does not commit dooms the whole batch. At depth 2, endBatch(false) sets the
  // mark and returns at depth 1; the outer endBatch(true) then reaches 0, rolls back and throws.
  if (!commit) batchFailed_ = true;
  if (--batchDepth_ > 0) return;
  const bool failed = batchFailed_;
  // Cleared before the commit is tried, so the next batch starts fresh even if this call throws.
  batchFailed_ = false;
  if (!failed) {
    char* err = nullptr;
    if (sqlite3_exec(db_, "COMMIT", nullptr, nullptr, &err) == SQLITE_OK) return;
    const QString msg = err ? QString::fromUtf8(err) : sqliteMessage(db_);
    sqlite3_free(err);
    // A failed commit may leave the transaction open; nothing of it stays.
    if (!sqlite3_get_autocommit(db_)) sqlite3_exec(db_, "ROLLBACK", nullptr, nullptr, nullptr);
    bumpChanges();
    throw Error(QStringLiteral("%1: %2").arg(path_, msg));
  }
  // SQLite rolls back by itself after some failures; the rest goes here.
  if (!sqlite3_get_autocommit(db_)) sqlite3_exec(db_, "ROLLBACK", nullptr, nullptr, nullptr);
  bumpChanges();
  // Thrown just to a caller who asked for a commit and did not get it; one who passed false
  // expects the rollback.
  if (commit) throw Error(QStringLiteral("%1: a write of the batch failed; none of its changes were kept").arg(path_));
}

int TableFile::fieldIndex(const QString& name) const {
  // The exact spelling is tried first, which saves folding the name in the common case. -1 means
  // there is no such field.
  auto it = exactNames_.find(name);
  if (it != exactNames_.end()) return it->second;
  return foldedNames_.value(foldName(name), -1);
}

// Deriving a key is slow by design, so the result, good or bad, is remembered in the caller's
// `answers`. The digest covers the record as well as the password, so one map can serve several
// files without mixing up their answers. The zero byte keeps the two parts apart.
bool TableFile::passwordMatches(const QString& password, QHash<QByteArray, bool>& answers) const {
  // Kept under a digest so that no password sits in the answers.
  const QByteArray key = QCryptographicHash::hash(
      passwordRecord_.toUtf8() + '\0' + password.toUtf8(), QCryptographicHash::Sha256);
  auto it = answers.constFind(key);
  if (it != answers.constEnd()) return it.value();
  const bool ok = derivedKeyMatches(password);
  answers.insert(key, ok);
  return ok;
}

bool TableFile::derivedKeyMatches(const QString& password) const {
  const QStringList parts = passwordRecord_.split(QLatin1Char('$'));
  // An empty record splits into one part and so matches no password, not even an empty one.
  if (parts.size() != 4 || parts[0] != QLatin1String("pbkdf2-sha256")) return false;
  // A count that is not a number reads as 0 and is refused by the next line.
  const int iterations = parts[1].toInt();
  if (iterations <= 0 || iterations > maxPasswordIterations) return false;
  const QByteArray salt = QByteArray::fromHex(parts[2].toLatin1());
  const QByteArray expected = QByteArray::fromHex(parts[3].toLatin1());
  // Our keys are all of one length; a longer one would ask for more work.
  if (expected.size() != passwordKeyLength) return false;
  const QByteArray hash = deriveKey(password.toUtf8(), salt, iterations, passwordKeyLength);
  if (hash.size() != expected.size() || expected.isEmpty()) return false;
  // The differences of the whole key are gathered before the answer is given, so the time taken
  // does not tell how many leading bytes were right.
  unsigned char diff = 0;
  for (qsizetype i = 0; i < hash.size(); ++i) diff |= static_cast<unsigned char>(hash[i] ^ expected[i]);
  return diff == 0;
}

sqlite3_stmt* TableFile::prepare(const QString& sql) {
  sqlite3_stmt* st = nullptr;
  const QByteArray u = sql.toUtf8();
  // The persistent flag tells SQLite that the statement will be kept for long, so it does not take
  // up the small memory pool meant for short-lived ones. The caller owns the result and must
  // finalize it.
  if (sqlite3_prepare_v3(db_, u.constData(), int(u.size()), SQLITE_PREPARE_PERSISTENT, &st, nullptr) != SQLITE_OK) {
    const QString msg = sqliteMessage(db_);
    sqlite3_finalize(st);
    throw Error(QStringLiteral("%1: %2").arg(path_, msg));
  }
  return st;
}

// The post statements are kept apart from the cache of texts: a post finds
// its statement without hashing the text of every column, and a filter
// that fills the cache never drops them.
Query TableFile::insertQuery() {
  if (!insertStatement_) insertStatement_ = prepare(insertSql());
  // The last argument says that bindings are not cleared between uses: the caller has to bind
  // every field, or the value of the previous post goes in again. Queries made here share one
  // statement, so finish one before starting another.
  return Query(db_, insertStatement_, path_, this, true);
}

Query TableFile::updateQuery() {
  if (!updateStatement_) updateStatement_ = prepare(updateSql());
  return Query(db_, updateStatement_, path_, this, true);
}

Query TableFile::query(const QString& sql) {
  // The exact text is the key. Two queries with the same text share a statement, and stepping one
  // would move the other, so they must not overlap.
  sqlite3_stmt* st = statements_.value(sql, nullptr);
  if (!st) {
    st = prepare(sql);
    // Filters make new statement texts; keep the cache from growing without end.
    if (statements_.size() > 200) {
      // The new statement is not in the cache yet and survives the clearing. Once 201 texts are
      // held, the next new one empties the cache and becomes its single entry.
      for (sqlite3_stmt* s : std::as_const(statements_)) sqlite3_finalize(s);
      statements_.clear();
    }
    statements_.insert(sql, st);
  }
  return Query(db_, st, path_, this);
}

void TableFile::exec(const QString& sql) { execOn(db_, sql, path_); }

long long TableFile::lastInsertRowId() const { return sqlite3_last_insert_rowid(db_); }

// Counts the rows of the latest INSERT, UPDATE or DELETE; after an UPDATE by rowid, 0 means that
// no such row exists.
int TableFile::rowsChangedByLastStatement() const { return sqlite3_changes(db_); }

// ---- registry --------------------------------------------------------------

namespace {
// Weak pointers, so the registry does not keep a file open: it closes when the last user lets go.
// The key is the path as text, so callers must pass the canonical form or one file would be opened
// twice.
QHash<QString, std::weak_ptr<TableFile>>& registry() {
  static QHash<QString, std::weak_ptr<TableFile>> files;
  return files;
}
}  // namespace

std::shared_ptr<TableFile> findOpen(const QString& canonicalPath) {
  auto& reg = registry();
  auto it = reg.find(canonicalPath);
  if (it == reg.end()) return nullptr;
  std::shared_ptr<TableFile> f = it->lock();
  // The file has been closed since; its entry is removed here, when someone next asks for it.
  if (!f) reg.erase(it);
  return f;
}

std::shared_ptr<TableFile> acquire(const QString& canonicalPath) {
  if (auto f = findOpen(canonicalPath)) return f;
  // If the open throws, nothing has been registered, and a later call tries again.
  auto f = std::make_shared<TableFile>(canonicalPath);
  registry().insert(canonicalPath, f);
  return f;
}

// ---- creation --------------------------------------------------------------

namespace {

// What a new table file of the definitions holds besides its rows: the
// schema's objects in the order they are made (the metadata table, the
// index SQLite makes for its key, the data table and its indexes) and the
// rows of the metadata table.
struct Definitions {
  struct Object {
    QString type, name, table, sql;  // no SQL for the index SQLite makes
  };
  std::vector<Object> objects;
  std::vector<std::pair<QString, QString>> meta;
};

// Builds texts and touches no database. writeDefinitions() creates a file from the result and
// holdsDefinitions() compares one with it, so both follow the same rules by construction.
Definitions definitionsFor(const FieldDefs& fields, const IndexDefs& indexes, const QString& password) {
  Definitions d;
  const QString meta = QLatin1String(metaTable), data = QLatin1String(dataTable);
  d.objects.push_back({QStringLiteral("table"), meta, meta,
                       QStringLiteral("CREATE TABLE %1(key TEXT PRIMARY KEY, value TEXT)").arg(meta)});
  // SQLite gives the index behind the TEXT primary key this name. It is listed so that the
  // comparison finds it, and its empty SQL makes writeDefinitions() skip it.
  d.objects.push_back({QStringLiteral("index"), QStringLiteral("sqlite_autoindex_%1_1").arg(meta), meta, QString()});
  QStringList cols;
  for (const FieldDef& f : fields) cols << quoteName(f.name) + QLatin1Char(' ') + declaredType(f);
  d.objects.push_back({QStringLiteral("table"), data, data,
                       QStringLiteral("CREATE TABLE %1(%2)").arg(data, cols.join(QLatin1Char(',')))});
  int n = 0;
  QJsonArray indexJson;
  for (const IndexDef& ix : indexes) {
    QStringList ic;
    for (const QString& c : indexColumns(ix)) ic << c;
    // Indexes are numbered from 1 in the order given: zelk_ix_1, zelk_ix_2. The name the caller
    // chose is kept in the metadata alone, so it need not be usable or unique in SQLite.
    const QString name = QLatin1String(indexPrefix) + QString::number(++n);
    // A primary index is an ordinary unique index to SQLite; rows are still addressed by their
    // rowid.
    d.objects.push_back({QStringLiteral("index"), name, data,
                         QStringLiteral("CREATE %1INDEX %2 ON %3(%4)")
                             .arg(ix.unique || ix.primary ? QStringLiteral("UNIQUE ") : QString(), name, data,
                                  ic.join(QLatin1Char(',')))});
    QJsonObject o;
    o.insert(QStringLiteral("name"), ix.name);
    o.insert(QStringLiteral("fields"), QJsonArray::fromStringList(ix.fields));
    o.insert(QStringLiteral("primary"), ix.primary);
    o.insert(QStringLiteral("unique"), ix.unique);
    o.insert(QStringLiteral("descending"), ix.descending);
    indexJson.append(o);
  }
  QJsonArray fieldJson;
  for (const FieldDef& f : fields) {
    // QJsonObject keeps its keys sorted, so the same definitions give the same compact text
    // whatever the order of these inserts. The comparison in holdsDefinitions() depends on that.
    QJsonObject o;
    o.insert(QStringLiteral("name"), f.name);
    o.insert(QStringLiteral("type"), QLatin1String(typeName(f.type)));
    o.insert(QStringLiteral("size"), f.type == FieldType::String ? f.size : 0);
    fieldJson.append(o);
  }
  d.meta = {
      {QStringLiteral("application"), QLatin1String(applicationMark)},
      {QStringLiteral("format"), QString::number(formatVersion)},
      {QStringLiteral("fields"), QString::fromUtf8(QJsonDocument(fieldJson).toJson(QJsonDocument::Compact))},
      {QStringLiteral("indexes"), QString::fromUtf8(QJsonDocument(indexJson).toJson(QJsonDocument::Compact))},
  };
  if (!password.isEmpty()) d.meta.emplace_back(QStringLiteral("password"), makePasswordRecord(password));
  return d;
}

// The definitions of a new table file written into an empty database.
void writeDefinitions(sqlite3* db, const FieldDefs& fields, const IndexDefs& indexes, const QString& password,
                      const QString& path) {
  const Definitions d = definitionsFor(fields, indexes, password);
  for (const Definitions::Object& o : d.objects)
    if (!o.sql.isEmpty()) execOn(db, o.sql, path);
  sqlite3_stmt* st = nullptr;
  if (sqlite3_prepare_v2(db, "INSERT INTO zelk_meta(key, value) VALUES(?, ?)", -1, &st, nullptr) != SQLITE_OK) {
    const QString msg = sqliteMessage(db);
    sqlite3_finalize(st);
    throw Error(QStringLiteral("%1: %2").arg(path, msg));
  }
  try {
    // The query lives inside the try block so that its destructor, which resets the statement,
    // runs before either finalize. The other way round it would touch a freed statement.
    Query q(db, st, path);
    for (const auto& [k, v] : d.meta) {
      q.bindRaw(1, k);
      q.bindRaw(2, v);
      q.run();
      // A statement that has run must be reset before it takes new bindings; SQLite refuses them
      // otherwise, and the next pair would not be written.
      sqlite3_reset(st);
    }
  } catch (...) {
    sqlite3_finalize(st);
    throw;
  }
  sqlite3_finalize(st);
}

}  // namespace

// Tells whether the open file has exactly the schema and metadata that createFile() would give it
// for these definitions. A field widened from 20 to 30 already makes it false. Definitions that
// could not make a table are thrown, not answered with false.
bool TableFile::holdsDefinitions(const FieldDefs& fields, const IndexDefs& indexesIn) {
  // A password record holds a random salt, so it could not be compared with a newly made one.
  if (hasPassword()) return false;
  IndexDefs indexes = indexesIn;
  checkDefinitions(fields, indexes, path_);
  Definitions wanted = definitionsFor(fields, indexes, QString());
  // Both sides are sorted by name, which is unique within a schema, so the order of creation plays
  // no part.
  std::sort(wanted.objects.begin(), wanted.objects.end(),
            [](const auto& a, const auto& b) { return a.name < b.name; });
  std::sort(wanted.meta.begin(), wanted.meta.end());
  Definitions have;
  {
    Query q = query(
        QStringLiteral("SELECT type, name, tbl_name, sql, sql IS NULL FROM sqlite_master"));
    while (q.step())
      have.objects.push_back({q.text(0), q.text(1), q.text(2), q.int64(4) ? QString() : q.text(3)});
  }
  std::sort(have.objects.begin(), have.objects.end(),
            [](const auto& a, const auto& b) { return a.name < b.name; });
  // Compared before the loop, which indexes both lists with the same i.
  if (have.objects.size() != wanted.objects.size()) return false;
  for (size_t i = 0; i < have.objects.size(); ++i) {
    const Definitions::Object &h = have.objects[i], &w = wanted.objects[i];
    // A statement of ours is never empty; the index SQLite makes has none.
    if (h.type != w.type || h.name != w.name || h.table != w.table || h.sql != w.sql) return false;
  }
  {
    Query q = query(
        QStringLiteral("SELECT key, value FROM %1 ORDER BY key").arg(QLatin1String(metaTable)));
    while (q.step()) have.meta.emplace_back(q.text(0), q.text(1));
  }
  // Sorted again with the same comparison as the wanted rows: SQLite orders keys by their bytes,
  // and the lists must line up whatever the keys are.
  std::sort(have.meta.begin(), have.meta.end());
  return have.meta == wanted.meta;
}

// The file is finished under another name first, so a failure before the rename leaves whatever
// stood at `path` as it was.
void createFile(const QString& path, const FieldDefs& fields, const IndexDefs& indexesIn,
                const QString& password) {
  IndexDefs indexes = indexesIn;
  checkDefinitions(fields, indexes, path);

  // The name lies beside the target, so the rename stays within one directory. The random number
  // is padded to eight hex digits: 255 gives 000000ff.
  const QString tmp = QStringLiteral("%1.%2.tmp").arg(path).arg(QRandomGenerator::global()->generate(), 8, 16,
                                                                 QLatin1Char('0'));
  sqlite3* db = nullptr;
  if (sqlite3_open_v2(tmp.toUtf8().constData(), &db,
                      SQLITE_OPEN_READWRITE | SQLITE_OPEN_CREATE | SQLITE_OPEN_NOMUTEX,
                      nullptr) != SQLITE_OK) {
    const QString msg = db ? sqliteMessage(db) : QString();
    sqlite3_close(db);
    QFile::remove(tmp);
    throw Error(QStringLiteral("Cannot create table file %1: %2").arg(path, msg));
  }
  configure(db);
  try {
    execOn(db, QStringLiteral("PRAGMA journal_mode=DELETE; PRAGMA synchronous=OFF; BEGIN"), path);
    writeDefinitions(db, fields, indexes, password, path);
    execOn(db, QStringLiteral("COMMIT"), path);
  } catch (...) {
    // Closing rolls back the open transaction and releases the file, after which it and its
    // journal can be deleted.
    sqlite3_close(db);
    QFile::remove(tmp);
    QFile::remove(tmp + QStringLiteral("-journal"));
    throw;
  }
  sqlite3_close(db);
  // A journal left by an earlier file at this path would be taken for one of the new file and
  // played back into it at the next open. It has to go before the rename.
  QFile::remove(path + QStringLiteral("-journal"));
  // On POSIX systems this replaces an existing file in one step, so other programs see the old
  // file or the complete new one.
  if (std::rename(QFile::encodeName(tmp).constData(), QFile::encodeName(path).constData()) != 0) {
    QFile::remove(tmp);
    throw Error(QStringLiteral("Cannot create table file %1").arg(path));
  }
}

// ---- values ----------------------------------------------------------------

bool isNumber(const QVariant& v) {
  // Booleans count as numbers, so true goes into an integer field as 1 and into a float field as
  // 1.0.
  switch (v.typeId()) {
    case QMetaType::Double:
    case QMetaType::Float:
    case QMetaType::Int:
    case QMetaType::UInt:
    case QMetaType::LongLong:
    case QMetaType::ULongLong:
    case QMetaType::Short:
    case QMetaType::UShort:
    case QMetaType::Bool: return true;
    default: return false;
  }
}

namespace {

QString asText(const QVariant& v) {
  if (v.metaType() == QMetaType::fromType<QString>()) return *static_cast<const QString*>(v.constData());
  // Gives the fewest digits that read back as the same double: 0.1 becomes "0.1", not a long row
  // of decimals.
  if (v.typeId() == QMetaType::Double || v.typeId() == QMetaType::Float)
    return QString::number(v.toDouble(), 'g', QLocale::FloatingPointShortest);
  return v.toString();
}

// Marked noreturn so that a case in normalize() may end with this call without running on into the
// next one.
[[noreturn]] void badValue(const QVariant& v, const FieldDef& def, const char* kind) {
  throw Error(QStringLiteral("'%1' is not a valid %2 value for field %3").arg(asText(v), QLatin1String(kind),
                                                                               def.name));
}

}  // namespace

// Brings a value to the form its field stores, or throws when it cannot. An invalid variant means
// empty, and blank input of the various types ends up as that, so the file need not hold both null
// and empty text.
QVariant normalize(const QVariant& v, const FieldDef& def) {
  const QMetaType held = v.metaType();
  // A double for a float field passes unchanged, infinities included. SQLite stores a NaN as null.
  if (held == QMetaType::fromType<double>() && def.type == FieldType::Float) return v;
  if (!held.isValid() || v.isNull()) return QVariant();
  switch (def.type) {
    case FieldType::String: {
      const QString s = asText(v);
      if (s.isEmpty()) return QVariant();
      // The width counts GBK bytes, not characters: a width of 10 holds ten Latin letters or five
      // Chinese characters. Text that is too long is cut without an error.
      return gbk::byteLength(s) > def.size ? gbk::truncate(s, def.size) : s;
    }
    case FieldType::Memo: {
      const QString s = asText(v);
      return s.isEmpty() ? QVariant() : QVariant(s);
    }
    case FieldType::Integer: {
      long long n = 0;
      if (isNumber(v)) {
        const double d = v.toDouble();
        if (!std::isfinite(d)) badValue(v, def, "integer");
        // Rounds to the nearest whole number, with halves going to the even one in the default
        // rounding mode: 2.5 gives 2 and 3.5 gives 4.
        n = (long long)std::nearbyint(d);
      } else {
        const QString s = v.toString().trimmed();
        if (s.isEmpty()) return QVariant();
        bool ok = false;
        // Text must be a whole number as it stands: "12.5" is refused here, while the number 12.5
        // is rounded above.
        n = s.toLongLong(&ok);
        if (!ok) badValue(v, def, "integer");
      }
      // The field holds 32 bits: 2147483647 passes, 2147483648 is thrown instead of wrapping round
      // to a negative number.
      if (n < std::numeric_limits<int>::min() || n > std::numeric_limits<int>::max())
        badValue(v, def, "integer");
      return int(n);
    }
    case FieldType::Float: {
      if (isNumber(v)) return v.toDouble();
      const QString s = v.toString().trimmed();
      if (s.isEmpty()) return QVariant();
      bool ok = false;
      const double d = s.toDouble(&ok);
      if (!ok) badValue(v, def, "floating point");
      return d;
    }
    case FieldType::Boolean: {
      // A number other than 0 is true, 0.5 included. Text is held to the few words below, so "2"
      // is thrown.
      if (isNumber(v)) return v.toDouble() != 0;
      const QString s = v.toString().trimmed().toLower();
      if (s.isEmpty()) return QVariant();
      if (s == QLatin1String("true") || s == QLatin1String("t") || s == QLatin1String("1")) return true;
      if (s == QLatin1String("false") || s == QLatin1String("f") || s == QLatin1String("0")) return false;
      badValue(v, def, "boolean");
    }
    case FieldType::Date: {
      QDate d;
      // A date with a time loses the time; text has to be an ISO date.
      if (v.typeId() == QMetaType::QDate) d = v.toDate();
      else if (v.typeId() == QMetaType::QDateTime) d = v.toDateTime().date();
      else {
        const QString s = v.toString().trimmed();
        if (s.isEmpty()) return QVariant();
        d = QDate::fromString(s, Qt::ISODate);
      }
      if (!d.isValid()) badValue(v, def, "date");
      return d;
    }
    case FieldType::DateTime: {
      QDateTime t;
      // A plain date becomes the first moment of that day in local time, which need not be
      // midnight where clocks change.
      if (v.typeId() == QMetaType::QDateTime) t = v.toDateTime();
      else if (v.typeId() == QMetaType::QDate) t = v.toDate().startOfDay();
      else {
        const QString s = v.toString().trimmed();
        if (s.isEmpty()) return QVariant();
        t = QDateTime::fromString(s, Qt::ISODateWithMs);
      }
      if (!t.isValid()) badValue(v, def, "date and time");
      return t;
    }
    case FieldType::Blob:
    case FieldType::Graphic: {
      // Something other than a byte array is stored as the UTF-8 bytes of its text, so a number 12
      // becomes the two bytes of "12".
      const QByteArray b = v.typeId() == QMetaType::QByteArray ? v.toByteArray() : v.toString().toUtf8();
      return b.isEmpty() ? QVariant() : QVariant(b);
    }
  }
  return QVariant();
}

}  // namespace db::detail
