#pragma once
// The dish library window's print commands: the toolbar's print menu
// ("打印当前菜肴", "打印预览", the hidden "打印营养菜单", "打印设置") and its
// label button "制作营养标牌". Each report is made for its print or preview
// and dropped after it; the label and menu windows work on the library the
// window has open and mark it changed when they change a dish's mark.
#include "reports/DishReports.h"

#include <QObject>

#include <functional>

class DataModule;
class QAction;
class QDialog;
class QMenu;
class QToolButton;

namespace zelk {
class DishLibraryFiles;
}

class DishPrintCommands : public QObject {
 public:
  DishPrintCommands(DataModule& dm, zelk::DishLibraryFiles& files, QDialog* window);
  ~DishPrintCommands() override;

  QMenu* printMenu() const { return menu_; }

  void N_PrintCYClick() { printCurrentDish(false); }  // "打印当前菜肴"
  void N_PreviewCYClick() { printCurrentDish(true); }  // "打印预览"
  void N_PrintMenuClick() { showMenuSetup(); }         // "打印营养菜单"
  void N_PrintSetupClick() { setUpPrinter(); }         // "打印设置"
  void ToolButton_BQClick() { showLabelWindow(); }     // "制作营养标牌"

  // How the one-dish report goes out, and how an opened window is run (for
  // tests; modal exec when empty).
  reports::ReportOutput output;
  std::function<int(QDialog&)> runWindow;

 private:
  void printCurrentDish(bool preview);
  // The menu set-up window, not modal.
  void showMenuSetup();
  // The print dialog; without a printer the library window closes.
  void setUpPrinter();
  // The label window, modal.
  void showLabelWindow();

  DataModule& dm_;
  zelk::DishLibraryFiles& files_;
  QDialog* window_;
  QMenu* menu_ = nullptr;
};
