#pragma once
// The calculator RxCalculator1: a pocket calculator window over
// zelk::menus::PocketCalculator, with its keys as buttons and from the
// keyboard. It gives its number when closed with "确定"; what the number is
// for is the caller's business.
#include "core/menus/PocketCalculator.h"

#include <QDialog>

class QLineEdit;

namespace zelk {

class CalculatorDialog : public QDialog {
  Q_OBJECT

 public:
  explicit CalculatorDialog(QWidget* parent = nullptr, double start = 0.0);

  double result() const { return calculator_.value(); }
  QString display() const;
  // A button by its caption ("7", "+", "=", "C"...).
  void click(const QString& caption);

 protected:
  void keyPressEvent(QKeyEvent* event) override;

 private:
  void press(zelk::menus::PocketCalculator::Key key);

  zelk::menus::PocketCalculator calculator_;
  QLineEdit* display_;
};

}  // namespace zelk
