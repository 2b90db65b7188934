// The uninstaller, installed beside ZELK as Uninstall: asks, then removes
// what the installation's manifest installed and its records. The user's
// data files stay unless the user asks for them to go too.
//   Uninstall [--yes] [--remove-data]   (answers given on the command line)
#include "platform/dialogs/Dialogs.h"
#include "platform/dialogs/WidgetDialogs.h"
#include "setup/Payload.h"
#include "setup/RunningProgram.h"
#include "setup/TestAnswers.h"
#include "setup/SetupIni.h"
#include "setup/Uninstaller.h"

#include <QApplication>
#include <QDir>

namespace {

// How long a running ZELK gets to close (its save questions included).
constexpr int kCloseWaitMs = 20000;

// A message under the uninstaller's title with an OK button; a Yes/No
// question under it, true on Yes.
void tell(ui::Dialogs& dialogs, ui::MsgKind kind, const QString& text) {
  dialogs.message(kind, QStringLiteral("卸载"), text, ui::MsgButtons::Ok);
}
bool confirm(ui::Dialogs& dialogs, const QString& text) {
  return dialogs.message(ui::MsgKind::Question, QStringLiteral("卸载"), text,
                         ui::MsgButtons::YesNo) == ui::MsgResult::Yes;
}

int uninstall() {
  QApplication::setApplicationName(QStringLiteral("Uninstall"));
  // The run's dialogs, handed to everything that asks or tells the user.
  const std::unique_ptr<ui::Dialogs> owned = setup::WithTestAnswers(ui::makeWidgetDialogs());
  ui::Dialogs& dialogs = *owned;
  const QStringList args = QApplication::arguments();
  const QString dir = QApplication::applicationDirPath() + QLatin1Char('/');
  if (!setup::IsInstallFolder(dir)) {
    tell(dialogs, ui::MsgKind::Error,
         QStringLiteral("在 ") + dir + QStringLiteral(" 中找不到安装记录 Setup.log，无法卸载。"));
    return 1;
  }
  const setup::SetupIni ini = setup::SetupIni::read(dir + setup::kSetupIniFile);
  const bool yes = args.contains(QStringLiteral("--yes"));
  if (!yes && !confirm(dialogs, QStringLiteral("确定要从您的电脑中卸载 ") + ini.caption +
                                    QStringLiteral(" 吗？")))
    return 0;
  // The files of a running ZELK are not pulled from under it: it is asked to
  // close first, the way the user closes it.
  if (!setup::CloseMainProgram(dialogs, setup::kMainRunningUninstallQuestion, kCloseWaitMs, dir))
    return 1;
  bool removeData = args.contains(QStringLiteral("--remove-data"));
  if (!yes && !removeData) {
    const QString question =
        QStringLiteral(
            "要同时删除您的数据文件吗？\r\r（菜肴库、用户食物、快捷列表、保存的食谱）\r\r"
            "    按 [Yes] 删除；按 [No] 保留在 ") +
        dir;
    removeData = confirm(dialogs, question);
  }
  const setup::UninstallResult r = setup::Uninstall(dir, removeData);
  if (!yes) {
    if (r.ok())
      tell(dialogs, ui::MsgKind::Information,
           ini.caption + QStringLiteral(" 已经从您的电脑中卸载。"));
    else
      tell(dialogs, ui::MsgKind::Error,
           QStringLiteral("以下文件未能删除：\r") + r.failures.join(QLatin1Char('\r')));
  }
  return r.ok() ? 0 : 1;
}

}  // namespace

int main(int argc, char** argv) {
  // A running ZELK is reached through the single-instance channel, which
  // asks the holder and needs no guard here: the uninstaller never holds it.
  QApplication app(argc, argv);
  return uninstall();
}
