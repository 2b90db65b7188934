#include "reports/SignatureWindow.h"

#include "core/printing/ReportFacts.h"
#include "core/printing/Signature.h"
#include "prompting/DialogPrompter.h"
#include "prompting/Reported.h"
#include "platform/dialogs/Dialogs.h"

#include <QGridLayout>
#include <QHBoxLayout>
#include <QLabel>
#include <QLineEdit>
#include <QPushButton>
#include <QStackedWidget>
#include <QVBoxLayout>

namespace reports {

namespace {

const QString kLimitNote =
    QStringLiteral("（") + zelk::printing::kSignatureLimit + QStringLiteral("）");

QLabel* grey(const QString& text, QWidget* parent) {
  auto* l = new QLabel(text, parent);
  l->setStyleSheet(QStringLiteral("color: #606060;"));
  return l;
}

}  // namespace

SignatureWindow::SignatureWindow(QWidget* parent) : QDialog(parent) {
  setObjectName(QStringLiteral("Form_RJQM"));
  setWindowTitle(QStringLiteral(" 修改软件签名"));
  setAttribute(Qt::WA_DeleteOnClose, false);
  auto* column = new QVBoxLayout(this);
  column->setSizeConstraint(QLayout::SetFixedSize);
  column->setContentsMargins(18, 14, 18, 12);
  column->setSpacing(10);

  notebook_ = new QStackedWidget(this);
  notebook_->setObjectName(QStringLiteral("Notebook_QM"));
  auto* qm1 = new QWidget(notebook_);
  qm1->setObjectName(QStringLiteral("QM1"));
  auto* g1 = new QGridLayout(qm1);
  g1->addWidget(new QLabel(QStringLiteral("软件签名"), qm1), 0, 0);
  edit0_ = new QLineEdit(qm1);
  edit0_->setObjectName(QStringLiteral("Edit_QM0"));
  edit0_->setMinimumWidth(340);
  g1->addWidget(edit0_, 0, 1);
  g1->addWidget(grey(kLimitNote, qm1), 1, 1);
  auto* qm2 = new QWidget(notebook_);
  qm2->setObjectName(QStringLiteral("QM2"));
  auto* g2 = new QGridLayout(qm2);
  g2->addWidget(new QLabel(QStringLiteral("原签名"), qm2), 0, 0);
  edit1_ = new QLineEdit(qm2);
  edit1_->setObjectName(QStringLiteral("Edit_QM1"));
  edit1_->setReadOnly(true);
  edit1_->setMinimumWidth(340);
  g2->addWidget(edit1_, 0, 1);
  g2->addWidget(new QLabel(QStringLiteral("新签名"), qm2), 1, 0);
  edit2_ = new QLineEdit(qm2);
  edit2_->setObjectName(QStringLiteral("Edit_QM2"));
  g2->addWidget(edit2_, 1, 1);
  g2->addWidget(grey(kLimitNote, qm2), 2, 1);
  notebook_->addWidget(qm1);
  notebook_->addWidget(qm2);
  column->addWidget(notebook_);

  for (const char* line : {"说明：", "可将软件所有者的标志性信息（如单位名称等）载入软件签名，",
                           "载入签名后，即可在打印输出时显示此签名。"})
    column->addWidget(grey(QString::fromUtf8(line), this));

  auto* buttons = new QHBoxLayout;
  buttons->addStretch(1);
  auto* ok = new QPushButton(QStringLiteral("确定"), this);
  ok->setObjectName(QStringLiteral("fcImageBtn1"));
  auto* cancel = new QPushButton(QStringLiteral("放弃"), this);
  cancel->setObjectName(QStringLiteral("fcImageBtn_Del"));
  ok->setAutoDefault(false);
  cancel->setAutoDefault(false);
  buttons->addWidget(ok);
  buttons->addWidget(cancel);
  column->addLayout(buttons);
  connect(ok, &QPushButton::clicked, this, [this] { fcImageBtn1Click(); });
  connect(cancel, &QPushButton::clicked, this, [this] { fcImageBtn_DelClick(); });
  connect(edit2_, &QLineEdit::textEdited, this,
          [this](const QString& text) { Edit_QM2Change(text); });

  // FormCreate: the stored signature decides the page.
  const QString stored = zelk::printing::ReportSignature();
  edit1_->setText(stored);
  notebook_->setCurrentIndex(stored.isEmpty() ? 0 : 1);
  signatureEdit()->setFocus();
}

QLineEdit* SignatureWindow::signatureEdit() const {
  return notebook_->currentIndex() == 1 ? edit2_ : edit0_;
}

void SignatureWindow::Edit_QM2Change(const QString& text) {
  zelk::Reported([&] {
    const QString warning = zelk::printing::SignatureWarning(text);
    if (!warning.isEmpty())
      ui::dialogs().message(ui::MsgKind::Warning, QString(), warning, ui::MsgButtons::Ok);
  });
}

void SignatureWindow::fcImageBtn1Click() {
  zelk::Reported([&] {
    zelk::DialogPrompter prompter;
    const zelk::Outcome saved = zelk::printing::SaveSignature(prompter, signatureEdit()->text());
    if (!zelk::ShowFailure(saved)) return;
    ui::dialogs().message(ui::MsgKind::Information, QString(), zelk::printing::kSignatureSaved,
                          ui::MsgButtons::Ok);
    accept();
  });
}

}  // namespace reports
