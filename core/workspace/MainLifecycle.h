#pragma once
// The day record window's life: the start-up sequence of the whole program
// when the window is created, its first show and activation, the close with
// its save questions, the release of the workspace, the restart, and the
// window geometry kept in Options.ini. Free of widgets: the window calls
// these from its events and supplies its effects through MainWindowView.
#include "core/routines/Outcome.h"
#include "core/workspace/Workspace.h"

#include <QString>
#include <QStringList>
#include <functional>

class DataModule;

namespace zelk {

class MainWindowView;

// How a save ended, with the messages it has for the user (the window
// shows them): saved, cancelled by the user, or failed.
class SaveResult {
 public:
  enum Kind { Saved, Cancelled, Failed };
  SaveResult(Kind kind = Failed)
      : kind_(kind), outcome_(kind == Saved ? Outcome() : Outcome::cancelled()) {}
  // Saved when it is ok, else cancelled when its failure has no text, else
  // failed.
  SaveResult(Outcome outcome)
      : kind_(outcome.ok()                       ? Saved
              : outcome.failure().text.isEmpty() ? Cancelled
                                                 : Failed),
        outcome_(std::move(outcome)) {}
  Kind kind() const { return kind_; }
  const Outcome& outcome() const { return outcome_; }
  friend bool operator==(const SaveResult& r, Kind k) { return r.kind_ == k; }

 private:
  Kind kind_;
  Outcome outcome_;
};
// None keeps the window open; Free closes it (and ends the program).
enum class CloseAction { None, Free };
// A close request's action, with what the user is to be told (the window
// shows it) when the close stopped on a failure.
struct CloseResult {
  CloseResult(CloseAction a) : action(a) {}
  CloseResult(Outcome stopped) : action(CloseAction::None), outcome(std::move(stopped)) {}
  operator CloseAction() const { return action; }
  CloseAction action;
  Outcome outcome;
};

// The neighbours the lifecycle hands work to. An empty hook is a neighbour
// the program does not have (yet); each says what happens then.
struct LifecycleHooks {
  // Saves day n (0..6) or the week; at close the file is not reopened.
  // Empty: nothing can be saved, a save counts as failed.
  std::function<SaveResult(int day, bool atClose)> saveDay;
  std::function<SaveResult()> saveWeek;
  // Opens the day or week file named on the command line. Empty: ignored.
  std::function<void(const QString& path)> openCommandLineFile;
  // The update window after an announced base-data upgrade. Empty: the
  // start goes on after the announcement.
  std::function<void()> showUpdateWindow;
  // The calculation settings window on a page (1 = first). Empty: the
  // default calculation settings are written instead.
  std::function<void(int page)> openSettingsWindow;
  // The day-file type and program folder in the registry. Empty: skipped.
  std::function<void()> registerDayFileType;
  // Builds the working food table with the user foods of that library
  // file. Empty: RebuildWorkingFoodTable (core/foods).
  std::function<void(const QString& libraryFile)> openUserFoodLibrary;
  // Starts the program file for a restart. Empty: a detached process.
  std::function<bool(const QString& program)> startProgram;
  // Gives up the program's single-instance guard before a restart starts
  // the successor. Empty: the lifecycle runs without a guard (a test's
  // window), nothing to give up.
  std::function<void()> releaseInstanceGuard;
};

class MainLifecycle;

// Marks a long operation of the window (a save, an open, New, the summary,
// the close itself). These let window events run while they work, so while
// one is under way no other may start and a close request must wait: a
// guard made while another runs is not engaged (false) and its caller
// gives up. A close asked for meanwhile runs when the operation ends.
class BusyGuard {
 public:
  explicit BusyGuard(MainLifecycle& lifecycle);
  ~BusyGuard();
  BusyGuard(const BusyGuard&) = delete;
  BusyGuard& operator=(const BusyGuard&) = delete;
  explicit operator bool() const { return lifecycle_ != nullptr; }

 private:
  MainLifecycle* lifecycle_;
};

class MainLifecycle {
 public:
  MainLifecycle(AppContext& ctx, DataModule& dm, MainWindowView& view);
  MainLifecycle(const MainLifecycle&) = delete;
  MainLifecycle& operator=(const MainLifecycle&) = delete;

