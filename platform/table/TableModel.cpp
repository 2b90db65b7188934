/*
 * Presents the view of a Table to Qt's item views as rows and columns of text. Each column is
 * resolved to a field index ahead of time, so painting a cell needs no lookup by name. The
 * resolved lists are rebuilt whenever the columns are set or the table reports a reset. Reads go
 * by row and field index and leave the cursor alone, while an edit moves the cursor, sets the
 * field and posts. The table's notifications come back through the observer methods and leave as
 * Qt signals.
 */
#include "platform/table/TableModel.h"

#include <QDate>
#include <QDateTime>
#include <QLocale>
#include <QtDebug>

namespace db {

TableModel::TableModel(Table& table, QObject* parent) : QAbstractTableModel(parent), table_(table) {
  table_.addObserver(this);
  resolveFields();
}

// The model keeps a reference to the table and is registered with it, so the table must outlive
// the model.
TableModel::~TableModel() { table_.removeObserver(this); }

void TableModel::setColumns(const QList<Column>& columns) {
  beginResetModel();
  columns_ = columns;
  // From here on the list survives closing and resets. Even an empty list counts as explicit and
  // shows no columns.
  explicitColumns_ = true;
  resolveFields();
  endResetModel();
}

void TableModel::setColumnTitle(int column, const QString& title) {
  if (column < 0 || column >= columns_.size()) return;
  columns_[column].title = title;
  emit headerDataChanged(Qt::Horizontal, column, column);
}

void TableModel::setColumnTitle(const QString& field, const QString& title) {
  setColumnTitle(columnOfField(field), title);
}

int TableModel::columnOfField(const QString& field) const {
  for (int i = 0; i < columns_.size(); ++i)
    if (columns_[i].field.compare(field, Qt::CaseInsensitive) == 0) return i;
  return -1;
}

void TableModel::setFormatter(Formatter f) {
  formatter_ = std::move(f);
  // Without rows or columns there is no valid corner index to announce.
  if (rowCount() > 0 && columnCount() > 0)
    emit dataChanged(index(0, 0), index(rowCount() - 1, columnCount() - 1), {Qt::DisplayRole});
}

// Rebuilds the two lists that run parallel to columns_. With the table closed both stay empty,
// even if explicit columns remain, so fieldIndexOf answers -1 for them.
void TableModel::resolveFields() {
  fieldIndexes_.clear();
  numeric_.clear();
  if (!table_.isOpen()) {
    if (!explicitColumns_) columns_.clear();
    return;
  }
  if (!explicitColumns_) {
    columns_.clear();
    for (const FieldDef& f : table_.fieldDefs()) columns_.push_back({f.name, QString()});
  }
  const FieldDefs defs = table_.fieldDefs();
  for (const Column& c : std::as_const(columns_)) {
    const int i = table_.fieldIndex(c.field);
    // An unknown field still gets its -1 entry, which keeps later columns in step with their
    // positions.
    fieldIndexes_.push_back(i);
    numeric_.push_back(i >= 0 && (defs[size_t(i)].type == FieldType::Float || defs[size_t(i)].type == FieldType::Integer));
  }
}

int TableModel::fieldIndexOf(int column) const {
  return column >= 0 && column < int(fieldIndexes_.size()) ? fieldIndexes_[size_t(column)] : -1;
}

// recNo counts from 1 and view rows from 0: record 3 is row 2, and a recNo of 0 gives -1.
int TableModel::currentRow() const { return table_.recNo() - 1; }

int TableModel::rowCount(const QModelIndex& parent) const {
  if (parent.isValid() || !table_.isOpen()) return 0;
  // A new row being entered shows below the view until it is posted.
  return table_.recordCount() + (table_.state() == State::Insert ? 1 : 0);
}

int TableModel::columnCount(const QModelIndex& parent) const {
  return parent.isValid() ? 0 : int(columns_.size());
}

QString TableModel::defaultText(const QVariant& value) {
  if (!value.isValid() || value.isNull()) return QString();
  switch (value.typeId()) {
    case QMetaType::Double: return QString::number(value.toDouble(), 'g', QLocale::FloatingPointShortest);
    case QMetaType::QDate: return value.toDate().toString(Qt::ISODate);
    case QMetaType::QDateTime: return value.toDateTime().toString(QStringLiteral("yyyy-MM-dd hh:mm:ss"));
    // Binary content has no text form, so its cell stays blank.
    case QMetaType::QByteArray: return QString();
    default: return value.toString();
  }
}

// Cells without a resolved field return early, which also keeps the later numeric_ lookups in
// range. Exceptions are caught here because Qt's view code does not expect them; the cell then
// shows as empty.
QVariant TableModel::data(const QModelIndex& index, int role) const {
  if (!index.isValid()) return QVariant();
  const int fi = fieldIndexOf(index.column());
  if (fi < 0) return QVariant();
  try {
    if (rowLook_ && role != Qt::DisplayRole && role != Qt::EditRole) {
      const QVariant look = rowLook_(index.row(), role);
      if (look.isValid()) return look;
    }
    switch (role) {
      case Qt::DisplayRole:
      case Qt::EditRole: {
        const QVariant v = table_.valueAt(index.row(), fi);
        // Only display text passes through the formatter. An editor starts from the plain text, so
        // formatting never gets into what is written back.
        return formatter_ && role == Qt::DisplayRole ? formatter_(columns_[index.column()].field, v)
                                                     : defaultText(v);
      }
      case Qt::ToolTipRole: {
        // A name cut by a narrow column can still be read whole.
        if (numeric_[size_t(index.column())]) return QVariant();
        // Asking for the display role again gives the tip the formatter's text, just as the cell
        // shows it.
        const QString text = data(index, Qt::DisplayRole).toString();
        return text.isEmpty() ? QVariant() : QVariant(text);
      }
      case Qt::TextAlignmentRole: {
        if (numeric_[size_t(index.column())])
          return QVariant::fromValue(Qt::Alignment(Qt::AlignRight | Qt::AlignVCenter));
        return QVariant();
      }
      default: return QVariant();
    }
  } catch (const std::exception& e) {
    qWarning("table model: %s", e.what());
    return QVariant();
  }
}

QVariant TableModel::headerData(int section, Qt::Orientation orientation, int role) const {
  if (role != Qt::DisplayRole) return QVariant();
  if (orientation == Qt::Vertical) return section + 1;
  if (section < 0 || section >= columns_.size()) return QVariant();
  const Column& c = columns_[section];
  return c.title.isEmpty() ? c.field : c.title;
}

Qt::ItemFlags TableModel::flags(const QModelIndex& index) const {
  if (!index.isValid()) return Qt::NoItemFlags;
  Qt::ItemFlags f = Qt::ItemIsSelectable | Qt::ItemIsEnabled;
  if (!readOnly_ && fieldIndexOf(index.column()) >= 0) f |= Qt::ItemIsEditable;
  return f;
}

namespace {

// Compares by text, with null and "" counting as equal. A stored 2.5 against a typed "2.50" is a
// difference and gets written.
bool sameValue(const QVariant& stored, const QVariant& typed) {
  const bool storedEmpty = stored.isNull() || stored.toString().isEmpty();
  const bool typedEmpty = typed.isNull() || typed.toString().isEmpty();
  if (storedEmpty || typedEmpty) return storedEmpty == typedEmpty;
  return stored.toString() == typed.toString();
}

}  // namespace

bool TableModel::setData(const QModelIndex& index, const QVariant& value, int role) {
  if (!index.isValid() || role != Qt::EditRole || readOnly_) return false;
  const int fi = fieldIndexOf(index.column());
  if (fi < 0 || !table_.isOpen()) return false;
  try {
    const int row = index.row();
    // The row being entered sits just past the posted ones: with 3 records it is row 3, the extra
    // one rowCount adds.
    const bool onNewRow = table_.state() == State::Insert && row == table_.recordCount();
    if (!onNewRow) {
      if (row < 0 || row >= table_.recordCount()) return false;
      // An editor closed without a change writes nothing: no change handler
      // runs and the cursor stays where the user has moved it meanwhile.
      if (sameValue(table_.valueAt(row, fi), value)) return true;
      // A new row being entered is not the row before it, which recNo names.
      if (table_.state() == State::Insert || table_.recNo() != row + 1) table_.setRecNo(row + 1);
      // The cursor must already be on the row, since edit() acts on the current record. The new
      // row skips this, being in Insert state already.
      table_.edit();
    }
    table_.field(fi).setValue(value);
    // The change handler may have posted or moved on already, and may have
    // appended a fresh row for the next entry, which stays unwritten.
    if ((table_.state() == State::Edit || table_.state() == State::Insert) && table_.modified())
      table_.post();
    return true;
  } catch (const Error& e) {
    emit editFailed(e.text());
    return false;
  } catch (const std::exception& e) {
    emit editFailed(QString::fromLocal8Bit(e.what()));
    return false;
  }
}

void TableModel::tableReset(Table&) {
  beginResetModel();
  resolveFields();
  endResetModel();
  // Sent after the reset, because a view drops its current index when the model resets and needs
  // the row again.
  emit currentRowChanged(currentRow());
}

void TableModel::tableRowChanged(Table&, int viewRow) {
  // Uses rowCount, so a change in the row still being entered passes too.
  if (viewRow < 0 || viewRow >= rowCount() || columns_.isEmpty()) return;
  emit dataChanged(index(viewRow, 0), index(viewRow, int(columns_.size()) - 1));
}

void TableModel::tableCursorMoved(Table&, int viewRow) { emit currentRowChanged(viewRow); }

}  // namespace db
