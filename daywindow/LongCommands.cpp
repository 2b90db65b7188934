/*
 * Runs a command with the window's input blocked; a refused guard skips both it and `ended`.
 */
#include "daywindow/LongCommands.h"

#include "core/workspace/MainLifecycle.h"
#include "daywindow/WindowInputBlock.h"

void LongCommands::run(const std::function<void()>& command) const {
  const zelk::BusyGuard busy(lifecycle_);
  if (!busy) return;
  const WindowInputBlock block(window_);
  command();
  if (ended) ended();
}
