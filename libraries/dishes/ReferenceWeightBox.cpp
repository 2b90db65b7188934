/*
 * Shows a weight on one page and takes a new one on another, with a single button for both. A
 * press or Enter only emits buttonPressed; the page turns when flip() is called. An entered number
 * goes out through weightEntered, and the label changes only through showWeight().
 */
#include "libraries/dishes/ReferenceWeightBox.h"

#include <QDoubleValidator>
#include <QLabel>
#include <QLineEdit>
#include <QPushButton>
#include <QStackedWidget>
#include <QVBoxLayout>

ReferenceWeightBox::ReferenceWeightBox(QWidget* parent) : QWidget(parent) {
  setObjectName(QStringLiteral("Panel_CYZL"));
  auto* column = new QVBoxLayout(this);
  column->setContentsMargins(0, 0, 0, 0);
  column->setSpacing(2);
  button_ = new QPushButton(QStringLiteral("设定总量"), this);
  button_->setObjectName(QStringLiteral("FlatButton_CYZL"));
  button_->setToolTip(QStringLiteral("点击设定菜肴总量"));
  button_->setAutoDefault(false);
  pages_ = new QStackedWidget(this);
  pages_->setObjectName(QStringLiteral("Notebook_CYZL"));
  shown_ = new QLabel(pages_);
  shown_->setObjectName(QStringLiteral("Label_CYZL"));
  shown_->setAlignment(Qt::AlignCenter);
  edit_ = new QLineEdit(pages_);
  edit_->setObjectName(QStringLiteral("Edit_CYZL"));
  // A number of grams: the input method stays closed.
  edit_->setAttribute(Qt::WA_InputMethodEnabled, false);
  edit_->setInputMethodHints(Qt::ImhFormattedNumbersOnly);
  auto* numbers = new QDoubleValidator(0, 1e9, 3, edit_);
  // Standard notation rules out exponents such as 1e3.
  numbers->setNotation(QDoubleValidator::StandardNotation);
  edit_->setValidator(numbers);
  // The order fixes the indexes that onFrontPage() and flip() rely on: 0 for the label, 1 for the
  // edit.
  pages_->addWidget(shown_);
  pages_->addWidget(edit_);
  pages_->setFixedHeight(edit_->sizeHint().height());
  column->addWidget(button_);
  column->addWidget(pages_);
  connect(button_, &QPushButton::clicked, this, &ReferenceWeightBox::buttonPressed);
  connect(edit_, &QLineEdit::returnPressed, this, &ReferenceWeightBox::buttonPressed);
}

void ReferenceWeightBox::showWeight(int grams) { shown_->setText(QString::number(grams)); }

bool ReferenceWeightBox::onFrontPage() const { return pages_->currentIndex() == 0; }

QString ReferenceWeightBox::shownWeight() const { return shown_->text(); }

// From the front page, flip(500) opens the edit with 500 selected, so typing replaces it. The next
// call ignores `stored`, turns back and emits what was typed, for example 480.5.
void ReferenceWeightBox::flip(int stored) {
  if (onFrontPage()) {
    pages_->setCurrentIndex(1);
    button_->setText(QStringLiteral("确定更改"));
    edit_->setText(QString::number(stored));
    edit_->setFocus();
    edit_->selectAll();
    return;
  }
  pages_->setCurrentIndex(0);
  button_->setText(QStringLiteral("设定总量"));
  bool ok = false;
  const double grams = edit_->text().toDouble(&ok);
  // The button also works on an unfinished entry; an empty field is no number and emits nothing.
  if (ok) emit weightEntered(grams);
}
