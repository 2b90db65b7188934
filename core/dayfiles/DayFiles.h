#pragma once
// Day, meal and week files: one archive (Archive) holding the workspace
// tables and settings files of a day, of one meal of it, or of the whole
// week; opening them again (replacing the current day or appended to it),
// with the conversion of older layouts; the recent-file list, New, the save
// questions and the command-line open. Free of widgets: effects on the window
// go through MainWindowView, questions and file choices through the data
// module's prompter; the commands give their failures and notices back
// (Outcome, SaveResult) for the window to show.
//
// Saving never puts a good file at risk: the archive is written beside the
// target and renamed over it only when complete. Opening reads and checks
// the whole file in a staging folder of its own before anything of the
// workspace changes, so a refused or damaged file leaves it as it was.
#include "core/dayfiles/DayRows.h"
#include "core/dayfiles/WeekSummary.h"
#include "core/routines/Outcome.h"
#include "core/routines/WorkProgress.h"
#include "core/workspace/MainLifecycle.h"

#include <QString>
#include <QStringList>
#include <functional>

class DataModule;

namespace zelk {

struct AppContext;
class MainWindowView;
class Workspace;

inline const QString kOpenReplace = QStringLiteral("N_Open2");
inline const QString kOpenAppend = QStringLiteral("N_Open3");
inline const QString kKindDay = QStringLiteral("当日");
inline const QString kKindWeek = QStringLiteral("一周");

// ".Zlk" (".Ybq" in label mode), the dialog filter and the default folder
// (Fielpath when that folder exists, else AppDir + UserFile\).
QString DayFileExtension(bool labelMode);
QString DayFileFilter(bool labelMode);
QString DayFileFolder(const AppContext& ctx);
// A remembered entry of DayFilePaths that names a file (captions such as
// "3日汇总结果" or the base caption do not); with the mode's extension.
QString RememberedFile(bool labelMode, const QString& entry);
// AppDir + UserFile\Data_ + year month day + extension.
QString DefaultDayFileName(const AppContext& ctx, bool labelMode);
// The day-file type of the mode (when it is not ours yet) and the edition
// and program folder records. False when a record could not be written.
bool RegisterDayFileType(const AppContext& ctx);

// Restores a day or week file into an empty folder of the caller's after the
// checks that opening a file applies (its member list, the bounds, the
// restored sizes); true when it held a week. The file's message when it is
// refused.
Result<bool> RestoreCheckedDayFile(AppContext& ctx, const QString& path, const QString& folder);
// Reads the day tables <name>_M.Dat and <name>_S.Dat of a restored file
// (old layouts converted, values checked); the failure says which table
// cannot be read.
Outcome ReadRestoredDay(const QString& folder, const QString& name, DayRows& rows, bool week,
                        WorkProgress* progress = nullptr);
// The same for a pair on its way into the workspace: a pair its pages show
// whole and as the read keeps it is not read (RestoredDay).
Outcome ReadRestoredDay(const QString& folder, const QString& name, RestoredDay& day, bool week,
                        WorkProgress* progress = nullptr);

class DayFiles {
 public:
  DayFiles(AppContext& ctx, DataModule& dm, Workspace& ws, MainWindowView& view);
  DayFiles(const DayFiles&) = delete;
  DayFiles& operator=(const DayFiles&) = delete;

  // Connects SaveDay / SaveWeek to the lifecycle, and the file type
  // registration when the context's registersDayFileType. The saves' messages
  // travel in their SaveResult; the window that installs these shows them,
  // and connects the command-line open (OpenCommandLineFile) itself.
  void installHooks(LifecycleHooks& hooks);

  // ---- saving --------------------------------------------------------------
  SaveResult SaveDay(int n, bool atClose);
  SaveResult SaveWeek();
  // kind: "当日" or a meal name. Ok when the archive was written.
  Outcome WriteDayFile(const QString& file, const QString& kind, bool atClose, int n);
  // kind "一周" packs Working\, anything else the day in Temp_\.
  Outcome WriteArchive(const QString& kind, const QString& file);
  // The menu commands.
  Outcome save();
  Outcome saveAs();
  // Saves in the other save mode (otherMode) or the pressed meal.
  Outcome saveOtherModeOrMeal(bool otherMode, const QString& meal = QString());
  SaveResult SaveDayAs(int n, const QString& kind);

  // ---- opening -------------------------------------------------------------
  Outcome open(bool append);
  // Before a file replaces the current day: a changed day (the week in week
  // save mode) is offered 保存 / 不保存 / 取消. Not ok when the open is to stop.
  Outcome askToSaveBeforeReplacing();
  // Ok when the file was loaded; a refused file leaves the tab as it was.
  Outcome OpenDataFile(const QString& path, const QString& name, bool addRecent);
  // Ok when the file was loaded into the workspace.
  Outcome LoadDataFile(const QString& path, const QString& name);
  Outcome OpenCommandLineFile(const QString& path);
  // The recent-file submenu: "n& path" captions, and the reopen of one.
  QStringList RecentFileCaptions() const;
  Outcome reopen(const QString& caption);

  // ---- new -----------------------------------------------------------------
  // Not ok when it stopped (its save was cancelled or failed).
  Outcome clearAll();

  // The files restored last, in a staging folder that no longer exists once
  // a load ends (for tests).
  const QString& lastStagingFolder() const { return staging_; }

  WeekSummary& summary() { return summary_; }
  // The settings of a fresh workspace after New (MainLifecycle's).
  std::function<void()> settingsForNewWorkspace;
  // A long restore of a file being opened (members of kLongRestoreBytes or
  // more): its percent from 0 to 100 as it goes on, then -1 once it ended.
  std::function<void(int percent)> restoreProgress;
  static constexpr qint64 kLongRestoreBytes = 512 * 1024;
  // The rows read and written by a save or an open as they go on.
  WorkProgress workProgress;

 private:
  // Reads the rows of a restored day (old layouts converted); the failure
  // says which table cannot be read.
  Outcome readRestoredDay(const QString& folder, const QString& name, RestoredDay& day, bool week);
  void assignDayPaths(const QString& path);
  Outcome finishLoad();
  // The loaded day's person becomes the one its results compare with.
  Outcome adoptLoadedPerson();
  Outcome reopenCurrentTab();
  QString saveDialog(const QString& title, const QString& remembered);
  // The current tab's whole day shown, its tables unfiltered, before a save
  // under another name or kind.
  void showWholeDay();
  // Saves the current tab's day as `kind` once a row still being typed is
  // written; a day without dishes saves nothing.
  Outcome saveCurrentDayAs(const QString& kind);

  AppContext& ctx_;
  DataModule& dm_;
  Workspace& ws_;
  MainWindowView& view_;
  WeekSummary summary_;
  QString staging_;
  // The week file loaded or saved last; a day save never replaces it.
  QString weekFile_;
};

}  // namespace zelk
