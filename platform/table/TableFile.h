#pragma once
// The SQLite side of the table engine: one connection per table file, shared
// by every Table bound to that file, plus the file layout (a metadata table
// that marks the file as ours and one data table). Private to the engine.
#include "platform/table/FieldDef.h"

#include <QByteArray>
#include <QHash>
#include <QString>
#include <QVariant>
#include <memory>
#include <optional>
#include <unordered_map>
#include <vector>

struct sqlite3;
struct sqlite3_stmt;

namespace db::detail {

class TableFile;

// A prepared statement reset when the holder goes out of scope, so that no
// statement stays mid-step while event handlers run. A statement of a file
// that fails inside a batch spoils the batch.
class Query {
 public:
  // A statement whose every parameter is bound at each use keeps its last
  // values when released (clearing them costs more than binding them).
  Query(sqlite3* db, sqlite3_stmt* stmt, const QString& context, TableFile* file = nullptr,
        bool rebindsAll = false);
  ~Query();
  Query(const Query&) = delete;
  Query& operator=(const Query&) = delete;

  void bind(int pos, const QVariant& v, FieldType type);  // 1-based
  void bindRaw(int pos, const QVariant& v);                // by the value's own type
  void bindInt64(int pos, long long v);
  bool step();  // true while a row is there; throws on error
  void run();   // steps to the end
  // Back to the start, for the next row of a statement run once per row;
  // the bindings stay until bound anew.
  void reset();
  long long int64(int col) const;
  QVariant value(int col, FieldType type) const;
  // The same, made at the end of the vector (no temporary value).
  void appendValue(int col, FieldType type, std::vector<QVariant>& out) const;
  // The columns from the first one on, one per definition, made at the end
  // of the vector.
  void appendRow(int firstCol, const FieldDefs& defs, std::vector<QVariant>& out) const;
  QString text(int col) const;
  // The column holds a number or null (not text, not a blob).
  bool numberOrNull(int col) const;
  // The column's number; none for null, text or a blob.
  std::optional<double> number(int col) const;
  int columnCount() const;

 private:
  sqlite3* db_;
  sqlite3_stmt* stmt_;
  const QString& context_;
  TableFile* file_;
  bool rebindsAll_;
};

class TableFile {
 public:
  // Opens and checks an existing file. Throws db::Error when it is missing,
  // not one of our tables, or damaged.
  explicit TableFile(const QString& canonicalPath);
  ~TableFile();
  TableFile(const TableFile&) = delete;
  TableFile& operator=(const TableFile&) = delete;

  const QString& path() const { return path_; }
  const FieldDefs& fields() const { return fields_; }
  const IndexDefs& indexes() const { return indexes_; }
  // -1 when the table has no such field; names match regardless of case.
  int fieldIndex(const QString& name) const;
  bool hasPassword() const { return !passwordRecord_.isEmpty(); }
  // Whether the file's schema and metadata are word for word those that
  // createFile writes for these definitions without a password.
  bool holdsDefinitions(const FieldDefs& fields, const IndexDefs& indexes);
  // Answers already found are taken from, and new ones kept in, `answers`.
  bool passwordMatches(const QString& password, QHash<QByteArray, bool>& answers) const;

  // Bumped by every write, so that other Tables on the file notice that their
  // view is stale at their next move.
  long long changes() const { return changes_; }
  void bumpChanges() { ++changes_; }
  // Where the count is kept, for a reader that checks it often.
  const long long* changeCount() const { return &changes_; }
  // Unique to this opening of the file in the program's run.
  long long serial() const { return serial_; }

  // Cached prepared statement for the SQL text.
  Query query(const QString& sql);
  void exec(const QString& sql);
  long long lastInsertRowId() const;
  int rowsChangedByLastStatement() const;

  // The statements of a post, made once per file: the insert of every
  // column, and the update of every column by rowid (last parameter). The
  // caller binds every parameter.
  const QString& insertSql() const;
  const QString& updateSql() const;
  Query insertQuery();
  Query updateQuery();

  // Batches: one transaction from the first begin to the last end on the
  // file, however many Tables post into it. A statement that fails inside
  // marks it failed, and the outermost end then rolls it back.
  void beginBatch();
  // Commits (or rolls back) at the outermost end; throws db::Error when the
  // batch could not be committed, after rolling it back.
  void endBatch(bool commit);
  bool inBatch() const { return batchDepth_ > 0; }
  void batchStatementFailed() {
    if (batchDepth_ > 0) batchFailed_ = true;
  }

 private:
  QString path_;
  sqlite3* db_ = nullptr;
  FieldDefs fields_;
  IndexDefs indexes_;
  // Field lookups by name are the hottest path of a scan; a plain FNV hash
  // over the few characters of a field name is much cheaper than qHash.
  struct NameHash {
    size_t operator()(const QString& s) const noexcept {
      size_t h = 1469598103934665603ull;
      for (QChar c : s) h = (h ^ c.unicode()) * 1099511628211ull;
      return h;
    }
  };
  std::unordered_map<QString, int, NameHash> exactNames_;
  QHash<QString, int> foldedNames_;
  QString passwordRecord_;
  long long changes_ = 0;
  long long serial_ = 0;
  QHash<QString, sqlite3_stmt*> statements_;
  void compilePostStatements() const;
  mutable QString insertSql_;
  mutable QString updateSql_;
  sqlite3_stmt* insertStatement_ = nullptr;
  sqlite3_stmt* updateStatement_ = nullptr;
  sqlite3_stmt* prepare(const QString& sql);
  int batchDepth_ = 0;
  bool batchFailed_ = false;

  void load();
  bool derivedKeyMatches(const QString& password) const;
};

// The open files, keyed by canonical path.
std::shared_ptr<TableFile> acquire(const QString& canonicalPath);
std::shared_ptr<TableFile> findOpen(const QString& canonicalPath);

// Writes a new table file at path (replacing it through a temporary file).
void createFile(const QString& path, const FieldDefs& fields, const IndexDefs& indexes,
                const QString& password);

// SQL helpers.
QString quoteName(const QString& name);
extern const char* const dataTable;  // "zelk_data"

// Names fold the same way everywhere (Y01 and y01 are one field).
inline QString foldName(const QString& name) { return name.toCaseFolded(); }

// Turns a value into the stored form of the field type (text cut to width,
// the empty text as null). Throws db::Error when the value cannot be one.
QVariant normalize(const QVariant& v, const FieldDef& def);

// True for a variant that holds a number (or a boolean).
bool isNumber(const QVariant& v);

}  // namespace db::detail
