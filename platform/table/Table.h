#pragma once
// A table of the embedded table engine: bound to a folder and a file name,
// created from field and index definitions, browsed with a cursor over the
// rows that pass its filter, edited record by record. Each table is one
// SQLite file stored under the table's own file name (rollback journal, so a
// closed table is one self-contained file that an archive can pack).
//
// Several Table objects may be bound to the same file; they share one
// connection and each sees the others' posted changes at its next move.
// Errors (a missing or foreign file, a wrong state, a failed write) are
// thrown as db::Error; callers that must not fail catch it at their
// boundary.
#include "platform/table/FieldDef.h"
#include "platform/table/Filter.h"

#include <QByteArray>
#include <QHash>
#include <QString>
#include <QStringList>
#include <QVariant>
#include <functional>
#include <memory>
#include <stdexcept>
#include <utility>
#include <vector>

namespace db {

enum class KnownRows;  // TableCopy.h

class Error : public std::runtime_error {
 public:
  explicit Error(const QString& message) : std::runtime_error(message.toStdString()), text_(message) {}
  const QString& text() const { return text_; }

 private:
  QString text_;
};

enum class State { Inactive, Browse, Edit, Insert };

class Table;
class Session;
namespace detail { class TableFile; }

// A field of the current record, by position. Reading a field of an empty
// view gives null; writing needs the Edit or Insert state.
class Field {
 public:
  Field(Table* table, int index) : table_(table), index_(index) {}
  const QString& name() const;
  FieldType type() const;
  int size() const;
  int index() const { return index_; }

  QVariant value() const;
  bool isNull() const;         // null, or an empty text
  QString asString() const;    // null gives ""; numbers in their shortest form
  double asFloat() const;      // null or non-numeric text gives 0
  int asInteger() const;
  bool asBool() const;
  QByteArray asBytes() const;

  // Text is cut to the field's width on a character boundary; the empty text
  // stores null. Fires the table's field-change handler.
  void setValue(const QVariant& v);
  void setString(const QString& s) { setValue(s); }
  void setFloat(double d) { setValue(d); }
  void setInteger(int i) { setValue(i); }
  void clear() { setValue(QVariant()); }

  // The same readings of a value read by position (valueAt, readRows).
  static bool isNullValue(const QVariant& v);
  static QString stringOf(const QVariant& v);
  static double floatOf(const QVariant& v);

 private:
  Table* table_;
  int index_;

  QString asStringSlow() const;
  double asFloatSlow() const;
};

// Interface for views over a table (the item model of the grids).
class TableObserver {
 public:
  virtual ~TableObserver() = default;
  // The whole view may have changed (open, close, filter, rows added or
  // removed, notifications resumed).
  virtual void tableReset(Table& t) = 0;
  // One row of the view changed in place.
  virtual void tableRowChanged(Table& t, int viewRow) = 0;
  // The cursor moved to another row.
  virtual void tableCursorMoved(Table& t, int viewRow) = 0;
};

class Table {
 public:
  // The component name ("DBTable_CY0") is used in messages only. A
  // protected file opens under the session's passwords; a table without a
  // session knows none, which is all a plain file needs.
  explicit Table(QString componentName = QString(), Session* session = nullptr);
  ~Table();
  Table(const Table&) = delete;
  Table& operator=(const Table&) = delete;

  const QString& componentName() const { return component_; }
  void setSession(Session* session) { session_ = session; }
  Session* session() const { return session_; }

  // ---- binding ------------------------------------------------------------
  // Folder (native or Windows form, with or without trailing separator) and
  // file name. A name without an extension gets ".dat". Changing either
  // closes the table. The file is looked up regardless of case.
  void setDatabaseName(const QString& folder);
  void setTableName(const QString& fileName);
  void bind(const QString& folder, const QString& fileName);
  const QString& databaseName() const { return folder_; }
  const QString& tableName() const { return fileName_; }
  // Native path of the table file (resolved case-insensitively).
  QString filePath() const;
  bool exists() const;

  // ---- definition ---------------------------------------------------------
  // Creates (replacing) the table file from the definitions; the table must
  // be closed. A password protects opening it (see Session).
  void createTable(const FieldDefs& fields, const IndexDefs& indexes = {},
                   const QString& password = QString());
  // Removes every row; works open or closed.
  void emptyTable();
  // Deletes the table file; the table must be closed and no other Table may
  // hold it open.
  void deleteTable();
  // The files that make up the table (one: the data file itself).
  QStringList tableFiles() const;
  static QStringList tableFiles(const QString& filePath);
  // Whether some Table holds the file at the native path open.
  static bool fileInUse(const QString& filePath);
  // Whether the file at the native path is one of our tables and whole
  // (every page and record of it readable); false with the reason.
  static bool verifyFile(const QString& filePath, QString* error = nullptr);

