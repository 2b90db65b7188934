// Program block of ZelkorSetup: the same single-instance guard as ZELK, then
// the title and the installer's windows.
#include "platform/instance/InstanceTestHook.h"
#include "platform/instance/RunOnce.h"

#include <QApplication>
#include <QMainWindow>

#include <memory>

int main(int argc, char** argv) {
  runonce::OpenInstanceMapping();
  int rc = 0;
  {
    QApplication app(argc, argv);
    if (!runonce::AlreadyRunning()) {
      QApplication::setApplicationName(QStringLiteral("zelkorSetup"));
      QApplication::setApplicationDisplayName(QStringLiteral("zelkorSetup"));
      // The backdrop is the main window; the wizard joins it with the installer.
      auto formain = std::make_unique<QMainWindow>();
      formain->setObjectName(QStringLiteral("Formain"));
      runonce::SetInstanceWindow(formain.get());
      formain->show();
      runonce::InstallInstanceTestHook(formain.get());
      rc = QApplication::exec();
    }
    // While the application object still exists, so the socket closes cleanly.
    runonce::CloseInstanceMapping();
  }
  return rc;
}
