#pragma once
// The hint an entry window shows for a second after a food went in:
// "“<name>”录入完成".
#include <QLabel>
#include <QTimer>

namespace entry {

class EnteredHint : public QLabel {
 public:
  explicit EnteredHint(QWidget* parent) : QLabel(parent), timer_(this) {
    setObjectName(QStringLiteral("Panel_Hint"));
    setWordWrap(true);
    hide();
    timer_.setSingleShot(true);
    timer_.setInterval(1000);
    QObject::connect(&timer_, &QTimer::timeout, this, &QLabel::hide);
  }

  void showEntered(const QString& name) {
    setText(QStringLiteral("“") + name + QStringLiteral("”录入完成"));
    show();
    timer_.start();
  }

 private:
  QTimer timer_;
};

}  // namespace entry
