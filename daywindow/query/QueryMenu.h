#pragma once
// The day record window's query menu PopupMenu_cx: its items open the
// nutrition query window (Form_YYCX) modally on the page of their tag,
// which the menu keeps as PopupMenu_cx.Tag.
#include <QObject>

#include <functional>

class DataModule;
class MainToolbar;
class QMenu;
class QWidget;

namespace query {
class QueryWindow;
}
namespace zelk {
struct AppContext;
}

class QueryMenu : public QObject {
 public:
  // Runs the shown query window to its end (modally when empty).
  using Runner = std::function<int(query::QueryWindow&)>;

  QueryMenu(zelk::AppContext& ctx, DataModule& dm, QWidget* window, MainToolbar* toolbar);

  // CX1, CX2, CX3, CX4, the submenu CX5 with N31, N32, N40 (hidden), N33,
  // and the hidden CX6.
  QMenu* queryMenu() const { return menu_; }
  void PopupMenu_cxPopup();
  // Every query item: its tag becomes the menu's, and the window opens.
  void openQuery(int tag);
  int tag() const { return tag_; }
  Runner run;

 private:
  zelk::AppContext& ctx_;
  DataModule& dm_;
  QWidget* window_;
  QMenu* menu_ = nullptr;
  int tag_ = 0;  // PopupMenu_cx.Tag
};
