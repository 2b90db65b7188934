/*
 * Carries out the installation inside a frameless dialog, on the GUI thread. The first show queues
 * Install(), which builds an Installer from the session and lets it report back through callbacks
 * for status text, progress, errors and the step between files. The step callback runs the event
 * loop, so painting, the animation and the cancel button keep working while installer.run() is
 * still on the stack. The outcome is left in session_.result; the dialog then ends Accepted or
 * Rejected, or stays open after a run that neither completed nor stopped for lack of room.
 */
#include "setup/ProgressWindow.h"

#include "platform/dialogs/Dialogs.h"
#include "setup/SetupChoices.h"

#include <QCloseEvent>
#include <cmath>
#include <QCoreApplication>
#include <QElapsedTimer>
#include <QKeyEvent>
#include <QLabel>
#include <QPainter>
#include <QProgressBar>
#include <QPushButton>
#include <QGuiApplication>
#include <QScreen>
#include <QTimer>
#include <QVBoxLayout>

namespace setup {

// Pages flying from a folder to a folder while files are written.
class CopyAnimation : public QWidget {
 public:
  explicit CopyAnimation(QWidget* parent) : QWidget(parent) {
    setObjectName(QStringLiteral("ams"));
    setFixedSize(272, 60);
    timer_.setInterval(60);
    QObject::connect(&timer_, &QTimer::timeout, this, [this] {
      // phase_ runs from 0 to 19 and wraps, so at 60 ms a tick one flight takes 1.2 seconds.
      phase_ = (phase_ + 1) % 20;
      update();
    });
  }
  void setActive(bool on) { on ? timer_.start() : timer_.stop(); }

 protected:
  void paintEvent(QPaintEvent*) override {
    QPainter p(this);
    p.setRenderHint(QPainter::Antialiasing);
    auto folder = [&p](int x) {
      p.setPen(QColor(160, 120, 20));
      p.setBrush(QColor(240, 200, 80));
      p.drawRect(x, 22, 44, 30);
      p.drawRect(x, 16, 18, 8);
    };
    folder(8);
    folder(width() - 52);
    const int span = width() - 104;
    // At the fixed width of 272 the span is 168: the page starts at x 52, the right edge of the
    // left folder, and reaches 220, the left edge of the other, at phase 19. Multiplying before
    // dividing matters, as phase_ / 19 alone would be 0 in integers until the last phase.
    const int x = 52 + span * phase_ / 19;
    // Half a sine wave lifts the page: y is 18 at both ends and 5 at phases 9 and 10, where 13.95
    // is cut to 13.
    const int y = 18 - int(14.0 * std::sin(3.14159 * phase_ / 19.0));
    p.setPen(QColor(90, 90, 90));
    p.setBrush(Qt::white);
    p.drawRect(x, y, 16, 20);
  }

