#pragma once
// Single-instance guard shared by ZELK and ZelkorSetup: while either program
// runs, a further start of either one brings the running program's window to
// the front and ends without creating a window.
//
// The holder keeps an exclusive lock on a per-user lock file and listens on a
// local socket of the same name; a later start that finds the lock taken asks
// the holder, through the socket, to restore its window. The kernel drops the
// lock when the holder ends in any way, so a crashed holder never captures
// later starts.
#include <QString>

#include <functional>
#include <optional>

namespace runonce {

// Name shared by both programs (completed by the user id, so that two users
// of one machine do not meet).
inline constexpr const char* kInstanceName = "{CAF49BBB-AF40-4FDE-8757-51D5AEB5BBBF}";

// Opens (or creates) the lock file. Call once at the very start, before the
// application object; repeated calls do nothing.
void OpenInstanceMapping();

// Gives up the guard and closes the lock file. Call once at program end.
void CloseInstanceMapping();

// What a start learns of the guard: it may run (it now holds the guard, or
// no guard could be set up); another instance holds it and was asked to come
// to the front; or the holder is finishing a save before it ends and this
// start should tell the user so. Needs the application object. When the
// holder is in the middle of ending, waits briefly for it.
enum class StartAnswer { Run, Restored, HolderSaving };
StartAnswer AskToRun();
// True when another instance holds the guard (AskToRun() is not Run): this
// start should end.
bool AlreadyRunning();

// What the holder does when a later start asks it to. The window side
// (platform/instance/InstanceWindow.h) fills these in for the main window.
struct InstanceRequests {
  std::function<void()> restore;  // bring the window back to the front
  std::function<void()> close;    // close the main window the way the user does
  // True while the program finishes a save and then ends: a later start is
  // answered "busy" (after the window came to the front) instead of "ok".
  // A start of an older build takes that answer as it took a slow holder:
  // it ends.
  std::function<bool()> busy;
};
void SetInstanceRequests(InstanceRequests requests);

// Gives up the guard while the program keeps running, so that a successor it
// starts (a restart, the installer starting ZELK) becomes the holder.
void ReleaseInstanceGuard();

// The program holding the guard when another process of this user holds it:
// its file name ("ZELK", "ZelkorSetup") and process id, as it reports them.
struct InstanceHolder {
  QString program;
  qint64 pid = 0;
};
std::optional<InstanceHolder> QueryInstanceHolder();
// Asks the holder to close its main window the way the user does; true when
// it took the request (it may still refuse to close, e.g. on a question).
bool AskInstanceHolderToClose();
// True while another process holds the guard.
bool InstanceHeldElsewhere();

// The per-user name of the local socket and the path of the lock file, as
// they are at this moment (they follow XDG_RUNTIME_DIR / TMPDIR).
QString InstanceServerPath();
QString InstanceLockPath();

}  // namespace runonce
