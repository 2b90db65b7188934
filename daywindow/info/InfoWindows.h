#pragma once
// The four information windows of the help menu: About (Form_Readme),
// after-sales contacts (Form_SHwf), the catering service (Form_WXgzh) and
// the base-data versions (Form_DBFoodVer). None reads or writes data; the
// links open in the web browser through QDesktopServices. The contact
// details are placeholders of this build.
#include <QDialog>
#include <QUrl>
#include <functional>

class QStackedWidget;
class QTimer;

namespace info {

// Opens a link (QDesktopServices unless a test replaced it).
std::function<void(const QUrl&)>& linkOpener();

// A picture drawn for these windows: a green leaf over a soft panel with
// the product name; `variant` gives a second colouring.
QPixmap emblem(const QSize& size, int variant = 0);

class AboutWindow : public QDialog {
  Q_OBJECT
 public:
  // versionText: the running program's "a.b.c.d"; empty: the built one.
  explicit AboutWindow(const QString& versionText, QWidget* parent = nullptr);

 protected:
  void showEvent(QShowEvent* event) override;
  void keyPressEvent(QKeyEvent* event) override;
  void mouseDoubleClickEvent(QMouseEvent* event) override;
};

class AfterSalesWindow : public QDialog {
  Q_OBJECT
 public:
  explicit AfterSalesWindow(QWidget* parent = nullptr);
};

class CateringServiceWindow : public QDialog {
  Q_OBJECT
 public:
  explicit CateringServiceWindow(QWidget* parent = nullptr);
};

class DataVersionWindow : public QDialog {
  Q_OBJECT
 public:
  explicit DataVersionWindow(QWidget* parent = nullptr);
  QStackedWidget* pages() const { return pages_; }
  QTimer* timer() const { return timer_; }
  // Timer1: the two pictures take turns.
  void Timer1Timer() { switchPicture(); }
  void switchPicture();

 private:
  QStackedWidget* pages_ = nullptr;
  QTimer* timer_ = nullptr;
  bool flag_ = false;
};

}  // namespace info
