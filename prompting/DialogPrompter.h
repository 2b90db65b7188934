#pragma once
// The Prompter the windows hand to core: its messages, questions and file
// choices are the program's dialogs (ui::dialogs(), scripted in the tests).
#include "core/routines/Outcome.h"
#include "core/routines/Prompter.h"

namespace zelk {

class DialogPrompter : public Prompter {
 public:
  PromptAnswer message(PromptKind kind, const QString& title, const QString& text,
                       PromptButtons buttons) override;
  int question(const QString& title, const QStringList& lines, const QStringList& buttons,
               int defaultButton) override;
  QString openFile(const QString& title, const QString& folder, const QString& filter) override;
  QString saveFile(const QString& title, const QString& folder, const QString& filter,
                   const QString& defaultName) override;
};

// Shows the messages of the outcome that have a text, in order, through the
// dialogs; gives outcome.ok(). For the window commands.
bool ShowFailure(const Outcome& outcome);

}  // namespace zelk
