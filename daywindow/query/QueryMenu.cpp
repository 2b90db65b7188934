/*
 * Hangs a popup menu on a toolbar button and turns a chosen item into a query window. The
 * constructor fills the menu and its submenu from static tables and wires the items that carry a
 * tag to openQuery, which keeps the tag and runs a new window with it.
 */
#include "daywindow/query/QueryMenu.h"

#include "daywindow/MainToolbar.h"
#include "libraries/query/QueryWindow.h"

#include <QAction>
#include <QMenu>
#include <QToolButton>

QueryMenu::QueryMenu(zelk::AppContext& ctx, DataModule& dm, QWidget* window, MainToolbar* toolbar)
    : ctx_(ctx), dm_(dm), window_(window) {
  menu_ = new QMenu(window_);
  menu_->setObjectName(QStringLiteral("PopupMenu_cxMenu"));
  toolbar->button(QStringLiteral("PopupMenu_cx"))->setMenu(menu_);
  struct Item {
    const char* name;
    const char* caption;
    int tag;
    bool visible;
  };
  auto add = [this](QMenu* menu, const Item& item) {
    QAction* a = menu->addAction(QString::fromUtf8(item.caption));
    a->setObjectName(QString::fromLatin1(item.name));
    a->setVisible(item.visible);
    const int tag = item.tag;
    // A negative tag, as CX6 has, leaves the item without an action.
    if (tag >= 0) connect(a, &QAction::triggered, this, [this, tag] { openQuery(tag); });
    return a;
  };
  static const Item items[] = {{"CX1", "食物查询", 0, true},
                               {"CX2", "营养素查询", 1, true},
                               {"CX3", "营养素参考摄入量", 2, true},
                               {"CX4", "相似食物查询", 3, false}};
  for (const Item& item : items) add(menu_, item);
  QMenu* guides = menu_->addMenu(QStringLiteral("膳食指南"));
  guides->setObjectName(QStringLiteral("CX5"));
  guides->menuAction()->setObjectName(QStringLiteral("CX5Action"));
  static const Item guideItems[] = {{"N31", "中国居民膳食指南", 4, true},
                                    {"N32", "膳食平衡宝塔", 5, true},
                                    {"N40", "宝塔说明", 6, false},
                                    {"N33", "特定人群膳食指南", 7, true}};
  for (const Item& item : guideItems) add(guides, item);
  add(menu_, {"CX6", "营养知识", -1, false});
  connect(menu_, &QMenu::aboutToShow, this, &QueryMenu::PopupMenu_cxPopup);
}

void QueryMenu::PopupMenu_cxPopup() {
  // CX4 is created hidden and stays visible from the first opening of the menu on.
  if (QAction* similar = menu_->findChild<QAction*>(QStringLiteral("CX4")))
    similar->setVisible(true);
}

void QueryMenu::openQuery(int tag) {
  tag_ = tag;
  // The window lives on the stack, so run must be done with it when it returns and must not keep
  // the reference.
  query::QueryWindow form(ctx_, dm_, tag_, window_);
  if (run)
    run(form);
  else
    form.exec();
}
