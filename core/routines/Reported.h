#pragma once
// No error of a table or of the program leaves an event handler: it is
// shown to the user and the handler ends there.
#include "platform/dialogs/Dialogs.h"
#include "platform/table/Table.h"

#include <QString>
#include <exception>

namespace zelk {

// Runs `body`; false when it ended with an error, which has been shown.
template <typename F>
bool Reported(F&& body) {
  try {
    body();
    return true;
  } catch (const db::Error& e) {
    ui::error(e.text());
  } catch (const std::exception& e) {
    ui::error(QString::fromLocal8Bit(e.what()));
  }
  return false;
}

}  // namespace zelk
