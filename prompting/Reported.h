#pragma once
// No error of a table or of the program leaves an event handler: it is
// shown to the user and the handler ends there.
#include <QString>
#include <exception>

namespace zelk {

// Shows the error of a handler once, through the dialogs interface.
void ReportHandlerError(const QString& text);

// Runs `body`; false when it ended with an error, which has been shown.
template <typename F>
bool Reported(F&& body) {
  try {
    body();
    return true;
  } catch (const std::exception& e) {
    ReportHandlerError(QString::fromLocal8Bit(e.what()));
  }
  return false;
}

}  // namespace zelk
