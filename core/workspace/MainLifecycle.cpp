/*
 * Runs the program's main window from start to close. The start repairs settings and tables,
 * prepares the base data, opens the first day and then sets up window, work mode and meals; the
 * first show opens a file named on the command line. The close picks one of several ways out, asks
 * about unsaved changes and releases the workspace. A busy mark held by BusyGuard puts a close off
 * until the running operation ends. The restart mark travels through the Reset option and the
 * context, and the save marks of the days and the week decide what is asked.
 */
#include "core/workspace/MainLifecycle.h"

#include "core/context/AppContext.h"
#include "core/context/FlagGuard.h"
#include "core/appfolder/AppFolder.h"
#include "core/basedata/BaseData.h"
#include "core/basedata/Folders.h"
#include "core/calc/Recompute.h"
#include "core/ciphers/ScrambledNames.h"
#include "core/datamodule/DayTableOps.h"
#include "core/datamodule/DataModule.h"
#include "core/dishes/CategoryFile.h"
#include "core/routines/FileRoutines.h"
#include "core/routines/UnitsAndText.h"
#include "core/settings/IniKeys.h"
#include "core/settings/OptionsTemplate.h"
#include "core/settings/Settings.h"
#include "core/workspace/MainWindowView.h"
#include "core/foods/UserFoodLibrary.h"
#include "core/routines/Attempt.h"
#include "core/foods/WorkingFoodTable.h"
#include "core/workspace/WorkspaceRewrite.h"
#include "core/foodentry/NameLists.h"
#include "platform/ini/IniFile.h"
#include "platform/os/WinPath.h"
#include "platform/table/Table.h"

#include <QDir>
#include <QFileInfo>
#include <QProcess>
#include <QTemporaryDir>

#include <memory>

