#pragma once
// How a table event of the data module's groups runs its body: an engine
// error (db::Error) or another exception never leaves the event; the table's
// edit is cancelled and the message told through the prompter. Internal to core/datamodule.
#include "platform/table/Table.h"

#include <QString>
#include <exception>

namespace zelk {
class Prompter;
}

namespace zelk::dm {

// Cancels the table's edit and tells the message of the error that ended it.
void cancelOnEventError(Prompter& prompter, db::Table& table, const QString& message);

template <typename F>
void guardedEvent(Prompter& prompter, db::Table& table, F&& body) {
  QString message;
  try {
    body();
    return;
  } catch (const db::Error& e) {
    message = e.text();
  } catch (const std::exception& e) {
    message = QString::fromLocal8Bit(e.what());
  }
  cancelOnEventError(prompter, table, message);
}

}  // namespace zelk::dm
