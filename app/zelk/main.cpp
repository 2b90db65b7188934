// Program block of ZELK: the single-instance guard first, then the forms in
// the order the program relies on, the title, and the message loop.
//
// Two switches in the environment serve measurements: ZELK_EXIT_AFTER_SHOW=1
// prints "shown <ms>" (milliseconds since main began) once the main window
// is shown and closes it; ZELK_SCREENSHOT=<file.png> saves a picture of the
// shown window into that file and closes it.
#include "core/datamodule/DataModule.h"
#include "daywindow/QtTranslations.h"
#include "daywindow/DayWindow.h"
#include "platform/dialogs/Dialogs.h"
#include "platform/dialogs/WidgetDialogs.h"
#include "platform/instance/InstanceTestHook.h"
#include "platform/instance/InstanceWindow.h"
#include "platform/instance/RunOnce.h"
#include "platform/os/WinPath.h"
#include "prompting/DialogPrompter.h"

#include <QApplication>
#include <QElapsedTimer>
#include <QFont>
#include <QFontDatabase>
#include <QPixmap>
#include <QTimer>
#include <QWidget>

#include <cstdio>
#include <memory>

namespace {

// The run's context and the forms that live for the whole run. Declared in
// creation order, so they are destroyed in reverse and the data module goes
// last but for the context every form refers to.
struct ZelkForms {
  explicit ZelkForms(ui::Dialogs& dialogs) : dialogs(dialogs), prompter(dialogs) {}

  zelk::AppContext context;
  // The program's dialogs, and how core asks and tells the user through them.
  ui::Dialogs& dialogs;
  zelk::DialogPrompter prompter;
  std::unique_ptr<DataModule> dataModule1;
  std::unique_ptr<DayWindow> zelk30;
  std::unique_ptr<QWidget> formPrint;
  std::unique_ptr<QWidget> formPrintAA;
};

// The data module comes first because every window opens its tables; the
// main window second, as it becomes the main form; then the print options
// window and the intake report, which the main window only shows.
void createForms(ZelkForms& forms, const QStringList& arguments, runonce::InstanceGuard& guard) {
  // The run works in the program's own folder; it registers its day-file
  // type, which windows made by tests do not.
  forms.context.appDir = winpath::programDir();
  forms.context.registersDayFileType = true;
  forms.dataModule1 = std::make_unique<DataModule>(forms.context, forms.prompter);

  zelk::LifecycleHooks hooks;
  hooks.releaseInstanceGuard = [&guard] { guard.release(); };
  forms.zelk30 = std::make_unique<DayWindow>(forms.context, *forms.dataModule1, forms.dialogs,
                                             arguments, std::move(hooks));
  // The program asks for the settings of a day that has none; the guard
  // test driver and the measurement switches look at the bare main window,
  // which a modal settings window would cover and keep from closing.
#ifdef ZELK_TEST_HOOKS
  if (!qEnvironmentVariableIsSet("ZELK_GUARD_TEST") && !qEnvironmentVariableIsSet("ZELK_EXIT_AFTER_SHOW") &&
      !qEnvironmentVariableIsSet("ZELK_SCREENSHOT"))
#endif
    forms.zelk30->connectSettingsWindow();

  forms.formPrint = std::make_unique<QWidget>();
  forms.formPrint->setObjectName(QStringLiteral("Form_Print"));
  forms.formPrint->hide();

  forms.formPrintAA = std::make_unique<QWidget>();
  forms.formPrintAA->setObjectName(QStringLiteral("Form_PrintAA"));
  forms.formPrintAA->hide();
}

// The window's texts are Chinese. A UI font that has the Chinese characters
// itself draws them at once; the default Latin font sends each of them to
// the fallback fonts first. The first of these that is installed, at the
// default size, hinted by the font's own instructions as Windows hints its
// UI texts (the light hinting of the default runs the automatic hinter over
// every Chinese glyph it measures); none installed, the default font stays.
void useChineseUiFont() {
  const QStringList installed = QFontDatabase::families(QFontDatabase::SimplifiedChinese);
  for (const char* family : {"Noto Sans CJK SC", "Source Han Sans SC", "WenQuanYi Micro Hei",
                             "WenQuanYi Zen Hei", "Droid Sans Fallback"}) {
    const QString name = QString::fromLatin1(family);
    if (!installed.contains(name, Qt::CaseInsensitive)) continue;
    QFont font = QApplication::font();
    font.setFamily(name);
    font.setHintingPreference(QFont::PreferFullHinting);
    QApplication::setFont(font);
    return;
  }
}

// A start while the running program finishes a save before it ends: the
// user learns why no window comes, and starts again once it is done.
void tellHolderIsSaving(zelk::Prompter& prompter) {
  if (runonce::ReportSavingHolderForTest()) return;
  prompter.inform(QStringLiteral("  Zelkor正在保存数据，保存完毕后即退出，请稍后再启动。"));
}

void probeAfterShow([[maybe_unused]] DayWindow* window,
                    [[maybe_unused]] const QElapsedTimer& sinceStart) {
#ifdef ZELK_TEST_HOOKS
  if (qgetenv("ZELK_EXIT_AFTER_SHOW") == "1") {
    QTimer::singleShot(0, window, [window, sinceStart] {
      std::printf("shown %lld\n", static_cast<long long>(sinceStart.elapsed()));
      std::fflush(stdout);
      window->close();
    });
  }
  const QString shot = QString::fromLocal8Bit(qgetenv("ZELK_SCREENSHOT"));
  if (!shot.isEmpty()) {
    QTimer::singleShot(800, window, [window, shot] {
      window->grab().save(shot);
      window->close();
    });
  }
#endif
}

}  // namespace

int main(int argc, char** argv) {
  QElapsedTimer sinceStart;
  sinceStart.start();
  // The run's guard; the restart gives it up through the lifecycle's hook.
  runonce::InstanceGuard guard;
  guard.open();
  int rc = 0;
  {
    QApplication app(argc, argv);
    QApplication::setApplicationVersion(QStringLiteral(ZELK_VERSION));
    // File dialogs and standard buttons in Chinese.
    zelk::InstallQtChineseTranslations(app);
    useChineseUiFont();
    // The run's dialogs: every window shows its messages through them.
    const std::unique_ptr<ui::Dialogs> dialogs = ui::makeWidgetDialogs();
    const runonce::StartAnswer answer = guard.askToRun();
    if (answer == runonce::StartAnswer::HolderSaving) {
      zelk::DialogPrompter prompter(*dialogs);
      tellHolderIsSaving(prompter);
    }
    if (answer == runonce::StartAnswer::Run) {
      ZelkForms forms(*dialogs);
      createForms(forms, QApplication::arguments().mid(1), guard);
      // After the forms, so it goes before them: it asks the main window.
      runonce::InstanceWindow instanceWindow(guard);
      QApplication::setApplicationName(QStringLiteral("Zelkor"));
      QApplication::setApplicationDisplayName(QStringLiteral("Zelkor"));
      if (forms.zelk30->created()) {
        dialogs->setParentWindow(forms.zelk30.get());
        instanceWindow.setWindow(forms.zelk30.get());
        instanceWindow.setBusyCheck([w = forms.zelk30.get()] { return w->savingBeforeEnd(); });
        forms.zelk30->show();
        runonce::InstallInstanceTestHook(instanceWindow, forms.zelk30.get());
        probeAfterShow(forms.zelk30.get(), sinceStart);
        rc = QApplication::exec();
      }
    }
    // While the application object still exists, so the socket closes cleanly.
    guard.close();
  }
  return rc;
}
