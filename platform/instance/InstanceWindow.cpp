#include "platform/instance/InstanceWindow.h"

#include "platform/instance/RunOnce.h"

#include <QApplication>
#include <QTimer>
#include <QWidget>

namespace runonce {
namespace {

void clearMinimized(QWidget* w) {
  if (w->isMinimized()) w->setWindowState(w->windowState() & ~Qt::WindowMinimized);
}

}  // namespace

InstanceWindow::InstanceWindow(InstanceGuard& guard) : guard_(guard) {}

InstanceWindow::~InstanceWindow() {
  if (installed_) guard_.setRequests({});
}

// The running program's answer to a later start: its window comes back
// (keeping a maximised state) and an open modal dialog goes on top of it.
QWidget* InstanceWindow::restoreWindows() const {
  QWidget* raised = nullptr;
  if (QWidget* w = window_.data()) {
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

// Installed on the first setter, not at construction: a holder that has not
// said what its window is yet raises nothing, not even an open modal dialog.
void InstanceWindow::install() {
  if (installed_) return;
  installed_ = true;
  guard_.setRequests({
      [this] {
        QWidget* raised = restoreWindows();
        if (restored_) {
          try {
            restored_(raised);
          } catch (...) {
            // A reporting hook must not take the holder down.
          }
        }
      },
      [this] {
        if (QWidget* w = window_.data()) QTimer::singleShot(0, w, [w] { w->close(); });
      },
      [this] { return busy_ && busy_(); },
  });
}

void InstanceWindow::setWindow(QWidget* window) {
  window_ = window;
  install();
}

void InstanceWindow::setRestoredHandler(std::function<void(QWidget*)> handler) {
  restored_ = std::move(handler);
  install();
}

void InstanceWindow::setBusyCheck(std::function<bool()> savingBeforeEnd) {
  busy_ = std::move(savingBeforeEnd);
  install();
}

}  // namespace runonce
