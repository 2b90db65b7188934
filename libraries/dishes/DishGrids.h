#pragma once
// The two grids of the dish library window: the dish grid DBGrid1 (one
// column, the dish name) and the ingredient grid DBGrid2 (name, amount, unit
// price). Their models hand every written name, amount and price to the
// window; their cell editors take the input method for names and numbers
// only for the others, carry the ellipsis buttons of the ingredient name and
// amount, and report Enter; the grids' viewports turn a turn of the mouse
// wheel into one row and a double click into the window's command.
#include "core/routines/Prompter.h"
#include "platform/table/TableModel.h"

#include <QStyledItemDelegate>

#include <functional>

namespace dishgrid {

constexpr int kNameColumn = 0;
constexpr int kAmountColumn = 1;
constexpr int kPriceColumn = 2;

// The dish rows. A name written into the grid goes to `named` (which checks
// it, writes it with its link key and posts), never straight into the row.
// A failure to reach the row is shown through `prompter`.
class DishModel : public db::TableModel {
 public:
  DishModel(db::Table& table, zelk::Prompter& prompter)
      : db::TableModel(table), prompter_(prompter) {}
  std::function<bool(const QString& name)> named;
  bool setData(const QModelIndex& index, const QVariant& value, int role) override;

 private:
  zelk::Prompter& prompter_;
};

// The ingredient rows. An amount or unit price is written and posted as the
// base model does, then `posted` hears its field, however the cell was left.
// A name is only written through its lookup: the editor hands it on by
// Enter (DishGridDelegate::nameEntered); otherwise it is dropped.
class IngredientModel : public db::TableModel {
 public:
  using db::TableModel::TableModel;
  std::function<void(const QString& field)> posted;
  bool setData(const QModelIndex& index, const QVariant& value, int role) override;
};

class DishGridDelegate : public QStyledItemDelegate {
  Q_OBJECT

 public:
  enum class Grid { Dishes, Ingredients };
  DishGridDelegate(Grid grid, QObject* parent);

  QWidget* createEditor(QWidget* parent, const QStyleOptionViewItem& option,
                        const QModelIndex& index) const override;
  void setModelData(QWidget* editor, QAbstractItemModel* model,
                    const QModelIndex& index) const override;

  // The grid column an editor was made for (-1 for another widget).
  static int editorColumn(const QObject* editor);

 signals:
  // Enter in an editor, after its text was written and the editor closed.
  void enterPressed(int column);
  // Enter in the ingredient name editor: the typed text, for its lookup.
  void nameEntered(const QString& text);
  // The ellipsis button of an ingredient editor.
  void editButtonClicked(int column);
  // Escape in an editor, after the editor closed without writing.
  void escapePressed(int column);
  // An amount or price that is none, refused as it was posted (Enter, Tab
  // or a click elsewhere): nothing was written; after Enter the editor
  // stays open with the text.
  void refused(int column);

 protected:
  bool eventFilter(QObject* object, QEvent* event) override;

 private:
  // Whether an amount or price text may be written (empty means none).
  static bool numberFits(int column, const QString& text);
  void refuse(QWidget* editor, int column) const;

  Grid grid_;
  mutable bool refusing_ = false;
};

// The mouse on a grid's viewport: the wheel moves one row (towards the
// user: down), a double click runs the grid's command, also on an empty grid.
class GridMouse : public QObject {
 public:
  GridMouse(QObject* parent, std::function<void(int rows)> move, std::function<void()> doubleClick)
      : QObject(parent), move_(std::move(move)), doubleClick_(std::move(doubleClick)) {}

 protected:
  bool eventFilter(QObject* object, QEvent* event) override;

 private:
  std::function<void(int)> move_;
  std::function<void()> doubleClick_;
};

}  // namespace dishgrid