 private:
  QTimer timer_;
  int phase_ = 0;
};

ProgressWindow::ProgressWindow(SetupSession& session, ui::Dialogs& dialogs, QWidget* parent)
    : QDialog(parent, Qt::FramelessWindowHint | Qt::Dialog), session_(session), dialogs_(dialogs) {
  setObjectName(QStringLiteral("Formsec"));
  setFixedSize(359, 205);
  setAutoFillBackground(true);
  QPalette pal = palette();
  pal.setColor(QPalette::Window, Qt::white);
  setPalette(pal);
  setStyleSheet(QStringLiteral("#Formsec { border: 1px solid #7f9db9; }"));
  auto* layout = new QVBoxLayout(this);
  layout->setContentsMargins(16, 14, 16, 14);
  animation_ = new CopyAnimation(this);
  layout->addWidget(animation_, 0, Qt::AlignHCenter);
  statusLine_ = new QLabel(this);
  statusLine_->setObjectName(QStringLiteral("lbls"));
  layout->addWidget(statusLine_);
  progressBar_ = new QProgressBar(this);
  progressBar_->setObjectName(QStringLiteral("pgbs"));
  progressBar_->setRange(0, 100);
  progressBar_->setTextVisible(false);
  layout->addWidget(progressBar_);
  cancelButton_ = new QPushButton(QStringLiteral("取消"), this);
  cancelButton_->setObjectName(QStringLiteral("btncel"));
  layout->addWidget(cancelButton_, 0, Qt::AlignRight);
  connect(cancelButton_, &QPushButton::clicked, this, [this] { cancelInstallation(); });
}

void ProgressWindow::showEvent(QShowEvent* event) {
  // Centred on the desktop.
  if (QScreen* screen = QGuiApplication::primaryScreen())
    move(screen->availableGeometry().center() - QPoint(width() / 2, height() / 2));
  QDialog::showEvent(event);
  // A window can be shown more than once; started_ lets the first show alone begin an
  // installation.
  if (started_) return;
  started_ = true;
  // Queued with no delay, so showEvent() returns before the long run begins and done() is not
  // called from inside it.
  QTimer::singleShot(0, this, [this] { Install(); });
}

void ProgressWindow::closeEvent(QCloseEvent* event) {
  // Only the installation's end or "取消" close this window.
  if (running_) event->ignore();
  else QDialog::closeEvent(event);
}

void ProgressWindow::keyPressEvent(QKeyEvent* event) {
  // Escape is kept from QDialog, which would reject the dialog at once. During a run it asks as
  // the cancel button does; otherwise it has no effect.
  if (event->key() == Qt::Key_Escape) {
    if (running_) cancelInstallation();
    return;
  }
  QDialog::keyPressEvent(event);
}

// Called by the installer between its steps. The body runs before the test, so even a pauseMs of 0
// handles events once. With the default of 50, passes repeat until 50 ms are over or the user has
// confirmed cancelling, and false then tells the installer so.
bool ProgressWindow::step() {
  QElapsedTimer pause;
  pause.start();
  do {
    QCoreApplication::processEvents(QEventLoop::AllEvents, 10);
  } while (pause.elapsed() < session_.pauseMs && !cancelRequested_);
  return !cancelRequested_;
}

void ProgressWindow::Install() {
  try {
    Installer installer(session_.ini, session_.manifest, session_.payloadFolder, session_.installDir,
                        session_.folders);
    installer.setDesktopShortcut(session_.desktopShortcut);
    installer.onStatus = [this](const QString& text) {
      statusLine_->setText(text);
      statusLine_->setVisible(!text.isEmpty());
    };
    // QProgressBar ignores a value outside its range, so a value above 100 is cut to 100 instead
    // of leaving the bar where it was.
    installer.onProgress = [this](int v) { progressBar_->setValue(std::min(v, 100)); };
    installer.onError = [this](const QString& text) {
      dialogs_.message(ui::MsgKind::Error, windowTitle(), text, ui::MsgButtons::Ok);
    };
    installer.onStep = [this] { return step(); };
    // Raised before run(), which comes back into the event loop through step(): from here on
    // closing is ignored and cancelling asks first.
    running_ = true;
    animation_->setActive(true);
    session_.result = installer.run();
  } catch (...) {
    // The installer gives its failures back in its result; whatever else it
    // throws must not leave the window's event handler, and still counts as
    // a failed run that the finish page reports.
    session_.result.failures.append({session_.installDir, QStringLiteral("安装程序内部错误")});
  }
  // Reached after a normal return and after a caught exception alike, so the window does not stay
  // locked against closing.
  running_ = false;
  animation_->setActive(false);
  const InstallResult& r = session_.result;
  // Both outcomes end the dialog at once. Clearing installStarted tells the wizard that there is
  // no finish page to show.
  if (r.cancelled || r.programBusy) {
    session_.installStarted = false;
    done(QDialog::Rejected);
    return;
  }
  if (!r.completed && !r.noRoom) {
    // The folder could not be made: the window stays until cancelled.
    cancelButton_->setText(QStringLiteral("取消"));
    return;
  }
  finished_ = true;
  // With running_ already false, a click would reject the dialog, so the button is disabled for
  // the second in which the final state stays visible.
  cancelButton_->setEnabled(false);
  QTimer::singleShot(1000, this, [this] {
    emit installationEnded();
    done(QDialog::Accepted);
  });
}

// During a run a confirmed cancel just sets cancelRequested_. The installer learns of it from the
// next return of step(), and Install() then closes the window according to the result.
void ProgressWindow::cancelInstallation() {
  if (!running_) {
    // After a stopped installation only closing is left.
    session_.installStarted = false;
    done(QDialog::Rejected);
    return;
  }
  if (dialogs_.message(ui::MsgKind::Question, QStringLiteral("退出安装"), kCancelQuestion,
                       ui::MsgButtons::OkCancel) == ui::MsgResult::Ok)
    cancelRequested_ = true;
}

}  // namespace setup
