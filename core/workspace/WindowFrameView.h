#pragma once
// The day record window's frame as the logic drives it: size, place, the
// update timer and the close. The defaults keep a 1024 x 768 screen and do
// nothing.
#include <QRect>
#include <QSize>

namespace zelk {

class WindowFrameView {
 public:
  virtual ~WindowFrameView() = default;

  virtual QSize screenSize() const { return {1024, 768}; }
  virtual void setWindowSize(int width, int height) { (void)width; (void)height; }
  virtual QRect windowGeometry() const { return {}; }
  virtual void setWindowGeometry(const QRect& geometry) { (void)geometry; }
  virtual void centerOnDesktop() {}
  // The one-shot timer that starts the update check.
  virtual void setUpdateTimer(bool on) { (void)on; }
  // Closes the window (the close sequence runs).
  virtual void closeWindow() {}
};

}  // namespace zelk