  // ---- open and close -----------------------------------------------------
  // Opens the bound file. Throws when it is missing, not one of our tables,
  // or its password is not known to the session.
  void open();
  void close();
  bool isOpen() const { return state_ != State::Inactive; }
  // Whether the bound file holds any row, whatever the filter: what
  // !isEmpty() says of a table opened without one, here without reading a
  // view. Throws as open() does.
  bool fileHoldsRows() const;
  State state() const { return state_; }

  // Field definitions of the open table (or of the file, when closed).
  FieldDefs fieldDefs() const;
  IndexDefs indexDefs() const;
  int fieldCount() const;
  bool hasField(const QString& name) const;  // regardless of case
  int fieldIndex(const QString& name) const; // -1 when missing
  Field field(const QString& name);          // throws when missing
  Field field(int index);
  // Shorthands for field(name).value() / .setValue().
  QVariant value(const QString& name) { return field(name).value(); }
  void setValue(const QString& name, const QVariant& v) { field(name).setValue(v); }

  // ---- index order --------------------------------------------------------
  // Orders the view by a named index ("" for the primary index, or physical
  // order when there is none).
  void setIndexName(const QString& name);
  const QString& indexName() const { return indexName_; }

  // ---- filter -------------------------------------------------------------
  // setFilter keeps the filter; it applies while filtered() is true (set by
  // setFiltered, or at once with applyFilter).
  void setFilter(const Filter& f);
  void setFiltered(bool on);
  void applyFilter(const Filter& f) { setFilter(f); setFiltered(true); }
  const Filter& filter() const { return filter_; }
  bool filtered() const { return filtered_; }

  // ---- cursor -------------------------------------------------------------
  void first();
  void last();
  void next();
  void prior();
  void moveBy(int distance);
  bool eof() const { return eof_; }
  bool bof() const { return bof_; }
  bool isEmpty() const { return rowIds_.empty(); }
  // 1-based position within the view; 0 on an empty view.
  int recNo() const;
  // Moves to the given 1-based position (clamped to the view).
  void setRecNo(int n);
  // Number of rows in the (filtered) view.
  int recordCount() const;
  // Moves to the first row of the view whose fields equal the values.
  bool locate(const QStringList& fields, const QVariantList& values,
              bool caseInsensitive = false, bool partialKey = false);
  // Rereads the view from the file, staying on the same row where it can.
  void refresh();

  // Reads a field of any row of the view without moving the cursor.
  QVariant valueAt(int viewRow, int fieldIndex) const;
  // The fields a caller is about to read, when it needs few of a wide table:
  // rows are then read from the file with just these (names regardless of
  // case; unknown names are ignored), and any other field of a row is read
  // when first asked for, so the values seen never change. Empty (the
  // default): every field. Kept across open and close.
  void setFieldsToRead(const QStringList& names);
  const QStringList& fieldsToRead() const { return fieldsToRead_; }
  // False when a number field (integer, float, boolean) of some row of the
  // file holds text or a blob, which reads as 0 or as whatever number its
  // text begins with: the engine stores only numbers or null there, a file
  // written by another program may hold anything. The table must be open.
  bool numberFieldsHoldNumbers() const;
  // Names the contents of the open table's file as this program wrote them:
  // it stays the same while no row of the file is written, deleted or
  // emptied through any Table, and never comes back for other contents (a
  // file opened anew gets another). Lets a caller keep what it derived from
  // a table until the table changes. {0, 0} when closed.
  std::pair<long long, long long> contentVersion() const;

