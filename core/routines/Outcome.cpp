#include "core/routines/Outcome.h"

#include "platform/dialogs/Dialogs.h"

namespace zelk {

namespace {

ui::MsgKind MessageKind(FailureKind kind) {
  switch (kind) {
    case FailureKind::Information: return ui::MsgKind::Information;
    case FailureKind::Warning: return ui::MsgKind::Warning;
    case FailureKind::Error: break;
  }
  return ui::MsgKind::Error;
}

}  // namespace

bool ShowFailure(const Outcome& outcome) {
  if (outcome.ok()) return true;
  const Failure& f = outcome.failure();
  if (!f.text.isEmpty())
    ui::dialogs().message(MessageKind(f.kind), f.title, f.text, ui::MsgButtons::Ok);
  return false;
}

}  // namespace zelk
