#pragma once
// Runs a file or summary command of the day record window as a long
// operation of the lifecycle (zelk::BusyGuard): not at all while another one
// runs, so a save never starts inside a save and a close waits for it. The
// window takes no input meanwhile. The commands show what their core
// operations give back, table errors among them. `ended` runs after
// each command (the window hides the panel of its progress).
#include <functional>

class QWidget;

namespace zelk {
class MainLifecycle;
}

class LongCommands {
 public:
  LongCommands(zelk::MainLifecycle& lifecycle, QWidget* window) : lifecycle_(lifecycle), window_(window) {}

  void run(const std::function<void()>& command) const;

  std::function<void()> ended;

 private:
  zelk::MainLifecycle& lifecycle_;
  QWidget* window_;
};
