#include "daywindow/entry/FoodGridDelegate.h"

#include "core/foodentry/FoodEntryChecks.h"
#include "core/foodentry/DayGridRows.h"
#include "platform/table/Table.h"
#include "platform/table/TableModel.h"
#include "platform/widgets/EllipsisIcon.h"

#include <QAction>
#include <QFont>
#include <QIcon>
#include <QInputMethodEvent>
#include <QKeyEvent>
#include <QLineEdit>
#include <QPointer>

namespace entry {
namespace {

const char* const kColumnProperty = "foodGridColumn";
const char* const kReleasedProperty = "foodGridReleased";

}  // namespace

FoodGridDelegate::FoodGridDelegate(zelk::Prompter& prompter, QObject* parent)
    : QStyledItemDelegate(parent), prompter_(prompter) {}

int FoodGridDelegate::editorColumn(const QObject* editor) {
  const QVariant column = editor ? editor->property(kColumnProperty) : QVariant();
  return column.isValid() ? column.toInt() : -1;
}

QWidget* FoodGridDelegate::createEditor(QWidget* parent, const QStyleOptionViewItem&,
                                        const QModelIndex& index) const {
  const int column = index.column();
  // The nutrient columns show computed values only.
  if (column > kAmountColumn) return nullptr;
  auto* editor = new QLineEdit(parent);
  editor->setFrame(false);
  editor->setProperty(kColumnProperty, column);
  if (column == kNameColumn) {
    editor->setObjectName(QStringLiteral("DBGrid1NameEditor"));
    // Names are typed in Chinese: the input method stays open.
    editor->setAttribute(Qt::WA_InputMethodEnabled, true);
    editor->setInputMethodHints(Qt::ImhNone);
  } else {
    editor->setObjectName(QStringLiteral("DBGrid1AmountEditor"));
    // Amounts carry decimals (12.5 g): numbers only, input method closed.
    editor->setAttribute(Qt::WA_InputMethodEnabled, false);
    editor->setInputMethodHints(Qt::ImhFormattedNumbersOnly);
  }
  {
    QAction* button = editor->addAction(ui::EllipsisIcon(), QLineEdit::TrailingPosition);
    button->setObjectName(QStringLiteral("EditButton"));
    auto* self = const_cast<FoodGridDelegate*>(this);
    connect(button, &QAction::triggered, self, [self, column] { emit self->editButtonClicked(column); });
  }
  return editor;
}

void FoodGridDelegate::setModelData(QWidget* editor, QAbstractItemModel* model,
                                    const QModelIndex& index) const {
  auto* line = qobject_cast<QLineEdit*>(editor);
  auto* tableModel = qobject_cast<db::TableModel*>(model);
  if (!line || !tableModel) {
    QStyledItemDelegate::setModelData(editor, model, index);
    return;
  }
  // An untouched cell changes nothing: no change event runs for it.
  const QString text = line->text();
  if (text == index.data(Qt::EditRole).toString()) return;
  if (index.column() != kNameColumn) {
    // An unfinished amount ("." alone) is never written; a finished one is
    // in range by the editor's own check.
    if (text.trimmed().isEmpty()) {
      model->setData(index, QString(), Qt::EditRole);
      return;
    }
    const std::optional<double> amount = zelk::ParseAmount(text);
    if (!amount) {
      emit const_cast<FoodGridDelegate*>(this)->amountRefused();
      return;
    }
    model->setData(index, *amount, Qt::EditRole);
    return;
  }
  // A name is only written for its lookup (Enter): one left by a click or
  // Tab would stay on the row under values of another food, or make a row
  // without a meal.
  if (!lookupCommit_) return;
  prompter_.show(zelk::WriteTypedName(tableModel->table(), index.row(),
                                      tableModel->columns().value(kNameColumn).field, text));
}

void FoodGridDelegate::commitAndClose(QWidget* editor, QAbstractItemDelegate::EndEditHint hint) {
  emit commitData(editor);
  if (!editor->property(kReleasedProperty).toBool()) emit closeEditor(editor, hint);
}

void FoodGridDelegate::destroyEditor(QWidget* editor, const QModelIndex& index) const {
  // The grid lets go of an editor whose row a commit refiltered away.
  if (editor) editor->setProperty(kReleasedProperty, true);
  QStyledItemDelegate::destroyEditor(editor, index);
}

bool FoodGridDelegate::amountKeyAllowed(QWidget* editor, const QString& typed) const {
  auto* line = qobject_cast<QLineEdit*>(editor);
  if (!line) return true;
  QString next = line->text();
  const int start = line->hasSelectedText() ? line->selectionStart() : line->cursorPosition();
  const int length = line->hasSelectedText() ? int(line->selectedText().size()) : 0;
  next.replace(start, length, typed);
  return zelk::AmountTextAllowed(next);
}

bool FoodGridDelegate::amountFinished(QWidget* editor) {
  auto* line = qobject_cast<QLineEdit*>(editor);
  if (!line || line->text().trimmed().isEmpty() || zelk::ParseAmount(line->text())) return true;
  refuseAmount(editor);
  return false;
}

void FoodGridDelegate::refuseAmount(QWidget* editor) {
  const QPointer<QWidget> alive(editor);
  refusing_ = true;
  emit amountRefused();
  refusing_ = false;
  if (alive) alive->setFocus();
}

bool FoodGridDelegate::passKey(QWidget* editor, int column, QChar key) {
  // A refusal shows a modal message, whose event loop may close the editor
  // (it loses the focus) and delete it, or the view change after it may
  // release it: then the key is spent and the editor must not be touched.
  const QPointer<QWidget> alive(editor);
  emit keyTyped(column, key);
  return alive && !alive->property(kReleasedProperty).toBool();
}

bool FoodGridDelegate::eventFilter(QObject* object, QEvent* event) {
  auto* editor = qobject_cast<QWidget*>(object);
  const int column = editorColumn(object);
  if (editor && column >= 0) {
    if (event->type() == QEvent::KeyPress) {
      auto* key = static_cast<QKeyEvent*>(event);
      if (key->key() == Qt::Key_Return || key->key() == Qt::Key_Enter) {
        if (column == kAmountColumn && !amountFinished(editor)) return true;
        // At once rather than queued: the lookup reads the text just typed.
        lookupCommit_ = column == kNameColumn;
        commitAndClose(editor, QAbstractItemDelegate::SubmitModelCache);
        lookupCommit_ = false;
        emit enterPressed(column);
        return true;
      }
      const QString text = key->text();
      const bool command = key->modifiers() & (Qt::ControlModifier | Qt::AltModifier | Qt::MetaModifier);
      if (column == kAmountColumn && !command && !text.isEmpty() && text.front().isPrint() &&
          !amountKeyAllowed(editor, text)) {
        refuseAmount(editor);
        return true;
      }
      if (!text.isEmpty() && text.front().isPrint() && !passKey(editor, column, text.front()))
        return true;
    } else if (event->type() == QEvent::FocusOut && refusing_) {
      // The refusal's message takes the focus for a moment: the editor
      // stays open with what was typed.
      return true;
    } else if (event->type() == QEvent::InputMethod) {
      const QString commit = static_cast<QInputMethodEvent*>(event)->commitString();
      if (!commit.isEmpty() && !passKey(editor, column, commit.front())) return true;
    }
  }
  return QStyledItemDelegate::eventFilter(object, event);
}

}  // namespace entry
