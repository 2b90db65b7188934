#pragma once
// How a core operation asks or tells the user something on its way: the
// window command that runs it hands it a Prompter (the window side's shows
// the program's dialogs), and the operation calls it at the point where the
// user is to see the message, before whatever it does next. Core shows
// nothing any other way.
#include "core/routines/Outcome.h"

#include <QString>
#include <QStringList>

namespace zelk {

enum class PromptKind { Information, Warning, Error, Question };
// Yes: a single Yes button, which some notices carry instead of OK.
enum class PromptButtons { Ok, Yes, OkCancel, YesNo, YesNoCancel };
enum class PromptAnswer { Ok, Cancel, Yes, No };

class Prompter {
 public:
  virtual ~Prompter() = default;

  // A message box with a row of standard buttons; gives the pressed one
  // (Cancel when it was closed without one).
  virtual PromptAnswer message(PromptKind kind, const QString& title, const QString& text,
                               PromptButtons buttons) = 0;
  // A question with buttons of its own: the index of the pressed button, or
  // -1 when it was closed without one.
  virtual int question(const QString& title, const QStringList& lines, const QStringList& buttons,
                       int defaultButton) = 0;
  // The file the user chose; empty when cancelled.
  virtual QString openFile(const QString& title, const QString& folder, const QString& filter) = 0;
  virtual QString saveFile(const QString& title, const QString& folder, const QString& filter,
                           const QString& defaultName) = 0;
  // The folder the user chose, starting in `folder`; empty when cancelled.
  virtual QString chooseFolder(const QString& title, const QString& folder) = 0;

  // A message under the program's name with an OK button.
  void tell(PromptKind kind, const QString& text) {
    message(kind, QString(), text, PromptButtons::Ok);
  }
  void inform(const QString& text) { tell(PromptKind::Information, text); }
  void warn(const QString& text) { tell(PromptKind::Warning, text); }
  void error(const QString& text) { tell(PromptKind::Error, text); }
  // The same under a single Yes button.
  void warnWithYes(const QString& text) {
    message(PromptKind::Warning, QString(), text, PromptButtons::Yes);
  }
  // A Yes/No question; true on Yes.
  bool confirm(const QString& text) {
    return message(PromptKind::Question, QString(), text, PromptButtons::YesNo) ==
           PromptAnswer::Yes;
  }
  // The messages of the outcome that have a text, in order; gives outcome.ok().
  bool show(const Outcome& outcome);
};

}  // namespace zelk
