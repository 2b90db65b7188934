/*
 * Presents a table file as a list of row ids that pass the filter, in index order, with a cursor
 * that moves over it. Opening compiles the filter and the index into one SELECT of row ids; the
 * values are read later, in blocks of up to 128 view rows, when a row is looked at. A record being
 * edited or inserted lives in a buffer until post writes it, bumps the file's change count and
 * mends the view and the blocks. That count, compared with the one the view was built at, tells
 * when rows must be read again. Cursor moves and view changes first settle a pending edit: a
 * modified record is posted, an untouched one dropped.
 */
#include "platform/table/Table.h"

#include "platform/os/WinPath.h"
#include "platform/table/TableFile.h"

#include <QDate>
#include <QDateTime>
#include <QFile>
#include <QFileInfo>
#include <QHash>
#include <QLocale>
#include <QVarLengthArray>
#include <QtDebug>
#include <algorithm>
#include <cmath>
#include <unordered_map>
#include <unordered_set>

namespace db {

using detail::Query;
using detail::TableFile;

// The file pointer is set while the table is open and null while it is closed, and the methods
// test it for that. The rest is what was compiled or read from that file, and has to be dropped or
// compiled again when the file changes.
struct Table::Impl {
  std::shared_ptr<TableFile> file;
  long long seen = 0;  // the file's change count the view was built at
  // The statement the rows of the view were read with, its parameters, and
  // the opening of the file and its change count then: while none of them
  // has changed, the same statement would read the same rows.
  QString viewSql;
  QVariantList viewParams;
  long long viewSerial = 0;
  long long viewStamp = -1;
  // Serial 0 with stamp -1 stands for no view read, so that the next rebuildView runs its
  // statement instead of keeping the rows it has.
  void forgetView() {
    viewSerial = 0;
    viewStamp = -1;
  }

  std::vector<QVariant> buf;  // the record being edited or inserted
  // The row id of the record in buf while it is edited; 0 for an inserted one, which gets its id
  // from the file at the post.
  long long editRowId = 0;

  std::vector<TableObserver*> observers;
  QHash<QString, std::function<void(Field)>> changeHandlers;  // by folded name
  // The same by field index of the open file, made at the first change.
  std::vector<std::function<void(Field)>> handlerAt;
  // Compared by address only. It is set to null on close and when a handler is set or removed, so
  // the list by index is then made again.
  const TableFile* handlersFor = nullptr;

  // The compiled view: WHERE text with its parameters and the ORDER BY.
  QString where;
  QVariantList params;
  QString order;
  // True when no index orders the view, which leaves the row id as the order. A post can then add
  // or remove its row in rowIds_ without reading the view again.
  bool physicalOrder = true;
  QString passesSql;  // whether one row (first parameter) passes the filter
  // A filter of text fields equal to texts (the meal and dish links of the
  // day tables) is decided on the record itself, as SQLite would: by the
  // stored text, which a normalized value is.
  std::vector<std::pair<int, QString>> textEquals;
  // False also when there is no filter; post then asks rowPasses, which answers at once without a
  // statement.
  bool textEqualsOnly = false;

  // Blocks of view rows read from the file, valid while the file is
  // unchanged (its change count) and the view still holds the same rows
  // there. A row read for the fields to read alone is not complete.
  struct Block {
    int start = -1;  // view position of the first row
    long long stamp = -1;
    // The tick at which the block last became the current one; the block with the lowest is
    // overwritten when a new one is needed.
    unsigned long long used = 0;
    std::vector<long long> ids;
    // The least and greatest id, and whether ids ascend: a post finds its
    // row in a block without a scan.
    long long lowest = 0, highest = -1;
    bool ascending = false;
    std::vector<QVariant> values;  // ids.size() rows of every field
    // One flag per row: 1 when every field was read, 0 when only the fields in someMask were and
    // the others are placeholders.
    std::vector<char> complete;
  };
  mutable std::vector<Block> blocks;
  // Points into blocks, whose growth can move the elements. The method that adds a block sets this
  // pointer right after, and dropCache clears both together.
  mutable Block* current = nullptr;  // a scan reads every field of a row in turn
  mutable unsigned long long tick = 0;

  // What a block read selects: every field, or the fields to read (with
  // their indexes and a mask by field index); compiled per file.
  mutable const TableFile* readsFor = nullptr;
  mutable std::vector<int> someColumns;
  // Empty when every field is read, so it must be tested for that before it is indexed.
  mutable std::vector<char> someMask;
  // The range statements take a lowest and a highest row id, the others a fixed number of single
  // ids.
  mutable QString rangeAll, inAll, rangeSome, inSome;

  void dropCache() const {
    blocks.clear();
    current = nullptr;
  }

  mutable FieldDefs closedDefs;  // definitions read from the file while closed
};

namespace {

const QString& emptyString() {
  static const QString s;
  return s;
}

// Runs a table event. Handlers must not throw; one that does is reported
// and the table goes on in a consistent state.
template <typename Handler, typename... Args>
void runHandler(const Handler& handler, const char* what, Args&&... args) {
  if (!handler) return;
  Handler copy = handler;  // the handler may replace itself
  try {
    copy(std::forward<Args>(args)...);
  } catch (const std::exception& e) {
    qWarning("table %s handler failed: %s", what, e.what());
  } catch (...) {
    qWarning("table %s handler failed", what);
  }
}

bool isTextType(FieldType t) { return t == FieldType::String || t == FieldType::Memo; }
bool isNumericType(FieldType t) {
  return t == FieldType::Integer || t == FieldType::Float || t == FieldType::Boolean;
}

bool isNumberVariant(const QVariant& v) { return detail::isNumber(v); }

// Gives the fewest digits that read back as the same number, so 0.1 becomes "0.1" and not a long
// row of decimals.
QString shortest(double d) { return QString::number(d, 'g', QLocale::FloatingPointShortest); }

QString variantText(const QVariant& v) {
  if (!v.isValid() || v.isNull()) return QString();
  if (v.typeId() == QMetaType::Double || v.typeId() == QMetaType::Float) return shortest(v.toDouble());
  return v.toString();
}

// Null, an empty text and empty bytes count as the same emptiness for filters, locate and isNull.
// The number 0 and false are values, not empty.
bool isEmptyValue(const QVariant& v) {
  if (!v.isValid() || v.isNull()) return true;
  if (v.typeId() == QMetaType::QString) return v.toString().isEmpty();
  if (v.typeId() == QMetaType::QByteArray) return v.toByteArray().isEmpty();
  return false;
}

// Turns a filter into SQL; every value becomes a bound parameter.
class FilterCompiler {
 public:
  // Leaves add their values to params as they are compiled, from left to right, so the list
  // follows the order of the question marks in the text.
  FilterCompiler(const TableFile& file, QVariantList& params) : file_(file), params_(params) {}

  // Works down the filter tree. An AND of "A equals x" and "not (B is empty)" gives ((A IS NOT
  // NULL AND A = ?) AND (NOT (B IS NULL OR B = ''))) with the names quoted and x as the one
  // parameter. Each result is a constant or stands in brackets, so it can be joined to other
  // conditions.
  QString compile(const Filter& f) {
    using Op = Filter::Op;
    switch (f.op()) {
      case Op::All: return QStringLiteral("1");
      case Op::Nothing: return QStringLiteral("0");
      case Op::And:
      case Op::Or: {
        // An AND of nothing holds and an OR of nothing does not; joining no parts would give empty
        // brackets, which is no SQL.
        if (f.children().empty()) return f.op() == Op::And ? QStringLiteral("1") : QStringLiteral("0");
        QStringList parts;
        for (const Filter& c : f.children()) parts << compile(c);
        return QLatin1Char('(') + parts.join(f.op() == Op::And ? QStringLiteral(" AND ") : QStringLiteral(" OR ")) +
               QLatin1Char(')');
      }
      case Op::Not:
        return QStringLiteral("(NOT ") + (f.children().empty() ? QStringLiteral("1") : compile(f.children().front())) +
               QLatin1Char(')');
      default: return leaf(f);
    }
  }

 private:
  const TableFile& file_;
  QVariantList& params_;

  // The value as the column compares it; false when it can never match.
  bool operand(const FieldDef& def, const QVariant& v, QVariant& out) {
    // A text column is compared with text, so the number 5 is bound as "5".
    if (isTextType(def.type)) {
      out = variantText(v);
      return true;
    }
    if (isNumericType(def.type)) {
      if (isNumberVariant(v)) {
        out = v.toDouble();
        return true;
      }
      bool ok = false;
      // A text such as " 12 " is taken as 12 for a number column. One that is no number returns
      // false, and the caller puts in a condition that no row meets.
      const double d = v.toString().trimmed().toDouble(&ok);
      if (!ok) return false;
      out = d;
      return true;
    }
    if (def.type == FieldType::Date || def.type == FieldType::DateTime) {
      try {
        const QVariant n = detail::normalize(v, def);
        // Dates are bound as ISO text, in which the order of the characters is the order in time:
        // 2024-03-09 sorts before 2024-03-10. Less and Greater rely on this.
        out = def.type == FieldType::Date ? n.toDate().toString(Qt::ISODate)
                                          : n.toDateTime().toString(Qt::ISODateWithMs);
        return true;
      } catch (const Error&) {
        return false;
      }
    }
    out = v;
    return true;
  }

