#pragma once
// The file menu's item "数据导入[Pelvora]数据库" (N_PelvDb) of the day record
// window: made hidden, as the window has always carried it; when shown and
// chosen it opens the transfer window modally and frees it after it closes.
class DataModule;
class QMenu;
class QWidget;

void InstallCateringTransferMenu(DataModule& dm, QMenu* fileMenu, QWidget* window);
// N_PelvDbClick.
void OpenCateringTransferWindow(DataModule& dm, QWidget* window);
