#pragma once
// The build steps' Prompter: no one is there to answer, so a message goes to
// the error output and every question is answered with its "cancel" value,
// as a message box closed without a button would be.
#include "core/routines/Prompter.h"

namespace buildsteps {

class ErrorOutputPrompter : public zelk::Prompter {
 public:
  zelk::PromptAnswer message(zelk::PromptKind kind, const QString& title, const QString& text,
                             zelk::PromptButtons buttons) override;
  int question(const QString& title, const QStringList& lines, const QStringList& buttons,
               int defaultButton) override;
  QString openFile(const QString& title, const QString& folder, const QString& filter) override;
  QString saveFile(const QString& title, const QString& folder, const QString& filter,
                   const QString& defaultName) override;
  QString chooseFolder(const QString& title, const QString& folder) override;
};

}  // namespace buildsteps
