#pragma once
// The Prompter the windows hand to core: its messages, questions and file
// choices are the dialogs its owner handed it (the widget ones in the
// programs, scripted ones in the tests).
#include "core/routines/Outcome.h"
#include "core/routines/Prompter.h"

namespace ui {
class Dialogs;
}

namespace zelk {

class DialogPrompter : public Prompter {
 public:
  // `dialogs` outlives the prompter.
  explicit DialogPrompter(ui::Dialogs& dialogs) : dialogs_(dialogs) {}

  PromptAnswer message(PromptKind kind, const QString& title, const QString& text,
                       PromptButtons buttons) override;
  int question(const QString& title, const QStringList& lines, const QStringList& buttons,
               int defaultButton) override;
  QString openFile(const QString& title, const QString& folder, const QString& filter) override;
  QString saveFile(const QString& title, const QString& folder, const QString& filter,
                   const QString& defaultName) override;
  QString chooseFolder(const QString& title, const QString& folder) override;

  // The dialogs it shows, for whoever sets their parent window.
  ui::Dialogs& dialogs() const { return dialogs_; }

 private:
  ui::Dialogs& dialogs_;
};

}  // namespace zelk
