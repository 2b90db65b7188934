/*
 * Builds a dialog that names the current dish, offers one radio button per category caption and
 * moves the dish to the chosen one. The constructor reads the dish name and the captions up front;
 * if either read fails, the prompter gets the failure and the dialog is still built, without radio
 * buttons. A click on a radio button or a call to choose() enables the confirm button, which leads
 * to OkClick(). ready() and moved() tell the caller how the reading and the move went.
 */
#include "libraries/dishes/DishMoveWindow.h"

#include "core/context/AppContext.h"
#include "core/datamodule/DishLibraryTables.h"
#include "core/dishes/DishCategories.h"
#include "core/routines/Attempt.h"
#include "core/routines/Prompter.h"

#include <QButtonGroup>
#include <QGroupBox>
#include <QHBoxLayout>
#include <QLabel>
#include <QPushButton>
#include <QRadioButton>
#include <QVBoxLayout>

DishMoveWindow::DishMoveWindow(DishLibraryTables& lib, const QString& folder, QWidget* parent)
    : QDialog(parent), lib_(lib), folder_(folder) {
  setObjectName(QStringLiteral("Form_RenCYLB"));
  setWindowTitle(QStringLiteral("菜肴移动至..."));
  auto* column = new QVBoxLayout(this);
  db::Table& m = lib_.dishes;
  // A closed or empty table counts as a success with an empty name: no radio buttons are added
  // then, so the confirm button stays disabled.
  const zelk::Result<QString> named = zelk::attempt([&] {
    return m.isOpen() && !m.isEmpty() ? m.field(QStringLiteral("Name")).asString() : QString();
  });
  ready_ = lib_.prompter().show(named.outcome());
  const QString name = ready_ ? named.value() : QString();
  auto* box = new QGroupBox(QStringLiteral("菜肴类别"), this);
  auto* radios = new QVBoxLayout(box);
  group_ = new QButtonGroup(this);
  if (!name.isEmpty()) {
    column->addWidget(new QLabel(name + QStringLiteral("  移动至下面类别中："), this));
    const zelk::Result<QStringList> captions =
        zelk::CategoryCaptionsInOrder(lib_.context().appFolder(), folder_);
    if (lib_.prompter().show(captions.outcome()))
      for (const QString& c : captions.value()) {
        auto* r = new QRadioButton(c, box);
        group_->addButton(r);
        radios->addWidget(r);
      }
  }
  column->addWidget(box);
  auto* buttons = new QHBoxLayout;
  ok_ = new QPushButton(QStringLiteral("确定"), this);
  ok_->setObjectName(QStringLiteral("Button_OK"));
  ok_->setEnabled(false);
  auto* cancel = new QPushButton(QStringLiteral("放弃"), this);
  cancel->setObjectName(QStringLiteral("Button_Cancel"));
  buttons->addStretch(1);
  buttons->addWidget(ok_);
  buttons->addWidget(cancel);
  column->addLayout(buttons);
  connect(group_, &QButtonGroup::buttonClicked, this, [this] { ok_->setEnabled(true); });
  connect(ok_, &QPushButton::clicked, this, [this] { OkClick(); });
  connect(cancel, &QPushButton::clicked, this, &QDialog::reject);
}

void DishMoveWindow::choose(const QString& caption) {
  for (QAbstractButton* b : group_->buttons())
    if (b->text() == caption) {
      b->setChecked(true);
      // setChecked() does not emit the group's buttonClicked signal, so the button has to be
      // enabled here too.
      ok_->setEnabled(true);
    }
}

void DishMoveWindow::OkClick() {
  QAbstractButton* chosen = group_->checkedButton();
  if (!chosen) return;
  if (!lib_.prompter().show(
          zelk::MoveDishToCategory(lib_, lib_.context().appFolder(), folder_, chosen->text())))
    return;
  // Set only after the move succeeded; a failed one leaves the dialog open for another choice.
  moved_ = true;
  accept();
}
