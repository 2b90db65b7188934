#pragma once
// The cell editors of the day food grid DBGrid1. The name column takes the
// input method (Chinese names are typed through it); the amount column is
// numeric with the input method closed. Both carry an ellipsis button. A
// typed name is written into the row without posting it: the lookup that
// follows the Enter key fills the rest of the row (its meal and link) before
// the row is written, so a half-filled row never drops out of the meal view.
// The keyboard layout of the user is never touched.
#include "core/routines/Prompter.h"

#include <QStyledItemDelegate>

class QLineEdit;

namespace entry {

class FoodGridDelegate : public QStyledItemDelegate {
  Q_OBJECT

 public:
  static constexpr int kNameColumn = 0;
  static constexpr int kAmountColumn = 1;

  // The failure of a typed name's write is shown through `prompter`.
  explicit FoodGridDelegate(zelk::Prompter& prompter, QObject* parent = nullptr);

  QWidget* createEditor(QWidget* parent, const QStyleOptionViewItem& option,
                        const QModelIndex& index) const override;
  void setModelData(QWidget* editor, QAbstractItemModel* model, const QModelIndex& index) const override;
  void destroyEditor(QWidget* editor, const QModelIndex& index) const override;

  // Writes the editor's text and closes it (unless the write refiltered its
  // row away, which closed it already).
  void commitAndClose(QWidget* editor, QAbstractItemDelegate::EndEditHint hint);

  // The grid column an editor was made for (-1 for another widget).
  static int editorColumn(const QObject* editor);

 signals:
  // A character typed, or text committed by the input method, in an editor.
  void keyTyped(int column, QChar key);
  // Enter in an editor, after its text was written and the editor closed.
  void enterPressed(int column);
  // The ellipsis button of an editor.
  void editButtonClicked(int column);
  // A key or a text that makes no amount was refused; the amount editor
  // stays open with its text (the receiver says why).
  void amountRefused();

 protected:
  bool eventFilter(QObject* object, QEvent* event) override;

 private:
  // Reports a typed key; false when the editor did not survive it.
  bool passKey(QWidget* editor, int column, QChar key);
  // Whether the amount editor's text with the typed text in place could
  // still become an amount.
  bool amountKeyAllowed(QWidget* editor, const QString& typed) const;
  // False (after the refusal) when the amount editor holds no amount.
  bool amountFinished(QWidget* editor);
  void refuseAmount(QWidget* editor);

  zelk::Prompter& prompter_;
  mutable bool lookupCommit_ = false;
  bool refusing_ = false;
};

}  // namespace entry
