#pragma once
// Dialogs of type D that a test can send, for a while, to other dialogs. A
// test that answers the program's real message boxes itself hands its window
// these and, for the scope it watches the boxes, turns them to the bare
// widget dialogs; afterwards D answers again.
#include "platform/dialogs/Dialogs.h"

namespace testsupport {

template <class D>
class DivertableDialogs : public D {
 public:
  // Every call goes to `other` from now on; nullptr gives it back to D.
  void divertTo(ui::Dialogs* other) { other_ = other; }

  ui::MsgResult message(ui::MsgKind kind, const QString& title, const QString& text,
                        ui::MsgButtons buttons) override {
    return other_ ? other_->message(kind, title, text, buttons)
                  : D::message(kind, title, text, buttons);
  }
  int question(const QString& title, const QStringList& lines, const QStringList& buttons,
               int defaultButton) override {
    return other_ ? other_->question(title, lines, buttons, defaultButton)
                  : D::question(title, lines, buttons, defaultButton);
  }
  QString openFile(const QString& title, const QString& folder, const QString& filter) override {
    return other_ ? other_->openFile(title, folder, filter) : D::openFile(title, folder, filter);
  }
  QString saveFile(const QString& title, const QString& folder, const QString& filter,
                   const QString& defaultName) override {
    return other_ ? other_->saveFile(title, folder, filter, defaultName)
                  : D::saveFile(title, folder, filter, defaultName);
  }
  QString chooseFolder(const QString& title, const QString& folder) override {
    return other_ ? other_->chooseFolder(title, folder) : D::chooseFolder(title, folder);
  }

 private:
  ui::Dialogs* other_ = nullptr;
};

}  // namespace testsupport
