/*
 * Waits while events keep running, and answers display-mode requests with a plain refusal.
 */
#include "core/routines/Timing.h"

#include <QCoreApplication>
#include <QElapsedTimer>
#include <QEventLoop>
#include <QThread>
#include <QTimer>

namespace zelk {

void WaitMs(int milliseconds) {
  QElapsedTimer clock;
  clock.start();
  // Without an application object there are no events to process, so the thread just sleeps.
  if (!QCoreApplication::instance()) {
    if (milliseconds > 0) QThread::msleep(ulong(milliseconds));
    return;
  }
  QCoreApplication::processEvents();
  // The first round counts towards the wait: if it took 30 of 100 ms, the loop runs for 70.
  const qint64 left = milliseconds - clock.elapsed();
  if (left <= 0) return;
  QEventLoop loop;
  QTimer::singleShot(int(left), &loop, &QEventLoop::quit);
  loop.exec();
}

bool SetDisplayMode(int, int) { return false; }

}  // namespace zelk
