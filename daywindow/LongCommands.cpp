#include "daywindow/LongCommands.h"

#include "core/workspace/MainLifecycle.h"
#include "prompting/Reported.h"
#include "daywindow/WindowInputBlock.h"

void LongCommands::run(const std::function<void()>& command) const {
  const zelk::BusyGuard busy(lifecycle_);
  if (!busy) return;
  const WindowInputBlock block(window_);
  // The commands give their failures as outcomes and show them; an error
  // that is not one still ends here, never in the event loop.
  zelk::Reported(command);
  if (ended) ended();
}
