/*
 * Attaches a print menu and a label button to an existing dialog and runs the reports and windows
 * behind them. The constructor finds the toolbar button by its object name and stops if there is
 * none, which leaves menu_ null and adds no label button. Menu entries call the public click
 * methods, which pass on to the private ones. The data module and the library files are held by
 * reference and must outlive this object, which the dialog owns as its QObject parent.
 */
#include "libraries/dishes/DishPrintCommands.h"

#include "core/datamodule/DataModule.h"
#include "core/dishes/DishLibraryFiles.h"
#include "core/printing/DishReportFacts.h"
#include "core/printing/ReportFacts.h"
#include "core/routines/Attempt.h"
#include "reports/DishLabelWindow.h"
#include "reports/DishMenuSetupWindow.h"

#include <QBoxLayout>
#include <QDialog>
#include <QMenu>
#include <QPrintDialog>
#include <QPrinter>
#include <QPrinterInfo>
#include <QToolButton>

namespace {

// The box layout that holds the widget, searched from the top layout down.
QBoxLayout* layoutHolding(QLayout* layout, QWidget* w, int* index) {
  // An item that is a widget or a spacer has no layout, so the recursion ends here for it.
  if (!layout) return nullptr;
  if (auto* box = qobject_cast<QBoxLayout*>(layout)) {
    // indexOf() sees direct items only, which is why nested layouts are searched below.
    const int at = box->indexOf(w);
    if (at >= 0) {
      *index = at;
      return box;
    }
  }
  for (int i = 0; i < layout->count(); ++i)
    if (QBoxLayout* found = layoutHolding(layout->itemAt(i)->layout(), w, index)) return found;
  return nullptr;
}

}  // namespace

DishPrintCommands::DishPrintCommands(DataModule& dm, zelk::DishLibraryFiles& files, QDialog* window)
    : QObject(window), dm_(dm), files_(files), window_(window) {
  auto* button = window_->findChild<QToolButton*>(QStringLiteral("ToolButton_Print"));
  if (!button) return;
  menu_ = new QMenu(window_);
  menu_->setObjectName(QStringLiteral("PopupMenu_Print"));
  // The member pointer is captured by value, so each action keeps its own handler after the
  // constructor ends. The action is returned so that an entry can be hidden.
  auto item = [this](const char* name, const QString& caption, void (DishPrintCommands::*run)()) {
    QAction* a = menu_->addAction(caption);
    a->setObjectName(QString::fromLatin1(name));
    connect(a, &QAction::triggered, this, [this, run] { (this->*run)(); });
    return a;
  };
  item("N_PrintCY", QStringLiteral("打印当前菜肴"), &DishPrintCommands::N_PrintCYClick);
  item("N_PreviewCY", QStringLiteral("打印预览"), &DishPrintCommands::N_PreviewCYClick);
  // Kept out of sight, as the library has always had it.
  item("N_PrintMenu", QStringLiteral("打印营养菜单"), &DishPrintCommands::N_PrintMenuClick)
      ->setVisible(false);
  menu_->addSeparator();
  item("N_PrintSetup", QStringLiteral("打印设置"), &DishPrintCommands::N_PrintSetupClick);
  button->setMenu(menu_);
  button->setPopupMode(QToolButton::InstantPopup);
  button->setEnabled(true);

  auto* labels = new QToolButton(window_);
  labels->setObjectName(QStringLiteral("ToolButton_BQ"));
  labels->setText(QStringLiteral("制作营养标牌"));
  labels->setToolTip(QStringLiteral("制作食品营养标牌"));
  labels->setAutoRaise(true);
  connect(labels, &QToolButton::clicked, this, [this] { ToolButton_BQClick(); });
  // Set only when a box is found: with the print button at index 3, the label button goes in at 4.
  int at = -1;
  if (QBoxLayout* box = layoutHolding(window_->layout(), button, &at))
    box->insertWidget(at + 1, labels);
}

DishPrintCommands::~DishPrintCommands() = default;

void DishPrintCommands::printCurrentDish(bool preview) {
  db::Table& s = dm_.dishLibrary.ingredients;
  // Without ingredient rows there is nothing to report, and the command ends without a message.
  if (!s.isOpen() || s.isEmpty()) return;
  const zelk::Result<std::optional<zelk::printing::OneDishFacts>> dish =
      zelk::attempt([&] { return zelk::printing::ReadCurrentDish(dm_.dishLibrary); });
  // Two things stop the report: a failed read, which the prompter shows, and a good read that
  // yields no dish.
  if (!dm_.prompter().show(dish.outcome()) || !dish.value()) return;
  std::unique_ptr<reports::DishReportDocument> doc =
      reports::MakeOneDishReport(*dish.value(), zelk::printing::ReportSignature(dm_.context()));
  // doc owns the report and is destroyed on return, so send() has to be finished with it by then.
  dm_.prompter().show(output.send(doc->report, preview, window_));
}

void DishPrintCommands::showMenuSetup() {
  // Made on the heap because show() returns at once; the window deletes itself when closed.
  auto* menu = new reports::DishMenuSetupWindow(
      dm_, [this] { files_.state = zelk::DishLibraryState::Changed; }, window_);
  menu->setAttribute(Qt::WA_DeleteOnClose);
  if (runWindow)
    runWindow(*menu);
  else
    menu->show();
}

void DishPrintCommands::setUpPrinter() {
  if (QPrinterInfo::availablePrinterNames().isEmpty()) {
    dm_.prompter().message(zelk::PromptKind::Warning, QString(),
                           QStringLiteral("本电脑未安装打印机。"), zelk::PromptButtons::Yes);
    window_->close();
    return;
  }
  // Declared before the dialog, which keeps a pointer to it, so that it is destroyed after the
  // dialog.
  QPrinter printer(QPrinter::HighResolution);
  QPrintDialog dialog(&printer, window_);
  dialog.setWindowTitle(QStringLiteral("打印设置"));
  if (runWindow)
    runWindow(dialog);
  else
    dialog.exec();
}

void DishPrintCommands::showLabelWindow() {
  // On the stack, unlike the menu set-up window: exec() returns only once the window has closed.
  reports::DishLabelWindow labels(
      dm_.dishLibrary, [this] { files_.state = zelk::DishLibraryState::Changed; }, window_);
  if (runWindow)
    runWindow(labels);
  else
    labels.exec();
}
