/*
 * Rebuilds a check list from the given dishes in their order, with signals blocked so that filling
 * is not taken for the user's ticking.
 */
#include "reports/DishCheckList.h"

#include <QListWidget>
#include <QSignalBlocker>

namespace reports {

void FillDishChecks(QListWidget* list, const std::vector<zelk::printing::ListedDish>& dishes) {
  const QSignalBlocker quiet(list);
  list->clear();
  for (const zelk::printing::ListedDish& d : dishes) {
    // Passing the list as parent appends the item and gives the list ownership.
    auto* item = new QListWidgetItem(d.name, list);
    item->setFlags(Qt::ItemIsEnabled | Qt::ItemIsSelectable | Qt::ItemIsUserCheckable);
    item->setCheckState(d.marked ? Qt::Checked : Qt::Unchecked);
  }
}

}  // namespace reports
