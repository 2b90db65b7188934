/*
 * Finds a running main program through the single-instance guard and brings it to an end, gently
 * first. CloseMainProgram() looks the process up, asks the user, sends the close request over the
 * guard's channel and waits; signals follow only after a second Yes. The process state, owner and
 * program file come from /proc. The owner and program are checked again before each signal,
 * because a process id can be reused while a question is open or a wait runs.
 */
#include "setup/RunningProgram.h"

#include "platform/dialogs/Dialogs.h"
#include "platform/instance/RunOnce.h"

#include <QCoreApplication>
#include <QDir>

#include <QElapsedTimer>
#include <QFile>
#include <QFileInfo>
#include <QThread>

#include <cerrno>
#include <csignal>
#include <unistd.h>

namespace setup {
namespace {

const QString kMainProgram = QStringLiteral("ZELK");

// Looks about every 20 ms. The process is tested before the clock, so one that ends at the last
// moment still counts as gone, and a timeout of 0 means a single look.
bool waitGone(qint64 pid, int timeoutMs, const std::function<void()>& pump) {
  QElapsedTimer timer;
  timer.start();
  while (ProcessAlive(pid)) {
    if (timer.elapsed() >= timeoutMs) return false;
    if (pump) pump();
    QThread::msleep(20);
  }
  return true;
}

}  // namespace

bool ProcessAlive(qint64 pid) {
  if (pid <= 0) return false;
  // Signal 0 delivers nothing and just tests the id. Another error, such as EPERM for a different
  // user's process, still means that the process exists, so ESRCH alone counts as gone.
  if (::kill(pid_t(pid), 0) != 0 && errno == ESRCH) return false;
  // A process that has ended but was not yet reaped by its parent.
  QFile stat(QStringLiteral("/proc/%1/stat").arg(pid));
  if (stat.open(QIODevice::ReadOnly)) {
    const QByteArray line = stat.readAll();
    // The program name stands in parentheses and may hold spaces or brackets itself, so the state
    // letter is located from the last ')'. In "12 (a) b) Z 1" it follows two characters later.
    const int close = line.lastIndexOf(')');
    if (close > 0 && line.size() > close + 2 && line[close + 2] == 'Z') return false;
  }
  return true;
}

bool IsOwnProcessOf(qint64 pid, const QString& programFile) {
  if (pid <= 0) return false;
  QFile status(QStringLiteral("/proc/%1/status").arg(pid));
  if (!status.open(QIODevice::ReadOnly)) return false;
  bool own = false;
  for (const QByteArray& line : status.readAll().split('\n'))
    if (line.startsWith("Uid:")) {
      // The first number is the real user id; the effective, saved and file system ids follow.
      // simplified() turns the tabs into single spaces for split().
      const QList<QByteArray> ids = line.mid(4).simplified().split(' ');
      own = !ids.isEmpty() && ids.first().toLongLong() == qint64(::getuid());
    }
  if (!own) return false;
  QString exe = QFileInfo(QStringLiteral("/proc/%1/exe").arg(pid)).symLinkTarget();
  // The mark is ten characters long; with it left on, the name would not equal programFile.
  if (exe.endsWith(QLatin1String(" (deleted)"))) exe.chop(10);  // replaced by an upgrade
  return QFileInfo(exe).fileName() == programFile;
}

std::optional<qint64> RunningMainProgram(const QString& folder) {
  const auto holder = runonce::QueryInstanceHolder();
  if (!holder || holder->program != kMainProgram || !IsOwnProcessOf(holder->pid, kMainProgram))
    return std::nullopt;
  if (!folder.isEmpty()) {
    QString exe = QFileInfo(QStringLiteral("/proc/%1/exe").arg(holder->pid)).symLinkTarget();
    if (exe.endsWith(QLatin1String(" (deleted)"))) exe.chop(10);
    // Adding a made-up file name and taking its path() makes "/a/b" and "/a/b/" compare as the
    // same folder.
    if (QDir::cleanPath(QFileInfo(exe).path()) != QDir::cleanPath(QFileInfo(folder + QStringLiteral("/x")).path()))
      return std::nullopt;
  }
  return holder->pid;
}

bool CloseMainProgram(ui::Dialogs& dialogs, const QString& question, int waitMs,
                      const QString& folder) {
  const auto pid = RunningMainProgram(folder);
  if (!pid) return true;
  auto pump = [] { QCoreApplication::processEvents(QEventLoop::AllEvents, 20); };
  if (dialogs.message(ui::MsgKind::Warning, QStringLiteral("运行提示"), question,
                      ui::MsgButtons::YesNo) != ui::MsgResult::Yes)
    return false;
  if (AskToCloseAndWait(*pid, waitMs, pump)) return true;
  if (dialogs.message(ui::MsgKind::Warning, QStringLiteral("运行提示"), kNotEndedQuestion,
                      ui::MsgButtons::YesNo) != ui::MsgResult::Yes)
    return false;
  return EndMainProgram(*pid, pump);
}

bool AskToCloseAndWait(qint64 pid, int timeoutMs, const std::function<void()>& pump) {
  // A request that could not be made is still a success when the process has ended in the
  // meantime.
  if (!runonce::AskInstanceHolderToClose()) return !ProcessAlive(pid);
  return waitGone(pid, timeoutMs, pump);
}

bool EndMainProgram(qint64 pid, const std::function<void()>& pump) {
  if (!ProcessAlive(pid)) return true;
  if (!IsOwnProcessOf(pid, kMainProgram)) return false;
  ::kill(pid_t(pid), SIGTERM);
  if (waitGone(pid, 3000, pump)) return true;
  // The wait may have outlasted the process. If the id is no longer this user's main program, no
  // kill is sent, and the answer is whether the id is free.
  if (!IsOwnProcessOf(pid, kMainProgram)) return !ProcessAlive(pid);
  ::kill(pid_t(pid), SIGKILL);
  return waitGone(pid, 3000, pump);
}

}  // namespace setup
