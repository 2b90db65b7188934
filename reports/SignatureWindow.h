#pragma once
// The signature editor Form_RJQM (" 修改软件签名"): sets, replaces or clears
// the signature the reports print in their footer. Page QM1 when none is
// stored, page QM2 (the old one and the new one) otherwise. The checks and
// the storing are zelk::printing's SaveSignature.
#include "core/routines/Prompter.h"

#include <QDialog>

class QLineEdit;
class QStackedWidget;

namespace zelk {
struct AppContext;
}

namespace reports {

class SignatureWindow : public QDialog {
  Q_OBJECT

 public:
  // It asks and tells through `prompter`.
  SignatureWindow(const zelk::AppContext& ctx, zelk::Prompter& prompter, QWidget* parent = nullptr);

  QStackedWidget* notebook() const { return notebook_; }
  // The edit of the page shown: Edit_QM0 or Edit_QM2.
  QLineEdit* signatureEdit() const;

  // "确定": stores the text of the shown page's edit and closes, or keeps
  // the window open after a refusal.
  void fcImageBtn1Click() { saveSignature(); }
  void saveSignature();
  void fcImageBtn_DelClick() { reject(); }
  void Edit_QM2Change(const QString& text) { warnOfLength(text); }
  void warnOfLength(const QString& text);

 private:
  const zelk::AppContext& ctx_;
  zelk::Prompter& prompter_;
  QStackedWidget* notebook_;
  QLineEdit* firstSignatureEdit_;
  QLineEdit* oldSignatureEdit_;
  QLineEdit* newSignatureEdit_;
};

}  // namespace reports
