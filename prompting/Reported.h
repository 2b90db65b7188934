#pragma once
// No error of a table or of the program leaves an event handler: it is
// shown to the user and the handler ends there.
#include "core/routines/Prompter.h"

#include <QString>
#include <exception>

namespace zelk {

// Shows the error of a handler once, through `prompter`.
void ReportHandlerError(Prompter& prompter, const QString& text);

// Runs `body`; false when it ended with an error, which has been shown
// through `prompter`.
template <typename F>
bool Reported(Prompter& prompter, F&& body) {
  try {
    body();
    return true;
  } catch (const std::exception& e) {
    ReportHandlerError(prompter, QString::fromLocal8Bit(e.what()));
  }
  return false;
}

}  // namespace zelk
