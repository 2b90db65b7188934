#pragma once
// The week being edited: the dish table, food table and settings file of
// each day tab and of the summary in Working\, the data module's table pairs
// pointed at the files of a tab (created when missing), the tab switch, the
// title and file path the window shows for the current tab, the day counts
// and change flags, the scratch tables in Temp_\ and clearing a tab.
//
// Folders are relative to the application folder ("Working\"); names carry
// the workspace prefix and the tab number ("Zelk3"). The scratch tables and
// clearing a tab, the table opens, the day checks and showing a tab give
// their failures back (Outcome, Result); the tab switch, which goes on to
// the settings window, shows its tab's failures before it, as the fatal data
// error is shown before the window closes. What the window shows
// goes into the context's shown values; the window's event handlers catch
// whatever else a neighbour lets through.
#include "core/routines/Outcome.h"

#include <QString>
#include <array>
#include <functional>

class DataModule;

namespace zelk {

struct AppContext;
class MainWindowView;

// The tab captions: " 周日" .. " 周六", "汇总"; "产品名称" in label mode. The
// tab's name, which the reports' titles and the exported workbook's file
// name take up too.
QString TabCaption(bool labelMode, int tab);

// Panels 0, 1, 2 and 4 of the status bar with their bare labels.
void ResetStatusCaptions(AppContext& ctx);
// The amount and energy units and the diners panel of a day that has no
// settings yet: the ones a new day takes from Options.ini (grams and
// kilocalories by default). The weight basis panel stays bare, the sign
// that the day still waits for its settings.
void ShowDefaultUnitCaptions(AppContext& ctx);
// True for a change or dialog flag that is set: "1", or 111 when the key was
// never written.
bool FlagSet(int value);

class Workspace {
 public:
  Workspace(AppContext& ctx, DataModule& dm, MainWindowView& view);
  Workspace(const Workspace&) = delete;
  Workspace& operator=(const Workspace&) = delete;

  AppContext& context() const { return ctx_; }

  // The current-day pair on folder + name + "_s.dat" / "_M.dat", created
  // when missing. Failed when the folder cannot be made or a table does not
  // open, with each table's error.
  Outcome OpenDayTables(const QString& folder, const QString& name);
  // The same without creating: a missing file keeps its table's binding.
  Outcome OpenExistingDayTables(const QString& folder, const QString& name);
  // The summary pair, created when missing. A file that will not open fails
  // without a message, one that cannot be created with the engine's.
  Outcome OpenSummaryTables(const QString& folder, const QString& name);
  // Day, summary, scratch and temporary day tables.
  void CloseDayTables();

  // Opens the current tab's tables and shows the day: 1 when it holds dishes
  // (or the open failed, with its failure), 0 when it is empty.
  Result<int> LoadCurrentDay(const QString& folder, int refreshFlag);
  // Shows the context's currentTab; a table that did not open is shown
  // without, and its failure comes back as a notice.
  Outcome ShowDayTab(int refreshFlag);
  // The user picked a tab. What the tab's tables had to say is shown
  // before the settings check; a table error on the way is the failure.
  Outcome TabControl1Change(int tab);
  // Window caption and status panel 4 for the current tab.
  void ShowFileCaption();

  // Both tables of workspace n hold rows; the day pair stays on n. The
  // value comes with the failures of the opens as notices.
  Result<bool> DayHasData(int n);
  Result<bool> DayHasRows(int n);
  // Days 0..6 whose dish table holds rows; the current tab is bound again.
  // A day that does not open is not counted; its failure is a notice.
  Result<int> CountDaysWithData();
  // A changed week (week save mode) or a changed day (day save mode).
  bool AnyDayChanged() const;

  // The scratch pair on folder + prefix + "_M.dat" / "_S.dat", created when
  // missing.
  Outcome OpenScratchTables(const QString& folder, const QString& prefix);
  // The scratch pair on Temp_\, emptied and open.
  Outcome EmptyScratchTables();
  // Empties the dish and food tables of workspace n that exist. A table that
  // will not open is a fatal data error: reported, and onFatalError runs.
  bool EmptyDayTables(int n);

  // Posts the current tab's dish and food rows that are being edited.
  void PostPendingEdits();

  // Clears every food of the current tab after asking (the menu command).
  Outcome deleteAll();

  // Run after a tab change: the settings check and the entry grid's focus.
  std::function<void()> openSettingsIfUnset;
  // A data error the program cannot go on from; the window is to close
  // keeping Working\.
  std::function<void()> onFatalError;

 private:
  void fatal(const QString& message);
  // TabControl1Change: the tab shown, its notices, the settings check, the focus.
  void showPickedTab(int tab);

  AppContext& ctx_;
  DataModule& dm_;
  MainWindowView& view_;
};

}  // namespace zelk