  QString leaf(const Filter& f) {
    using Op = Filter::Op;
    const int idx = file_.fieldIndex(f.field());
    if (idx < 0)
      throw Error(QStringLiteral("Field '%1' not found in %2 (filter %3)").arg(f.field(), file_.path(), f.describe()));
    const FieldDef& def = file_.fields()[size_t(idx)];
    const QString c = detail::quoteName(def.name);
    const QString empty = QStringLiteral("(%1 IS NULL OR %1 = '')").arg(c);
    switch (f.op()) {
      case Op::IsEmpty: return empty;
      case Op::NotEmpty: return QStringLiteral("(NOT ") + empty + QLatin1Char(')');
      case Op::Equals:
      case Op::NotEquals: {
        QString e;
        QVariant v;
        // In SQL nothing equals null, so a search for an empty value becomes the test for
        // emptiness, which also finds empty texts.
        if (isEmptyValue(f.value())) e = empty;
        else if (!operand(def, f.value(), v)) e = QStringLiteral("0");
        else {
          params_ << v;
          // For a null field a bare comparison gives null, and NOT of null is null too. With the
          // IS NOT NULL part the result is 0, so NotEquals keeps the rows whose field is null.
          e = QStringLiteral("(%1 IS NOT NULL AND %1 = ?)").arg(c);
        }
        // For a value the column can never hold, e is 0: Equals then passes no row and NotEquals
        // passes every row.
        return f.op() == Op::Equals ? e : QStringLiteral("(NOT ") + e + QLatin1Char(')');
      }
      case Op::StartsWith: {
        const QString prefix = variantText(f.value());
        if (prefix.isEmpty()) return QStringLiteral("1");
        // substr counts characters on text, so a prefix never ends inside one.
        params_ << qlonglong(prefix.toUcs4().size()) << prefix;
        return QStringLiteral("(%1 IS NOT NULL AND substr(%1, 1, ?) = ?)").arg(c);
      }
      case Op::Contains: {
        const QString part = variantText(f.value());
        if (part.isEmpty()) return QStringLiteral("1");
        params_ << part;
        // SQLite's instr compares characters exactly, so upper and lower case differ here.
        return QStringLiteral("(%1 IS NOT NULL AND instr(%1, ?) > 0)").arg(c);
      }
      case Op::Less:
      case Op::LessOrEqual:
      case Op::Greater:
      case Op::GreaterOrEqual: {
        QVariant v;
        // Nothing is less or greater than an empty value, or than one the column cannot hold, so
        // no row passes.
        if (isEmptyValue(f.value()) || !operand(def, f.value(), v)) return QStringLiteral("0");
        params_ << v;
        const char* op = f.op() == Op::Less ? "<" : f.op() == Op::LessOrEqual ? "<=" : f.op() == Op::Greater ? ">" : ">=";
        // Both texts go in by one call of arg, so a "%2" inside a column name is not taken for a
        // place marker.
        return QStringLiteral("(%1 IS NOT NULL AND %1 %2 ?)").arg(c, QLatin1String(op));
      }
      default: return QStringLiteral("1");
    }
  }
};

// Whether the filter is an AND of Equals leaves on text fields with
// non-empty texts; collects them.
bool collectTextEquals(const TableFile& file, const Filter& f, std::vector<std::pair<int, QString>>& out) {
  // Nested ANDs are flattened into one list. When false comes back, out may hold part of the
  // leaves already, so the caller must go by the result and not by the list.
  if (f.op() == Filter::Op::And) {
    for (const Filter& c : f.children())
      if (!collectTextEquals(file, c, out)) return false;
    return !f.children().empty();
  }
  if (f.op() != Filter::Op::Equals) return false;
  const int i = file.fieldIndex(f.field());
  // Number and date fields are left to SQLite, which compares them by its own rules and not as
  // plain text. An empty value is also refused, as it means a test for emptiness.
  if (i < 0 || !isTextType(file.fields()[size_t(i)].type) || isEmptyValue(f.value())) return false;
  const QString text = variantText(f.value());
  if (text.isEmpty()) return false;
  out.emplace_back(i, text);
  return true;
}

// A relative folder starts from the session's folder; without one, from the
// running program's own folder.
QString nativeFolder(const QString& folder, const Session* session) {
  const QString base = session && session->folder ? session->folder() : winpath::programDir();
  QString f = winpath::toNative(folder);
  if (f.isEmpty()) return base;
  // The two parts are joined without a separator, so base has to end in a slash for a relative
  // folder to work.
  if (!f.startsWith(QLatin1Char('/'))) f = base + f;
  if (!f.endsWith(QLatin1Char('/'))) f += QLatin1Char('/');
  return f;
}

QString withExtension(const QString& fileName) {
  const QString name = winpath::toNative(fileName);
  const int slash = name.lastIndexOf(QLatin1Char('/'));
  // Only a dot behind the last slash counts as an extension: "a.b/meals" becomes "a.b/meals.dat",
  // while "meals.db" stays as it is.
  return name.indexOf(QLatin1Char('.'), slash + 1) >= 0 ? name : name + QStringLiteral(".dat");
}

}  // namespace

// ---- Session ---------------------------------------------------------------

void Session::addPassword(const QString& password) {
  // An empty password is ignored and a known one is not stored twice, so checkPassword tries each
  // once per round.
  if (!password.isEmpty() && !passwords_.contains(password)) passwords_ << password;
}

void Session::clearPasswords() { passwords_.clear(); }

bool Session::knows(const QString& password) const { return passwords_.contains(password); }

// ---- Table: binding and definition -----------------------------------------

Table::Table(QString componentName, Session* session)
    : d_(std::make_unique<Impl>()), component_(std::move(componentName)), session_(session) {}

Table::~Table() {
  // Leave the file without events: the objects the handlers use may be gone.
  d_->file.reset();
}

// An open view belongs to the old path, so a new folder closes the table, and a record in editing
// is lost with it. Setting the same folder again leaves the table open.
void Table::setDatabaseName(const QString& folder) {
  if (folder == folder_) return;
  close();
  folder_ = folder;
}

void Table::setTableName(const QString& fileName) {
  if (fileName == fileName_) return;
  close();
  fileName_ = fileName;
}

void Table::bind(const QString& folder, const QString& fileName) {
  setDatabaseName(folder);
  setTableName(fileName);
}

// Worked out anew at each call, so a closed table follows a change of the session's folder.
QString Table::filePath() const {
  return winpath::findCaseInsensitive(nativeFolder(folder_, session_) + withExtension(fileName_));
}

bool Table::exists() const { return !fileName_.isEmpty() && QFileInfo(filePath()).isFile(); }

QString Table::tableDescription() const {
  return component_.isEmpty() ? filePath() : component_ + QStringLiteral(" (") + filePath() + QLatin1Char(')');
}

void Table::requireOpen() const {
  if (state_ == State::Inactive) throw Error(QStringLiteral("%1 is not open").arg(tableDescription()));
}

// Tries the passwords the session holds, then calls onPassword once, whose handler can add one
// with addPassword, and tries again. An exception in that handler is only logged, so it ends in
// the error below like a missing password.
void Table::checkPassword(TableFile& file) const {
  if (!file.hasPassword()) return;
  auto known = [this, &file] {
    if (!session_) return false;
    for (const QString& p : std::as_const(session_->passwords_))
      if (file.passwordMatches(p, session_->passwordAnswers_)) return true;
    return false;
  };
  if (known()) return;
  if (session_ && session_->onPassword) {
    runHandler(session_->onPassword, "password", *session_);
    if (known()) return;
  }
  throw Error(QStringLiteral("%1: the table password is not known").arg(tableDescription()));
}

// For a closed table the file is acquired just for the caller and is held as long as the returned
// pointer. The password is not checked here; a caller that reads or deletes rows of a closed table
// has to call checkPassword itself.
std::shared_ptr<TableFile> Table::fileForUse() const {
  if (d_->file) return d_->file;
  const QString path = filePath();
  if (fileName_.isEmpty() || !QFileInfo(path).isFile())
    throw Error(QStringLiteral("Table file not found: %1").arg(path));
  // The canonical path gives one key for one file, however its folder was spelled or linked.
  return detail::acquire(QFileInfo(path).canonicalFilePath());
}

void Table::createTable(const FieldDefs& fields, const IndexDefs& indexes, const QString& password) {
  if (isOpen()) throw Error(QStringLiteral("%1 must be closed to be created").arg(tableDescription()));
  if (fileName_.isEmpty()) throw Error(QStringLiteral("No table name to create"));
  const QString path = filePath();
  // Another table may hold this file while this one is closed, so the test asks for the file and
  // not for the state of this table.
  if (QFileInfo(path).exists() && detail::findOpen(QFileInfo(path).canonicalFilePath()))
    throw Error(QStringLiteral("%1 is in use and cannot be replaced").arg(path));
  detail::createFile(path, fields, indexes, password);
  // The definitions kept for the closed table describe the file that was just replaced.
  d_->closedDefs.clear();
}

void Table::emptyTable() {
  if (isOpen()) {
    // The record in editing is dropped and not posted, since its row is about to be deleted
    // anyway.
    cancel();
    d_->file->exec(QStringLiteral("DELETE FROM %1").arg(QLatin1String(detail::dataTable)));
    d_->file->bumpChanges();
    restartView();
    return;
  }
  // Acquired for this call only; the table stays closed afterwards and no observer is told.
  std::shared_ptr<TableFile> file = fileForUse();
  checkPassword(*file);
  file->exec(QStringLiteral("DELETE FROM %1").arg(QLatin1String(detail::dataTable)));
  file->bumpChanges();
}

void Table::deleteTable() {
  if (isOpen()) throw Error(QStringLiteral("%1 must be closed to be deleted").arg(tableDescription()));
  const QString path = filePath();
  if (!QFileInfo(path).isFile()) throw Error(QStringLiteral("Table file not found: %1").arg(path));
  if (detail::findOpen(QFileInfo(path).canonicalFilePath()))
    throw Error(QStringLiteral("%1 is in use and cannot be deleted").arg(path));
  if (!QFile::remove(path)) throw Error(QStringLiteral("Cannot delete %1").arg(path));
  // SQLite would take a rollback journal left behind as belonging to a new file of the same name
  // and play it back into that file.
  QFile::remove(path + QStringLiteral("-journal"));
  d_->closedDefs.clear();
}

QStringList Table::tableFiles() const { return tableFiles(filePath()); }

QStringList Table::tableFiles(const QString& filePath) { return {filePath}; }

// Turns an Error into a false result, with its text in error if the caller gave a place for it.
// Exceptions of other types pass through.
bool Table::verifyFile(const QString& filePath, QString* error) {
  try {
    const QFileInfo fi(filePath);
    if (!fi.isFile()) throw Error(QStringLiteral("Table file not found: %1").arg(filePath));
    std::shared_ptr<TableFile> file = detail::acquire(fi.canonicalFilePath());
    QStringList problems;
    detail::Query q = file->query(QStringLiteral("PRAGMA quick_check"));
    // For a sound file the check gives the single row "ok"; otherwise it gives one row per
    // problem, and these are joined into one message.
    while (q.step()) {
      const QString line = q.text(0);
      if (line != QLatin1String("ok")) problems << line;
    }
    if (!problems.isEmpty()) throw Error(QStringLiteral("%1: %2").arg(filePath, problems.join(QStringLiteral("; "))));
    return true;
  } catch (const Error& e) {
    if (error) *error = e.text();
    return false;
  }
}

bool Table::fileInUse(const QString& filePath) {
  const QFileInfo fi(filePath);
  return fi.exists() && detail::findOpen(fi.canonicalFilePath()) != nullptr;
}

// ---- open and close ----------------------------------------------------------

void Table::open() {
  if (isOpen()) return;
  std::shared_ptr<TableFile> file = fileForUse();
  checkPassword(*file);
  d_->file = file;
  d_->closedDefs.clear();
  // Points into the file object, so it is good only while d_->file is held and must be cleared
  // together with it.
  openFields_ = &file->fields();
  cursorRow_ = {};
  state_ = State::Browse;
  d_->forgetView();
  try {
    // File, fields and state have to be set before this call, as the view is compiled from them. A
    // missing index, a filter on an unknown field or a failed read throws here, and the handler
    // below makes the table closed again.
    rebuildView(0, false);
  } catch (...) {
    d_->forgetView();
    d_->file.reset();
    openFields_ = nullptr;
    state_ = State::Inactive;
    rowIds_.clear();
    throw;
  }
  // The cursor is placed before anyone is told, so that observers and afterScroll already find the
  // first row.
  toFirstRow();
  modified_ = false;
  notifyReset();
  runHandler(afterScroll, "afterScroll", *this);
}

void Table::close() {
  if (!isOpen()) return;
  // A record in editing is thrown away here, not posted. The state goes first, so requireOpen
  // refuses from this point on.
  state_ = State::Inactive;
  d_->buf.clear();
  d_->file.reset();
  d_->forgetView();
  d_->dropCache();
  cursorRow_ = {};
  openFields_ = nullptr;
  // These are compared by address, and a file opened later may lie at the same one, so they must
  // not outlive the file.
  d_->readsFor = nullptr;
  d_->handlersFor = nullptr;
  rowIds_.clear();
  pos_ = -1;
  eof_ = bof_ = true;
  modified_ = false;
  notifyReset();
}

// Asks the file and not the view, so the filter plays no part. EXISTS stops at the first row
// found, whatever the size of the table.
bool Table::fileHoldsRows() const {
  std::shared_ptr<TableFile> file = d_->file;
  if (!file) {
    file = fileForUse();
    checkPassword(*file);
  }
  Query q = file->query(QStringLiteral("SELECT EXISTS(SELECT 1 FROM %1)").arg(QLatin1String(detail::dataTable)));
  return q.step() && q.int64(0) != 0;
}

FieldDefs Table::fieldDefs() const {
  if (d_->file) return d_->file->fields();
  if (fileName_.isEmpty() || !QFileInfo(filePath()).isFile()) return {};
  // Read from the file at each call while the table is closed, and kept for closedDefinitions,
  // which reads them only when it has none. A missing file gives an empty list instead of an
  // error.
  d_->closedDefs = fileForUse()->fields();
  return d_->closedDefs;
}

IndexDefs Table::indexDefs() const {
  if (d_->file) return d_->file->indexes();
  if (fileName_.isEmpty() || !QFileInfo(filePath()).isFile()) return {};
  return fileForUse()->indexes();
}

// Returns a reference and not a copy. It refers to the open file's fields or to closedDefs, which
// open, createTable, deleteTable and fieldDefs change.
const FieldDefs& Table::closedDefinitions() const {
  if (d_->file) return d_->file->fields();
  if (d_->closedDefs.empty()) fieldDefs();
  return d_->closedDefs;
}

int Table::fieldCount() const { return int(definitions().size()); }

int Table::fieldIndex(const QString& name) const {
  if (d_->file) return d_->file->fieldIndex(name);
  const FieldDefs& defs = definitions();
  // Names are compared in folded form, as the change handlers are also keyed.
  const QString folded = detail::foldName(name);
  for (size_t i = 0; i < defs.size(); ++i)
    if (detail::foldName(defs[i].name) == folded) return int(i);
  return -1;
}

bool Table::hasField(const QString& name) const { return fieldIndex(name) >= 0; }

// The returned object works with the field's index and a pointer to this table, so it must not be
// used after the table is gone.
Field Table::field(const QString& name) {
  const int i = fieldIndex(name);
  if (i < 0) throw Error(QStringLiteral("Field '%1' not found in %2").arg(name, tableDescription()));
  return Field(this, i);
}

Field Table::checkedField(int index) {
  if (index < 0 || index >= fieldCount())
    throw Error(QStringLiteral("Field number %1 not found in %2").arg(index).arg(tableDescription()));
  return Field(this, index);
}

// ---- the view ----------------------------------------------------------------

void Table::compileView() {
  const TableFile& file = *d_->file;
  QVariantList params;
  QString where;
  if (filtered_ && !filter_.isAll()) where = FilterCompiler(file, params).compile(filter_);

  const IndexDef* index = nullptr;
  for (const IndexDef& ix : file.indexes()) {
    // Without an index name the primary index orders the view, if the file has one. A given name
    // is matched without regard to case.
    if (indexName_.isEmpty() ? ix.primary : ix.name.compare(indexName_, Qt::CaseInsensitive) == 0) {
      index = &ix;
      break;
    }
  }
  // Only a name that was asked for can be missing; with no name and no primary index the rows
  // simply keep row id order.
  if (!index && !indexName_.isEmpty())
    throw Error(QStringLiteral("Index '%1' not found in %2").arg(indexName_, tableDescription()));
  QStringList order;
  if (index) {
    for (const QString& f : index->fields) {
      const int i = file.fieldIndex(f);
      const FieldDef& def = file.fields()[size_t(i)];
      // Descending is set for the index as a whole, so it is put behind each of its fields. Texts
      // are sorted by the GBK collation and not by their code points.
      order << detail::quoteName(def.name) + (isTextType(def.type) ? QStringLiteral(" COLLATE GBK") : QString()) +
                   (index->descending ? QStringLiteral(" DESC") : QString());
    }
  }
  // Rows with equal keys are ordered by row id, so the same data gives the same view at each
  // rebuild.
  order << QStringLiteral("rowid");
  // The members are set only after the steps that can throw, so a bad filter or index name leaves
  // the statements of the present view in place.
  d_->where = where;
  d_->params = params;
  d_->order = order.join(QLatin1Char(','));
  d_->physicalOrder = index == nullptr;
  d_->textEquals.clear();
  d_->textEqualsOnly = !where.isEmpty() && collectTextEquals(file, filter_, d_->textEquals);
  // The row id is the first parameter and those of the filter follow, which is why rowPasses binds
  // them from 2 on.
  d_->passesSql = where.isEmpty() ? QString()
                                  : QStringLiteral("SELECT 1 FROM %1 WHERE rowid = ? AND ")
                                            .arg(QLatin1String(detail::dataTable)) +
                                        where;
}

namespace {

// Parameters bound alike: of the same types and values (a number of
// another type may compare otherwise in the statement).
bool sameParams(const QVariantList& a, const QVariantList& b) {
  if (a.size() != b.size()) return false;
  for (qsizetype i = 0; i < a.size(); ++i)
    if (a[i].metaType() != b[i].metaType() || a[i] != b[i]) return false;
  return true;
}

}  // namespace

// Fills rowIds_ again from the filter and index as they are now. With keep false the cursor is
// left as it was and may point outside the new view, so the caller has to place it. Observers are
// not told here.
void Table::rebuildView(long long keepRowId, bool keep) {
  compileView();
  const std::vector<long long> old = rowIds_;
  const int oldPos = pos_;
  QString sql = QStringLiteral("SELECT rowid FROM %1").arg(QLatin1String(detail::dataTable));
  if (!d_->where.isEmpty()) sql += QStringLiteral(" WHERE ") + d_->where;
  sql += QStringLiteral(" ORDER BY ") + d_->order;
  TableFile& file = *d_->file;
  // The same filter set again on an unchanged file: the rows are those the
  // view holds already.
  const bool same = d_->viewSerial == file.serial() && d_->viewStamp == file.changes() &&
                    d_->viewSql == sql && sameParams(d_->viewParams, d_->params);
  // A post or a delete changes rowIds_ in place but also bumps the change count, so a view altered
  // that way is not taken for the same one.
  if (!same) {
    // Done before the read: if the statement fails, the old rows stay but are no longer recorded
    // as the result of any statement.
    d_->forgetView();
    std::vector<long long> ids;
    {
      Query q = file.query(sql);
      for (int i = 0; i < d_->params.size(); ++i) q.bindRaw(i + 1, d_->params[i]);
      while (q.step()) ids.push_back(q.int64(0));
    }
    // The old ids are replaced only once all new ones have been read.
    rowIds_ = std::move(ids);
    d_->viewSql = sql;
    d_->viewParams = d_->params;
    d_->viewSerial = file.serial();
    d_->viewStamp = file.changes();
  }
  d_->seen = file.changes();
  if (!keep) return;
  pos_ = positionAfterChange(old, oldPos, keepRowId);
}

// Looks for rowId first. If it is gone, the rows that followed the old cursor are tried in turn:
// with old rows 11, 12, 13, the cursor on 12 and a new view of 11, 13, the result is 1, the place
// of 13. If none of them is left it is the last row, and -1 for an empty view.
int Table::positionAfterChange(const std::vector<long long>& old, int oldPos, long long rowId) const {
  if (rowIds_.empty()) return -1;
  std::unordered_map<long long, int> where;
  where.reserve(rowIds_.size());
  for (int i = 0; i < int(rowIds_.size()); ++i) where.emplace(rowIds_[size_t(i)], i);
  auto it = where.find(rowId);
  if (it != where.end()) return it->second;
  // The row is gone from the view: the cursor goes to the row that followed it.
  for (int i = std::max(oldPos + 1, 0); i < int(old.size()); ++i) {
    auto f = where.find(old[size_t(i)]);
    if (f != where.end()) return f->second;
  }
  return int(rowIds_.size()) - 1;
}

// Gives 0 when the cursor is on no row, which callers compare like any other id to see whether the
// cursor has moved.
long long Table::currentRowId() const {
  return pos_ >= 0 && pos_ < int(rowIds_.size()) ? rowIds_[size_t(pos_)] : 0;
}

// Catches up with changes made to the file by others. The current id has to be taken before the
// rebuild, because rowIds_ is replaced by it. When the counts agree this costs no statement.
void Table::ensureFresh() {
  if (!d_->file || d_->file->changes() == d_->seen) return;
  const long long id = currentRowId();
  const bool wasEmpty = pos_ < 0;
  rebuildView(id, true);
  if (rowIds_.empty()) {
    eof_ = bof_ = true;
  } else if (wasEmpty) {  // rows arrived in an empty view: start at the first
    pos_ = 0;
    bof_ = true;
    eof_ = false;
  }
  notifyReset();
}

namespace {
// Rows of the view read together: a scan or a grid page costs one statement
// per block instead of one per row.
constexpr int blockRows = 128;
// Placeholders of the statement that reads scattered rows by id.
constexpr int idsPerStatement = 32;
}  // namespace

void Table::compileReads() const {
  const TableFile& file = *d_->file;
  d_->readsFor = &file;
  cursorRow_ = {};  // it may point into the mask made here
  d_->someColumns.clear();
  d_->someMask.clear();
  for (const QString& name : fieldsToRead_) {
    const int i = file.fieldIndex(name);
    // A name the file does not have is passed over without an error, and a repeated one counts
    // once.
    if (i < 0 || std::find(d_->someColumns.begin(), d_->someColumns.end(), i) != d_->someColumns.end()) continue;
    d_->someColumns.push_back(i);
  }
  // A list that covers every field is the same as none, so it is emptied and the statements for
  // all fields are used.
  if (d_->someColumns.size() >= file.fields().size()) d_->someColumns.clear();
  // Ascending field order lets readBlock walk the fields of a record and take the selected columns
  // one by one as they come.
  std::sort(d_->someColumns.begin(), d_->someColumns.end());
  if (!d_->someColumns.empty()) {
    d_->someMask.assign(file.fields().size(), 0);
    for (int i : d_->someColumns) d_->someMask[size_t(i)] = 1;
  }
  auto statements = [&file](const std::vector<int>& columns, QString& range, QString& in) {
    QStringList cols;
    if (columns.empty())
      for (const FieldDef& f : file.fields()) cols << detail::quoteName(f.name);
    else
      for (int i : columns) cols << detail::quoteName(file.fields()[size_t(i)].name);
    QStringList marks;
    // The number of marks is fixed so that one statement text serves any number of ids; readBlock
    // fills the spare places.
    for (int i = 0; i < idsPerStatement; ++i) marks << QStringLiteral("?");
    const QString select =
        QStringLiteral("SELECT rowid,%1 FROM %2 WHERE ").arg(cols.join(QLatin1Char(',')), QLatin1String(detail::dataTable));
    range = select + QStringLiteral("rowid BETWEEN ? AND ? ORDER BY rowid");
    in = select + QStringLiteral("rowid IN (%1)").arg(marks.join(QLatin1Char(',')));
  };
  statements({}, d_->rangeAll, d_->inAll);
  if (!d_->someColumns.empty()) statements(d_->someColumns, d_->rangeSome, d_->inSome);
}

// Two equal pairs taken at different times mean the same opening of the file with no counted
// change between them; a closed table gives 0 and 0.
std::pair<long long, long long> Table::contentVersion() const {
  if (!isOpen() || !d_->file) return {0, 0};
  return {d_->file->serial(), d_->file->changes()};
}

void Table::setFieldsToRead(const QStringList& names) {
  if (names == fieldsToRead_) return;
  fieldsToRead_ = names;
  // The statements are compiled again at the next read, so this can be called on a closed table
  // too.
  d_->readsFor = nullptr;
  d_->dropCache();
  cursorRow_ = {};
}

namespace {
// The blocks a table keeps: a grid's page and a scan need one or two, and
// a scan that reuses a block's memory stays in the processor's caches.
constexpr size_t maxBlocks = 4;
}  // namespace

// Reads the block of rows around viewRow and makes it the current one. With everyField false only
// the fields to read are fetched, and the rest of each row stays invalid.
void Table::readBlock(int viewRow, bool everyField) const {
  TableFile& file = *d_->file;
  const bool all = everyField || d_->someColumns.empty();
  const FieldDefs& defs = file.fields();
  const size_t width = defs.size();
  const int n = int(rowIds_.size());
  // Blocks start at multiples of blockRows: view row 300 lies in the block from 256, and in a view
  // of 310 rows that block holds 54.
  const int start = viewRow - viewRow % blockRows;
  const int count = std::min(blockRows, n - start);
  const long long* ids = rowIds_.data() + start;

  Impl::Block* block = nullptr;
  // A block of the same start is taken over even if it is out of date, so no two blocks have the
  // same start.
  for (Impl::Block& b : d_->blocks)
    if (b.start == start) block = &b;
  if (!block && d_->blocks.size() < maxBlocks) block = &d_->blocks.emplace_back();
  if (!block)
    block = &*std::min_element(d_->blocks.begin(), d_->blocks.end(),
                               [](const Impl::Block& a, const Impl::Block& b) { return a.used < b.used; });
  block->start = start;
  block->stamp = file.changes();
  block->ids.assign(ids, ids + count);
  block->complete.assign(size_t(count), char(all ? 1 : 0));
  block->used = ++d_->tick;
  d_->current = block;
  // It may point into the values that are about to be cleared.
  cursorRow_ = {};
  std::vector<QVariant>& values = block->values;
  values.clear();

  // A block in ascending row order that is nearly dense (the physical
  // order, a filter that keeps most rows) is one range of the file, whose
  // rows come in the block's order: each is made in place.
  bool ascending = true;
  for (int i = 1; i < count && ascending; ++i) ascending = ids[i] > ids[i - 1];
  block->ascending = ascending;
  if (ascending) {
    block->lowest = ids[0];
    block->highest = ids[count - 1];
  } else {
    const auto [low, high] = std::minmax_element(ids, ids + count);
    block->lowest = *low;
    block->highest = *high;
  }
  // The range may span up to four ids per row wanted: 128 rows with ids from 1 to 500 span 499,
  // less than 512, and are read as a range. With ids up to 600 the file would pass over too many
  // rows, and they are read by id.
  if (ascending && ids[count - 1] - ids[0] < 4LL * count) {
    values.reserve(size_t(count) * width);
    Query q = file.query(all ? d_->rangeAll : d_->rangeSome);
    q.bindInt64(1, ids[0]);
    q.bindInt64(2, ids[count - 1]);
    int k = 0;
    while (q.step()) {
      const long long id = q.int64(0);
      for (; k < count && ids[k] < id; ++k) values.resize(values.size() + width);  // deleted meanwhile
      if (k == count || ids[k] != id) continue;
      if (all) {
        q.appendRow(1, defs, values);
      } else {
        int col = 1;
        for (size_t c = 0; c < width; ++c) {
          // A field that is not selected still takes its place in the row, as the values are found
          // by row * width + field.
          if (d_->someMask[c]) q.appendValue(col++, defs[c].type, values);
          else values.emplace_back();
        }
      }
      ++k;
    }
    // Gives invalid values to rows at the end of the block that the file no longer holds, so the
    // block has its full size.
    values.resize(size_t(count) * width);
    return;
  }

  // Rows are stored by position here, in whatever order they come, and one that was deleted keeps
  // these invalid values.
  values.assign(size_t(count) * width, QVariant());
  auto store = [&](Query& q, int k) {
    QVariant* row = values.data() + size_t(k) * width;
    if (all) {
      for (size_t c = 0; c < width; ++c) row[c] = q.value(int(c) + 1, defs[c].type);
    } else {
      int col = 1;
      for (int i : d_->someColumns) row[i] = q.value(col++, defs[size_t(i)].type);
    }
  };
  // Pairs each id with its place in the block, sorted by id, because the statement by ids promises
  // no order for its rows.
  std::vector<std::pair<long long, int>> where;
  where.resize(size_t(count));
  for (int k = 0; k < count; ++k) where[size_t(k)] = {ids[k], k};
  std::sort(where.begin(), where.end());
  for (int first = 0; first < count; first += idsPerStatement) {
    Query q = file.query(all ? d_->inAll : d_->inSome);
    // Spare places repeat the first id of the group, which does not return its row twice. With 70
    // rows the third statement has ids 64 to 69 of the block and then 26 times number 64.
    for (int i = 0; i < idsPerStatement; ++i)
      q.bindInt64(i + 1, first + i < count ? ids[first + i] : ids[first]);
    while (q.step()) {
      const long long id = q.int64(0);
      // No place in the block is as low as -1, so the search stops at the first pair with this id.
      auto it = std::lower_bound(where.begin(), where.end(), std::pair<long long, int>(id, -1));
      for (; it != where.end() && it->first == id; ++it) store(q, it->second);
    }
  }
}

namespace {

// Whether the file gives back every value of the record just written as
// the record holds it: null, a number of its field's type (not NaN, which
// the file keeps as null), a text that is valid UTF-16. Any other value is
// read back from the file.
bool storedAsHeld(const std::vector<QVariant>& record, const FieldDefs& defs) {
  for (size_t c = 0; c < record.size(); ++c) {
    const QVariant& v = record[c];
    const QMetaType held = v.metaType();
    // An invalid value is null and comes back as null, whatever the type of the field.
    if (!held.isValid()) continue;
    switch (defs[c].type) {
      case FieldType::Float:
        if (held != QMetaType::fromType<double>() || std::isnan(*static_cast<const double*>(v.constData())))
          return false;
        break;
      case FieldType::String:
      case FieldType::Memo: {
        if (held != QMetaType::fromType<QString>()) return false;
        const QString& text = *static_cast<const QString*>(v.constData());
        // Empty texts are left to a read from the file, like texts with broken surrogate pairs.
        if (text.isEmpty() || !QStringView(text).isValidUtf16()) return false;
        break;
      }
      case FieldType::Integer:
        if (held != QMetaType::fromType<int>()) return false;
        break;
      case FieldType::Boolean:
        if (held != QMetaType::fromType<bool>()) return false;
        break;
      // Values of the other types, dates among them, are read back from the file.
      default: return false;
    }
  }
  return true;
}

}  // namespace

void Table::keepBlocksAfterPost(long long rowId, long long stampBefore, bool inserted) {
  // The blocks read since the file's last change stay right but for the row
  // just written: it is put in anew where a block holds it, so a scan that
  // posts every row does not read its block again for the next one. A new
  // row is in no block yet (the file did not hold it when they were read).
  // The record being posted is moved into the block (the caller is done
  // with it), or read back from the file where it would not come back as
  // held.
  TableFile& file = *d_->file;
  // The blocks were not read with the statements of this file, so there is nothing to keep.
  if (d_->readsFor != &file) return;
  const size_t width = file.fields().size();
  QVarLengthArray<std::pair<Impl::Block*, size_t>, maxBlocks> holders;
  for (Impl::Block& b : d_->blocks) {
    // A block that was already out of date before this post stays so and is read again when used.
    if (b.stamp != stampBefore) continue;
    // The lowest and highest id rule out most blocks without a search.
    if (!inserted && rowId >= b.lowest && rowId <= b.highest) {
      const auto at = b.ascending ? std::lower_bound(b.ids.begin(), b.ids.end(), rowId)
                                  : std::find(b.ids.begin(), b.ids.end(), rowId);
      if (at != b.ids.end() && *at == rowId) {
        holders.append({&b, size_t(at - b.ids.begin())});
        continue;  // its stamp is moved on once the row is in
      }
    }
    // The row just written is not in this block, so its values are still those of the file and
    // only its stamp moves on.
    b.stamp = file.changes();
  }
  cursorRow_ = {};
  if (holders.isEmpty()) return;
  std::vector<QVariant> read;
  std::vector<QVariant>* row = &d_->buf;
  // The test needs the record as it was posted, so it has to run before any value is moved out of
  // the buffer.
  if (!storedAsHeld(d_->buf, file.fields())) {
    Query q = file.query(d_->rangeAll);
    q.bindInt64(1, rowId);
    q.bindInt64(2, rowId);
    if (!q.step() || q.int64(0) != rowId) return;  // left stale: read again when used
    read.reserve(width);
    q.appendRow(1, file.fields(), read);
    row = &read;
  }
  for (qsizetype h = 0; h < holders.size(); ++h) {
    auto [b, k] = holders[h];
    const auto into = b->values.begin() + std::ptrdiff_t(k * width);
    // The record is copied into each block but the last, which may take the values themselves as
    // nobody reads them afterwards.
    if (h + 1 == holders.size()) std::move(row->begin(), row->end(), into);
    else std::copy(row->begin(), row->end(), into);
    // The buffer holds every field, so a row read only in part is complete from now on.
    b->complete[k] = 1;
    b->stamp = file.changes();
  }
}

// Lets the file decide by the same condition the view was made with. A row comes back if the
// record passes; with no filter no statement is run.
bool Table::rowPasses(long long rowId) {
  if (d_->where.isEmpty()) return true;
  Query q = d_->file->query(d_->passesSql);
  q.bindInt64(1, rowId);
  for (int i = 0; i < d_->params.size(); ++i) q.bindRaw(i + 2, d_->params[i]);
  return q.step();
}

// Returns a pointer to the values of one row inside a block, good until a block is read or
// dropped. The position must lie in the view. The second argument is the one field wanted, or
// negative for the whole row.
const QVariant* Table::rowValues(int viewRow, int needed) const {
  TableFile& file = *d_->file;
  if (d_->readsFor != &file) compileReads();
  const size_t width = file.fields().size();
  const int start = viewRow - viewRow % blockRows;
  const int k = viewRow - start;
  const long long id = rowIds_[size_t(viewRow)];
  // The id is checked besides the position because a delete shifts the rows: with row 5 gone,
  // position 5 stands for what was row 6, and the block no longer fits.
  auto usable = [&](const Impl::Block& b) {
    return b.start == start && b.stamp == file.changes() && k < int(b.ids.size()) && b.ids[size_t(k)] == id;
  };
  // A row that is not complete was read with a mask, so the mask is not empty when it is looked at
  // here.
  auto has = [&](const Impl::Block& b) {
    return b.complete[size_t(k)] || (needed >= 0 && d_->someMask[size_t(needed)]);
  };
  Impl::Block* b = d_->current && usable(*d_->current) ? d_->current : nullptr;
  if (!b) {
    for (Impl::Block& c : d_->blocks)
      if (usable(c)) b = &c;
  }
  if (!b || !has(*b)) {
    // A row already read for the fields to read, asked for another field,
    // is read whole with its block.
    const bool everyField = b || needed < 0 || d_->someMask.empty() || !d_->someMask[size_t(needed)];
    readBlock(viewRow, everyField);
    b = d_->current;
  } else if (b != d_->current) {
    d_->current = b;
    b->used = ++d_->tick;
  }
  return b->values.data() + size_t(k) * width;
}

QVariant Table::valueAt(int viewRow, int fieldIndex) const {
  if (!d_->file || fieldIndex < 0 || fieldIndex >= int(d_->file->fields().size())) return QVariant();
  // A record being inserted has no place in rowIds_ yet and is shown as one extra row behind the
  // last.
  if (state_ == State::Insert && viewRow == int(rowIds_.size())) return d_->buf[size_t(fieldIndex)];
  if (viewRow < 0 || viewRow >= int(rowIds_.size())) return QVariant();
  // The row in editing shows its buffer, not what the file still holds.
  if (state_ == State::Edit && viewRow == pos_) return d_->buf[size_t(fieldIndex)];
  return rowValues(viewRow, fieldIndex)[fieldIndex];
}

// Checks the whole table and not only the view. Null is allowed, and the first value of another
// kind ends the pass.
bool Table::numberFieldsHoldNumbers() const {
  requireOpen();
  // One pass over the number columns, looking at each value's storage
  // class as it lies in the file (a test in SQL per value costs far more).
  QStringList columns;
  for (const FieldDef& f : d_->file->fields())
    if (isNumericType(f.type)) columns << detail::quoteName(f.name);
  if (columns.isEmpty()) return true;
  Query q = d_->file->query(QStringLiteral("SELECT %1 FROM %2")
                                .arg(columns.join(QLatin1Char(',')), QLatin1String(detail::dataTable)));
  const int count = int(columns.size());
  while (q.step())
    for (int c = 0; c < count; ++c)
      if (!q.numberOrNull(c)) return false;
  return true;
}

// Returns a reference into the buffer or into a block and not a copy, so it is good only until the
// record is changed or blocks are read again.
const QVariant& Table::currentValue(int index) const {
  static const QVariant none;
  if (const QVariant* cached = cachedValue(index)) return *cached;
  if (!d_->file || index < 0 || index >= int(d_->file->fields().size())) return none;
  if (state_ == State::Edit || state_ == State::Insert) return d_->buf[size_t(index)];
  if (pos_ < 0 || pos_ >= int(rowIds_.size())) return none;
  const QVariant* row = rowValues(pos_, index);
  // On return from rowValues the current block is the one that holds the row, whether it was found
  // or just read.
  const Impl::Block& b = *d_->current;
  const bool complete = b.complete[size_t(pos_ - b.start)] != 0;
  // The mask is null for a row read whole; for one read in part it tells which of its fields hold
  // values. The stamp and the row id are kept beside it to show later whether the pointer still
  // fits.
  cursorRow_ = {row, complete ? nullptr : d_->someMask.data(), d_->file->changeCount(), b.stamp, rowIds_[size_t(pos_)],
                pos_, unsigned(d_->file->fields().size())};
  return row[index];
}

// ---- index order and filter ----------------------------------------------------

void Table::setIndexName(const QString& name) {
  if (!isOpen()) {
    indexName_ = name;
    return;
  }
  checkBrowseMode();
  const QString old = indexName_;
  indexName_ = name;
  try {
    rebuildView(currentRowId(), true);
  } catch (...) {
    // An unknown name fails before the rows are touched, so putting the old name back makes name
    // and view agree again.
    indexName_ = old;
    throw;
  }
  notifyReset();
  notifyCursor();
}

void Table::reapplyFilter() {
  checkBrowseMode();
  restartView();
}

// Builds the view afresh and starts at its first row; the former record is not looked for.
void Table::restartView() {
  rebuildView(0, false);
  toFirstRow();
  notifyReset();
  runHandler(afterScroll, "afterScroll", *this);
}

void Table::setFilter(const Filter& f) {
  const Filter old = filter_;
  filter_ = f;
  // With filtering off the new filter is only kept; it is compiled when filtering is turned on or
  // the table is opened with it on.
  if (!isOpen() || !filtered_) return;
  try {
    reapplyFilter();
  } catch (...) {
    filter_ = old;
    throw;
  }
}

void Table::setFiltered(bool on) {
  if (on == filtered_) return;
  filtered_ = on;
  if (!isOpen()) return;
  try {
    reapplyFilter();
  } catch (...) {
    // Only a real change gets this far, so the old value is the opposite of the new one.
    filtered_ = !on;
    throw;
  }
}

// ---- cursor --------------------------------------------------------------------

void Table::scrolled() {
  notifyCursor();
  runHandler(afterScroll, "afterScroll", *this);
}

void Table::toFirstRow() {
  pos_ = rowIds_.empty() ? -1 : 0;
  bof_ = true;
  eof_ = rowIds_.empty();
}

void Table::first() {
  requireOpen();
  // The order matters here and in the other moves: the pending record is settled first, as a post
  // can change the view, then changes by others are taken in, and only then is the cursor placed.
  checkBrowseMode();
  ensureFresh();
  toFirstRow();
  scrolled();
}

void Table::last() {
  requireOpen();
  checkBrowseMode();
  ensureFresh();
  // Gives -1 for an empty view, the value that stands for no row.
  pos_ = int(rowIds_.size()) - 1;
  eof_ = true;
  bof_ = rowIds_.empty();
  scrolled();
}

void Table::next() { moveBy(1); }
void Table::prior() { moveBy(-1); }

// Moves by distance rows and stops at either end. In a view of 3 rows with the cursor at 1, moving
// by 5 gives target 6, so the cursor goes to row 2 and eof_ is set. Arriving exactly on the last
// row does not set it, so a loop until the end still handles that row.
void Table::moveBy(int distance) {
  requireOpen();
  checkBrowseMode();
  ensureFresh();
  if (distance == 0) return;
  if (rowIds_.empty()) {
    eof_ = bof_ = true;
    pos_ = -1;
    return;
  }
  const int n = int(rowIds_.size());
  if (distance > 0) {
    // Once at the end, a further step forward changes nothing and fires no event.
    if (eof_) return;
    bof_ = false;
    // Added in 64 bits, so that a very large distance cannot overflow.
    const long long target = (long long)pos_ + distance;
    if (target > n - 1) {
      pos_ = n - 1;
      eof_ = true;
    } else {
      pos_ = int(target);
    }
  } else {
    if (bof_) return;
    eof_ = false;
    const long long target = (long long)pos_ + distance;
    if (target < 0) {
      pos_ = 0;
      bof_ = true;
    } else {
      pos_ = int(target);
    }
  }
  scrolled();
}

// Counts from 1, with 0 for no row.
int Table::recNo() const { return rowIds_.empty() || pos_ < 0 ? 0 : pos_ + 1; }

void Table::setRecNo(int n) {
  requireOpen();
  checkBrowseMode();
  ensureFresh();
  if (rowIds_.empty()) return;
  // A number outside the view goes to the nearest end: with 5 rows, 0 gives the first row and 9
  // the fifth.
  pos_ = std::clamp(n, 1, int(rowIds_.size())) - 1;
  eof_ = bof_ = false;
  scrolled();
}

int Table::recordCount() const { return int(rowIds_.size()); }

// Looks through the view from its first row and stops at the first match. When nothing matches,
// the cursor stays where it is, though a pending edit has been settled.
bool Table::locate(const QStringList& fields, const QVariantList& values, bool caseInsensitive,
                   bool partialKey) {
  requireOpen();
  checkBrowseMode();
  ensureFresh();
  std::vector<int> cols;
  for (const QString& f : fields) {
    const int i = fieldIndex(f);
    if (i < 0) throw Error(QStringLiteral("Field '%1' not found in %2").arg(f, tableDescription()));
    cols.push_back(i);
  }
  const FieldDefs& defs = d_->file->fields();
  const Qt::CaseSensitivity cs = caseInsensitive ? Qt::CaseInsensitive : Qt::CaseSensitive;
  auto matches = [&](const QVariant* row) {
    for (size_t k = 0; k < cols.size(); ++k) {
      const QVariant& have = row[size_t(cols[k])];
      // A field with no value given for it is looked for as empty.
      const QVariant want = k < size_t(values.size()) ? values[int(k)] : QVariant();
      const FieldDef& def = defs[size_t(cols[k])];
      if (isEmptyValue(want)) {
        // Null and an empty text match each other here, as they do in the filter.
        if (!isEmptyValue(have)) return false;
        continue;
      }
      if (isEmptyValue(have)) return false;
      if (isTextType(def.type)) {
        const QString h = have.toString(), w = variantText(want);
        // With partialKey the field only has to begin with the wanted text.
        if (partialKey ? !h.startsWith(w, cs) : h.compare(w, cs) != 0) return false;
      } else if (isNumericType(def.type)) {
        bool ok = true;
        // A wanted text is read as a number, so " 12 " finds 12; one that is no number matches no
        // row.
        const double w = isNumberVariant(want) ? want.toDouble() : want.toString().trimmed().toDouble(&ok);
        if (!ok || have.toDouble() != w) return false;
      } else if (have != want && variantText(have) != variantText(want)) {
        return false;
      }
    }
    return true;
  };
  // Fields to read that cover the located fields keep the rows narrow.
  int needed = cols.empty() ? -1 : cols.front();
  // The mask tested next belongs to the file it was compiled for, so it has to be made before the
  // test.
  if (d_->readsFor != d_->file.get()) compileReads();
  // One located field outside the fields to read makes the scan read whole rows. Otherwise any
  // single one of them will do as the needed field, since they are all read together.
  for (int c : cols)
    if (d_->someMask.empty() || !d_->someMask[size_t(c)]) needed = -1;
  for (int i = 0; i < int(rowIds_.size()); ++i) {
    if (matches(rowValues(i, needed))) {
      pos_ = i;
      eof_ = bof_ = false;
      scrolled();
      return true;
    }
  }
  return false;
}

// Drops the blocks, so values are read from the file again even if its change count has not moved.
// The cursor stays on its record, or goes to the one after it if that is gone.
void Table::refresh() {
  requireOpen();
  checkBrowseMode();
  d_->dropCache();
  cursorRow_ = {};
  rebuildView(currentRowId(), true);
  if (rowIds_.empty()) eof_ = bof_ = true;
  notifyReset();
}

// ---- editing ---------------------------------------------------------------------

void Table::edit() {
  requireOpen();
  // A second call keeps the changes already made in the buffer.
  if (state_ == State::Edit || state_ == State::Insert) return;
  ensureFresh();
  // With no record to edit, a new one is started instead.
  if (rowIds_.empty()) {
    insert();
    return;
  }
  const QVariant* row = rowValues(pos_);
  // The whole record is copied because post writes every field and not just the changed ones.
  d_->buf.assign(row, row + d_->file->fields().size());
  d_->editRowId = rowIds_[size_t(pos_)];
  state_ = State::Edit;
  modified_ = false;
  notifyRow(pos_);
}

void Table::append() {
  requireOpen();
  checkBrowseMode();
  ensureFresh();
  // Each field starts as null, and the record is not in the file until post.
  d_->buf.assign(d_->file->fields().size(), QVariant());
  d_->editRowId = 0;
  state_ = State::Insert;
  modified_ = false;
  // Observers learn of the extra row before the handler sets its fields and reports them one by
  // one.
  notifyReset();
  runHandler(onNewRecord, "onNewRecord", *this);
  // Defaults set by the new-record handler are not the user's changes: an
  // untouched new row is still dropped when the cursor moves.
  if (state_ == State::Insert) modified_ = false;
  runHandler(afterScroll, "afterScroll", *this);
}

void Table::insert() { append(); }

void Table::post() {
  requireOpen();
  if (state_ != State::Edit && state_ != State::Insert) return;
  // A failing beforePost handler aborts the post and leaves the record in
  // editing, as a validation should.
  if (beforePost) {
    // Called through a copy, as the handler may replace itself. Its exceptions go on to the
    // caller, unlike those of the handlers run by runHandler.
    auto handler = beforePost;
    handler(*this);
  }
  // The handler may itself have posted or cancelled the record.
  if (state_ != State::Edit && state_ != State::Insert) return;

  TableFile& file = *d_->file;
  const FieldDefs& defs = file.fields();
  const bool inserting = state_ == State::Insert;
  // Has to be asked before this post bumps the count, after which changes by others could not be
  // told from its own.
  const bool wasStale = file.changes() != d_->seen;
  const long long before = currentRowId();
  long long id = d_->editRowId;
  // The query is passed by value and is gone when the call returns, so it is not in use when the
  // next statement runs.
  auto write = [&](Query q, bool byRowId) {
    for (size_t i = 0; i < defs.size(); ++i) q.bind(int(i) + 1, d_->buf[i], defs[i].type);
    if (byRowId) q.bindInt64(int(defs.size()) + 1, id);
    q.run();
  };
  const long long stampBefore = file.changes();
  if (inserting) {
    write(file.insertQuery(), false);
    id = file.lastInsertRowId();
  } else {
    write(file.updateQuery(), true);
    // The record was deleted by someone else. The throw comes before the state changes, so the
    // record stays in editing with its values.
    if (file.rowsChangedByLastStatement() == 0) {
      file.batchStatementFailed();
      throw Error(QStringLiteral("%1: the record was deleted meanwhile").arg(tableDescription()));
    }
  }
  file.bumpChanges();
  state_ = State::Browse;
  modified_ = false;
  bool passes = true;
  // The record is tested while the buffer still holds it, since keepBlocksAfterPost may move its
  // values away.
  if (d_->textEqualsOnly) {
    for (const auto& [index, text] : d_->textEquals) {
      const QVariant& v = d_->buf[size_t(index)];
      if (v.metaType() != QMetaType::fromType<QString>() || *static_cast<const QString*>(v.constData()) != text) {
        passes = false;
        break;
      }
    }
  } else {
    passes = rowPasses(id);
  }
  keepBlocksAfterPost(id, stampBefore, inserting);  // takes the record
  d_->buf.clear();

  bool viewChanged = true;
  // With an index the new values can move the row anywhere, and a view that was already old lacks
  // the changes of others. In both cases the rows are read again.
  if (wasStale || !d_->physicalOrder) {
    const std::vector<long long> old = rowIds_;
    const int oldPos = pos_;
    rebuildView(0, false);
    // A new record that fails the filter is not in the view, so the cursor goes back to the record
    // it was on. An edited one that fails gives way to the row that followed it.
    pos_ = positionAfterChange(old, oldPos, inserting && !passes ? before : id);
  } else if (inserting) {
    if (passes) {
      // In row id order the new record belongs at the end, so the view needs no statement.
      rowIds_.push_back(id);
      pos_ = int(rowIds_.size()) - 1;
    } else {
      viewChanged = false;
    }
  } else if (!passes) {
    // The row no longer passes the filter; the next one moves into its position, or the cursor
    // steps back if it was the last.
    rowIds_.erase(rowIds_.begin() + pos_);
    if (pos_ >= int(rowIds_.size())) pos_ = int(rowIds_.size()) - 1;
  } else {
    viewChanged = false;
  }
  // The table's own change is already in the view, so ensureFresh must not take it for one made by
  // others.
  d_->seen = file.changes();
  if (rowIds_.empty()) {
    pos_ = -1;
    eof_ = bof_ = true;
  } else if (currentRowId() != before) {
    eof_ = bof_ = false;
  }
  if (viewChanged) notifyReset();
  else notifyRow(pos_);
  runHandler(afterPost, "afterPost", *this);
  // The afterPost handler may have closed the table.
  if (isOpen() && currentRowId() != before) scrolled();
}

void Table::cancel() {
  if (state_ != State::Edit && state_ != State::Insert) return;
  const bool inserting = state_ == State::Insert;
  state_ = State::Browse;
  modified_ = false;
  d_->buf.clear();
  // After an insert the extra row is gone and the number of rows shown changes; after an edit only
  // one row shows its old values again.
  if (inserting) notifyReset();
  else notifyRow(pos_);
}

void Table::deleteRecord() {
  requireOpen();
  // A record being inserted is not in the file yet, so dropping the buffer is all there is to do.
  if (state_ == State::Insert) {
    cancel();
    return;
  }
  if (state_ == State::Edit) cancel();
  // Must come after the edit is cancelled and before the id is taken, so that the id is that of
  // the current record.
  ensureFresh();
  if (rowIds_.empty()) throw Error(QStringLiteral("%1: no record to delete").arg(tableDescription()));
  TableFile& file = *d_->file;
  const long long id = rowIds_[size_t(pos_)];
  {
    Query q = file.query(QStringLiteral("DELETE FROM %1 WHERE rowid=?").arg(QLatin1String(detail::dataTable)));
    q.bindInt64(1, id);
    q.run();
  }
  file.bumpChanges();
  // The cursor keeps its position and so lands on the next record: with rows 11, 12, 13 and 12
  // deleted, position 1 is now 13. After the last row it steps back by one.
  rowIds_.erase(rowIds_.begin() + pos_);
  if (pos_ >= int(rowIds_.size())) pos_ = int(rowIds_.size()) - 1;
  d_->seen = file.changes();
  if (rowIds_.empty()) eof_ = bof_ = true;
  else eof_ = bof_ = false;
  notifyReset();
  runHandler(afterDelete, "afterDelete", *this);
  if (isOpen()) scrolled();
}

// Leaves editing by posting a modified record or dropping an untouched one. The post can throw, or
// be stopped by beforePost, and then the caller's move does not take place.
void Table::checkBrowseMode() {
  if (state_ != State::Edit && state_ != State::Insert) return;
  if (modified_) post();
  else cancel();
}

// ---- fields ----------------------------------------------------------------------

void Table::setFieldValue(int index, const QVariant& v) {
  if (state_ != State::Edit && state_ != State::Insert)
    throw Error(QStringLiteral("%1 is not in edit or insert mode").arg(tableDescription()));
  const FieldDefs& defs = d_->file->fields();
  if (index < 0 || index >= int(defs.size()))
    throw Error(QStringLiteral("Field number %1 not found in %2").arg(index).arg(tableDescription()));
  // A number for a number field is stored as it is.
  if (v.metaType() == QMetaType::fromType<double>() && defs[size_t(index)].type == FieldType::Float)
    d_->buf[size_t(index)] = v;
  else
    d_->buf[size_t(index)] = detail::normalize(v, defs[size_t(index)]);
  // Set by any assignment, even of the value the field already had.
  modified_ = true;
  // An inserted record is reported under the position behind the last row, where valueAt also
  // shows it.
  notifyRow(state_ == State::Insert ? int(rowIds_.size()) : pos_);
  if (d_->changeHandlers.isEmpty()) return;
  // The handlers are looked up by name once per file, so a change finds its handler by index
  // without folding a name.
  if (d_->handlersFor != d_->file.get()) {
    d_->handlersFor = d_->file.get();
    d_->handlerAt.assign(defs.size(), {});
    for (size_t i = 0; i < defs.size(); ++i)
      d_->handlerAt[i] = d_->changeHandlers.value(detail::foldName(defs[i].name));
  }
  // Runs after the value is stored, so the handler can read it and set other fields, which call
  // their own handlers in turn.
  runHandler(d_->handlerAt[size_t(index)], "field change", Field(this, index));
}

// There is one handler per field name, so a new one takes the place of the old; an empty function
// removes it. The field need not exist in the file.
void Table::setFieldChangeHandler(const QString& fieldName, std::function<void(Field)> handler) {
  if (handler) d_->changeHandlers.insert(detail::foldName(fieldName), std::move(handler));
  else d_->changeHandlers.remove(detail::foldName(fieldName));
  d_->handlersFor = nullptr;
}

// ---- notifications -----------------------------------------------------------------

void Table::disableControls() { ++disableCount_; }

void Table::enableControls() {
  if (disableCount_ == 0) return;
  // Single notices are dropped while controls are off, so observers get one full reset at the end
  // in their place.
  if (--disableCount_ == 0) {
    resetPending_ = false;
    notifyReset();
  }
}

void Table::addObserver(TableObserver* o) {
  // An observer added twice is still told once.
  if (o && std::find(d_->observers.begin(), d_->observers.end(), o) == d_->observers.end())
    d_->observers.push_back(o);
}

void Table::removeObserver(TableObserver* o) {
  d_->observers.erase(std::remove(d_->observers.begin(), d_->observers.end(), o), d_->observers.end());
}

template <typename F>
void Table::forEachObserver(F&& f) {
  if (disableCount_ > 0) {
    resetPending_ = true;
    return;
  }
  // Observers may remove themselves (or others) while being told.
  if (d_->observers.empty()) return;
  const QVarLengthArray<TableObserver*, 8> list(d_->observers.begin(), d_->observers.end());
  for (TableObserver* o : list) {
    // One that was removed by an observer called before it may be destroyed already, so it is
    // looked up in the live list before each call.
    if (std::find(d_->observers.begin(), d_->observers.end(), o) == d_->observers.end()) continue;
    try {
      f(*o);
    } catch (const std::exception& e) {
      qWarning("table observer failed: %s", e.what());
    } catch (...) {
      qWarning("table observer failed");
    }
  }
}

void Table::notifyReset() {
  forEachObserver([this](TableObserver& o) { o.tableReset(*this); });
}

void Table::notifyRow(int viewRow) {
  forEachObserver([this, viewRow](TableObserver& o) { o.tableRowChanged(*this, viewRow); });
}

void Table::notifyCursor() {
  // Taken before the loop, so that all observers of one move get the same row even if one of them
  // moves the cursor.
  const int row = pos_;
  forEachObserver([this, row](TableObserver& o) { o.tableCursorMoved(*this, row); });
}

// ---- Field -------------------------------------------------------------------------

const QString& Field::name() const {
  const FieldDefs& defs = table_->definitions();
  // An index outside the definitions gives a shared empty text, since a reference has to be
  // returned.
  return index_ >= 0 && index_ < int(defs.size()) ? defs[size_t(index_)].name : emptyString();
}

int Field::size() const {
  const FieldDefs& defs = table_->definitions();
  return index_ >= 0 && index_ < int(defs.size()) ? defs[size_t(index_)].size : 0;
}

QVariant Field::value() const { return table_->currentValue(index_); }

// True also for an empty text or empty bytes, not only for null.
bool Field::isNull() const { return isEmptyValue(table_->currentValue(index_)); }

QString Field::asStringSlow() const { return stringOf(table_->currentValue(index_)); }

double Field::asFloatSlow() const { return floatOf(table_->currentValue(index_)); }

bool Field::isNullValue(const QVariant& v) { return isEmptyValue(v); }

// A text is returned directly without any conversion. Null gives an empty text, a boolean "True"
// or "False", and dates their ISO form.
QString Field::stringOf(const QVariant& v) {
  if (v.metaType() == QMetaType::fromType<QString>()) return *static_cast<const QString*>(v.constData());
  if (!v.isValid() || v.isNull()) return QString();
  switch (v.typeId()) {
    case QMetaType::Double: return shortest(v.toDouble());
    case QMetaType::Bool: return v.toBool() ? QStringLiteral("True") : QStringLiteral("False");
    case QMetaType::QDate: return v.toDate().toString(Qt::ISODate);
    case QMetaType::QDateTime: return v.toDateTime().toString(Qt::ISODate);
    case QMetaType::QByteArray: return QString::fromUtf8(v.toByteArray());
    default: return v.toString();
  }
}

double Field::floatOf(const QVariant& v) {
  const QMetaType type = v.metaType();
  if (type == QMetaType::fromType<double>()) return *static_cast<const double*>(v.constData());
  if (!type.isValid() || v.isNull()) return 0;
  if (isNumberVariant(v)) return v.toDouble();
  bool ok = false;
  const double d = v.toString().trimmed().toDouble(&ok);
  // A text that is no number counts as 0, as null does.
  return ok ? d : 0;
}

int Field::asInteger() const {
  const QVariant& v = table_->currentValue(index_);
  if (!v.isValid() || v.isNull()) return 0;
  if (v.typeId() == QMetaType::Int) return v.toInt();
  const double d = asFloat();
  // Converting a number outside the range of int is undefined in C++, so such values and NaN give
  // 0.
  if (!std::isfinite(d) || d > 2147483647.0 || d < -2147483648.0) return 0;
  // Rounds to the nearest whole number and, in the usual rounding mode, halves to the even one:
  // 2.5 gives 2 and 3.5 gives 4.
  return int(std::nearbyint(d));
}

bool Field::asBool() const {
  const QVariant& v = table_->currentValue(index_);
  if (!v.isValid() || v.isNull()) return false;
  if (isNumberVariant(v)) return v.toDouble() != 0;
  // Of the texts only "true", "t" and "1" are true, in upper or lower case and with spaces around
  // them.
  const QString s = v.toString().trimmed().toLower();
  return s == QLatin1String("true") || s == QLatin1String("t") || s == QLatin1String("1");
}

QByteArray Field::asBytes() const {
  const QVariant& v = table_->currentValue(index_);
  if (!v.isValid() || v.isNull()) return QByteArray();
  if (v.typeId() == QMetaType::QByteArray) return v.toByteArray();
  // A value of another type gives the UTF-8 bytes of its text form.
  return asString().toUtf8();
}

void Field::setValue(const QVariant& v) { table_->setFieldValue(index_, v); }

// ---- Batch -------------------------------------------------------------------------

Batch::Batch(Table& table) : file_(table.d_->file) {
  // The batch shares ownership of the file, so the file stays there until the batch ends even if
  // the table is closed meanwhile.
  if (!file_) throw Error(QStringLiteral("%1 is not open").arg(table.tableDescription()));
  file_->beginBatch();
  open_ = true;
}

Batch::~Batch() {
  // Without a commit the batch is ended as not committed. A failure is logged and not thrown,
  // because the destructor may be running during another exception.
  if (!open_) return;
  try {
    file_->endBatch(false);
  } catch (const std::exception& e) {
    qWarning("table batch rollback failed: %s", e.what());
  }
}

void Batch::commit() {
  if (!open_) return;
  // Cleared before the call: if ending the batch throws, the destructor does not try to end it a
  // second time.
  open_ = false;
  file_->endBatch(true);
}

}  // namespace db
