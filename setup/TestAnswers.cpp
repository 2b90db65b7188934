/*
 * Swaps the run's dialogs for scripted ones filled from the environment in list order, or hands
 * the given ones back unchanged.
 */
#include "setup/TestAnswers.h"

#include "platform/dialogs/ScriptedDialogs.h"

#include <QByteArray>
#include <QList>

namespace setup {

std::unique_ptr<ui::Dialogs> WithTestAnswers(std::unique_ptr<ui::Dialogs> dialogs) {
#ifdef ZELK_TEST_HOOKS
  const QByteArray answers = qgetenv("ZELK_SETUP_ANSWERS");
  if (answers.isEmpty() || qgetenv("ZELK_GUARD_TEST") != "1") return dialogs;
  auto scripted = std::make_unique<ui::ScriptedDialogs>();
  for (const QByteArray& a : answers.split(',')) {
    // Anything else, even an empty item, becomes Cancel: "yes,,no" queues Yes, Cancel, No.
    if (a == "yes") scripted->answer(ui::MsgResult::Yes);
    else if (a == "no") scripted->answer(ui::MsgResult::No);
    else if (a == "ok") scripted->answer(ui::MsgResult::Ok);
    else scripted->answer(ui::MsgResult::Cancel);
  }
  return scripted;
#else
  return dialogs;
#endif
}

}  // namespace setup
