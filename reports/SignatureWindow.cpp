/*
 * Edits the report signature on one of two stacked pages, chosen once at construction by whether a
 * signature is stored. The page index then decides which edit is read, so saving and focusing go
 * through signatureEdit and not through a fixed field. Saving hands the text to the printing
 * module, and the window closes only after a good outcome.
 */
#include "reports/SignatureWindow.h"

#include "core/printing/ReportFacts.h"
#include "core/printing/Signature.h"

#include <QGridLayout>
#include <QHBoxLayout>
#include <QLabel>
#include <QLineEdit>
#include <QPushButton>
#include <QStackedWidget>
#include <QVBoxLayout>

namespace reports {

namespace {

// One text for both pages, so the limit shown to the user comes from the same constant on each.
const QString kLimitNote =
    QStringLiteral("（") + zelk::printing::kSignatureLimit + QStringLiteral("）");

QLabel* grey(const QString& text, QWidget* parent) {
  auto* l = new QLabel(text, parent);
  l->setStyleSheet(QStringLiteral("color: #606060;"));
  return l;
}

}  // namespace

SignatureWindow::SignatureWindow(const zelk::AppContext& ctx, zelk::Prompter& prompter,
                                 QWidget* parent)
    : QDialog(parent), ctx_(ctx), prompter_(prompter) {
  setObjectName(QStringLiteral("Form_RJQM"));
  setWindowTitle(QStringLiteral(" 修改软件签名"));
  // Closing only hides the window; it is freed by its owner, who can still read its result.
  setAttribute(Qt::WA_DeleteOnClose, false);
  auto* column = new QVBoxLayout(this);
  column->setSizeConstraint(QLayout::SetFixedSize);
  column->setContentsMargins(18, 14, 18, 12);
  column->setSpacing(10);

  notebook_ = new QStackedWidget(this);
  notebook_->setObjectName(QStringLiteral("Notebook_QM"));
  auto* firstPage = new QWidget(notebook_);
  firstPage->setObjectName(QStringLiteral("QM1"));
  auto* firstGrid = new QGridLayout(firstPage);
  firstGrid->addWidget(new QLabel(QStringLiteral("软件签名"), firstPage), 0, 0);
  firstSignatureEdit_ = new QLineEdit(firstPage);
  firstSignatureEdit_->setObjectName(QStringLiteral("Edit_QM0"));
  firstSignatureEdit_->setMinimumWidth(340);
  firstGrid->addWidget(firstSignatureEdit_, 0, 1);
  firstGrid->addWidget(grey(kLimitNote, firstPage), 1, 1);
  auto* changePage = new QWidget(notebook_);
  changePage->setObjectName(QStringLiteral("QM2"));
  auto* changeGrid = new QGridLayout(changePage);
  changeGrid->addWidget(new QLabel(QStringLiteral("原签名"), changePage), 0, 0);
  oldSignatureEdit_ = new QLineEdit(changePage);
  oldSignatureEdit_->setObjectName(QStringLiteral("Edit_QM1"));
  // Shows the stored text for comparison; saving reads the new signature's edit and not this one.
  oldSignatureEdit_->setReadOnly(true);
  oldSignatureEdit_->setMinimumWidth(340);
  changeGrid->addWidget(oldSignatureEdit_, 0, 1);
  changeGrid->addWidget(new QLabel(QStringLiteral("新签名"), changePage), 1, 0);
  newSignatureEdit_ = new QLineEdit(changePage);
  newSignatureEdit_->setObjectName(QStringLiteral("Edit_QM2"));
  changeGrid->addWidget(newSignatureEdit_, 1, 1);
  changeGrid->addWidget(grey(kLimitNote, changePage), 2, 1);
  // The order gives the page numbers: 0 for a first signature, 1 for a change. The choice of page
  // below and signatureEdit both rely on it.
  notebook_->addWidget(firstPage);
  notebook_->addWidget(changePage);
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
  // Without this, Enter in an edit could press a button and store or drop the text.
  ok->setAutoDefault(false);
  cancel->setAutoDefault(false);
  buttons->addWidget(ok);
  buttons->addWidget(cancel);
  column->addLayout(buttons);
  connect(ok, &QPushButton::clicked, this, [this] { saveSignature(); });
  connect(cancel, &QPushButton::clicked, this, [this] { fcImageBtn_DelClick(); });
  // textEdited is sent for the user's editing and not for setText, so text put in by code brings
  // up no warning.
  connect(newSignatureEdit_, &QLineEdit::textEdited, this,
          [this](const QString& text) { warnOfLength(text); });

  // FormCreate: the stored signature decides the page.
  const QString stored = zelk::printing::ReportSignature(ctx_);
  oldSignatureEdit_->setText(stored);
  // An empty stored signature opens the first page; any other text opens the change page with the
  // new edit still blank.
  notebook_->setCurrentIndex(stored.isEmpty() ? 0 : 1);
  // Has to follow the choice of page, because signatureEdit looks at the current index.
  signatureEdit()->setFocus();
}

QLineEdit* SignatureWindow::signatureEdit() const {
  return notebook_->currentIndex() == 1 ? newSignatureEdit_ : firstSignatureEdit_;
}

// Asks for a warning on each edit of the new signature and stays silent when it is empty. The text
// is left as typed; whether it may be stored is decided on saving.
void SignatureWindow::warnOfLength(const QString& text) {
  const QString warning = zelk::printing::SignatureWarning(text);
  if (!warning.isEmpty())
    prompter_.message(zelk::PromptKind::Warning, QString(), warning, zelk::PromptButtons::Ok);
}

void SignatureWindow::saveSignature() {
  // The prompter goes along because SaveSignature may have to ask the user before storing.
  const zelk::Outcome saved =
      zelk::printing::SaveSignature(ctx_, prompter_, signatureEdit()->text());
  // A refusal keeps the window and the typed text, so the user can correct it and try again.
  if (!prompter_.show(saved)) return;
  // Told before accept, so the confirmation appears while the editor is still open.
  prompter_.message(zelk::PromptKind::Information, QString(), zelk::printing::kSignatureSaved,
                    zelk::PromptButtons::Ok);
  accept();
}

}  // namespace reports
