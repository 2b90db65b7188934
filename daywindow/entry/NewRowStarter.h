#pragma once
#include <QEvent>
#include <QKeyEvent>
#include <QMouseEvent>
#include <QObject>
#include <QTableView>

#include <functional>
#include <utility>

// The ways into a grid that shows no row yet (a meal not started): a
// click or double click on it, Insert, or a typed character give a row to
// type into; the grid then opens its editor with the typed key itself. It
// goes with its owner, whose functions it calls. With `onRowsToo` a double
// click on a row starts a new one as well.
class NewRowStarter : public QObject {
 public:
  NewRowStarter(QTableView* grid, QObject* owner, std::function<bool(bool anyView)> start,
                bool onRowsToo = false)
      : QObject(owner), grid_(grid), start_(std::move(start)), onRowsToo_(onRowsToo) {
    grid->installEventFilter(this);
    grid->viewport()->installEventFilter(this);
  }

 protected:
  bool eventFilter(QObject* object, QEvent* event) override {
    const QEvent::Type type = event->type();
    if (object == grid_ && type == QEvent::KeyPress) {
      auto* key = static_cast<QKeyEvent*>(event);
      // Insert starts a row on any view; a character only where there is
      // no row to type it into.
      if (key->key() == Qt::Key_Insert) {
        start_(true);
        return true;
      }
      const QString text = key->text();
      if (!text.isEmpty() && text.front().isPrint() && !grid_->currentIndex().isValid()) start_(false);
    } else if ((type == QEvent::MouseButtonPress || type == QEvent::MouseButtonDblClick) &&
               object == grid_->viewport()) {
      // The type first: while the grid is being deleted its viewport sends
      // other events here, and the grid may no longer be asked for anything.
      const auto* mouse = static_cast<QMouseEvent*>(event);
      if (type == QEvent::MouseButtonDblClick && onRowsToo_) {
        start_(true);
        return true;
      }
      if (!grid_->indexAt(mouse->position().toPoint()).isValid() && start_(type == QEvent::MouseButtonDblClick))
        return true;
    }
    return QObject::eventFilter(object, event);
  }

 private:
  QTableView* grid_;
  std::function<bool(bool anyView)> start_;
  bool onRowsToo_;
};
