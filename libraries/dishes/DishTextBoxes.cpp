/*
 * Holds edited text to a byte limit: each change is compared with the last accepted text in last_,
 * and the fitted text is put back if it was cut. Text set by the program bypasses this with
 * signals blocked and becomes the new last_.
 */
#include "libraries/dishes/DishTextBoxes.h"

#include "core/dishes/DishTexts.h"

#include <algorithm>
#include <QApplication>
#include <QMimeData>
#include <QSignalBlocker>
#include <QTextBlock>

using zelk::dishtexts::fitEdit;

DishTextEdit::DishTextEdit(int maxBytes, QWidget* parent)
    : QPlainTextEdit(parent), maxBytes_(maxBytes) {
  connect(this, &QPlainTextEdit::textChanged, this, [this] { fit(); });
}

void DishTextEdit::setShownText(const QString& text) {
  const QSignalBlocker quiet(this);
  setPlainText(text);
  // Read back from the document, which may change line ends, because fit() compares with
  // toPlainText() too.
  last_ = toPlainText();
}

void DishTextEdit::insertFromMimeData(const QMimeData* source) {
  // Texts are stored plain: whatever was copied comes in as its text.
  if (!source || !source->hasText()) return;
  insertPlainText(source->text());
}

void DishTextEdit::fit() {
  if (fitting_) return;
  const QString now = toPlainText();
  const zelk::dishtexts::FittedEdit f = fitEdit(last_, now, maxBytes_);
  if (f.cut) {
    fitting_ = true;
    {
      const QSignalBlocker quiet(this);
      setPlainText(f.text);
      QTextCursor c = textCursor();
      c.setPosition(std::min(f.caret, int(f.text.size())));
      setTextCursor(c);
    }
    fitting_ = false;
    // A cut answered by a warning does not beep as well.
    if (!f.warn) QApplication::beep();
  }
  // Settled before the callbacks run, so a change they make is compared with the accepted text.
  last_ = f.text;
  if (f.warn && cutWarned) cutWarned(maxBytes_);
  if (edited) edited();
}

DishLineEdit::DishLineEdit(int maxBytes, QWidget* parent) : QLineEdit(parent), maxBytes_(maxBytes) {
  // Qt sends textEdited for user edits but not for setText().
  connect(this, &QLineEdit::textEdited, this, [this](const QString& now) { fit(now); });
}

void DishLineEdit::setShownText(const QString& text) {
  const QSignalBlocker quiet(this);
  setText(text);
  last_ = text;
}

void DishLineEdit::fit(const QString& now) {
  const zelk::dishtexts::FittedEdit f = fitEdit(last_, now, maxBytes_);
  if (f.cut) {
    const QSignalBlocker quiet(this);
    setText(f.text);
    setCursorPosition(f.caret);
    if (!f.warn) QApplication::beep();
  }
  last_ = f.text;
  if (f.warn && cutWarned) cutWarned(maxBytes_);
  if (edited) edited();
}
