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
#include <memory>
#include <optional>

namespace runonce {

// Name shared by both programs (completed by the user id, so that two users
// of one machine do not meet).
inline constexpr const char* kInstanceName = "{CAF49BBB-AF40-4FDE-8757-51D5AEB5BBBF}";

// What a start learns of the guard: it may run (it now holds the guard, or
// no guard could be set up); another instance holds it and was asked to come
// to the front; or the holder is finishing a save before it ends and this
// start should tell the user so.
enum class StartAnswer { Run, Restored, HolderSaving };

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

// The guard of one program run. The program's main() makes it and hands it
// to whoever must give it up early (the restart, the installer starting
// ZELK) or answers later starts through it (the window side).
//
// Each guard opens the lock file for itself, and the lock belongs to that
// open file, not to the process, so two guards of one process meet as two
// processes do: the second finds the lock taken and asks the first through
// the socket. The first answers from the event loop, which the asking
// thread is blocking, so the second waits out its time and takes the holder
// as slow (Restored); the request is answered once the loop runs again. The
// tests keep to one guard at a time.
class InstanceGuard {
 public:
  InstanceGuard();
  // Gives up the guard and closes the lock file, if close() has not.
  ~InstanceGuard();
  InstanceGuard(const InstanceGuard&) = delete;
  InstanceGuard& operator=(const InstanceGuard&) = delete;

  // Opens (or creates) the lock file. Call once at the very start, before the
  // application object; repeated calls do nothing.
  void open();
  // Gives up the guard and closes the lock file. Call once at program end,
  // while the application object still exists, so the socket closes cleanly.
  void close();

  // Takes the guard or learns who holds it. Needs the application object.
  // When the holder is in the middle of ending, waits briefly for it.
  StartAnswer askToRun();
  // True when another instance holds the guard (askToRun() is not Run):
  // this start should end.
  bool alreadyRunning();

  void setRequests(InstanceRequests requests);

  // Gives up the guard while the program keeps running, so that a successor
  // it starts (a restart, the installer starting ZELK) becomes the holder.
  void release();

 private:
  struct State;
  std::unique_ptr<State> state_;
};

// The questions below are asked by a program that holds no guard of its own
// (the installer before it asks to run, the uninstaller). Each opens the
// lock file afresh, so a guard of the asking process counts as held, and a
// question to it goes unanswered: it would answer from the event loop the
// question is blocking.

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
// True while the guard is held by another process (or by a guard of this
// one, see above).
bool InstanceHeldElsewhere();

// The per-user name of the local socket and the path of the lock file, as
// they are at this moment (they follow XDG_RUNTIME_DIR / TMPDIR).
QString InstanceServerPath();
QString InstanceLockPath();

}  // namespace runonce