  // ---- rows by field position (RowCopy.cpp) -------------------------------
  // Appends the values of count rows of the view from view row first on
  // (count -1: to the end), in its order, each row's fields by position
  // (fieldCount() values a row), as valueAt reads them; one statement over
  // the file. The cursor stays.
  void readRows(std::vector<QVariant>& values, int first = 0, int count = -1) const;
  // The same for the fields at the positions given alone, in that order
  // (fields.size() values a row).
  void readRows(std::vector<QVariant>& values, const std::vector<int>& fields, int first = 0,
                int count = -1) const;
  // Appends rowCount rows to the file, row r giving values[r * columns.size()
  // + i] to field columns[i] (-1: not stored); each value is stored as
  // setValue stores it and the fields given none are null. One prepared
  // insert in one batch: nothing is kept when a row fails. No event or
  // handler runs per row; the view is read anew afterwards. afterRow (when
  // given) is called after each row.
  void appendRows(const std::vector<int>& columns, const QVariant* values, size_t rowCount,
                  const std::function<void()>& afterRow = {});
  // Writes fields of rows of the view: view row viewRows[r] gets in field
  // columns[i] the value fill(r, values) put at values[i]; each value is
  // stored as setValue stores it, the row's other fields stay. One prepared
  // update in one batch: nothing is kept when a row fails (one deleted
  // meanwhile fails). No event or handler runs per row; the view is read
  // anew afterwards, the cursor staying on its row.
  void updateRows(const std::vector<int>& columns, const std::vector<int>& viewRows,
                  const std::function<void(size_t r, QVariant* values)>& fill);

  // ---- editing ------------------------------------------------------------
  // Puts the current row in editing; on an empty view starts a new row.
  void edit();
  void append();   // new row at the end
  void insert();   // new row (stored at the end as well: tables keep physical order)
  void post();
  void cancel();
  void deleteRecord();
  bool modified() const { return modified_; }
  // Posts a pending edit (or cancels an untouched new row), as a move does.
  void checkBrowseMode();

  // ---- notifications ------------------------------------------------------
  // While disabled (counted), observers get nothing; resuming sends one reset.
  void disableControls();
  void enableControls();
  bool controlsDisabled() const { return disableCount_ > 0; }
  void addObserver(TableObserver* o);
  void removeObserver(TableObserver* o);

  // ---- events -------------------------------------------------------------
  // Handlers may call back into this table or others. They must not throw;
  // one that does is reported with qWarning and the table goes on, except
  // beforePost, whose exception aborts the post (the record stays in
  // editing) and reaches the caller of post().
  std::function<void(Table&)> beforePost;
  // After the row was written and the view repositioned (a row that left the
  // filter is gone, the cursor is on the row that followed it).
  std::function<void(Table&)> afterPost;
  // After open, every move, append/insert, and after a post or delete that
  // put the cursor on another row; also while controls are disabled.
  std::function<void(Table&)> afterScroll;
  // On append/insert, to set defaults. Values set here do not make the row
  // modified: a new row the user left untouched is still dropped on a move.
  std::function<void(Table&)> onNewRecord;
  std::function<void(Table&)> afterDelete;
  // Fired after a field's value was set while editing.
  void setFieldChangeHandler(const QString& fieldName, std::function<void(Field)> handler);

 private:
  friend class Field;
  friend class Batch;
  // Copies rows by their positions in the view (TableCopy.h).
  friend bool appendRowsInOrder(Table& from, Table& to,
                                const std::vector<std::pair<int, int>>& fields,
                                const std::vector<int>& viewRows, KnownRows known,
                                const std::function<void(size_t copied)>& afterStatement);
  struct Impl;
  std::unique_ptr<Impl> d_;

  QString tableDescription() const;
  void requireOpen() const;
  void checkPassword(detail::TableFile& file) const;
  std::shared_ptr<detail::TableFile> fileForUse() const;
  const FieldDefs& definitions() const { return openFields_ ? *openFields_ : closedDefinitions(); }
  const FieldDefs& closedDefinitions() const;
  Field checkedField(int index);
  void compileView();
  void rebuildView(long long keepRowId, bool keep);
  int positionAfterChange(const std::vector<long long>& old, int oldPos, long long rowId) const;
  long long currentRowId() const;
  void ensureFresh();
  bool rowPasses(long long rowId);
  // The values of a view row; with fieldsToRead set, only those fields and
  // the needed one (-1: every field) are sure to be there.
  const QVariant* rowValues(int viewRow, int needed = -1) const;
  void readBlock(int viewRow, bool everyField) const;
  void keepBlocksAfterPost(long long rowId, long long stampBefore, bool inserted);
  void compileReads() const;
  const QVariant& currentValue(int index) const;
  // The field of the cursor's row without a call into the engine, while the
  // row last read for it is still that row of an unchanged file; null when
  // it must be looked up.
  const QVariant* cachedValue(int index) const {
    const CursorRow& c = cursorRow_;
    if (c.values && state_ == State::Browse && pos_ == c.pos && size_t(pos_) < rowIds_.size() &&
        rowIds_[size_t(pos_)] == c.id && *c.changes == c.stamp && unsigned(index) < c.width &&
        (!c.mask || c.mask[index]))
      return c.values + index;
    return nullptr;
  }
  void setFieldValue(int index, const QVariant& v);
  void reapplyFilter();
  // The whole view anew, the cursor on its first row; observers and the
  // afterScroll handler hear of it.
  void restartView();
  // The cursor on the first row, or at both ends of an empty view.
  void toFirstRow();
  void scrolled();
  template <typename F> void forEachObserver(F&& f);
  void notifyReset();
  void notifyRow(int viewRow);
  void notifyCursor();

