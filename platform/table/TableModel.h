#pragma once
// The item model of the data grids: a list of columns (field and header
// title) over the view of a Table. Reading goes through Table::valueAt, so
// the grid never moves the cursor; an edit moves the cursor to the row,
// edits, sets the value (the field's change handler runs) and posts.
#include "platform/table/Table.h"

#include <QAbstractTableModel>
#include <QList>
#include <functional>

namespace db {

class TableModel : public QAbstractTableModel, private TableObserver {
  Q_OBJECT

 public:
  struct Column {
    QString field;
    QString title;  // empty: the field name
  };

  explicit TableModel(Table& table, QObject* parent = nullptr);
  ~TableModel() override;

  Table& table() const { return table_; }

  // Columns in display order; by default every field of the table under
  // its own name, once the table is open.
  void setColumns(const QList<Column>& columns);
  const QList<Column>& columns() const { return columns_; }
  void setColumnTitle(int column, const QString& title);
  void setColumnTitle(const QString& field, const QString& title);
  int columnOfField(const QString& field) const;  // -1 when not shown
  void setReadOnly(bool on) { readOnly_ = on; }

  // Display text of a value; the default shows numbers in their shortest
  // form and empty values as "".
  using Formatter = std::function<QString(const QString& field, const QVariant& value)>;
  void setFormatter(Formatter f);

  // What a row shows beside its text (colours and the like): a value for
  // any other role than display and edit, or an invalid one for none.
  using RowLook = std::function<QVariant(int viewRow, int role)>;
  void setRowLook(RowLook look) { rowLook_ = std::move(look); }

  // The view row of the table's cursor (-1 when the view is empty).
  int currentRow() const;

  int rowCount(const QModelIndex& parent = QModelIndex()) const override;
  int columnCount(const QModelIndex& parent = QModelIndex()) const override;
  QVariant data(const QModelIndex& index, int role = Qt::DisplayRole) const override;
  QVariant headerData(int section, Qt::Orientation orientation, int role = Qt::DisplayRole) const override;
  Qt::ItemFlags flags(const QModelIndex& index) const override;
  bool setData(const QModelIndex& index, const QVariant& value, int role = Qt::EditRole) override;

  static QString defaultText(const QVariant& value);

 signals:
  // The table's cursor moved; a view can select the row.
  void currentRowChanged(int row);
  // An edit was refused by the table (the message is the engine's).
  void editFailed(const QString& message);

 private:
  void tableReset(Table& t) override;
  void tableRowChanged(Table& t, int viewRow) override;
  void tableCursorMoved(Table& t, int viewRow) override;
  int fieldIndexOf(int column) const;
  void resolveFields();

  Table& table_;
  QList<Column> columns_;
  bool explicitColumns_ = false;
  std::vector<int> fieldIndexes_;  // per column; -1 for an unknown field
  std::vector<bool> numeric_;      // per column: shown right-aligned
  bool readOnly_ = false;
  Formatter formatter_;
  RowLook rowLook_;
};

}  // namespace db
