/*
 * Lets a test process drive the program through pipes when the environment switch is set. A
 * notifier on stdin collects input in the event loop, each complete line is obeyed in turn, and
 * outcomes go to stdout. Installing needs the application object, which owns the notifier.
 */
#include "platform/instance/InstanceTestHook.h"

#include "platform/instance/InstanceWindow.h"

#include <QApplication>
#include <QByteArray>
#include <QDialog>
#include <QPointer>
#include <QSocketNotifier>
#include <QWidget>

#include <cstdio>
#include <unistd.h>

namespace runonce {

#ifdef ZELK_TEST_HOOKS

namespace {

// Flushed per line, since stdout into a pipe is block-buffered and a waiting test would see
// nothing.
void say(const QByteArray& line) {
  std::fputs(line.constData(), stdout);
  std::fputc('\n', stdout);
  std::fflush(stdout);
}

QByteArray objectName(const QWidget* w) {
  return w ? w->objectName().toUtf8() : QByteArray("none");
}

void obey(const QByteArray& command, QWidget* mainWindow) {
  if (command == "minimize") {
    if (mainWindow) mainWindow->showMinimized();
    say("minimize " + QByteArray::number(mainWindow && mainWindow->isMinimized() ? 1 : 0));
  } else if (command == "modal") {
    auto* dialog = new QDialog(mainWindow);
    dialog->setObjectName(QStringLiteral("GuardTestDialog"));
    dialog->setAttribute(Qt::WA_DeleteOnClose);
    dialog->setModal(true);
    dialog->show();
    say("modal " + objectName(QApplication::activeModalWidget()));
  } else if (command == "close") {
    // Reported first, because closing may run handlers with their own event loop.
    say("close");
    if (mainWindow) mainWindow->close();
  } else if (command == "quit") {
    say("quit");
    QApplication::quit();
  }
}

}  // namespace

bool ReportSavingHolderForTest() {
  if (qgetenv("ZELK_GUARD_TEST") != "1") return false;
  say("refused saving");
  return true;
}

void InstallInstanceTestHook(InstanceWindow& side, QWidget* mainWindow) {
  if (qgetenv("ZELK_GUARD_TEST") != "1") return;
  // Turns null when the window is destroyed, so a late command finds no dangling pointer.
  QPointer<QWidget> window = mainWindow;
  side.setRestoredHandler([window](QWidget* raised) {
    const bool minimized = window && window->isMinimized();
    say("restored " + objectName(raised) + " minimized=" + QByteArray::number(minimized ? 1 : 0));
  });
  auto* notifier = new QSocketNotifier(STDIN_FILENO, QSocketNotifier::Read, qApp);
  auto* pending = new QByteArray;
  QObject::connect(notifier, &QSocketNotifier::activated, notifier, [notifier, pending, window] {
    char buffer[256];
    const ssize_t n = ::read(STDIN_FILENO, buffer, sizeof buffer);
    if (n <= 0) {
      // At end of input the descriptor stays readable, and an enabled notifier would keep firing.
      notifier->setEnabled(false);
      return;
    }
    pending->append(buffer, n);
    qsizetype end;
    // A read may split lines: "mini" and then "mize\nquit\n" gives minimize, then quit. Each line
    // leaves the buffer before it is obeyed, so a nested event loop cannot run it again.
    while ((end = pending->indexOf('\n')) >= 0) {
      const QByteArray command = pending->left(end).trimmed();
      pending->remove(0, end + 1);
      obey(command, window.data());
    }
  });
  QObject::connect(notifier, &QObject::destroyed, [pending] { delete pending; });
  say("ready " + QByteArray::number(static_cast<qint64>(::getpid())));
}

#else

// False leaves the caller to show its message box.
bool ReportSavingHolderForTest() { return false; }

void InstallInstanceTestHook(InstanceWindow&, QWidget*) {}

#endif

}  // namespace runonce
