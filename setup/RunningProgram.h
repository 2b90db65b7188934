#pragma once
// A running ZELK of this user, found through the single-instance guard: it
// is asked to close the way the user closes it (so its save questions run),
// waited for, and only then, when the user agrees, ended.
#include <QString>
#include <functional>
#include <optional>

namespace setup {

// The process id of the ZELK holding the guard, when it is this user's
// process running the program file ZELK.
std::optional<qint64> RunningMainProgram();

// True when the process belongs to this user and runs a program file of the
// given name.
bool IsOwnProcessOf(qint64 pid, const QString& programFile);

bool ProcessAlive(qint64 pid);

// Asks the guard's holder to close; then waits up to timeoutMs for the
// process to end, calling pump between looks. True when it ended.
bool AskToCloseAndWait(qint64 pid, int timeoutMs, const std::function<void()>& pump);

// Ends the process (terminate, then kill), but only while it is still this
// user's ZELK. True when it is gone.
bool EndMainProgram(qint64 pid, const std::function<void()>& pump);

}  // namespace setup
