#pragma once
// A small setting panel that slides up out of the main window's status bar:
// a child overlay of the main window (a top-level window cannot place
// itself on every platform), animated with QPropertyAnimation, modal
// through a local event loop that keeps input from the rest of the main
// window. "确定" runs the apply step and closes, "放弃" closes; Enter acts
// as "确定", Esc as "放弃".
#include <QFrame>
#include <functional>

class QEventLoop;
class QPropertyAnimation;
class QPushButton;
class QVBoxLayout;

class OptionPanel : public QFrame {
  Q_OBJECT

 public:
  // How the panel moves: each step of intervalMs raises the top and grows
  // the height by step, until the height passes openHeight (reaches it,
  // when reaching is enough).
  struct Motion {
    int left = 10;
    int intervalMs = 10;
    int step = 8;
    int openHeight = 141;
    bool reachIsEnough = false;
  };
  static constexpr int kWidth = 250;
  static constexpr int kStartHeight = 5;

  OptionPanel(QWidget* host, const QString& objectName, const QString& caption, const Motion& motion);
  ~OptionPanel() override;

  // Opens the panel and waits until it has closed again; gives
  // QDialog::Accepted after "确定", else QDialog::Rejected.
  int exec();
  // The apply step of "确定".
  std::function<void()> apply;

  QPushButton* okButton() const { return ok_; }
  QPushButton* cancelButton() const { return cancel_; }
  QPropertyAnimation* animation() const { return animation_; }
  // Set by a click on the panel's choices (cleared when it opens).
  bool changed() const { return changed_; }
  bool fullyOpen() const { return fullyOpen_; }
  QRect openGeometry() const;
  QRect closedGeometry() const;

 signals:
  void opened();

 protected:
  // The panel's own controls go here, under the caption.
  QVBoxLayout* body() const { return body_; }
  void markChanged() { changed_ = true; }
  void keyPressEvent(QKeyEvent* event) override;
  bool eventFilter(QObject* watched, QEvent* event) override;

 private:
  void finish(int result);
  int steps() const;

  QWidget* host_;
  Motion motion_;
  QWidget* content_ = nullptr;
  QVBoxLayout* body_ = nullptr;
  QPushButton* ok_ = nullptr;
  QPushButton* cancel_ = nullptr;
  QPropertyAnimation* animation_ = nullptr;
  QEventLoop* loop_ = nullptr;
  bool changed_ = false;
  bool fullyOpen_ = false;
  bool closing_ = false;
  int result_ = 0;
};
