#pragma once
// The day record window's frame as the logic drives it: size, place, the
// update timer and the close. The defaults do nothing.
#include <QRect>
#include <QString>

namespace zelk {

struct WindowFit {
  QString warning;  // shown to the user when not empty
};

class WindowFrameView {
 public:
  virtual ~WindowFrameView() = default;

  // Sizes the window and its results area for the screen it is on.
  virtual WindowFit fitToScreen() { return {}; }
  virtual QRect windowGeometry() const { return {}; }
  virtual void setWindowGeometry(const QRect& geometry) { (void)geometry; }
  virtual void centerOnDesktop() {}
  // The one-shot timer that starts the update check.
  virtual void setUpdateTimer(bool on) { (void)on; }
  // Closes the window (the close sequence runs).
  virtual void closeWindow() {}
};

}  // namespace zelk
