#pragma once
// The day record window's print menu (PopupMenu_Print: print, preview,
// printer setup) and the settings menu's signature item: they open the
// print options window, the printer set-up and the signature editor.
#include <QObject>

#include <functional>
#include <memory>

class DataModule;
class MainToolbar;
class QDialog;
class QMenu;
class QPrinter;
class QWidget;

namespace reports {
class PrintOptionsWindow;
}
namespace ui {
class Dialogs;
}

namespace zelk {
class MainWindowView;
}

class PrintCommands : public QObject {
 public:
  // The print options window tells through the data module's prompter and
  // is the parent of `dialogs` (the ones that prompter shows) while shown.
  PrintCommands(DataModule& dm, ui::Dialogs& dialogs, const zelk::MainWindowView& views,
                QWidget* window, MainToolbar* toolbar, QMenu* settingsMenu);
  ~PrintCommands() override;

  // The drop-down of the toolbar's "打印" button: N_Pring1, N_Pring2, N26.
  QMenu* printMenu() const { return printMenu_; }
  // Form_Print, made when first asked for and kept for the run.
  reports::PrintOptionsWindow& printOptions();

  void N_Pring1Click();  // "打印"
  void N_Pring2Click();  // "打印预览"
  void N26Click() { openPrintSetup(); }
  void openPrintSetup();  // "打印设置"
  void N_QMClick() { editSignature(); }
  void editSignature();  // "软件签名"

  // Runs an opened window to its end (modally when empty).
  std::function<int(QDialog&)> runWindow;

 private:
  DataModule& dm_;
  ui::Dialogs& dialogs_;
  const zelk::MainWindowView& views_;
  QWidget* window_;
  QMenu* printMenu_;
  std::unique_ptr<reports::PrintOptionsWindow> printOptions_;
  std::unique_ptr<QPrinter> printer_;  // the printer the set-up chose
};
