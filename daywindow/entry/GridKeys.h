#pragma once
#include <QEvent>
#include <QKeyEvent>
#include <QObject>

#include <functional>
#include <utility>

// Keys on the grid itself (and those its open editor leaves to it): Enter,
// and Down, which on the last row gives a new row (true: the key is used).
class GridKeys : public QObject {
 public:
  GridKeys(QObject* parent, std::function<void()> enter, std::function<bool()> down)
      : QObject(parent), enter_(std::move(enter)), down_(std::move(down)) {}

 protected:
  bool eventFilter(QObject* object, QEvent* event) override {
    if (event->type() == QEvent::KeyPress) {
      const int key = static_cast<QKeyEvent*>(event)->key();
      if (key == Qt::Key_Return || key == Qt::Key_Enter) enter_();
      if (key == Qt::Key_Down && down_()) return true;
    }
    return QObject::eventFilter(object, event);
  }

 private:
  std::function<void()> enter_;
  std::function<bool()> down_;
};
