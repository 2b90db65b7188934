#pragma once
// A running ZELK of this user, found through the single-instance guard: it
// is asked to close the way the user closes it (so its save questions run),
// waited for, and only then, when the user agrees, ended.
#include <QString>
#include <functional>
#include <optional>

namespace ui {
class Dialogs;
}

namespace setup {

// The process id of the ZELK holding the guard, when it is this user's
// process running the program file ZELK.
// With a folder: only when it runs that folder's program file.
std::optional<qint64> RunningMainProgram(const QString& folder = QString());

// True when the process belongs to this user and runs a program file of the
// given name.
bool IsOwnProcessOf(qint64 pid, const QString& programFile);

bool ProcessAlive(qint64 pid);

// Asks the guard's holder to close; then waits up to timeoutMs for the
// process to end, calling pump between looks. True when it ended.
bool AskToCloseAndWait(qint64 pid, int timeoutMs, const std::function<void()>& pump);

// Ends the process (terminate, then kill), but only while it is still this
// user's ZELK. True when it is gone.
bool EndMainProgram(qint64 pid, const std::function<void()>& pump);

// Questions of a running ZELK: before an update, before removing it.
inline const QString kMainRunningQuestion =
    QStringLiteral("Zelkor正在运行中，只有结束其\r运行后，才能进行软件更新。\r\r要结束正在运行的Zelkor吗?");
inline const QString kMainRunningUninstallQuestion =
    QStringLiteral("Zelkor正在运行中，只有结束其\r运行后，才能卸载软件。\r\r要结束正在运行的Zelkor吗?");
inline const QString kNotEndedQuestion = QStringLiteral(
    "Zelkor没有结束运行（它可能正在等待您回答是否保存数据）。\r\r要强制结束Zelkor吗？未保存的数据将会丢失。");

// A running ZELK (of the folder, when given) is asked, after the question
// and the user's Yes, to close through the single-instance channel, the way
// the user closes it; when it has not ended within waitMs the user may have
// it ended. True when no ZELK runs any more; false when the user keeps it.
// The questions are asked through `dialogs`.
bool CloseMainProgram(ui::Dialogs& dialogs, const QString& question, int waitMs,
                      const QString& folder = QString());

}  // namespace setup
