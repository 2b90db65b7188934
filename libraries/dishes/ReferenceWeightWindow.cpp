/*
 * Builds a small modal dialog that loads the stored weight into an edit box and, on OK or Enter,
 * tries to write the typed number back. The dialog closes only once the write succeeds, so a
 * refusal leaves the typed text in place to be corrected.
 */
#include "libraries/dishes/ReferenceWeightWindow.h"

#include "core/dishes/DishEditing.h"

#include <QDoubleValidator>
#include <QHBoxLayout>
#include <QLabel>
#include <QLineEdit>
#include <QPushButton>
#include <QVBoxLayout>

ReferenceWeightWindow::ReferenceWeightWindow(const zelk::AppContext& ctx, zelk::Prompter& prompter,
                                             QWidget* parent)
    : QDialog(parent), ctx_(ctx), prompter_(prompter) {
  setObjectName(QStringLiteral("Form_OptionCYZL"));
  setWindowTitle(QStringLiteral("设置菜肴总量"));
  setModal(true);
  auto* column = new QVBoxLayout(this);
  auto* line = new QHBoxLayout;
  line->addWidget(new QLabel(QStringLiteral("设定菜肴总量"), this));
  edit_ = new QLineEdit(QString::number(zelk::ReadReferenceWeight(ctx_)), this);
  edit_->setObjectName(QStringLiteral("Edit1"));
  edit_->setAttribute(Qt::WA_InputMethodEnabled, false);
  edit_->setInputMethodHints(Qt::ImhFormattedNumbersOnly);
  auto* numbers = new QDoubleValidator(-1e9, 1e9, 3, edit_);
  numbers->setNotation(QDoubleValidator::StandardNotation);
  edit_->setValidator(numbers);
  line->addWidget(edit_);
  line->addWidget(new QLabel(QStringLiteral("(g)"), this));
  column->addLayout(line);
  auto* buttons = new QHBoxLayout;
  auto* ok = new QPushButton(QStringLiteral("确定"), this);
  ok->setObjectName(QStringLiteral("Button_OK"));
  auto* cancel = new QPushButton(QStringLiteral("放弃"), this);
  cancel->setObjectName(QStringLiteral("Button_Cancel"));
  // Neither button may become the dialog's automatic default. Otherwise Enter in the edit box
  // would emit returnPressed and also press a button, running OkClick twice.
  ok->setAutoDefault(false);
  cancel->setAutoDefault(false);
  buttons->addStretch(1);
  buttons->addWidget(ok);
  buttons->addWidget(cancel);
  column->addLayout(buttons);
  connect(ok, &QPushButton::clicked, this, [this] { OkClick(); });
  connect(edit_, &QLineEdit::returnPressed, this, [this] { OkClick(); });
  connect(cancel, &QPushButton::clicked, this, &QDialog::reject);
  edit_->selectAll();
}

void ReferenceWeightWindow::OkClick() {
  // The button reaches this point even when the validator would hold back Enter. An empty box
  // converts to 0, for instance, and takes the refusal path below.
  if (!zelk::WriteReferenceWeight(ctx_, edit_->text().toDouble())) {
    prompter_.inform(QStringLiteral("总量不能小于1"));
    return;
  }
  accept();
}