  QString component_;
  Session* session_ = nullptr;
  QString folder_;
  QString fileName_;
  QString indexName_;
  QStringList fieldsToRead_;
  Filter filter_;
  bool filtered_ = false;
  State state_ = State::Inactive;
  bool eof_ = true;
  bool bof_ = true;
  bool modified_ = false;
  int pos_ = -1;                  // index into rowIds_
  std::vector<long long> rowIds_; // the view, in order
  int disableCount_ = 0;
  bool resetPending_ = false;
  const FieldDefs* openFields_ = nullptr;  // the open file's fields
  // Where the cursor's row was found last (a scan reads every field of a row
  // in turn); forgotten whenever a block is read or dropped.
  struct CursorRow {
    const QVariant* values = nullptr;
    const char* mask = nullptr;          // the fields read, when not every one was
    const long long* changes = nullptr;  // the file's change count, and what it was
    long long stamp = -1;
    long long id = 0;
    int pos = -1;
    unsigned width = 0;
  };
  mutable CursorRow cursorRow_;
};

inline Field Table::field(int index) {
  if (openFields_ && unsigned(index) < openFields_->size()) return Field(this, index);
  return checkedField(index);
}

inline FieldType Field::type() const {
  const FieldDefs& defs = table_->definitions();
  return unsigned(index_) < defs.size() ? defs[size_t(index_)].type : FieldType::String;
}

// The common reads of a scan, without a call: the held type is looked at
// in place (metaType() is not inline).
inline QString Field::asString() const {
  const QVariant* v = table_->cachedValue(index_);
  if (v && v->data_ptr().type() == QMetaType::fromType<QString>()) return *static_cast<const QString*>(v->constData());
  return asStringSlow();
}

inline double Field::asFloat() const {
  const QVariant* v = table_->cachedValue(index_);
  if (v && v->data_ptr().type() == QMetaType::fromType<double>()) return *static_cast<const double*>(v->constData());
  return asFloatSlow();
}

// Scope of a batch on the file of an open table: the posts, deletes and
// emptying done in it (through this Table or any other on the same file) go
// into one transaction, with the same events per row as without. commit()
// keeps them; leaving the scope without it, or a write of the batch that
// failed (reported as ever, by the call that made it), rolls the whole batch
// back, and every view on the file rereads it at its next move. Batches on
// one file nest: the outermost commits.
class Batch {
 public:
  explicit Batch(Table& table);
  ~Batch();
  Batch(const Batch&) = delete;
  Batch& operator=(const Batch&) = delete;
  // Throws db::Error when the batch could not be kept (nothing of it is).
  void commit();

 private:
  std::shared_ptr<detail::TableFile> file_;
  bool open_ = false;
};

// Sets a table's fields to read for a scope, and puts the old ones back.
class FieldsToRead {
 public:
  FieldsToRead(Table& table, const QStringList& names) : table_(table), old_(table.fieldsToRead()) {
    table_.setFieldsToRead(names);
  }
  ~FieldsToRead() { table_.setFieldsToRead(old_); }
  FieldsToRead(const FieldsToRead&) = delete;
  FieldsToRead& operator=(const FieldsToRead&) = delete;

 private:
  Table& table_;
  QStringList old_;
};

// The engine session: table passwords. When a protected table is opened
// with no matching password, the password handler may add passwords and the
// open is tried once more. Its owner hands it to the tables that open under
// it.
class Session {
 public:
  void addPassword(const QString& password);
  void clearPasswords();
  bool knows(const QString& password) const;
  std::function<void(Session&)> onPassword;
  // The folder (native, with a trailing '/') that a relative table folder
  // of a table under this session starts from: the run's application
  // folder.
  std::function<QString()> folder;

 private:
  friend class Table;
  QStringList passwords_;
  // Whether a password opens a file's key, by digest: deriving the key is
  // slow on purpose, so the session remembers each answer.
  QHash<QByteArray, bool> passwordAnswers_;
};

}  // namespace db
