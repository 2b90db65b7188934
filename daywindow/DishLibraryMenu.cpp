/*
 * Hangs one item on a toolbar button's menu, creating the menu only if the button has none and
 * doing nothing without the button; the handler keeps references to ctx and dm, so both must
 * outlive window.
 */
#include "daywindow/DishLibraryMenu.h"

#include "daywindow/MainToolbar.h"
#include "daywindow/entry/DishLibraryPickers.h"

#include <QMenu>
#include <QToolButton>

void InstallDishLibraryMenu(zelk::AppContext& ctx, DataModule& dm, MainToolbar* toolbar,
                            QWidget* window) {
  QToolButton* button = toolbar->button(QStringLiteral("PopupMenu_CYK"));
  if (!button) return;
  if (!button->menu()) {
    auto* menu = new QMenu(window);
    menu->setObjectName(QStringLiteral("PopupMenu_CYKMenu"));
    button->setMenu(menu);
  }
  QAction* item = button->menu()->addAction(QStringLiteral("成品菜肴库"));
  item->setObjectName(QStringLiteral("N_CYBase"));
  QObject::connect(item, &QAction::triggered, window, [&ctx, &dm, window] {
    DishLibraryWithPickers library(ctx, dm, window);
    library.exec();
  });
}
