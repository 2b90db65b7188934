/*
 * Compares the name of a passed point with environment variables and aborts or waits there;
 * without ZELK_TEST_HOOKS both bodies are empty.
 */
#include "core/routines/TestPoints.h"

#include "core/routines/WorkProgress.h"

#include <QByteArray>
#include <QFileInfo>
#include <QString>
#include <QThread>
#include <cstdlib>

namespace zelk {

void AbortPointForTests([[maybe_unused]] const char* point) {
#ifdef ZELK_TEST_HOOKS
  const QByteArray wanted = qgetenv("ZELK_ABORT_AT");
  if (!wanted.isEmpty() && wanted == point) std::abort();
#endif
}

void HoldPointForTests([[maybe_unused]] const char* point,
                       [[maybe_unused]] WorkProgress* progress) {
#ifdef ZELK_TEST_HOOKS
  if (qgetenv("ZELK_HOLD_AT") != point) return;
  const QString until = QString::fromLocal8Bit(qgetenv("ZELK_HOLD_UNTIL"));
  // An empty ZELK_HOLD_UNTIL ends the wait at once, since no file could release it.
  while (!until.isEmpty() && !QFileInfo::exists(until)) {
    // Called about every 10 ms, but the progress passes it on at most every kQuietMs.
    if (progress) progress->pulse();
    QThread::msleep(10);
  }
#endif
}

}  // namespace zelk