namespace zelk {
namespace {

using inikeys::kOption;
using inikeys::kZElkOption;
const QString kWindows = QStringLiteral("Windows");
const QString kReset = QStringLiteral("Reset");
// Value of the Reset option that marks a restart. It is compared as text; closeNow takes the
// restart way out when it reads it, and start and finishFirstShow clear it again.
const QString kRestart = QStringLiteral("88");
using folders::kWorking;
using folders::kTemp;

// Person record of the reference-intake method.
QString personOfMethod(int method) {
  // Methods 3 and 4 have a person record of their own; any other number, the default 2 of
  // readIntakeMethod included, falls to "Names".
  if (method == 3) return QStringLiteral("XSYY");
  if (method == 4) return QStringLiteral("YYBQ");
  return QStringLiteral("Names");
}

// Temp_\ holds only what one run restored or staged, subfolders as well
// (an open stages each file in a folder of its own): all of it goes. Links
// are removed, never followed.
void clearTempFolder(const AppContext& ctx) {
  const QString temp = ctx.appFile(kTemp);
  if (QFileInfo(temp).isDir()) QDir(temp).removeRecursively();
}

// Said once at start: Options.ini was missing or damaged, and what became
// of it.
void reportOptionsFile(Prompter& prompter, const OptionsFileCheck& check) {
  if (check.state == OptionsFileState::Good) return;
  // Tested before the state, as a file that could not be rebuilt gets the same message whether it
  // was missing or damaged.
  if (!check.renewed)
    prompter.warn(QStringLiteral(
        "设置文件 Options.ini 不存在或已损坏，且无法重新建立：本次运行使用默认设置。"));
  else if (check.state == OptionsFileState::Missing)
    prompter.warn(QStringLiteral("设置文件 Options.ini 不存在，已按初始设置重新建立。"));
  else
    prompter.warn(QStringLiteral(
        "设置文件 Options.ini 已损坏，已按初始设置重新建立；原文件另存为 Options.ini.bad。"));
}

// A user food library of the settings that cannot be read adds nothing to
// the built-in foods; the start says so once, naming the file and why.
void reportUserFoodLibrary(Prompter& prompter, const QString& library,
                           const Result<LibraryImport>& built) {
  // Silent when the rebuild succeeded, when no library is set and when the file does not exist; a
  // file that is there but could not be taken in is reported.
  if (built || library.isEmpty() || !QFileInfo(library).isFile()) return;
  prompter.warn(QStringLiteral("用户食物库文件不能打开：%1\n%2\n本次运行只用内置的食物。")
                    .arg(QDir::toNativeSeparators(library),
                         built.outcome().texts().join(QLatin1Char('\n')).trimmed()));
}

// The tables of SdbFile\ and CYLib\, checked before the start opens any of
// them; the damaged ones are named in one message.
void checkAppTables(Prompter& prompter, const AppContext& ctx, Archive& archive) {
  // Declared outside the callback so that the extracted copies stay on disk until this function
  // returns; QTemporaryDir deletes its folder when it is destroyed. The callback answers with an
  // empty path when the carried data cannot be extracted.
  std::unique_ptr<QTemporaryDir> carried;
  const AppTableCheck check = CheckAppTables(ctx, [&carried, &ctx, &archive] {
    const QString temp = ctx.appFile(kTemp);
    // clearLastRunLeftovers has just removed this folder, and prepareBaseData ensures it later
    // than this check. QTemporaryDir does not create missing parent folders, so it is made here
    // first.
    QDir().mkpath(temp);
    carried = std::make_unique<QTemporaryDir>(temp + QStringLiteral("CarriedXXXXXX"));
    if (!carried->isValid() || !ExtractCarriedData(archive, carried->path())) return QString();
    return carried->path();
  });
  if (check.damaged.isEmpty()) return;
  QString text = QStringLiteral("以下数据表已损坏：\r") + check.damaged.join(QStringLiteral("\r"));
  // The two parts can appear together: with 3 damaged tables and 1 unrepaired, the text reports
  // the rebuilding and then names the one that failed. With 2 damaged and 2 unrepaired the second
  // part stands alone.
  if (check.unrepaired.size() < check.damaged.size())
    text += QStringLiteral("\r\r已按安装时的状态重新建立，原文件另存为同名的 .bad 文件。");
  if (!check.unrepaired.isEmpty())
    text += QStringLiteral("\r\r无法重新建立：\r") + check.unrepaired.join(QStringLiteral("\r")) +
            QStringLiteral("\r请重新安装软件。");
  prompter.warn(text);
}

// Sets a day's marks back to unchanged, so that the save questions pass over it. Call it once the
// day is saved or its changes are given up.
void clearFlags(const AppContext& ctx, int day) {
  WriteDialogFlag(ctx, QStringLiteral("1"), day);
  WriteSaveAlter(ctx, QStringLiteral("0"), day);
}

// Slot 10 holds the marks of the week as a whole, beside slots 0 to 6 for its days.
void clearWeekFlags(const AppContext& ctx) {
  WriteDialogFlag(ctx, QStringLiteral("1"), 10);
  WriteSaveAlter(ctx, QStringLiteral("0"), 10);
}

// The save questions' answer: go on, or stop with nothing more to say (the
// saves have shown their own failures as they ended).
Outcome stopped(bool goOn) { return goOn ? Outcome() : Outcome::cancelled(); }

}  // namespace

// Hooks this object into the workspace and the data module. The callbacks set on dm_ capture this,
// so they must not be called once the object is gone. A fatal error sets fatalClose_ before it
// asks the window to close, because closeNow reads that mark to leave without questions.
MainLifecycle::MainLifecycle(AppContext& ctx, DataModule& dm, MainWindowView& view)
    : ctx_(ctx), dm_(dm), view_(view), workspace_(ctx, dm, view) {
  workspace_.openSettingsIfUnset = [this] { OpenSettingsIfUnset(); };
  workspace_.onFatalError = [this] {
    fatalClose_ = true;
    view_.frame().closeWindow();
  };
  dm_.writeDefaultSettings = [this] { writeDefaultSettings(); };
  dm_.openSettingsFirstPage = [this] { openSettingsFirstPage(); };
}

QString MainLifecycle::ProgramFile(const AppContext& ctx) {
  return ctx.appFolder() + QStringLiteral("ZELK");
}

bool MainLifecycle::PersonTableHasField(const QString& field) const {
  return dm_.personTables.personsHaveField(field);
}

Outcome MainLifecycle::FormCreate(const QStringList& arguments) {
  // start gives false when the Temp folder could not be prepared. The prompter has been handed
  // that failure already, so it comes back as a plain cancel.
  return attempt([&] { return start(arguments) ? Outcome() : Outcome::cancelled(); });
}

// The order carries the start: leftovers go before anything new is staged, the options file is
// ensured before the first setting is read, and the tables are checked before one is opened. The
// restart mark and the intake method must be read before prepareBaseData and showModeAndMeals use
// them.
bool MainLifecycle::start(const QStringList& arguments) {
  resetRunState();
  clearLastRunLeftovers();
  // Settings and tables that a start cannot rely on are said so once, and
  // put right where the carried data allow.
  reportOptionsFile(dm_.prompter(), EnsureOptionsFile(ctx_.ini, OptionsIniPath(ctx_)));
  checkAppTables(dm_.prompter(), ctx_, ctx_.backupFile1);
  readProgramVersion();
  const int method = readIntakeMethod();
  const QString prefix = ctx_.dayPrefix();
  const bool personFile = openPersonOfMethod(method);
  if (!prepareBaseData(personFile)) return false;
  dm_.dishLibrary.appendedTexts.close();
  openFirstDay(prefix, arguments);
  if (!ctx_.appFileExists(QStringLiteral("CYLib\\CyButton.lbs")))
    WriteDefaultCategoryFile(ctx_.appFolder(), QStringLiteral("CYLib\\"));
  view_.saveMenus().enableSaveMenus(false);
  placeWindow();
  view_.results().zoomResults(false);
  // The stored option is cleared here while the mark in the context stays set until
  // finishFirstShow. The mark may come from the option or from prepareBaseData, which sets it when
  // the base data need an update.
  if (ctx_.restartFlag == kRestart) WriteOptionString(ctx_, kOption, kReset, QString());
  ctx_.baseCaption = QStringLiteral("Zelkor ") + ctx_.versionText;
  showModeAndMeals();
  showTitleAndUpdateSwitch();
  // A missing or zero DataServer becomes 1; any other number is left as it is.
  if (ReadOptionInt(ctx_, kOption, QStringLiteral("DataServer"), 0) == 0)
    WriteOptionInt(ctx_, kOption, QStringLiteral("DataServer"), 1);
  return true;
}

void MainLifecycle::resetRunState() {
  AppContext& ctx = ctx_;
  dm_.foods.names.clear();
  dm_.dishLibrary.dishNames.clear();
  view_.results().resetResultsPages();
  dm_.flags.dishRewrite = 1;
  ctx.dishCategory = 16;
  ctx.labelMode = false;
  // closeNow asks a different question while this is set, so a run has to begin with it off.
  ctx.updateCheckRunning = false;
}

void MainLifecycle::clearLastRunLeftovers() {
  clearTempFolder(ctx_);
  // A rewrite of the workspace cut short by a kill: finished or undone
  // before any day is opened.
  RecoverWorkspace(ctx_.appFile(kWorking));
  DeleteFolder(ctx_.appFolder(), QStringLiteral("UpDate\\Skins\\"));
  DeleteFolder(ctx_.appFolder(), QStringLiteral("UpDate\\UpTemp\\"));
}

void MainLifecycle::readProgramVersion() {
  AppContext& ctx = ctx_;
  ctx.appDir = ctx_.appFolder();
  // Taken into the context here because prepareBaseData chooses its update message by it.
  ctx.restartFlag = ReadOptionString(ctx_, kOption, kReset);
  const ProgramVersion version = GetProgramVersion();
  ctx.versionText = version.dotted;
  ctx.versionNumber = version.packed;
}

int MainLifecycle::readIntakeMethod() {
  const int method = ReadOptionInt(ctx_, QStringLiteral("参考摄入量方式"), QStringLiteral("Int"), 2);
  // Method 4 is label mode, which showModeAndMeals later turns into a fixed layout without the
  // extra meals.
  ctx_.labelMode = method == 4;
  return method;
}

// The result tells that the file exists, not that it opened or that the person was found.
// prepareBaseData therefore still asks the table for a field before it opens the reference
// intakes.
bool MainLifecycle::openPersonOfMethod(int method) {
  const bool personFile = ctx_.appFileExists(folders::kSdbFile + QStringLiteral("RyRNI.dat"));
  if (personFile && OpenTableFile(dm_.personTables.persons, folders::kSdbFile,
                                  QStringLiteral("RyRNI.dat"), false))
    dm_.personTables.locatePerson(personOfMethod(method));
  return personFile;
}

// False is returned for the Temp folder alone. Base data that lack the needed field lead to the
// update window and still give true, so the start runs on to its end.
bool MainLifecycle::prepareBaseData(bool personFile) {
  AppContext& ctx = ctx_;
  if (!dm_.prompter().show(EnsureAppFolder(ctx_.appFolder(), kTemp))) return false;
  // The working food table is the carried one, put there right after: the
  // archive's copy is restored here only for a caller that builds its own.
  RestoreBaseDataArchive(ctx.appFolder(), ctx.backupFile1, bool(hooks.openUserFoodLibrary));
  const QString library = ReadOptionString(ctx_, QStringLiteral("SWCFPath"), QStringLiteral("path"));
  if (hooks.openUserFoodLibrary)
    hooks.openUserFoodLibrary(library);
  else
    reportUserFoodLibrary(dm_.prompter(), library, RebuildWorkingFoodTable(dm_, library));
  // The presence of this field tells whether the person table is recent enough. The reference
  // intakes and the name lists are set up in that case alone; otherwise the update branch below
  // runs.
  if (personFile && PersonTableHasField(QStringLiteral("钼"))) {
    dm_.personTables.openReferenceIntakesOfPerson(ctx_.appFolder(), dm_.prompter());
    if (hooks.registerDayFileType) hooks.registerDayFileType();
    // Read when the first lookup asks for them, not before the window shows.
    LoadFoodNamesWhenNeeded(dm_.foods, ctx.tableSession, ctx.foodTableFile);
    LoadDishNamesWhenNeeded(dm_.dishLibrary);
  } else {
    // Without the restart mark this is the first pass of a base data update: the mark is set and
    // the update announced. With the mark already there, the message speaks of finishing the
    // remaining part.
    if (ctx.restartFlag != kRestart) {
      ctx.restartFlag = kRestart;
      dm_.prompter().inform(QStringLiteral("基础数据升级，点击[OK]更新数据。"));
    } else {
      dm_.prompter().inform(QStringLiteral("点击[OK]按钮，继续完成本次升级的剩余部分。"));
    }
    if (hooks.showUpdateWindow) hooks.showUpdateWindow();
  }
  return true;
}

void MainLifecycle::openFirstDay(const QString& prefix, const QStringList& arguments) {
  AppContext& ctx = ctx_;
  // On failure the rest is skipped, so neither the command-line argument nor the save mode is
  // taken up here, while start itself continues.
  if (!dm_.prompter().show(workspace_.OpenDayTables(kWorking, prefix + QStringLiteral("0")))) return;
  ctx.dayFilePaths.fill(QString());
  // Just the first argument is used. It is kept until finishFirstShow, which hands it to the open
  // hook.
  if (!arguments.isEmpty()) ctx.weekFilePath = arguments.first();
  view_.results().clearResultPanels();
  ResetStatusCaptions(ctx_);
  ShowDefaultUnitCaptions(ctx_);
  WriteDialogFlag(ctx_, QStringLiteral("1"), 0);
  view_.grids().bindGridsToDay();
  view_.results().showResultsPage(0);
  ctx.currentTab = 0;
  view_.grids().selectTab(0);
  dm_.flags.refresh = 1;
  ReadSaveMode(ctx_);
  ctx.shown.otherModeSaveItemFor = ctx.saveMode;
  ctx.notifyShown();
}

void MainLifecycle::placeWindow() {
  const WindowFit fit = view_.frame().fitToScreen();
  if (!fit.warning.isEmpty()) dm_.prompter().warn(fit.warning);
  // With 1 the geometry kept by WriteWindowGeometry is restored; a missing option counts as 0 and
  // centres the window.
  if (ReadOptionInt(ctx_, kOption, QStringLiteral("Window"), 0) == 1)
    ReadWindowGeometry();
  else
    view_.frame().centerOnDesktop();
}

void MainLifecycle::showModeAndMeals() {
  AppContext& ctx = ctx_;
  // Label mode fixes recipe mode and the whole day. The early return leaves out the stored work
  // mode, the dish entry mode and the extra-meal switches.
  if (ctx.labelMode) {
    ctx.workMode = RecipeMode;
    view_.meals().setRecipeMode();
    view_.meals().applyLabelModeLayout();
    view_.meals().pressWholeDayButton();
    view_.meals().selectMeal(kWholeDay);
    return;
  }
  view_.meals().layoutSideButtons();
  // Counterpart of WriteWindowGeometry, which stores 0 for the ingredient list and 1 for any other
  // mode. A value other than 1 gives the ingredient list.
  ctx.workMode = ReadWorkMode(ctx_) == 1 ? RecipeMode : IngredientListMode;
  view_.meals().initWorkMode();
  ReadDishEntryMode(ctx_);
  const QString breakfast = QStringLiteral("早餐");
  dm_.view().pressMealButton(breakfast);
  view_.meals().selectMeal(breakfast);
  ShowExtraMealSwitches();
  view_.meals().layoutExtraMealButtons();
}

void MainLifecycle::showTitleAndUpdateSwitch() {
  AppContext& ctx = ctx_;
  ctx.shown.title = ctx.baseCaption;
  // A missing option counts as off, so the update timer runs only after the user's settings have
  // turned it on.
  const bool autoUpdate =
      ctx.ini.readBool(OptionsIniPath(ctx), kOption, QStringLiteral("UpData"), false);
  view_.frame().setUpdateTimer(autoUpdate);
  ctx.shown.autoUpdate.show(autoUpdate);
  ctx.notifyShown();
}

// Reads JC1 to JC3 for breakfast, lunch and supper. The value 1 shows the extra meal's button; a
// missing option or another number hides it. AtStart tells the window that this is the initial
// layout, not a later switch.
void MainLifecycle::ShowExtraMealSwitches() {
  for (int k = 1; k <= 3; ++k) {
    ExtraMealSwitch s;
    s.meal = k;
    s.shown = ReadOptionInt(ctx_, kZElkOption, QStringLiteral("JC") + QString::number(k), 0) == 1;
    s.look = ExtraMealSwitch::Look::AtStart;
    view_.meals().setExtraMealSwitch(s);
  }
}

Outcome MainLifecycle::FormShow() {
  return attempt([&] { finishFirstShow(); });
}

Outcome MainLifecycle::FormActivate() {
  return attempt([&] { OpenSettingsIfUnset(); });
}

void MainLifecycle::finishFirstShow() {
  AppContext& ctx = ctx_;
  if (!ctx.weekFilePath.isEmpty() && hooks.openCommandLineFile)
    hooks.openCommandLineFile(ctx.weekFilePath);
  view_.grids().startFocusTimer();
  // Ends the restart: the mark has served its purpose once the window shows. The option is emptied
  // too, because closeNow reads it again and a mark left there would turn the next close into
  // another restart.
  if (ctx.restartFlag == kRestart) {
    ctx.restartFlag.clear();
    WriteOptionString(ctx_, kOption, kReset, QString());
  }
}

void MainLifecycle::writeDefaultSettings() {
  calc::initWorkspaceInis(ctx_, ctx_.saveMode, ctx_.currentTab,
                          [this](int tab) { InitWorkspaceIni(ctx_, tab); });
}

// Without a window hook the defaults are written instead, so a caller that supplies no settings
// window can still go on.
void MainLifecycle::openSettingsFirstPage() {
  if (hooks.openSettingsWindow)
    hooks.openSettingsWindow(1);
  else
    writeDefaultSettings();
}

// Runs on each activation of the window and when the workspace asks for it, so it must return at
// once when settings are there. WindowsOnOff set to 1 or missing opens the settings window; other
// values write the defaults without asking.
void MainLifecycle::OpenSettingsIfUnset() {
  // The weight basis panel shows a value once the workspace has settings.
  if (ctx_.shown.weightBasisKnown()) return;
  if (ReadOptionInt(ctx_, kOption, QStringLiteral("WindowsOnOff"), 1) == 1)
    openSettingsFirstPage();
  else
    writeDefaultSettings();
}

// Applies to save mode 0 alone. Unlike OpenSettingsIfUnset it does not look for existing settings,
// and without the window it initialises the ini of the current tab.
void MainLifecycle::SettingsForNewWorkspace() {
  if (ctx_.saveMode != 0) return;
  if (ReadOptionInt(ctx_, kOption, QStringLiteral("WindowsOnOff"), 1) == 1 && hooks.openSettingsWindow)
    hooks.openSettingsWindow(1);
  else
    InitWorkspaceIni(ctx_, ctx_.currentTab);
}

// The defaults give a window of 973 by 730 at (1, 1) with a results area 236 high. Keys and
// defaults must stay in step with WriteWindowGeometry.
void MainLifecycle::ReadWindowGeometry() {
  const int top = ReadOptionInt(ctx_, kWindows, QStringLiteral("Top"), 1);
  const int left = ReadOptionInt(ctx_, kWindows, QStringLiteral("Left"), 1);
  const int width = ReadOptionInt(ctx_, kWindows, QStringLiteral("Width"), 973);
  const int height = ReadOptionInt(ctx_, kWindows, QStringLiteral("Height"), 730);
  view_.frame().setWindowGeometry(QRect(left, top, width, height));
  view_.results().setResultsAreaHeight(ReadOptionInt(ctx_, kWindows, QStringLiteral("Splitter"), 236));
  // Applies the present enlarged or normal state once more, now that the height of the results
  // area has been set.
  view_.results().zoomResults(view_.results().resultsEnlarged());
}

void MainLifecycle::WriteWindowGeometry() {
  const QRect g = view_.frame().windowGeometry();
  WriteOptionInt(ctx_, kWindows, QStringLiteral("Top"), g.top());
  WriteOptionInt(ctx_, kWindows, QStringLiteral("Left"), g.left());
  WriteOptionInt(ctx_, kWindows, QStringLiteral("Width"), g.width());
  WriteOptionInt(ctx_, kWindows, QStringLiteral("Height"), g.height());
  WriteOptionInt(ctx_, kWindows, QStringLiteral("Splitter"), view_.results().resultsAreaHeight());
  // The work mode is kept along with the geometry; showModeAndMeals reads it at the next start.
  WriteWorkMode(ctx_, ctx_.workMode == IngredientListMode ? 0 : 1);
}

// ReleaseForRestart passes true to close the tables of old days as well; ReleaseWorkspace passes
// false.
void MainLifecycle::closeDataModuleTables(bool withOldDayTables) {
  for (db::Table* t :
       {&dm_.foods.candidates, &dm_.printTables.printSelection, &dm_.foods.composition, &dm_.day.oldDayList,
        &dm_.personTables.referenceIntakes, &dm_.personTables.persons, &dm_.dishLibrary.dishes,
        &dm_.dishLibrary.ingredients, &dm_.dishLibrary.texts, &dm_.foods.userDishNames})
    t->close();
  if (withOldDayTables) {
    dm_.day.oldDayFoods.close();
    dm_.day.oldDays.close();
  }
}

// Entry windows and tables are closed before the folders go, as Windows can refuse to delete a
// file that is still open. Working is deleted here, so changes not saved by now are gone.
void MainLifecycle::ReleaseWorkspace() {
  if (view_.entryWindows().anyEntryWindowOpen()) view_.entryWindows().closeEntryWindows();
  closeDataModuleTables(false);
  workspace_.CloseDayTables();
  DeleteFolder(ctx_.appFolder(), kWorking);
  clearTempFolder(ctx_);
  DeleteFolder(ctx_.appFolder(), QStringLiteral("UpDate\\"));
  dm_.foods.names.clear();
  dm_.dishLibrary.dishNames.clear();
}

// Leaves Working and UpDate in place, which ReleaseWorkspace deletes, so the next start still
// finds the workspace. The tables are closed before that program opens them.
void MainLifecycle::ReleaseForRestart() {
  dm_.foods.names.clear();
  dm_.dishLibrary.dishNames.clear();
  closeDataModuleTables(true);
  workspace_.CloseDayTables();
  clearTempFolder(ctx_);
}

// The first guard sets the busy mark and owns it. A guard made while the mark is set holds null,
// tests as false and does nothing at its end, so an inner operation cannot clear the mark of the
// outer one.
BusyGuard::BusyGuard(MainLifecycle& lifecycle) : lifecycle_(lifecycle.busy_ ? nullptr : &lifecycle) {
  if (lifecycle_) lifecycle_->busy_ = true;
}

BusyGuard::~BusyGuard() {
  if (lifecycle_) lifecycle_->operationEnded();
}

// Both marks are cleared before the window is closed, since that close can lead back to
// closeUnlessBusy, which would put it off again while busy_ is set. Example: a close during a save
// sets closePending_ and returns None; when the guard of the save ends, the close is asked for
// anew.
void MainLifecycle::operationEnded() {
  busy_ = false;
  if (!closePending_) return;
  closePending_ = false;
  view_.frame().closeWindow();
}

CloseResult MainLifecycle::FormClose() {
  Result<CloseResult> closed = attempt([&] { return closeUnlessBusy(); });
  return closed ? closed.value() : CloseResult(closed.outcome());
}

CloseResult MainLifecycle::closeUnlessBusy() {
  // The release steps must never run under a save or an open that is still
  // writing the workspace: the close waits for it.
  BusyGuard closing(*this);
  if (!closing) {
    // With closing_ set, the operation in progress is itself a close, for instance one whose
    // question is on screen. The second request is dropped, or the window would be told to close
    // again after the user had chosen to stay.
    if (!closing_) closePending_ = true;
    return CloseAction::None;
  }
  closing_ = true;
  // Clears closing_ on every way out, exceptions included. It is destroyed before the BusyGuard
  // above, so the mark is already off when operationEnded runs.
  struct Closing {
    bool& on;
    ~Closing() { on = false; }
  } scope{closing_};
  return closeNow();
}

CloseResult MainLifecycle::closeNow() {
  AppContext& ctx = ctx_;
  // Comes before every other way out, so that no question or save touches the workspace after a
  // fatal error.
  if (fatalClose_) {
    // The week in Working\ was not saved; the next start finds it.
    ReleaseForRestart();
    return CloseAction::Free;
  }
  // Read anew from the option, as the mark in the context dates from the start and may have been
  // cleared since.
  ctx.restartFlag = ReadOptionString(ctx_, kOption, kReset);
  if (ctx.restartFlag == kRestart) {
    ReleaseForRestart();
    // The successor must become the single instance, so the guard goes
    // before it starts; it waits for this program briefly if it has to.
    if (hooks.releaseInstanceGuard) hooks.releaseInstanceGuard();
    const QString program = ProgramFile(ctx_);
    if (hooks.startProgram)
      hooks.startProgram(program);
    else
      QProcess::startDetached(program, {}, ctx_.appFolder());
    return CloseAction::Free;
  }

  QuestionDialog& dlg = dm_.UserDlg1;
  dlg.title = QStringLiteral("退出提示");
  dlg.buttons.clear();
  dlg.lines = QStringList{QString()};
  dlg.defaultButton = 0;

  if (ctx.updateCheckRunning) {
    dlg.buttons = {QStringLiteral("稍后退出"), QStringLiteral("继续退出"), QStringLiteral("取消")};
    dlg.lines = {QString(), QStringLiteral("  正在升级验证中，建议稍后再退出。")};
    if (dlg.show() != 1) return CloseAction::None;
    ReleaseWorkspace();
    return CloseAction::Free;
  }

  const SaveQuestions words{QStringLiteral("退出提示"), QStringLiteral("  数据文件组有更改，要保存吗？"),
                            QStringLiteral("  数据已更改，要保存吗？"), QStringLiteral("数据已更改，要保存吗？")};
  // A cancelled or failed question is returned as it is, before anything has been released, so the
  // program can go on with its workspace intact.
  if (Outcome asked = askToSave(words); !asked) return asked;
  WriteWindowGeometry();
  // In a week save mode a week option of 1 is reason enough to ask, so it is set back before the
  // program ends.
  WriteWeekOption(ctx_, 0);
  ReleaseWorkspace();
  return CloseAction::Free;
}

// Sets savingAtClose_ for the length of a save that a close has asked for. The same questions
// before a New come with closing_ off and leave the mark alone.
SaveResult MainLifecycle::runSave(const std::function<SaveResult()>& save) {
  if (!closing_) return save();
  const FlagGuard saving(savingAtClose_);
  return save();
}

Outcome MainLifecycle::AskToSaveBeforeNew() {
  return attempt([&]() -> Outcome {
    // A row still being typed counts as entered.
    if (Outcome posted = attempt([&] { workspace_.PostPendingEdits(); }); !posted) return posted;
    if (!workspace_.AnyDayChanged()) return {};
    QuestionDialog& dlg = dm_.UserDlg1;
    // askToSave fills in title, buttons and lines but not the default button, so its callers set
    // that first.
    dlg.defaultButton = 0;
    const SaveQuestions words{QStringLiteral("操作提示"), QStringLiteral("  数据文件组有更改，是否保存？"),
                              QStringLiteral("  数据已更改，是否保存？"), QStringLiteral("数据已更改，是否保存？")};
    return askToSave(words);
  });
}

// Chooses among three ways of asking: one question for a loaded week group in save mode 0, one for
// the week in the other save modes, and otherwise one for each changed day. A good outcome means
// go on; a cancel or a save that did not happen comes back as cancelled.
Outcome MainLifecycle::askToSave(const SaveQuestions& words) {
  AppContext& ctx = ctx_;
  QuestionDialog& dlg = dm_.UserDlg1;
  dlg.title = words.title;
  dlg.buttons = {QStringLiteral("保存"), QStringLiteral("不保存"), QStringLiteral("取消")};
  // Posted before any mark is read, so that a row still in editing can count as a change; closeNow
  // relies on this step.
  if (Outcome posted = attempt([&] { workspace_.PostPendingEdits(); }); !posted) return posted;
  const int saveMode = ReadSaveMode(ctx_);

  auto askWeek = [&](const QString& question, const std::function<void()>& clearKeys) {
    dlg.lines = {QString(), question};
    switch (dlg.show()) {
      case 0: {
        // A missing hook counts as a failed save, so the answer to save does not let the changes
        // go. The marks are cleared after a save that succeeded or a plain refusal; in every other
        // case they stay and the question returns next time.
        const SaveResult r = hooks.saveWeek ? runSave(hooks.saveWeek) : SaveResult::Failed;
        if (r != SaveResult::Saved) return false;
        clearKeys();
        return true;
      }
      case 1:
        clearKeys();
        return true;
      default:
        return false;
    }
  };

  if (saveMode == 0 && ctx.weekGroupLoaded == 1) {
    WriteDialogFlag(ctx_, QStringLiteral("0"), 10);
    bool anyDay = false;
    // One changed day among 0 to 6 is enough for a single question about the whole group.
    for (int i = 0; i <= 6; ++i) anyDay = anyDay || FlagSet(ReadSaveAlter(ctx_, i));
    if (!anyDay) return {};
    return stopped(askWeek(words.weekGroup, [this] {
      for (int i = 0; i <= 6; ++i) clearFlags(ctx_, i);
      clearWeekFlags(ctx_);
    }));
  }
  if (saveMode != 0) {
    // Either sign is enough to ask: the week's change mark, or a week option of 1 even when that
    // mark is off.
    if (!FlagSet(ReadSaveAlter(ctx_, 10)) && ReadWeekOption(ctx_) != 1) return {};
    return stopped(askWeek(words.week, [this] { clearWeekFlags(ctx_); }));
  }
  return stopped(askDaySaveMode(words));
}

// Gives true when the caller may go on. The answers follow the button order: 0 saves the day, 1
// saves all, 2 lets it go, 3 cancels.
bool MainLifecycle::askDaySaveMode(const SaveQuestions& words) {
  // Every changed day is asked about, whatever [Option] Week holds: no
  // setting closes the window over unsaved days.
  QuestionDialog& dlg = dm_.UserDlg1;
  dlg.buttons = {QStringLiteral("保存"), QStringLiteral("全部保存"), QStringLiteral("不保存"),
                 QStringLiteral("取消")};
  auto save = [this](int day) {
    return hooks.saveDay ? runSave([&] { return hooks.saveDay(day, true); }) : SaveResult::Failed;
  };
  bool anyNotSaved = false;   // any save of this close was cancelled or failed
  bool lastNotSaved = false;  // the last save attempted
  bool saveAll = false;
  // Days answered "不保存" lose their mark only when the whole question
  // ends without 取消 and without a save that did not happen: a window kept
  // open (or a New that stops) asks about them again next time.
  QList<int> letGo;
  for (int i = 0; i <= 6; ++i) {
    if (!FlagSet(ReadSaveAlter(ctx_, i))) continue;
    dlg.lines = {QString(), QStringLiteral("  周") + WeekdayName(i) + words.daySuffix};
    const int answer = dlg.show();
    if (answer == 1) {
      saveAll = true;
      break;
    }
    // Days saved before the cancel stay saved and have lost their marks; those answered with 2
    // keep theirs.
    if (answer == 3) return false;
    if (answer == 0) {
      lastNotSaved = save(i) != SaveResult::Saved;
      if (lastNotSaved)
        anyNotSaved = true;
      else
        clearFlags(ctx_, i);
    } else if (answer == 2 && !lastNotSaved) {
      letGo << i;
    }
  }
  if (saveAll) {
    // Starts again at day 0 and takes the days still marked. Those saved one by one are skipped,
    // while a day refused earlier in this round still has its mark and is saved too.
    for (int i = 0; i <= 6; ++i) {
      if (!FlagSet(ReadSaveAlter(ctx_, i))) continue;
      if (save(i) == SaveResult::Saved)
        clearFlags(ctx_, i);
      else
        anyNotSaved = true;
    }
  }
  // Example: day 1 is refused and the save of day 2 fails. The result is false, letGo is not
  // applied, and both days are asked about next time.
  if (anyNotSaved) return false;
  for (int i : letGo) clearFlags(ctx_, i);
  return true;
}

}  // namespace zelk
