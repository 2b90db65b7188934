#include "tests/support/RealDialogs.h"

#include "platform/dialogs/WidgetDialogs.h"

#include <QAbstractButton>
#include <QApplication>
#include <QDialog>
#include <QDir>
#include <QElapsedTimer>
#include <QFileDialog>
#include <QLineEdit>
#include <QMessageBox>
#include <QPointer>
#include <QPushButton>
#include <QTest>
#include <QTimer>

#include <gtest/gtest.h>

#include <vector>

namespace testsupport {
namespace {

// How long an answered dialog may stay open before the test is failed and
// the dialog closed, so a wrong answer never hangs the test.
constexpr int kCloseWithinMs = 10000;
constexpr int kTickMs = 5;

bool isFileDialog(QWidget* w) { return qobject_cast<QFileDialog*>(w) != nullptr; }
bool isMessageBox(QWidget* w) { return qobject_cast<QMessageBox*>(w) != nullptr; }
bool isQuestion(QWidget* w) {
  return qobject_cast<QDialog*>(w) && !isFileDialog(w) && !isMessageBox(w);
}

bool hasAncestor(QWidget* w, QWidget* ancestor) {
  for (QWidget* p = w ? w->parentWidget() : nullptr; p; p = p->parentWidget())
    if (p == ancestor) return true;
  return false;
}

void press(QAbstractButton* b) { QTest::mouseClick(b, Qt::LeftButton, {}, b->rect().center()); }

// Watches for the modal dialog one call of the program shows and answers
// it once it is on screen. Answerers nest with the dialogs: only the newest
// acts, so a dialog opened from within another's loop is answered by its own.
class Answerer {
 public:
  Answerer(std::function<bool(QWidget*)> isTarget, std::function<void(QWidget*)> act,
           QString what)
      : isTarget_(std::move(isTarget)), act_(std::move(act)), what_(std::move(what)),
        before_(QApplication::activeModalWidget()) {
    stack().push_back(this);
    timer_.setInterval(kTickMs);
    QObject::connect(&timer_, &QTimer::timeout, [this] { tick(); });
    timer_.start();
  }
  ~Answerer() {
    timer_.stop();
    stack().pop_back();
    if (!acted_) ADD_FAILURE() << "the dialog " << what_.toStdString() << " was never seen";
  }

 private:
  static std::vector<Answerer*>& stack() {
    static std::vector<Answerer*> s;
    return s;
  }

  void tick() {
    if (stack().back() != this) return;
    QWidget* modal = QApplication::activeModalWidget();
    if (!acted_) {
      if (modal && modal != before_ && modal->isVisible() && isTarget_(modal)) {
        acted_ = true;
        target_ = modal;
        clock_.start();
        later(modal, act_);
      }
      return;
    }
    if (!target_) return;
    // A box of the dialog's own, such as the file dialog's "replace it?".
    if (modal && modal != target_ && modal->isVisible() && hasAncestor(modal, target_)) {
      if (modal != answeredBox_) {
        answeredBox_ = modal;
        later(modal, [](QWidget* w) {
          auto* box = qobject_cast<QMessageBox*>(w);
          if (!box) return;
          if (QAbstractButton* yes = box->button(QMessageBox::Yes))
            press(yes);
          else
            QTest::keyClick(box, Qt::Key_Return);
        });
      }
      return;
    }
    if (target_->isVisible() && clock_.elapsed() > kCloseWithinMs) {
      ADD_FAILURE() << "the dialog " << what_.toStdString() << " stayed open after its answer";
      if (auto* d = qobject_cast<QDialog*>(target_.data())) d->reject();
    }
  }

  // The answer is given from the event loop, not from the timer: a dialog
  // that the answer opens runs its own loop, and this timer must keep
  // ticking in it.
  void later(QWidget* w, std::function<void(QWidget*)> act) {
    QPointer<QWidget> guard(w);
    QMetaObject::invokeMethod(
        &timer_, [guard, act = std::move(act)] { if (guard) act(guard); }, Qt::QueuedConnection);
  }

  std::function<bool(QWidget*)> isTarget_;
  std::function<void(QWidget*)> act_;
  QString what_;
  QPointer<QWidget> before_;
  QPointer<QWidget> target_;
  QPointer<QWidget> answeredBox_;
  bool acted_ = false;
  QElapsedTimer clock_;
  QTimer timer_;
};

// The window that was active when a dialog came up gets the focus back when
// the dialog is gone, as a window manager gives it back; the offscreen
// platform alone leaves no window active.
class ActiveWindowBack {
 public:
  ActiveWindowBack() : active_(QApplication::activeWindow()) {}
  ~ActiveWindowBack() {
    if (active_ && active_->isVisible() && !QApplication::activeWindow())
      QApplication::setActiveWindow(active_);
  }

