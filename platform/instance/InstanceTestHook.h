#pragma once
// Test-only driver of the single-instance guard: with ZELK_GUARD_TEST=1 in
// the environment the program reports guard events on stdout and obeys a few
// commands on stdin, so that process tests need no real window system.
// Without the variable it does nothing; a build without ZELK_TEST_HOOKS
// leaves the driver out.
//
// stdout: "ready <pid>" once the guard is held; "restored <object name of the
// raised widget> minimized=<0|1>" after a later start asked to come back;
// "refused saving" from a later start that the holder told it is saving
// (instead of the message box).
// stdin: "minimize", "modal" (opens a modal dialog "GuardTestDialog"),
// "close" (closes the main window the way the user does), "quit"; each is
// confirmed by a line of the same word.
class QWidget;

namespace runonce {

class InstanceWindow;

// Takes the window side's restored handler for its reports.
void InstallInstanceTestHook(InstanceWindow& side, QWidget* mainWindow);

// A later start told that the holder is saving: with the variable set, says
// "refused saving" and gives true (the caller shows no message box).
bool ReportSavingHolderForTest();

}  // namespace runonce
