/*
 * Turns cell edits of the dish and ingredient grids into checked writes. The delegate makes a line
 * edit per cell and filters its keys; a finished text goes through commitData to setModelData and
 * from there to the model's setData, which hands it to the window's callbacks. An ingredient name
 * takes another path, by the signal nameEntered. A write may reset the rows and drop the editor,
 * so the delegate asks heldByGrid() before it touches an editor again. GridMouse is independent of
 * this and serves the viewports.
 */
#include "libraries/dishes/DishGrids.h"

#include "core/dishes/DishEditing.h"
#include "core/foodentry/FoodEntryChecks.h"
#include "core/routines/Attempt.h"
#include "platform/widgets/EllipsisIcon.h"

#include <QAbstractItemView>
#include <QAction>
#include <QIcon>
#include <QKeyEvent>
#include <QLineEdit>
#include <QPointer>
#include <QWheelEvent>

#include <cmath>

namespace dishgrid {
namespace {

const char* const kColumnProperty = "dishGridColumn";
const char* const kIndexProperty = "dishGridIndex";

// Whether the grid still holds the editor open on its cell (a reset of the
// rows lets go of it).
bool heldByGrid(const QWidget* editor) {
  // An item view makes its editors children of its viewport, so the grid is two parents up.
  const QWidget* viewport = editor->parentWidget();
  auto* grid = viewport ? qobject_cast<const QAbstractItemView*>(viewport->parentWidget()) : nullptr;
  // A persistent index turns invalid when the rows are reset, which is how a dropped editor is
  // told from an open one.
  const QPersistentModelIndex at = editor->property(kIndexProperty).value<QPersistentModelIndex>();
  return grid && at.isValid() && grid->indexWidget(at) == editor;
}

}  // namespace

bool DishModel::setData(const QModelIndex& index, const QVariant& value, int role) {
  if (!index.isValid() || role != Qt::EditRole || index.column() != kNameColumn)
    return db::TableModel::setData(index, value, role);
  db::Table& t = table();
  if (!t.isOpen()) return false;
  const QString name = value.toString().trimmed();
  // The row being inserted stands after the posted records: with 5 records they are rows 0 to 4
  // and the new one is row 5.
  const bool onNewRow = t.state() == db::State::Insert && index.row() == t.recordCount();
  // Leaving the new row blank counts as accepted, so no message appears and no name is written.
  if (onNewRow && name.isEmpty()) return true;
  bool unchanged = false;
  const zelk::Outcome onRow = zelk::attempt([&] {
    // An untouched name is no change: nothing is checked or written.
    unchanged =
        !onNewRow && index.row() < t.recordCount() &&
        t.valueAt(index.row(), t.fieldIndex(columns()[kNameColumn].field)).toString() == name;
    // Rows count from 0 and record numbers from 1, so row 3 is record 4. The cursor must be on the
    // dish before `named` runs, because that gets the name without a row.
    if (!unchanged && !onNewRow && t.recNo() != index.row() + 1) t.setRecNo(index.row() + 1);
  });
  if (!prompter_.show(onRow)) return false;
  if (unchanged) return true;
  return named ? named(name) : false;
}

bool IngredientModel::setData(const QModelIndex& index, const QVariant& value, int role) {
  if (index.isValid() && index.column() == kNameColumn) return false;
  const bool ok = db::TableModel::setData(index, value, role);
  // `posted` is told after a successful write only, so what it computes starts from the stored
  // value.
  if (ok && posted && index.column() < columns().size()) posted(columns()[index.column()].field);
  return ok;
}

DishGridDelegate::DishGridDelegate(Grid grid, QObject* parent)
    : QStyledItemDelegate(parent), grid_(grid) {}

int DishGridDelegate::editorColumn(const QObject* editor) {
  const QVariant column = editor ? editor->property(kColumnProperty) : QVariant();
  return column.isValid() ? column.toInt() : -1;
}

QWidget* DishGridDelegate::createEditor(QWidget* parent, const QStyleOptionViewItem&,
                                        const QModelIndex& index) const {
  const int column = index.column();
  auto* editor = new QLineEdit(parent);
  editor->setFrame(false);
  editor->setProperty(kColumnProperty, column);
  // Kept for heldByGrid(), which must find the cell again after rows have moved.
  editor->setProperty(kIndexProperty, QVariant::fromValue(QPersistentModelIndex(index)));
  const bool name = column == kNameColumn;
  const QString grid = grid_ == Grid::Dishes ? QStringLiteral("DBGrid1") : QStringLiteral("DBGrid2");
  editor->setObjectName(grid + (name                      ? QStringLiteral("NameEditor")
                                : column == kAmountColumn ? QStringLiteral("AmountEditor")
                                                          : QStringLiteral("PriceEditor")));
  // Names are typed in Chinese; amounts and prices are numbers.
  editor->setAttribute(Qt::WA_InputMethodEnabled, name);
  editor->setInputMethodHints(name ? Qt::ImhNone : Qt::ImhFormattedNumbersOnly);
  // Name and amount are columns 0 and 1; the price in column 2 is typed without a button.
  if (grid_ == Grid::Ingredients && column <= kAmountColumn) {
    QAction* button = editor->addAction(ui::EllipsisIcon(), QLineEdit::TrailingPosition);
    button->setObjectName(QStringLiteral("EditButton"));
    auto* self = const_cast<DishGridDelegate*>(this);
    connect(button, &QAction::triggered, self,
            [self, column] { emit self->editButtonClicked(column); });
  }
  return editor;
}

void DishGridDelegate::setModelData(QWidget* editor, QAbstractItemModel* model,
                                    const QModelIndex& index) const {
  auto* line = qobject_cast<QLineEdit*>(editor);
  if (!line) {
    QStyledItemDelegate::setModelData(editor, model, index);
    return;
  }
  const QString text = line->text().trimmed();
  if (index.column() == kNameColumn) {
    // An ingredient name is written by its lookup only.
    if (grid_ == Grid::Dishes) model->setData(index, text, Qt::EditRole);
    return;
  }
  // An untouched text is not written, so merely passing through a cell posts nothing.
  if (text == index.data(Qt::EditRole).toString()) return;
  if (text.isEmpty()) {
    // An emptied number is stored as no value, not as 0.
    model->setData(index, QVariant(), Qt::EditRole);
    return;
  }
  if (!numberFits(index.column(), text)) {
    // The message once, however the cell was left; nothing is written.
    if (!refusing_) refuse(editor, index.column());
    return;
  }
  // The optional can be read without a test because numberFits() has just run the same parser on
  // the same text.
  const std::optional<double> number =
      index.column() == kAmountColumn ? zelk::ParseAmount(text) : zelk::ParseUnitPrice(text);
  model->setData(index, *number, Qt::EditRole);
}

bool DishGridDelegate::numberFits(int column, const QString& text) {
  const QString t = text.trimmed();
  if (t.isEmpty()) return true;
  return column == kAmountColumn ? zelk::ParseAmount(t).has_value()
                                 : zelk::ParseUnitPrice(t).has_value();
}

// refusing_ is held while the signal runs: a message box takes the focus from the editor, and that
// would commit the same text and refuse it again. The flag is mutable because setModelData, a
// const method, comes here too.
void DishGridDelegate::refuse(QWidget* editor, int column) const {
  // The receiver of `refused` may run an event loop in which the editor is deleted, hence the
  // guarded pointer.
  const QPointer<QWidget> alive(editor);
  refusing_ = true;
  emit const_cast<DishGridDelegate*>(this)->refused(column);
  refusing_ = false;
  if (alive && heldByGrid(alive)) alive->setFocus();
}

bool DishGridDelegate::eventFilter(QObject* object, QEvent* event) {
  auto* editor = qobject_cast<QLineEdit*>(object);
  const int column = editorColumn(object);
  // An editor the grid let go of writes nothing more, also when it loses
  // the focus on its way out.
  if (editor && column >= 0 && event->type() == QEvent::FocusOut &&
      (!heldByGrid(editor) || refusing_))
    return true;
  if (editor && column >= 0 && event->type() == QEvent::KeyPress) {
    auto* key = static_cast<QKeyEvent*>(event);
    if (key->key() == Qt::Key_Return || key->key() == Qt::Key_Enter) {
      const QPointer<QLineEdit> alive(editor);
      // The text is read before the editor closes, and the lookup starts after it, so a list
      // opened by nameEntered has no open cell editor behind it.
      if (grid_ == Grid::Ingredients && column == kNameColumn) {
        const QString typed = editor->text().trimmed();
        emit closeEditor(editor, QAbstractItemDelegate::NoHint);
        emit nameEntered(typed);
        return true;
      }
      // A bad number is stopped before commitData, which leaves the editor open with the text to
      // be corrected.
      if (column != kNameColumn && !numberFits(column, editor->text())) {
        refuse(editor, column);
        return true;
      }
      emit commitData(editor);
      // The commit may have reset the grid and let go of the editor; closing it then would act on
      // a cell the grid no longer edits.
      if (alive && heldByGrid(alive)) emit closeEditor(alive, QAbstractItemDelegate::NoHint);
      emit enterPressed(column);
      return true;
    }
    if (grid_ == Grid::Dishes && (key->key() == Qt::Key_Tab || key->key() == Qt::Key_Backtab)) {
      // The name is posted where it was typed: the grid has one column, and
      // a refused name leaves it on the dish it was on.
      const QPointer<QLineEdit> alive(editor);
      emit commitData(editor);
      if (alive && heldByGrid(alive)) emit closeEditor(alive, QAbstractItemDelegate::NoHint);
      return true;
    }
    // RevertModelCache drops the text, and escapePressed follows the closing so that its receiver
    // may remove the row.
    if (key->key() == Qt::Key_Escape) {
      emit closeEditor(editor, QAbstractItemDelegate::RevertModelCache);
      emit escapePressed(column);
      return true;
    }
  }
  return QStyledItemDelegate::eventFilter(object, event);
}

bool GridMouse::eventFilter(QObject* object, QEvent* event) {
  // One event moves one row whatever its size: a delta of -120 or -240 gives +1, a positive one
  // -1. Returning true also keeps the view from scrolling by itself.
  if (event->type() == QEvent::Wheel) {
    const int delta = static_cast<QWheelEvent*>(event)->angleDelta().y();
    if (delta != 0 && move_) move_(delta < 0 ? 1 : -1);
    return true;
  }
  if (event->type() == QEvent::MouseButtonDblClick && doubleClick_) {
    doubleClick_();
    return true;
  }
  return QObject::eventFilter(object, event);
}

}  // namespace dishgrid
