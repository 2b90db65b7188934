#include "platform/instance/InstanceWindow.h"

#include "platform/instance/RunOnce.h"

#include <QApplication>
#include <QPointer>
#include <QTimer>
#include <QWidget>

namespace runonce {
namespace {

struct WindowSide {
  QPointer<QWidget> window;
  std::function<void(QWidget*)> restored;
  std::function<bool()> busy;
  bool installed = false;
};

WindowSide& side() {
  static WindowSide s;
  return s;
}

void clearMinimized(QWidget* w) {
  if (w->isMinimized()) w->setWindowState(w->windowState() & ~Qt::WindowMinimized);
}

// The running program's answer to a later start: its window comes back
// (keeping a maximised state) and an open modal dialog goes on top of it.
QWidget* restoreWindows() {
  QWidget* raised = nullptr;
  if (QWidget* w = side().window.data()) {
    clearMinimized(w);
    w->raise();
    w->activateWindow();
    raised = w;
  }
  QWidget* modal = QApplication::activeModalWidget();
  if (modal && modal != raised && modal->isVisible() && modal->isEnabled()) {
    clearMinimized(modal);
    modal->raise();
    modal->activateWindow();
    raised = modal;
  }
  return raised;
}

void install() {
  WindowSide& s = side();
  if (s.installed) return;
  s.installed = true;
  SetInstanceRequests({
      [] {
        QWidget* raised = restoreWindows();
        if (side().restored) {
          try {
            side().restored(raised);
          } catch (...) {
            // A reporting hook must not take the holder down.
          }
        }
      },
      [] {
        if (QWidget* w = side().window.data()) QTimer::singleShot(0, w, [w] { w->close(); });
      },
      [] { return side().busy && side().busy(); },
  });
}

}  // namespace

void SetInstanceWindow(QWidget* window) {
  side().window = window;
  install();
}

void SetInstanceRestoredHandler(std::function<void(QWidget*)> handler) {
  side().restored = std::move(handler);
  install();
}

void SetInstanceBusyCheck(std::function<bool()> savingBeforeEnd) {
  side().busy = std::move(savingBeforeEnd);
  install();
}

}  // namespace runonce
