#include "daywindow/LongCommands.h"

#include "prompting/Reported.h"
#include "core/workspace/MainLifecycle.h"
#include "daywindow/WindowInputBlock.h"

void LongCommands::run(const std::function<void()>& command) const {
  const zelk::BusyGuard busy(lifecycle_);
  if (!busy) return;
  const WindowInputBlock block(window_);
  zelk::Reported(command);
  if (ended) ended();
}