  AppContext& context() { return ctx_; }
  Workspace& workspace() { return workspace_; }
  LifecycleHooks hooks;

  // The start-up sequence; arguments are the command line after the program
  // name. It fails when Temp_\ cannot be made (already reported, nothing
  // more to show) or on a table error: the window is to close and the
  // program to end.
  Outcome FormCreate(const QStringList& arguments);
  // First show only.
  Outcome FormShow();
  Outcome FormActivate();
  // A close asked for while a long operation runs is put off until it
  // ends (None now); one asked for while the close itself runs is dropped.
  // A close that fails on its way keeps the window, with the failure.
  CloseResult FormClose();
  // New's save question: every changed day is asked about as at close
  // (保存 / 全部保存 / 不保存 / 取消, the week in week save mode). True when
  // nothing unsaved is left: the days were saved or let go. False when a
  // save was cancelled or failed or 取消 was chosen: New is to stop.
  Outcome AskToSaveBeforeNew();
  // A long operation is under way (BusyGuard).
  bool busy() const { return busy_; }
  // A close was asked for and waits for the running operation.
  bool closePending() const { return closePending_; }
  // The program ends once the save under way is done: a close waits for
  // the running operation, or the close itself is saving.
  bool endsAfterSave() const { return closePending_ || savingAtClose_ != 0; }

  void OpenSettingsIfUnset();
  void SettingsForNewWorkspace();

  void ReadWindowGeometry();
  void WriteWindowGeometry();
  void ReleaseWorkspace();
  void ReleaseForRestart();
  void ShowExtraMealSwitches();
  bool PersonTableHasField(const QString& field) const;

  // The program file a restart starts: application folder + "ZELK".
  static QString ProgramFile(const AppContext& ctx);

 private:
  friend class BusyGuard;
  // The start-up sequence of FormCreate, step by step in its order.
  bool start(const QStringList& arguments);
  // The run's shared lists, the results pages and the resting flags.
  void resetRunState();
  // Temp_\, an interrupted workspace rewrite, the update's folders.
  void clearLastRunLeftovers();
  // The application folder, the restart flag and the program's version.
  void readProgramVersion();
  // The reference-intake method of Options.ini; method 4 is label mode.
  int readIntakeMethod();
  // The person record of the method in SdbFile\RyRNI.dat; true when the
  // file is there.
  bool openPersonOfMethod(int method);
  // Temp_\, the base data and the working food table, then the intakes and
  // the name lists (or the upgrade's notice); false when Temp_\ cannot be made.
  bool prepareBaseData(bool personFile);
  // Day 0 of the workspace bound and shown; the command line's file kept.
  void openFirstDay(const QString& prefix, const QStringList& arguments);
  // The window fitted to the screen, where it was or centred.
  void placeWindow();
  // Label mode's layout, or the stored work mode with breakfast and the
  // extra meals' switches.
  void showModeAndMeals();
  void showTitleAndUpdateSwitch();
  // FormShow: the command line's file, the grid's focus, the restart done.
  void finishFirstShow();
  // FormClose: the close now, or after the long operation under way.
  CloseResult closeUnlessBusy();
  void operationEnded();
  CloseResult closeNow();
  void closeDataModuleTables(bool withOldDayTables);
  void writeDefaultSettings();
  void openSettingsFirstPage();
  // The words of the save questions: the close's or New's.
  struct SaveQuestions {
    QString title;
    QString weekGroup;  // a day save mode over a loaded week file
    QString week;       // week save mode
    QString daySuffix;  // after "  周" and the weekday
  };
  // The save questions; false keeps the window open (or stops New).
  Outcome askToSave(const SaveQuestions& words);
  bool askDaySaveMode(const SaveQuestions& words);
  // Runs a save of the questions; during the close it is a save before the end.
  SaveResult runSave(const std::function<SaveResult()>& save);

  AppContext& ctx_;
  DataModule& dm_;
  MainWindowView& view_;
  Workspace workspace_;
  // A fatal data error asked for the close: no questions, Working\ kept.
  bool fatalClose_ = false;
  // Set by BusyGuard for the length of a long operation.
  bool busy_ = false;
  bool closePending_ = false;
  // The close itself is the operation under way.
  bool closing_ = false;
  // The close runs a save of its questions.
  int savingAtClose_ = 0;
};

}  // namespace zelk
