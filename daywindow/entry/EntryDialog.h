#pragma once
// A picker shown as a modal window of its own: the window takes the
// picker's name and caption and closes when the picker asks to (or on Esc).
#include <QDialog>
#include <QVBoxLayout>

class EntryDialog : public QDialog {
 public:
  // Takes the picker as its child.
  EntryDialog(QWidget* picker, QWidget* parent = nullptr) : QDialog(parent), picker_(picker) {
    setObjectName(picker->objectName());
    setWindowTitle(picker->windowTitle());
    setModal(true);
    auto* column = new QVBoxLayout(this);
    column->setContentsMargins(0, 0, 0, 0);
    column->addWidget(picker);
    connect(picker, SIGNAL(closeRequested()), this, SLOT(accept()));
  }
  QWidget* picker() const { return picker_; }

 private:
  QWidget* picker_;
};
