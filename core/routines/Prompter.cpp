/*
 * Shows an Outcome's messages one after another through the virtual message().
 */
#include "core/routines/Prompter.h"

namespace zelk {

namespace {

PromptKind KindOf(FailureKind kind) {
  switch (kind) {
    case FailureKind::Information: return PromptKind::Information;
    case FailureKind::Warning: return PromptKind::Warning;
    case FailureKind::Error: break;
  }
  return PromptKind::Error;
}

}  // namespace

// A cancelled outcome has no text, so nothing appears and the result is still false.
bool Prompter::show(const Outcome& outcome) {
  for (const Failure& f : outcome.messages())
    if (!f.text.isEmpty()) message(KindOf(f.kind), f.title, f.text, f.yesButton ? PromptButtons::Yes : PromptButtons::Ok);
  return outcome.ok();
}

}  // namespace zelk
