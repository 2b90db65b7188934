/*
 * Adds an item to the food library button's drop-down whose trigger opens the food editor over the
 * window.
 */
#include "daywindow/FoodLibraryMenu.h"

#include "daywindow/MainToolbar.h"
#include "libraries/FoodEditorWindow.h"

#include <QAction>
#include <QMenu>
#include <QToolButton>

QAction* AddFoodCompositionMenuItem(DataModule& dm, MainToolbar* toolbar, QWidget* window) {
  QToolButton* button = toolbar->button(QStringLiteral("PopupMenu_CYK"));
  QMenu* menu = button->menu();
  if (!menu) {
    // The window owns the menu, because QToolButton::setMenu() takes no ownership.
    menu = new QMenu(window);
    menu->setObjectName(QStringLiteral("PopupMenu_CYKMenu"));
    button->setMenu(menu);
  }
  QAction* item = menu->addAction(QStringLiteral("食物成分库"));
  item->setObjectName(QStringLiteral("N_SWBase"));
  QObject::connect(item, &QAction::triggered, window, [&dm, window] {
    // N_SWBaseClick
    OpenFoodEditor(dm, window);
  });
  return item;
}
