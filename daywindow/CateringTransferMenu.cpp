/*
 * Adds a hidden item to the file menu whose trigger opens the transfer window on the data module's
 * catering data and its day's dish and food tables.
 */
#include "daywindow/CateringTransferMenu.h"

#include "core/datamodule/DataModule.h"
#include "reports/CateringTransferWindow.h"

#include <QAction>
#include <QMenu>

void InstallCateringTransferMenu(DataModule& dm, QMenu* fileMenu, QWidget* window) {
  if (!fileMenu) return;
  auto* item = new QAction(QStringLiteral("数据导入[Pelvora]数据库"), fileMenu);
  item->setObjectName(QStringLiteral("N_PelvDb"));
  item->setVisible(false);
  // Below the workbook items, above 退出.
  fileMenu->insertAction(fileMenu->findChild<QAction*>(QStringLiteral("N28")), item);
  // dm is captured by reference and has to outlive window, whose destruction ends the connection.
  QObject::connect(item, &QAction::triggered, window,
                   [&dm, window] { OpenCateringTransferWindow(dm, window); });
}

void OpenCateringTransferWindow(DataModule& dm, QWidget* window) {
  CateringTransferWindow transfer(dm.context(), dm.prompter(), dm.catering, dm.day.dishes,
                                  dm.day.foods, window);
  transfer.exec();
}
