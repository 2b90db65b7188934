/*
 * Asks for part of a dish name and runs the search while the dialog stays open. The confirm button
 * and Enter both reach searchTyped(), which checks the text, searches with a progress bar and
 * accepts on a hit. accept() and reject() both go through done(), which ends the search before the
 * dialog may close.
 */
#include "libraries/dishes/DishSearchWindow.h"

#include "core/datamodule/DishLibraryTables.h"

#include <QHBoxLayout>
#include <QLabel>
#include <QLineEdit>
#include <QProgressBar>
#include <QPushButton>
#include <QVBoxLayout>

DishSearchWindow::DishSearchWindow(DishLibraryTables& lib, zelk::DishLibraryFiles& files,
                                   QWidget* parent)
    : QDialog(parent), prompter_(lib.prompter()), search_(lib, files) {
  setObjectName(QStringLiteral("Form_SWCX"));
  setWindowTitle(QStringLiteral("菜肴查询"));
  setWindowFlag(Qt::WindowContextHelpButtonHint, false);
  auto* label = new QLabel(QStringLiteral("输入菜肴名称"), this);
  name_ = new QLineEdit(this);
  name_->setObjectName(QStringLiteral("Edit1"));
  name_->setAttribute(Qt::WA_InputMethodEnabled);
  auto* ok = new QPushButton(QStringLiteral("确定"), this);
  ok->setObjectName(QStringLiteral("BitBtn_OK"));
  auto* cancel = new QPushButton(QStringLiteral("放弃"), this);
  cancel->setObjectName(QStringLiteral("BitBtn_Cancel"));
  // An auto-default button would also be clicked by Enter in the box, on top of returnPressed.
  for (QPushButton* b : {ok, cancel}) b->setAutoDefault(false);
  progress_ = new QProgressBar(this);
  progress_->setObjectName(QStringLiteral("ProgressBar1"));
  progress_->setTextVisible(false);
  progress_->hide();
  connect(ok, &QPushButton::clicked, this, [this] { BitBtn_OKClick(); });
  connect(name_, &QLineEdit::returnPressed, this, [this] { BitBtn_OKClick(); });
  connect(cancel, &QPushButton::clicked, this, &QDialog::reject);

  auto* row = new QHBoxLayout;
  row->addWidget(label);
  row->addWidget(name_, 1);
  auto* buttons = new QHBoxLayout;
  buttons->addStretch(1);
  buttons->addWidget(ok);
  buttons->addWidget(cancel);
  auto* column = new QVBoxLayout(this);
  column->addLayout(row);
  column->addWidget(progress_);
  column->addLayout(buttons);
  resize(360, sizeHint().height());
}

DishSearchWindow::~DishSearchWindow() = default;

void DishSearchWindow::searchTyped() {
  const QString text = name_->text();
  // Text that fails the check never reaches the search; the focus returns to the box for a
  // correction.
  if (!prompter_.show(zelk::DishSearch::checkText(text))) {
    name_->setFocus();
    return;
  }
  progress_->show();
  const zelk::Result<bool> found = search_.search(text, [this](int done, int count) {
    progress_->setMaximum(count);
    progress_->setValue(done);
  });
  if (found.ok() && found.value()) {
    prompter_.show(found.outcome());
    accept();
    return;
  }
  progress_->hide();
  prompter_.show(found.outcome());
  // After a plain miss the user can type again at once; after a failure the focus stays where it
  // is.
  if (found.ok()) name_->setFocus();
}

void DishSearchWindow::done(int r) {
  // A failure to show the library again keeps the window open on it.
  if (!prompter_.show(search_.end())) return;
  // Called last because it hides the dialog and ends exec(); the early return above keeps both
  // from happening.
  QDialog::done(r);
}
