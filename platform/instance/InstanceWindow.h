#pragma once
// The window side of the single-instance guard (platform/instance/RunOnce.h):
// which window a later start brings back, and who hears about it.
#include <functional>

class QWidget;

namespace runonce {

// The window that a later start restores (the program's main window); a
// "close" request closes it the way the user does.
void SetInstanceWindow(QWidget* window);

// Called after the holder has restored its window on request of a later
// start, with the widget that was brought to the front (may be null).
void SetInstanceRestoredHandler(std::function<void(QWidget* raised)> handler);

// True while the program finishes a save and then ends: a later start comes
// to the window and is told that the program is still saving.
void SetInstanceBusyCheck(std::function<bool()> savingBeforeEnd);

}  // namespace runonce
