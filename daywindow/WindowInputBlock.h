#pragma once
// While a long operation runs, the window takes no clicks or keys: its
// tables belong to the operation. The windows the operation itself opens
// (questions, file dialogs, messages) take them as usual.
#include <QApplication>
#include <QEvent>
#include <QObject>
#include <QWidget>

class WindowInputBlock : public QObject {
 public:
  explicit WindowInputBlock(QWidget* window) : window_(window) {
    if (qApp) qApp->installEventFilter(this);
  }
  ~WindowInputBlock() override {
    if (qApp) qApp->removeEventFilter(this);
  }

 protected:
  bool eventFilter(QObject* receiver, QEvent* event) override {
    switch (event->type()) {
      case QEvent::MouseButtonPress:
      case QEvent::MouseButtonRelease:
      case QEvent::MouseButtonDblClick:
      case QEvent::KeyPress:
      case QEvent::KeyRelease:
      case QEvent::ShortcutOverride:
      case QEvent::Wheel:
      case QEvent::ContextMenu: {
        auto* widget = qobject_cast<QWidget*>(receiver);
        return widget && widget->window() == window_;
      }
      default:
        return false;
    }
  }

 private:
  QWidget* window_;
};
