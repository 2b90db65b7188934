// Program block of ZelkorSetup: the same single-instance guard as ZELK, then
// the title and the installer's windows: the backdrop (the main window) and
// the wizard on top of it.
#include "daywindow/QtTranslations.h"
#include "platform/dialogs/Dialogs.h"
#include "platform/dialogs/WidgetDialogs.h"
#include "platform/instance/InstanceTestHook.h"
#include "platform/instance/InstanceWindow.h"
#include "platform/instance/RunOnce.h"
#include "platform/text/Gbk.h"
#include "setup/Backdrop.h"
#include "setup/Payload.h"
#include "setup/RunningProgram.h"
#include "setup/SetupChoices.h"
#include "setup/SetupSession.h"
#include "setup/SetupWizard.h"
#include "setup/TestAnswers.h"

#include <QApplication>
#include <QFile>
#include <QScreen>
#include <QSocketNotifier>
#include <QTemporaryDir>
#include <QTimer>

#include <memory>

#include <csignal>
#include <sys/socket.h>
#include <unistd.h>

namespace {

// How long a running ZELK gets to close (its save questions included)
// before the user is offered to end it.
constexpr int kCloseWaitMs = 20000;

// A termination request (logout, kill) ends the installer the normal way,
// so that its scratch folder is removed.
int g_signalPipe[2] = {-1, -1};

void onSignal(int) {
  const char c = 1;
  [[maybe_unused]] const ssize_t n = ::write(g_signalPipe[1], &c, 1);
}

void quitOnTermination() {
  if (::socketpair(AF_UNIX, SOCK_STREAM | SOCK_CLOEXEC, 0, g_signalPipe) != 0) return;
  auto* notifier = new QSocketNotifier(g_signalPipe[0], QSocketNotifier::Read, qApp);
  QObject::connect(notifier, &QSocketNotifier::activated, qApp, [] {
    char c;
    [[maybe_unused]] const ssize_t n = ::read(g_signalPipe[0], &c, 1);
    QApplication::exit(1);
  });
  struct sigaction sa {};
  sa.sa_handler = onSignal;
  sigemptyset(&sa.sa_mask);
  sa.sa_flags = SA_RESTART;
  for (int sig : {SIGTERM, SIGINT, SIGHUP}) ::sigaction(sig, &sa, nullptr);
}

bool preparePayload(const QTemporaryDir& scratch, setup::SetupSession& session, QString* error) {
  const QString archive = scratch.filePath(setup::kPayloadArchive);
  QFile resource(setup::kPayloadResource);
  if (!resource.exists()) {
    *error = QStringLiteral("安装程序缺少安装文件");
    return false;
  }
  // The scratch copy holds the archive and, unpacked, the installation.
  QString room = setup::ScratchRoomMessage(scratch.path(), resource.size());
  if (room.isEmpty() && !QFile::copy(setup::kPayloadResource, archive))
    room = setup::ScratchRoomMessage(scratch.path(), resource.size(), true);
  if (room.isEmpty()) room = setup::ScratchRoomMessage(scratch.path(), setup::PayloadUnpackedSize(archive));
  if (!room.isEmpty()) {
    *error = room;
    return false;
  }
  session.payloadFolder = scratch.filePath(QStringLiteral("payload"));
  auto manifest = setup::ExtractPayload(archive, session.payloadFolder, error);
  QFile::remove(archive);
  if (!manifest) return false;
  session.manifest = *manifest;
  for (const setup::ManifestEntry& e : session.manifest) {
    const QString file = setup::PayloadFile(session.payloadFolder, e);
    if (e.path == setup::kSetupIniFile) session.ini = setup::SetupIni::read(file);
    if (e.path == setup::kAgreementFile) {
      QFile f(file);
      if (f.open(QIODevice::ReadOnly)) session.agreementText = gbk::decode(f.readAll());
    }
  }
  return true;
}

}  // namespace

int main(int argc, char** argv) {
  // The run's guard; the wizard gives it up when it starts the installed ZELK.
  runonce::InstanceGuard guard;
  guard.open();
  int rc = 0;
  {
    QApplication app(argc, argv);
    // The run's dialogs, handed to everything that asks or tells the user.
    const std::unique_ptr<ui::Dialogs> dialogs = setup::WithTestAnswers(ui::makeWidgetDialogs());
    // A running ZELK is asked to close first; otherwise (or when the user
    // keeps it) the guard brings the running program to the front.
    const bool mayRun =
        setup::CloseMainProgram(*dialogs, setup::kMainRunningQuestion, kCloseWaitMs);
    if (mayRun && !guard.alreadyRunning()) {
      // The title of the application; the windows' own titles stay as they
      // are (no display name is added to them).
      QApplication::setApplicationName(QStringLiteral("zelkorSetup"));
      zelk::InstallQtChineseTranslations(app);
      // The scratch folder is private to this run and goes with it.
      QTemporaryDir scratch;
      setup::SetupSession session;
      QString error;
      if (!scratch.isValid() || !preparePayload(scratch, session, &error)) {
        dialogs->message(ui::MsgKind::Error, QStringLiteral("zelkorSetup"),
                         error.isEmpty() ? QStringLiteral("无法创建临时文件夹") : error,
                         ui::MsgButtons::Ok);
        rc = 1;
      } else {
        session.installDir = setup::DefaultInstallDir(session.ini);
        auto formain = std::make_unique<setup::Backdrop>(session.ini.caption);
        auto wizard = std::make_unique<setup::SetupWizard>(session, guard, *dialogs, formain.get());
        wizard->setWindowFlag(Qt::Dialog);
        dialogs->setParentWindow(wizard.get());
        // After the windows, so it goes before them.
        runonce::InstanceWindow instanceWindow(guard);
        instanceWindow.setWindow(formain.get());
        // Borderless over the whole screen, also where no window manager
        // would maximise it.
        if (QScreen* screen = QGuiApplication::primaryScreen()) formain->setGeometry(screen->geometry());
        formain->showMaximized();
        QObject::connect(wizard.get(), &QDialog::finished, formain.get(), [&formain] { formain->close(); });
        QTimer::singleShot(0, wizard.get(), [&wizard] { wizard->show(); });
        // Termination is handled before a test hears "ready" and may send it.
        quitOnTermination();
        runonce::InstallInstanceTestHook(instanceWindow, formain.get());
        rc = QApplication::exec();
      }
    } else if (!mayRun) {
      guard.alreadyRunning();  // the kept program comes to the front
    }
    // While the application object still exists, so the socket closes cleanly.
    guard.close();
  }
  return rc;
}