 private:
  QPointer<QWidget> active_;
};

QMessageBox::ButtonRole roleOf(ui::MsgResult r) {
  switch (r) {
    case ui::MsgResult::Ok: return QMessageBox::AcceptRole;
    case ui::MsgResult::Yes: return QMessageBox::YesRole;
    case ui::MsgResult::No: return QMessageBox::NoRole;
    case ui::MsgResult::Cancel: return QMessageBox::RejectRole;
  }
  return QMessageBox::InvalidRole;
}

}  // namespace

// ZELK_TEST_DIALOGS=scripted answers every dialog from the queue alone, to
// tell a fault of the real dialogs' path from one of the code under test.
RealDialogs::RealDialogs() : live_(qgetenv("ZELK_TEST_DIALOGS") != "scripted") {}
RealDialogs::~RealDialogs() = default;

ui::Dialogs& RealDialogs::widgets() {
  if (!widgets_) widgets_ = ui::makeWidgetDialogs();
  widgets_->setParentWindow(parentWindow());
  return *widgets_;
}

ui::MsgResult RealDialogs::message(ui::MsgKind kind, const QString& title, const QString& text,
                                   ui::MsgButtons buttons) {
  if (!live_) return ScriptedDialogs::message(kind, title, text, buttons);
  ui::DialogCall call{QStringLiteral("message"), title, text, {}, false, buttons};
  const QString what = QStringLiteral("“%1”").arg(text);
  if (buttons == ui::MsgButtons::Ok || buttons == ui::MsgButtons::Yes) {
    record(std::move(call));
    ActiveWindowBack back;
    Answerer answerer(isMessageBox, [](QWidget* box) { QTest::keyClick(box, Qt::Key_Return); },
                      what);
    return widgets().message(kind, title, text, buttons);
  }
  const QVariant v = next(std::move(call));
  ActiveWindowBack back;
  Answerer answerer(
      isMessageBox,
      [v](QWidget* w) {
        auto* box = static_cast<QMessageBox*>(w);
        if (v.isValid()) {
          const QMessageBox::ButtonRole role = roleOf(ui::MsgResult(v.toInt()));
          for (QAbstractButton* b : box->buttons())
            if (box->buttonRole(b) == role) return press(b);
        }
        QTest::keyClick(box, Qt::Key_Escape);
      },
      what);
  return widgets().message(kind, title, text, buttons);
}

int RealDialogs::question(const QString& title, const QStringList& lines,
                          const QStringList& buttons, int defaultButton) {
  if (!live_) return ScriptedDialogs::question(title, lines, buttons, defaultButton);
  const QVariant v = next({QStringLiteral("question"), title, lines.join(QLatin1Char('\n')),
                           buttons, false});
  const int index = v.isValid() ? v.toInt() : -1;
  const QString caption = index >= 0 && index < buttons.size() ? buttons[index] : QString();
  ActiveWindowBack back;
  Answerer answerer(
      isQuestion,
      [caption](QWidget* dlg) {
        if (!caption.isEmpty())
          for (QPushButton* b : dlg->findChildren<QPushButton*>())
            if (b->isVisible() && b->text() == caption) return press(b);
        QTest::keyClick(dlg, Qt::Key_Escape);
      },
      QStringLiteral("“%1”").arg(title));
  return widgets().question(title, lines, buttons, defaultButton);
}

QString RealDialogs::fileAnswer(const QString& kind, const QString& title, const QString& filter) {
  return next({kind, title, filter, {}, false}).toString();
}

QString RealDialogs::runFileDialog(const QString& answer, const std::function<QString()>& show) {
  ActiveWindowBack back;
  Answerer answerer(
      isFileDialog,
      [answer](QWidget* dlg) {
        auto* name = dlg->findChild<QLineEdit*>(QStringLiteral("fileNameEdit"));
        if (answer.isEmpty() || !name) return QTest::keyClick(dlg, Qt::Key_Escape);
        name->setFocus();
        name->setText(QDir::toNativeSeparators(answer));
        QTest::keyClick(name, Qt::Key_Return);
      },
      QStringLiteral("file dialog"));
  const QString chosen = show();
  if (!answer.isEmpty() && QDir::cleanPath(chosen) != QDir::cleanPath(answer))
    ADD_FAILURE() << "the file dialog gave " << chosen.toStdString() << " for "
                  << answer.toStdString();
  return chosen;
}

QString RealDialogs::openFile(const QString& title, const QString& folder, const QString& filter) {
  if (!live_) return ScriptedDialogs::openFile(title, folder, filter);
  const QString answer = fileAnswer(QStringLiteral("open"), title, filter);
  return runFileDialog(answer, [&] { return widgets().openFile(title, folder, filter); });
}

QString RealDialogs::saveFile(const QString& title, const QString& folder, const QString& filter,
                              const QString& defaultName) {
  if (!live_) return ScriptedDialogs::saveFile(title, folder, filter, defaultName);
  const QString answer = fileAnswer(QStringLiteral("save"), title, filter);
  return runFileDialog(answer,
                       [&] { return widgets().saveFile(title, folder, filter, defaultName); });
}

QString RealDialogs::chooseFolder(const QString& title, const QString& folder) {
  if (!live_) return ScriptedDialogs::chooseFolder(title, folder);
  const QString answer = fileAnswer(QStringLiteral("folder"), title, QString());
  return runFileDialog(answer, [&] { return widgets().chooseFolder(title, folder); });
}

}  // namespace testsupport
