// Program block of ZELK: the single-instance guard first, then the forms in
// the order the program relies on, the title, and the message loop.
#include "platform/instance/InstanceTestHook.h"
#include "platform/instance/RunOnce.h"

#include <QApplication>
#include <QMainWindow>
#include <QObject>
#include <QWidget>

#include <memory>

namespace {

// The forms that live for the whole run. Declared in creation order, so they
// are destroyed in reverse and the data module goes last.
struct ZelkForms {
  std::unique_ptr<QObject> dataModule1;
  std::unique_ptr<QMainWindow> zelk30;
  std::unique_ptr<QWidget> formPrint;
  std::unique_ptr<QWidget> formPrintAA;
};

// The data module comes first because every window opens its tables; the
// main window second, as it becomes the main form; then the print options
// window and the intake report, which the main window only shows.
void createForms(ZelkForms& forms) {
  forms.dataModule1 = std::make_unique<QObject>();
  forms.dataModule1->setObjectName(QStringLiteral("DataModule1"));

  forms.zelk30 = std::make_unique<QMainWindow>();
  forms.zelk30->setObjectName(QStringLiteral("Zelk30"));

  forms.formPrint = std::make_unique<QWidget>();
  forms.formPrint->setObjectName(QStringLiteral("Form_Print"));
  forms.formPrint->hide();

  forms.formPrintAA = std::make_unique<QWidget>();
  forms.formPrintAA->setObjectName(QStringLiteral("Form_PrintAA"));
  forms.formPrintAA->hide();
}

}  // namespace

int main(int argc, char** argv) {
  runonce::OpenInstanceMapping();
  int rc = 0;
  {
    QApplication app(argc, argv);
    if (!runonce::AlreadyRunning()) {
      ZelkForms forms;
      createForms(forms);
      QApplication::setApplicationName(QStringLiteral("Zelkor"));
      QApplication::setApplicationDisplayName(QStringLiteral("Zelkor"));
      runonce::SetInstanceWindow(forms.zelk30.get());
      forms.zelk30->show();
      runonce::InstallInstanceTestHook(forms.zelk30.get());
      rc = QApplication::exec();
    }
    // While the application object still exists, so the socket closes cleanly.
    runonce::CloseInstanceMapping();
  }
  return rc;
}
