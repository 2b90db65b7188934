#pragma once
// The window side of the single-instance guard (platform/instance/RunOnce.h):
// which window a later start brings back, and who hears about it.
#include <QPointer>

#include <functional>

class QWidget;

namespace runonce {

class InstanceGuard;

// Made by the program's main() beside its guard, once the guard is held;
// it answers the guard's requests until it goes, so it must not outlive the
// guard. Until one of its setters runs the guard answers as a holder
// without a window: nothing is raised, nothing closed, never busy.
class InstanceWindow {
 public:
  explicit InstanceWindow(InstanceGuard& guard);
  // The guard's requests are dropped with the side they call.
  ~InstanceWindow();
  InstanceWindow(const InstanceWindow&) = delete;
  InstanceWindow& operator=(const InstanceWindow&) = delete;

  // The window that a later start restores (the program's main window); a
  // "close" request closes it the way the user does.
  void setWindow(QWidget* window);

  // Called after the holder has restored its window on request of a later
  // start, with the widget that was brought to the front (may be null).
  void setRestoredHandler(std::function<void(QWidget* raised)> handler);

  // True while the program finishes a save and then ends: a later start comes
  // to the window and is told that the program is still saving.
  void setBusyCheck(std::function<bool()> savingBeforeEnd);

 private:
  void install();
  QWidget* restoreWindows() const;

  InstanceGuard& guard_;
  QPointer<QWidget> window_;
  std::function<void(QWidget*)> restored_;
  std::function<bool()> busy_;
  bool installed_ = false;
};

}  // namespace runonce
