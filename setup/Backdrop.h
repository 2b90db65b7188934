#pragma once
// The installer's full-screen backdrop (Formain): a blue-to-black gradient
// with the product's title; the main window of the installer.
#include <QWidget>

class QLabel;

namespace setup {

class Backdrop : public QWidget {
  Q_OBJECT
 public:
  explicit Backdrop(const QString& caption, QWidget* parent = nullptr);

 protected:
  void paintEvent(QPaintEvent* event) override;
  void resizeEvent(QResizeEvent* event) override;

 private:
  QWidget* bottom_ = nullptr;
  QLabel* rightLabel_ = nullptr;
};

}  // namespace setup
