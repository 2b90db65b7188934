#include "libraries/dishes/DishSearchWindow.h"

#include "core/context/FlagGuard.h"
#include "core/datamodule/DataModule.h"
#include "core/dishes/DishLibraryFiles.h"
#include "core/dishes/DishSets.h"
#include "prompting/DialogPrompter.h"
#include "prompting/Reported.h"
#include "platform/dialogs/Dialogs.h"
#include "platform/table/Table.h"

#include <QHBoxLayout>
#include <QLabel>
#include <QLineEdit>
#include <QProgressBar>
#include <QPushButton>
#include <QVBoxLayout>

DishSearchWindow::DishSearchWindow(DataModule& dm, zelk::DishLibraryFiles& files, QWidget* parent)
    : QDialog(parent), dm_(dm), files_(files) {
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
  for (QPushButton* b : {ok, cancel}) b->setAutoDefault(false);
  progress_ = new QProgressBar(this);
  progress_->setObjectName(QStringLiteral("ProgressBar1"));
  progress_->setTextVisible(false);
  progress_->hide();
  connect(ok, &QPushButton::clicked, this, [this] { zelk::Reported([&] { BitBtn_OKClick(); }); });
  connect(name_, &QLineEdit::returnPressed, this,
          [this] { zelk::Reported([&] { BitBtn_OKClick(); }); });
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

  // The grids stand still on the category and dish they show while the
  // dialog is open; the search reads every dish through a table of its own.
  dm_.DBTable_CyBaseM.disableControls();
  dm_.DBTable_CyBaseS.disableControls();
  stopped_ = true;
  const db::Table& m = dm_.DBTable_CyBaseM;
  if (m.isOpen() && !m.isEmpty()) startRow_ = m.recNo();
}

DishSearchWindow::~DishSearchWindow() { restart(); }

void DishSearchWindow::BitBtn_OKClick() {
  const QString text = name_->text();
  if (text.isEmpty()) {
    ui::dialogs().message(ui::MsgKind::Information, QString(), QStringLiteral("请输入食物名称！"),
                          ui::MsgButtons::Ok);
    name_->setFocus();
    return;
  }
  progress_->show();
  const zelk::Result<bool> found =
      zelk::SearchDishByName(dm_, text, files_.dishCategory, [this](int done, int count) {
        progress_->setMaximum(count);
        progress_->setValue(done);
      });
  if (!zelk::ShowFailure(found.outcome())) {
    progress_->hide();
    return;
  }
  if (found.value()) {
    found_ = true;
    accept();
    return;
  }
  progress_->hide();
  ui::dialogs().message(ui::MsgKind::Information, QString(), QStringLiteral("没有此食物"),
                        ui::MsgButtons::Ok);
  name_->setFocus();
}

void DishSearchWindow::done(int r) {
  restart();
  QDialog::done(r);
}

void DishSearchWindow::restart() {
  if (stopped_) {
    stopped_ = false;
    // Without a match the category and its dish show again, as they were.
    db::Table& m = dm_.DBTable_CyBaseM;
    if (!found_) {
      zelk::FlagGuard rewriting(dm_.flags.dishRewrite);
      files_.FilterDishCategory(files_.dishCategory);
      if (startRow_ >= 1 && startRow_ <= m.recordCount()) m.setRecNo(startRow_);
    }
    dm_.DBTable_CyBaseS.enableControls();
    dm_.DBTable_CyBaseM.enableControls();
    zelk::FlagGuard rewriting(dm_.flags.dishRewrite);
    files_.filterDetails();
  }
}
