#pragma once
// Dialogs for window tests that show the real ones: every message box,
// question dialog and file dialog is the program's own Qt dialog, run modal
// with its nested event loop, and answered through its buttons by a timer,
// the way a person answers it. Answers are queued and calls recorded as with
// ScriptedDialogs, so a test switches by the type of the dialogs it owns alone.
//
// How each answer is given:
//   a message with one OK button      Enter on the box (no answer is taken)
//   a message, MsgResult queued       a click on the button of that role;
//                                     Escape when the box has none
//   a question, index queued          a click on the button of that caption;
//                                     Escape for -1
//   a file or folder, path queued     the path in the name field, then Enter;
//                                     Escape for an empty path. The dialog's
//                                     own "replace it?" is answered yes.
// An empty queue gives the "cancel" answer of the kind, as ScriptedDialogs.
#include "platform/dialogs/ScriptedDialogs.h"

#include <functional>
#include <memory>

namespace testsupport {

class RealDialogs : public ui::ScriptedDialogs {
 public:
  RealDialogs();
  ~RealDialogs() override;

  // Off: answered straight from the queue, without a dialog on screen.
  void setLive(bool live) { live_ = live; }
  bool live() const { return live_; }

  ui::MsgResult message(ui::MsgKind kind, const QString& title, const QString& text,
                        ui::MsgButtons buttons) override;
  int question(const QString& title, const QStringList& lines, const QStringList& buttons,
               int defaultButton) override;
  QString openFile(const QString& title, const QString& folder, const QString& filter) override;
  QString saveFile(const QString& title, const QString& folder, const QString& filter,
                   const QString& defaultName) override;
  QString chooseFolder(const QString& title, const QString& folder) override;

 private:
  ui::Dialogs& widgets();
  QString fileAnswer(const QString& kind, const QString& title, const QString& filter);
  QString runFileDialog(const QString& answer, const std::function<QString()>& show);

  std::unique_ptr<ui::Dialogs> widgets_;
  bool live_ = true;
};

// A test's own RealDialogs, which it hands to what it builds.
using RealDialogsScope = ui::DialogsScope<RealDialogs>;

}  // namespace testsupport
