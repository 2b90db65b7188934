/*
 * Shows a small modal dialog whose update button only reports that the resource files cannot be
 * got, while its other button closes it. When the caller asks for an immediate start, the first
 * show event queues a click on the update button, so that both ways end in LaunchUpdater.
 */
#include "daywindow/update/UpdateWindow.h"

#include <QHBoxLayout>
#include <QLabel>
#include <QPushButton>
#include <QTimer>
#include <QVBoxLayout>

UpdateWindow::UpdateWindow(bool startAtOnce, zelk::Prompter& prompter, QWidget* parent)
    : QDialog(parent, Qt::Dialog | Qt::CustomizeWindowHint | Qt::WindowTitleHint),
      prompter_(prompter),
      startAtOnce_(startAtOnce) {
  setObjectName(QStringLiteral("Form_Upshow"));
  setWindowTitle(QStringLiteral("升级提示"));
  setModal(true);
  auto* column = new QVBoxLayout(this);
  auto* found = new QLabel(QStringLiteral("发现新版本，可以升级软件"), this);
  QFont big = found->font();
  big.setPointSize(big.pointSize() + 3);
  big.setBold(true);
  found->setFont(big);
  column->addWidget(found);
  column->addWidget(new QLabel(QStringLiteral("提示：确认当前计算数据已保存、菜肴库已做好备份"), this));
  notice_ = new QLabel(this);
  notice_->setObjectName(QStringLiteral("Label_Notice"));
  column->addWidget(notice_);
  auto* row = new QHBoxLayout;
  row->addStretch(1);
  update_ = new QPushButton(QStringLiteral("升级"), this);
  update_->setObjectName(QStringLiteral("Button_Up"));
  cancel_ = new QPushButton(QStringLiteral("放弃"), this);
  cancel_->setObjectName(QStringLiteral("Button_Cancel"));
  row->addWidget(update_);
  row->addWidget(cancel_);
  column->addLayout(row);
  connect(update_, &QPushButton::clicked, this, [this] { LaunchUpdater(); });
  connect(cancel_, &QPushButton::clicked, this, &QDialog::reject);
}

void UpdateWindow::showEvent(QShowEvent* event) {
  QDialog::showEvent(event);
  // Centres the dialog over the parent's top-level window: with that centre at (600, 400) and a
  // dialog of 300 by 120, the corner goes to (451, 341).
  if (parentWidget()) move(parentWidget()->window()->geometry().center() - rect().center());
  // The exchange clears the flag, so a later show does not click again. The zero timer lets the
  // show event finish before the message opens.
  if (std::exchange(startAtOnce_, false)) QTimer::singleShot(0, this, [this] { update_->click(); });
}

bool UpdateWindow::LaunchUpdater() {
  // The updater is a program of its own that this build does not carry:
  // its files cannot be got, nothing is started, the program keeps running
  // and the window stays for "放弃".
  notice_->clear();
  prompter_.message(zelk::PromptKind::Warning, QString(), QStringLiteral("获取资源文件失败"),
                    zelk::PromptButtons::Ok);
  return false;
}
