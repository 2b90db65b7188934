/*
 * Shows a modal-style keypad over a calculator object that holds all the arithmetic state; the
 * dialog keeps no number of its own. Button clicks and the editing keys go through press(), typed
 * characters go to the calculator's type(), and either way the display line is then rewritten from
 * the calculator. The accept button finishes the calculation before closing, while the reject
 * button and Escape close without doing so.
 */
#include "libraries/calculator/CalculatorDialog.h"

#include <QDialogButtonBox>
#include <QGridLayout>
#include <QKeyEvent>
#include <QLineEdit>
#include <QPushButton>
#include <QVBoxLayout>

namespace zelk {

using Key = zelk::menus::PocketCalculator::Key;

CalculatorDialog::CalculatorDialog(QWidget* parent, double start) : QDialog(parent) {
  setObjectName(QStringLiteral("RxCalculator1"));
  setWindowTitle(QStringLiteral("计算器"));
  calculator_.setValue(start);
  auto* column = new QVBoxLayout(this);
  display_ = new QLineEdit(this);
  display_->setObjectName(QStringLiteral("CalculatorDisplay"));
  display_->setReadOnly(true);
  display_->setAlignment(Qt::AlignRight);
  // No child widget here takes the focus, so keystrokes reach the dialog's keyPressEvent instead
  // of being consumed by the display or by a button, as Space would be.
  display_->setFocusPolicy(Qt::NoFocus);
  QFont big = display_->font();
  big.setPointSize(big.pointSize() + 4);
  display_->setFont(big);
  column->addWidget(display_);

  struct Button {
    const char* caption;
    Key key;
  };
  // Rows and columns match the grid cells. The null caption at row 4, column 4 leaves free the
  // cell that "=" covers from row 3; a button there would overlap it.
  static const Button keys[5][5] = {
      {{"←", Key::Back}, {"CE", Key::ClearEntry}, {"C", Key::Clear}, {"±", Key::Sign}, {"√", Key::SquareRoot}},
      {{"7", Key::Digit7}, {"8", Key::Digit8}, {"9", Key::Digit9}, {"÷", Key::Divide}, {"%", Key::Percent}},
      {{"4", Key::Digit4}, {"5", Key::Digit5}, {"6", Key::Digit6}, {"×", Key::Multiply}, {"1/x", Key::Reciprocal}},
      {{"1", Key::Digit1}, {"2", Key::Digit2}, {"3", Key::Digit3}, {"-", Key::Subtract}, {"=", Key::Equals}},
      {{"0", Key::Digit0}, {"00", Key::Digit0}, {".", Key::Point}, {"+", Key::Add}, {nullptr, Key::Equals}},
  };
  auto* grid = new QGridLayout;
  grid->setSpacing(3);
  for (int r = 0; r < 5; ++r)
    for (int c = 0; c < 5; ++c) {
      const Button& b = keys[r][c];
      if (!b.caption) continue;
      auto* button = new QPushButton(QString::fromUtf8(b.caption), this);
      button->setObjectName(QStringLiteral("CalcKey_%1_%2").arg(r).arg(c));
      button->setAutoDefault(false);
      button->setFocusPolicy(Qt::NoFocus);
      button->setMinimumSize(44, 32);
      const Key key = b.key;
      // "00" shares Key::Digit0 with "0", so the caption alone tells them apart; one click then
      // enters two zeros.
      const bool twice = QString::fromUtf8(b.caption) == QStringLiteral("00");
      connect(button, &QPushButton::clicked, this, [this, key, twice] {
        press(key);
        if (twice) press(key);
      });
      // "=" takes two rows.
      if (QString::fromUtf8(b.caption) == QStringLiteral("=")) {
        button->setSizePolicy(QSizePolicy::Preferred, QSizePolicy::Expanding);
        grid->addWidget(button, r, c, 2, 1);
      } else {
        grid->addWidget(button, r, c);
      }
    }
  column->addLayout(grid);
  auto* box = new QDialogButtonBox(this);
  QPushButton* ok = box->addButton(QStringLiteral("确定"), QDialogButtonBox::AcceptRole);
  ok->setObjectName(QStringLiteral("CalcOk"));
  QPushButton* cancel = box->addButton(QStringLiteral("取消"), QDialogButtonBox::RejectRole);
  cancel->setObjectName(QStringLiteral("CalcCancel"));
  for (QPushButton* b : {ok, cancel}) {
    b->setAutoDefault(false);
    b->setFocusPolicy(Qt::NoFocus);
  }
  connect(box, &QDialogButtonBox::accepted, this, [this] {
    // Equals comes before accept() so that a pending operation, say 2 + 3, is worked out by the
    // time exec() returns.
    press(Key::Equals);
    accept();
  });
  connect(box, &QDialogButtonBox::rejected, this, &QDialog::reject);
  column->addWidget(box);
  display_->setText(calculator_.display());
}

QString CalculatorDialog::display() const { return display_->text(); }

void CalculatorDialog::press(Key key) {
  calculator_.press(key);
  display_->setText(calculator_.display());
}

// Matches the exact caption, so "×" works and "*" does not. The search also covers the two bottom
// buttons, and an unknown caption does nothing.
void CalculatorDialog::click(const QString& caption) {
  for (QPushButton* b : findChildren<QPushButton*>())
    if (b->text() == caption) {
      b->click();
      return;
    }
}

void CalculatorDialog::keyPressEvent(QKeyEvent* event) {
  // These keys come before the text test because several of them, Return for one, also carry a
  // one-character text that would go to type().
  switch (event->key()) {
    case Qt::Key_Escape: reject(); return;
    case Qt::Key_Backspace: press(Key::Back); return;
    case Qt::Key_Delete: press(Key::ClearEntry); return;
    case Qt::Key_Return:
    case Qt::Key_Enter: press(Key::Equals); return;
    default: break;
  }
  const QString text = event->text();
  // Modifier keys give an empty text, so the size test must precede at(0). Characters the
  // calculator turns down fall through to QDialog.
  if (text.size() == 1 && calculator_.type(text.at(0))) {
    display_->setText(calculator_.display());
    return;
  }
  QDialog::keyPressEvent(event);
}

}  // namespace zelk
