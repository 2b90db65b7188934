/*
 * Cancels the edit first, so the prompter is called with the edit already given up.
 */
#include "core/datamodule/TableEvents.h"

#include "core/routines/Prompter.h"

namespace zelk::dm {

void cancelOnEventError(Prompter& prompter, db::Table& table, const QString& message) {
  table.cancel();
  prompter.error(message);
}

}  // namespace zelk::dm
