/*
 * Builds the print menu and the signature item and opens the windows behind them. Print and
 * preview share one options window, made at first use, which calls back into printReport here when
 * a report is to be printed. That callback and the printer set-up meet in printer_: the set-up
 * keeps its printer there, and a print takes over its name.
 */
#include "daywindow/PrintCommands.h"

#include "core/datamodule/DataModule.h"
#include "daywindow/MainToolbar.h"
#include "platform/dialogs/Dialogs.h"
#include "platform/report/Report.h"
#include "reports/PrintOptionsWindow.h"
#include "reports/SignatureWindow.h"

#include <QMenu>
#include <QMessageBox>
#include <QPrintDialog>
#include <QPrinter>
#include <QPrinterInfo>
#include <QToolButton>

PrintCommands::PrintCommands(DataModule& dm, ui::Dialogs& dialogs,
                             const zelk::MainWindowView& views, QWidget* window,
                             MainToolbar* toolbar, QMenu* settingsMenu)
    : dm_(dm), dialogs_(dialogs), views_(views), window_(window) {
  printMenu_ = new QMenu(window_);
  printMenu_->setObjectName(QStringLiteral("PopupMenu_PrintMenu"));
  toolbar->button(QStringLiteral("PopupMenu_Print"))->setMenu(printMenu_);
  QAction* print = printMenu_->addAction(QStringLiteral("打印"));
  print->setObjectName(QStringLiteral("N_Pring1"));
  QAction* preview = printMenu_->addAction(QStringLiteral("打印预览"));
  preview->setObjectName(QStringLiteral("N_Pring2"));
  printMenu_->addSeparator();
  QAction* setup = printMenu_->addAction(QStringLiteral("打印设置"));
  setup->setObjectName(QStringLiteral("N26"));
  connect(print, &QAction::triggered, this, [this] { N_Pring1Click(); });
  connect(preview, &QAction::triggered, this, [this] { N_Pring2Click(); });
  connect(setup, &QAction::triggered, this, [this] { openPrintSetup(); });
  if (settingsMenu) {
    // With the settings items, above the work modes, which stay the
    // menu's last item.
    QAction* before = nullptr;
    // The first separator marks the place; in a menu without one, before stays null and
    // insertAction appends the item.
    for (QAction* a : settingsMenu->actions())
      if (a->isSeparator()) {
        before = a;
        break;
      }
    auto* signature = new QAction(QStringLiteral("软件签名"), settingsMenu);
    signature->setObjectName(QStringLiteral("N_QM"));
    settingsMenu->insertAction(before, signature);
    connect(signature, &QAction::triggered, this, [this] { editSignature(); });
  }
}

// Defined here because the header only declares PrintOptionsWindow and QPrinter, and unique_ptr
// needs the complete types to delete them.
PrintCommands::~PrintCommands() = default;

reports::PrintOptionsWindow& PrintCommands::printOptions() {
  if (!printOptions_) {
    printOptions_ = std::make_unique<reports::PrintOptionsWindow>(
        dm_.day, dm_.context(), views_, dm_.prompter(), dialogs_, window_);
    // A print goes to the printer the set-up chose, unless the print dialog
    // chooses another.
    printOptions_->printReport = [this](report::Report& r, QWidget* parent, QString* error) {
      // A new printer for each print, so what the print dialog chooses does not change the
      // set-up's printer. Only the name is carried over, not paper or other settings.
      QPrinter printer(QPrinter::HighResolution);
      if (printer_) printer.setPrinterName(printer_->printerName());
      r.setUpPrinter(printer);
      QPrintDialog dialog(&printer, parent);
      // Cancelling counts as success: true with the error text untouched, so no failure is
      // reported.
      if (dialog.exec() != QDialog::Accepted) return true;
      return r.print(printer, error);
    };
  }
  return *printOptions_;
}

// The print options show the failures of their preparation themselves.
void PrintCommands::N_Pring1Click() { printOptions().openFor(zelk::printing::PrintKind::Print); }

void PrintCommands::N_Pring2Click() { printOptions().openFor(zelk::printing::PrintKind::Preview); }

void PrintCommands::openPrintSetup() {
  // Checked before a QPrinter is made or a dialog opened; the user gets a warning and printer_
  // stays as it was.
  if (QPrinterInfo::availablePrinterNames().isEmpty()) {
    dm_.prompter().message(zelk::PromptKind::Warning, QStringLiteral("打印机错误"),
                           QStringLiteral("没有发现默认打印机，请添加打印机后再使用本功能。"),
                           zelk::PromptButtons::Ok);
    return;
  }
  // Kept between calls, so the dialog opens again on the printer chosen last time.
  if (!printer_) printer_ = std::make_unique<QPrinter>(QPrinter::HighResolution);
  QPrintDialog dialog(printer_.get(), window_);
  dialog.setWindowTitle(QStringLiteral("打印设置"));
  if (runWindow)
    runWindow(dialog);
  else
    dialog.exec();
}

// The signature lives in Options.ini: no table is reached.
void PrintCommands::editSignature() {
  reports::SignatureWindow signature(dm_.context(), dm_.prompter(), window_);
  if (runWindow)
    runWindow(signature);
  else
    signature.exec();
}
