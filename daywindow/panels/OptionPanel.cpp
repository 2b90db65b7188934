/*
 * Runs one open-and-close cycle of the panel inside exec(), which blocks in a local event loop
 * while a single animation object serves both directions. The buttons lead to finish(), which
 * stores the result and starts the slide back; the end of that slide quits the loop and lets
 * exec() return. The closing_ flag tells the two slides apart, and a non-null loop_ means that the
 * panel is running.
 */
#include "daywindow/panels/OptionPanel.h"

#include <QApplication>
#include <QDialog>
#include <QEventLoop>
#include <QHBoxLayout>
#include <QKeyEvent>
#include <QLabel>
#include <QPropertyAnimation>
#include <QPushButton>
#include <QVBoxLayout>

OptionPanel::OptionPanel(QWidget* host, const QString& objectName, const QString& caption, const Motion& motion)
    : QFrame(host), host_(host), motion_(motion) {
  setObjectName(objectName);
  setFrameShape(QFrame::Box);
  setLineWidth(1);
  setAutoFillBackground(true);
  hide();
  // The controls keep their open size and are revealed as the panel grows.
  content_ = new QWidget(this);
  content_->setObjectName(QStringLiteral("PanelContent"));
  auto* column = new QVBoxLayout(content_);
  column->setContentsMargins(6, 4, 6, 6);
  column->setSpacing(4);
  auto* title = new QLabel(caption, content_);
  title->setObjectName(QStringLiteral("Caption"));
  title->setStyleSheet(QStringLiteral("QLabel { background: #2f6db5; color: white; padding: 2px; font-weight: bold; }"));
  column->addWidget(title);
  // Layouts added here move their widgets under content_, whatever parent a subclass gave them, so
  // they are clipped with it during the slide.
  body_ = new QVBoxLayout;
  body_->setSpacing(3);
  column->addLayout(body_, 1);
  auto* buttons = new QHBoxLayout;
  buttons->addStretch(1);
  ok_ = new QPushButton(QStringLiteral("确定"), content_);
  ok_->setObjectName(QStringLiteral("Button_OK"));
  cancel_ = new QPushButton(QStringLiteral("放弃"), content_);
  cancel_->setObjectName(QStringLiteral("Button_Cancel"));
  buttons->addWidget(ok_);
  buttons->addWidget(cancel_);
  column->addLayout(buttons);
  // The apply step runs while the panel is still open and its controls can be read. Clicks during
  // the closing slide are ignored, so apply cannot run a second time.
  connect(ok_, &QPushButton::clicked, this, [this] {
    if (closing_ || !loop_) return;
    if (apply) apply();
    finish(QDialog::Accepted);
  });
  connect(cancel_, &QPushButton::clicked, this, [this] {
    if (closing_ || !loop_) return;
    finish(QDialog::Rejected);
  });
  animation_ = new QPropertyAnimation(this, "geometry", this);
  animation_->setEasingCurve(QEasingCurve::Linear);
}

OptionPanel::~OptionPanel() {
  qApp->removeEventFilter(this);
  if (loop_) loop_->quit();
}

// Counts the steps needed to leave the start height of 5. With step 8 and openHeight 141 the
// height must pass 141, which takes 18 steps and ends at 149. With openHeight 130 and
// reachIsEnough it takes 16 and ends at 133.
int OptionPanel::steps() const {
  const int step = std::max(1, motion_.step);
  int n = 0;
  for (int h = kStartHeight; motion_.reachIsEnough ? h < motion_.openHeight : h <= motion_.openHeight; h += step) ++n;
  return n;
}

QRect OptionPanel::closedGeometry() const {
  return QRect(motion_.left, host_->height() - 37, kWidth, kStartHeight);
}

// The top rises by as much as the height grows, so the bottom edge stays where it was.
QRect OptionPanel::openGeometry() const {
  const int grown = steps() * motion_.step;
  const QRect c = closedGeometry();
  return QRect(c.left(), c.top() - grown, kWidth, kStartHeight + grown);
}

int OptionPanel::exec() {
  // A nested call is refused, since loop_ and the animation serve one run at a time.
  if (loop_) return QDialog::Rejected;
  changed_ = false;
  fullyOpen_ = false;
  closing_ = false;
  result_ = QDialog::Rejected;
  content_->setGeometry(0, 0, kWidth, openGeometry().height());
  setGeometry(closedGeometry());
  show();
  raise();
  qApp->installEventFilter(this);
  animation_->stop();
  animation_->setDuration(steps() * motion_.intervalMs);
  animation_->setStartValue(closedGeometry());
  animation_->setEndValue(openGeometry());
  // Reached at the end of either slide. The connection belongs to this run and is dropped below,
  // otherwise the next exec() would handle each end twice.
  const auto done = connect(animation_, &QPropertyAnimation::finished, this, [this] {
    if (closing_) {
      if (loop_) loop_->quit();
      return;
    }
    fullyOpen_ = true;
    emit opened();
  });
  animation_->start();
  setFocus();
  QEventLoop loop;
  loop_ = &loop;
  loop.exec(QEventLoop::DialogExec);
  loop_ = nullptr;
  disconnect(done);
  qApp->removeEventFilter(this);
  hide();
  return result_;
}

// Starts from the present geometry, so closing during the opening slide does not jump. Stopping an
// unfinished animation emits no finished signal, so the loop ends only after the slide back.
void OptionPanel::finish(int result) {
  result_ = result;
  closing_ = true;
  fullyOpen_ = false;
  animation_->stop();
  animation_->setStartValue(geometry());
  animation_->setEndValue(closedGeometry());
  animation_->setDuration(steps() * motion_.intervalMs);
  animation_->start();
}

void OptionPanel::keyPressEvent(QKeyEvent* event) {
  switch (event->key()) {
    case Qt::Key_Return:
    case Qt::Key_Enter:
      // Going through click() gives the keys the same guards and apply step as the mouse.
      ok_->click();
      return;
    case Qt::Key_Escape:
      cancel_->click();
      return;
    default:
      QFrame::keyPressEvent(event);
  }
}

bool OptionPanel::eventFilter(QObject* watched, QEvent* event) {
  // Modal within the main window: input meant for its other widgets is
  // dropped; other windows (a message box of the apply step) keep theirs.
  switch (event->type()) {
    case QEvent::MouseButtonPress:
    case QEvent::MouseButtonRelease:
    case QEvent::MouseButtonDblClick:
    case QEvent::Wheel:
    case QEvent::KeyPress:
    case QEvent::KeyRelease:
    case QEvent::Shortcut:
    case QEvent::ShortcutOverride:
    case QEvent::ContextMenu: {
      auto* w = qobject_cast<QWidget*>(watched);
      // Objects that are not widgets pass too; only widgets of the host's window are held back.
      if (!w || w->window() != host_->window()) break;
      if (w == this || isAncestorOf(w)) break;
      return true;
    }
    case QEvent::Close:
      // The main window cannot close while exec() is still waiting on the stack.
      if (watched == host_->window()) {
        event->ignore();
        return true;
      }
      break;
    default:
      break;
  }
  return QFrame::eventFilter(watched, event);
}
