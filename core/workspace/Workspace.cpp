#include "core/workspace/Workspace.h"

#include "core/context/AppContext.h"
#include "core/datamodule/DayTableOps.h"
#include "core/basedata/Folders.h"
#include "core/datamodule/DataModule.h"
#include "core/routines/Attempt.h"
#include "core/routines/FileRoutines.h"
#include "core/routines/UnitsAndText.h"
#include "core/settings/Settings.h"
#include "core/tables/DayFields.h"
#include "core/tables/TableLayouts.h"
#include "core/workspace/MainWindowView.h"
#include "platform/ini/IniFile.h"
#include "platform/os/WinPath.h"
#include "platform/table/Editing.h"
#include "platform/table/Table.h"
#include "platform/table/TableFreeze.h"

#include <algorithm>

namespace zelk {
namespace {

using folders::kWorking;
using folders::kTemp;
const QString& kSummaryName = dayfields::kSummaryTables;

QString tabName(const AppContext& ctx, int tab) {
  return ctx.prefixOfTab(tab) + QString::number(tab);
}

// Whether the table's file holds rows, whatever filter its view has: a
// second component on the same file is cheap and leaves the cursor and the
// grids of the first alone.
bool holdsRows(const db::Table& t) {
  // A closed table counts as empty, and so does one whose probe fails, so false does not prove
  // that the file has no rows.
  if (!t.isOpen()) return false;
  return attemptOr(false, [&] {
    db::Table probe(QString(), t.session());
    probe.bind(t.databaseName(), t.tableName());
    probe.open();
    return !probe.isEmpty();
  });
}

// Creates the table file with the layout and opens it.
bool createAndOpen(db::Table& t, layouts::Layout layout, const QString& folder,
                   const QString& file) {
  t.close();
  t.bind(folder, file);
  // Errors leave here as exceptions and the result is true whenever it returns, so callers wrap
  // the call in attempt or attempted.
  t.createTable(layouts::fields(layout), layouts::indexes(layout));
  t.open();
  return true;
}

// What openOne does about a file that is not there. Skip counts it as success and leaves the
// component as it was, so success under Skip does not prove that the table is on the file asked
// for.
enum class Missing { Create, Skip };

// One table of a pair: an existing file is opened, a missing one created or
// skipped. False when it exists but will not open, or cannot be created.
bool openOne(db::Table& t, const QString& folder, const QString& file, layouts::Layout layout,
             Missing missing) {
  // Looked for where the table itself would find it.
  db::Table probe(QString(), t.session());
  probe.bind(folder, file);
  if (probe.exists()) return OpenTableFile(t, folder, file, false);
  if (missing == Missing::Skip) return true;
  if (attempted([&] { createAndOpen(t, layout, folder, file); })) return true;
  // A creation that failed halfway may leave the component bound or open, so it is closed before
  // the failure is reported.
  t.close();
  return false;
}

using db::PairFreeze;

// The messages of a pair's open: each table's error in turn, and failed
// (without a message of its own) when any table did not open.
Outcome pairOpened(QList<Failure> errors, bool ok) {
  // The closing failure has no text because the notices already carry the messages. If both tables
  // fail, the result holds two notices and one textless failure; an open that failed without a
  // message gives only the textless failure.
  Outcome out;
  for (Failure& e : errors) out.notice(std::move(e));
  if (!ok) out.fail(Failure{});
  return out;
}

// The folder could not be made: its error, then what the open says of it.
Outcome folderFailed(const Outcome& made, const QString& text) {
  return Outcome().noticeOf(made).fail({FailureKind::Information, text, {}});
}

}  // namespace

void ResetStatusCaptions(AppContext& ctx) {
  ShownValues& shown = ctx.shown;
  shown.weightBasis.showLabel();
  shown.diners.showLabel();
  shown.summaryDiners = false;
  shown.saveMode.showLabel();
  shown.filePath.showLabel();
  ctx.notifyShown();
}

void ShowDefaultUnitCaptions(AppContext& ctx) {
  ShownValues& shown = ctx.shown;
  const QString options = OptionsIniPath(ctx);
  QString weight = WeightUnitAbbrev(ReadWeightUnit(ctx.ini, options));
  // An abbreviation that comes back empty falls back to g here, and to Kcal below, so the captions
  // have a unit.
  if (weight.isEmpty()) weight = QStringLiteral("g");
  QString energy = EnergyUnitAbbrev(ReadEnergyUnit(ctx.ini, options));
  if (energy.isEmpty()) energy = QStringLiteral("Kcal");
  shown.weightUnit = weight;
  shown.energyUnit = energy;
  // At least one diner is shown: a stored 0 or -3 becomes 1, and a missing entry reads as 1.
  shown.showDayDiners(
      std::max(1, ctx.ini.readInt(options, QStringLiteral("就餐人数"), QStringLiteral("Int"), 1)));
  ctx.notifyShown();
}

// Both 1 and 111 mean set; 0 or 11, for example, do not.
bool FlagSet(int value) { return value == 1 || value == 111; }

Workspace::Workspace(AppContext& ctx, DataModule& dm, MainWindowView& view)
    : ctx_(ctx), dm_(dm), view_(view) {}

// Opens the dish and food tables of a day, creating files that are missing. Both are tried even
// when one fails, so the user hears about each. The folder must exist first, and without it
// neither table is touched.
Outcome Workspace::OpenDayTables(const QString& folder, const QString& name) {
  if (Outcome made = EnsureAppFolder(ctx_.appFolder(), folder); !made)
    return folderFailed(made, QStringLiteral("文件创建失败！请将现有数据存盘，重新运行软件。"));
  QList<Failure> errors;
  bool ok = true;
  // The dishes open first, the foods closed meanwhile: the filter that the
  // first dish puts on the foods is there when they read their view, which
  // they then read once.
  dm_.day.foods.close();
  const bool dishesOpened = openOne(dm_.day.dishes, folder, name + dayfields::kDishFile,
                                    layouts::Layout::DayDish, Missing::Create);
  if (!openOne(dm_.day.foods, folder, name + dayfields::kFoodFile, layouts::Layout::DayFood,
               Missing::Create)) {
    errors << Failure{FailureKind::Error, QStringLiteral("打开文件错误 Error: 00301"), {}};
    ok = false;
  }
  // The dish failure is held back until here so that the messages keep the order foods, then
  // dishes, although the dishes open first.
  if (!dishesOpened) {
    errors << Failure{FailureKind::Error, QStringLiteral("打开文件错误 Error: 00302"), {}};
    ok = false;
  }
  return pairOpened(std::move(errors), ok);
}

// The variant for looking at a day without creating table files in it: a missing file is passed
// over without a message. The folder itself is still made when it is absent.
Outcome Workspace::OpenExistingDayTables(const QString& folder, const QString& name) {
  if (Outcome made = EnsureAppFolder(ctx_.appFolder(), folder); !made)
    return folderFailed(made, QStringLiteral("文件夹创建失败！重新运行软件再试试。"));
  QList<Failure> errors;
  bool ok = true;
  if (!openOne(dm_.day.foods, folder, name + dayfields::kFoodFile, layouts::Layout::DayFood,
               Missing::Skip)) {
    errors << Failure{FailureKind::Error, QStringLiteral("打开文件错误 Error: 0301"), {}};
    ok = false;
  }
  if (!openOne(dm_.day.dishes, folder, name + dayfields::kDishFile, layouts::Layout::DayDish,
               Missing::Skip)) {
    errors << Failure{FailureKind::Error, QStringLiteral("打开文件错误 Error: 0302"), {}};
    ok = false;
  }
  return pairOpened(std::move(errors), ok);
}

Outcome Workspace::OpenSummaryTables(const QString& folder, const QString& name) {
  // A summary that cannot be created says why; its callers go on without
  // it.
  QList<Failure> errors;
  bool ok = true;
  struct One {
    db::Table& table;
    QString file;
    layouts::Layout layout;
  };
  const One pair[] = {{dm_.day.summaryDishes, name + dayfields::kDishFile, layouts::Layout::DayDish},
                      {dm_.day.summaryFoods, name + dayfields::kFoodFile, layouts::Layout::DayFood}};
  for (const One& one : pair) {
    if (ctx_.appFileExists(folder + one.file)) {
      // This failure adds no message, whereas a failed creation below passes on its own error
      // text.
      if (!OpenTableFile(one.table, folder, one.file, false)) ok = false;
      continue;
    }
    if (Outcome made = attempt([&] { createAndOpen(one.table, one.layout, folder, one.file); });
        !made) {
      one.table.close();
      errors << made.failure();
      ok = false;
    }
  }
  return pairOpened(std::move(errors), ok);
}

void Workspace::CloseDayTables() {
  for (db::Table* t :
       {&dm_.day.dishes, &dm_.day.foods, &dm_.day.summaryDishes, &dm_.day.summaryFoods, &dm_.day.scratchDishes,
        &dm_.day.scratchFoods, &dm_.dishLibrary.appendedDishes, &dm_.dishLibrary.appendedIngredients})
    t->close();
}

// Opens the current tab's tables and shows them. The value is 0 for a day without dishes and 1 for
// a day with some; a failed open also carries 1, so the outcome has to be read before the value.
Result<int> Workspace::LoadCurrentDay(const QString& folder, int refreshFlag) {
  AppContext& ctx = ctx_;
  const int t = ctx.currentTab;
  if (Outcome opened = OpenDayTables(folder, tabName(ctx_, t)); !opened) return {1, opened};
  if (t == 7)
    view_.grids().bindGridsToSummary();
  else
    view_.grids().bindGridsToDay();
  db::Table& dishes = t == 7 ? dm_.day.summaryDishes : dm_.day.dishes;
  // The probe ignores filters, so a day whose dishes are merely filtered out of view is not taken
  // for an empty one.
  if (!holdsRows(dishes)) {
    view_.results().clearCharts();
    dm_.view().showOptionsPage();
    if (ctx.saveMode == 0) WriteDialogFlag(ctx_, QStringLiteral("1"), t);
    ShowFileCaption();
    return 0;
  }
  dm_.view().pressAllFoodsButton();
  view_.grids().setFoodNameColumnsEditable(true);
  view_.meals().collectDayCategories();
  view_.results().showWholeDay(refreshFlag);
  ShowFileCaption();
  return 1;
}

// Rebuilds the title and path panel for the current tab, later steps overriding earlier ones: the
// base caption, then a built summary's title, then the name of the tab's file.
void Workspace::ShowFileCaption() {
  AppContext& ctx = ctx_;
  ctx.shown.title = ctx.baseCaption;
  const QString& path = ctx.dayFilePaths[size_t(ctx.currentTab)];
  // The path panel names the tab's own file or none: never the one another
  // tab showed, nor one appended to a day that has no file.
  ctx.shown.filePath.showLabel();
  if (const std::optional<int> days = ctx.builtSummaryDays(); days && ctx.onSummaryTab())
    ctx.shown.showSummaryTitle(*days);  // a built summary has no file yet
  // Remembered paths have no extension. A path ending in \Menu gives the title Menu, while the
  // panel looks for Menu.Zlk, or Menu.Ybq in label mode.
  if (!path.isEmpty()) {
    ctx.shown.title = winpath::fileName(path);
    // The file as the disk spells it: the remembered path may differ from
    // it in letter case, and the extension is the one the file has.
    const QString file = path + (ctx.labelMode ? QStringLiteral(".Ybq") : QStringLiteral(".Zlk"));
    ctx.shown.filePath.show(winpath::findCaseInsensitive(file));
  }
  ctx.notifyShown();
}

// Turns an error thrown anywhere in the tab change into a failed Outcome for the caller.
Outcome Workspace::TabControl1Change(int tab) {
  return attempt([&] { showPickedTab(tab); });
}

void Workspace::showPickedTab(int tab) {
  // Set before anything else, because ShowDayTab and the helpers below it read the tab from the
  // context and take no tab number.
  ctx_.currentTab = tab;
  dm_.prompter().show(ShowDayTab(0));
  if (openSettingsIfUnset) openSettingsIfUnset();
  view_.grids().focusEntryGrid();
}

// Brings the window in line with currentTab. A table that will not open becomes a notice, so the
// rest of the tab is still laid out and the returned outcome carries the messages. Whatever
// belongs to the old tab, such as a pending dish rename and open entry windows, is dropped before
// the tables move.
Outcome Workspace::ShowDayTab(int refreshFlag) {
  AppContext& ctx = ctx_;
  const int t = ctx.currentTab;
  Outcome notices;
  dm_.clearPendingDishRename();
  if (view_.entryWindows().anyEntryWindowOpen()) view_.entryWindows().closeEntryWindows();
  view_.meals().applyWorkMode();
  view_.results().clearResultPanels();
  {
    // Holds the current dish and food tables frozen while they are closed, rebound and refilled.
    // The inner block ends the freeze before the method returns, and the page titles are set while
    // it still holds.
    PairFreeze frozen(dm_.day.currentDishes(), dm_.day.currentFoods());
    if (t == 7) {
      dm_.view().pressAllFoodsButton();
      view_.meals().pressWholeDayButton();
      ctx.meal = kWholeDay;
      ctx.notifyShown();
      view_.meals().setIngredientListMode();
      view_.meals().showEntryControls(false);
      const Outcome opened = OpenSummaryTables(kWorking, kSummaryName);
      notices.noticeOf(opened);
      // The grids are bound and the results computed only when both summary tables opened; the
      // captions below are set either way.
      if (opened) {
        view_.grids().bindGridsToSummary();
        view_.meals().collectDayCategories();
        view_.results().refreshResults(ReadWorkspaceWorks(ctx_, 7));
        view_.grids().setFoodNameColumnsEditable(false);
        dm_.flags.resultsSwitch = 0;
      }
      ShowFileCaption();
      // An empty summary goes back to the base caption, replacing whatever ShowFileCaption has
      // just put in the title.
      if (!holdsRows(dm_.day.summaryDishes)) {
        ctx.shown.title = ctx.baseCaption;
        view_.results().clearCharts();
        dm_.view().showOptionsPage();
      } else {
        if (const std::optional<int> days = ctx.builtSummaryDays())
          ctx.shown.showSummaryTitle(*days);
        else
          ctx.shown.title = winpath::fileName(ctx.dayFilePaths[7]);
      }
      ctx.notifyShown();
    } else {
      notices.noticeOf(LoadCurrentDay(kWorking, refreshFlag).outcome());
      view_.meals().restoreExtraMealButtons();
      view_.grids().setFoodNameColumnsEditable(true);
    }
    // The status captions come from the tab's own .ini in Working\. Without one they are reset, or
    // the previous tab's values would stay on show.
    if (ctx_.appFileExists(kWorking + tabName(ctx_, t) + QStringLiteral(".ini")))
      RefreshWorkspaceStatus(ctx_);
    else
      ResetStatusCaptions(ctx_);
    view_.results().setPageTitles(t, ctx_.labelMode);
  }
  return notices;
}

// True only when dishes and foods both have rows, so a day with dishes but no foods counts as
// having no data. The components are left on day n, and a caller that goes on with the current tab
// has to open it again.
Result<bool> Workspace::DayHasData(int n) {
  // Checked first because opening the summary would create missing files, and skipping a missing
  // day file would leave the previous day in the component.
  if (!ctx_.appFileExists(kWorking + tabName(ctx_, n) + dayfields::kDishFile)) return false;
  UnfilterDayTables(dm_.day);
  Outcome notices;
  if (n == 7) {
    notices.noticeOf(OpenSummaryTables(kWorking, kSummaryName));
    return {holdsRows(dm_.day.summaryDishes) && holdsRows(dm_.day.summaryFoods), notices};
  }
  notices.noticeOf(OpenExistingDayTables(kWorking, tabName(ctx_, n)));
  return {holdsRows(dm_.day.dishes) && holdsRows(dm_.day.foods), notices};
}

Result<bool> Workspace::DayHasRows(int n) {
  // The label mode's one tab has its own prefix, so the day prefix serves
  // both modes.
  const Outcome opened = OpenExistingDayTables(kWorking, ctx_.dayPrefix() + QString::number(n));
  Outcome notices;
  notices.noticeOf(opened);
  // A failed open answers false, and the notices tell the caller why.
  if (!opened) return {false, notices};
  return {holdsRows(dm_.day.dishes) && holdsRows(dm_.day.foods), notices};
}

// Counts the days 0 to 6 that have dishes; the summary is not included. Rows on days 1, 2 and 5
// give 3.
Result<int> Workspace::CountDaysWithData() {
  const QString prefix = ctx_.dayPrefix();
  UnfilterDayTables(dm_.day);
  Outcome notices;
  int count = 0;
  for (int n = 0; n <= 6; ++n) {
    const QString name = prefix + QString::number(n);
    // A day with neither file would pass as opened and leave the previous day's dishes in the
    // component, which would then be counted a second time.
    if (!ctx_.appFileExists(kWorking + name + dayfields::kFoodFile)) continue;
    const Outcome opened = OpenExistingDayTables(kWorking, name);
    notices.noticeOf(opened);
    if (opened && holdsRows(dm_.day.dishes)) ++count;
  }
  // The loop has moved the shared components from day to day, so the current tab's tables are
  // opened again before returning.
  const int t = ctx_.currentTab;
  notices.noticeOf(t == 7 ? OpenSummaryTables(kWorking, kSummaryName)
                          : OpenDayTables(kWorking, prefix + QString::number(t)));
  return {count, notices};
}

// Slot 10 holds one flag for the whole workspace when saveMode is not 0; otherwise slots 0 to 6
// hold one flag per day. The slots of the other mode are not looked at, nor is the summary's.
bool Workspace::AnyDayChanged() const {
  if (ctx_.saveMode != 0) return FlagSet(ReadSaveAlter(ctx_, 10));
  for (int n = 0; n <= 6; ++n)
    if (FlagSet(ReadSaveAlter(ctx_, n))) return true;
  return false;
}

// Opens the scratch pair, creating missing files with the scratch layouts. A folder error comes
// back with its own text, while a table that openOne reports as failed gives a cancelled outcome.
// The foods are not tried once the dishes have failed.
Outcome Workspace::OpenScratchTables(const QString& folder, const QString& prefix) {
  if (Outcome made = EnsureAppFolder(ctx_.appFolder(), folder); !made) return made;
  return attempt([&] {
    if (!openOne(dm_.day.scratchDishes, folder, prefix + dayfields::kDishFile,
                 layouts::Layout::ScratchDayDish, Missing::Create) ||
        !openOne(dm_.day.scratchFoods, folder, prefix + dayfields::kScratchFoodFile,
                 layouts::Layout::ScratchDayFood, Missing::Create))
      return Outcome::cancelled();
    return Outcome();
  });
}

Outcome Workspace::EmptyScratchTables() {
  const QString prefix = ctx_.dayPrefix();
  Outcome emptied = attempt([&] {
    for (auto [table, file] : {std::pair<db::Table*, QString>{&dm_.day.scratchDishes, prefix + QStringLiteral("_M.Dat")},
                               std::pair<db::Table*, QString>{&dm_.day.scratchFoods, prefix + QStringLiteral("_S.Dat")}}) {
      table->close();
      table->bind(kTemp, file);
      table->emptyTable();
      table->open();
    }
  });
  // If either table fails both are closed, so no caller works with half a pair.
  if (!emptied) {
    dm_.day.scratchDishes.close();
    dm_.day.scratchFoods.close();
  }
  return emptied;
}

bool Workspace::EmptyDayTables(int n) {
  const QString name = tabName(ctx_, n);
  struct One {
    db::Table& table;
    QString file;
    const char* message;
  };
  const One pair[] = {
      {dm_.day.scratchDishes, name + dayfields::kDishFile, "数据错误 Error: 00203，程序结束运行"},
      {dm_.day.scratchFoods, name + dayfields::kFoodFile, "数据错误 Error: 00204，程序结束运行"}};
  for (const One& one : pair) {
    // A missing file has nothing to clear; deleteAll creates it when it opens the tab again.
    if (!ctx_.appFileExists(kWorking + one.file)) continue;
    bool opened = false;
    if (!attempted([&] { opened = OpenTableFile(one.table, kWorking, one.file, true); }))
      one.table.close();
    // A thrown error and a plain false end the same way: the message is shown, the fatal hook runs
    // and the second table is not tried. If the foods fail, the dishes have already been handled.
    if (!opened) {
      fatal(QString::fromUtf8(one.message));
      return false;
    }
  }
  return true;
}

void Workspace::fatal(const QString& message) {
  // Working\ holds the unsaved week; it stays for the next start.
  dm_.prompter().error(message);
  // This returns to the caller even after the hook has run, so callers have to stop by themselves,
  // as EmptyDayTables does by returning false.
  if (onFatalError) onFatalError();
}

// Writes an unfinished edit of the current dish or food row to its table; a table that is not
// being edited is left alone.
void Workspace::PostPendingEdits() {
  for (db::Table* t : {&dm_.day.currentDishes(), &dm_.day.currentFoods()})
    if (db::editing(*t)) t->post();
}

// Empties the current tab after a question, keeping its file on disk. Refusing the question and a
// fatal error while emptying both return a cancelled outcome, the second because fatal has already
// told the user.
Outcome Workspace::deleteAll() {
  AppContext& ctx = ctx_;
  const int t = ctx.currentTab;
  // The remark that the disk file stays is added only when the tab has a file or is a built
  // summary.
  const bool named = !ctx.dayFilePaths[size_t(t)].isEmpty() || (t == 7 && ctx.builtSummaryDays());
  const QString note = !named ? QString() : QStringLiteral("（不删除对应的磁盘文件）");
  const QString question = ctx.labelMode
                               ? QStringLiteral("要清空产品名称列表吗？")
                               : QStringLiteral("要清除周") + WeekdayName(ctx_.currentTab) +
                                     QStringLiteral("工作区全部食物吗？");
  if (!dm_.prompter().confirm(question + QLatin1Char('\n') + note)) return Outcome::cancelled();
  CloseDayTables();
  if (!EmptyDayTables(t)) return Outcome::cancelled();
  // The emptied tab goes on without a table that did not open.
  Outcome out;
  out.noticeOf(t == 7 ? OpenSummaryTables(kWorking, kSummaryName)
                      : OpenDayTables(kWorking, tabName(ctx_, t)));
  // The path and the summary's day count are cleared before ShowFileCaption, which would otherwise
  // title the emptied tab with its old file.
  ctx.dayFilePaths[size_t(t)].clear();
  if (t == 7) ctx.summaryDays = 0;
  ShowFileCaption();
  view_.meals().collectDayCategories();
  out.noticeOf(attempt([&] { RefilterDayTables(dm_.day, 0, 0); }));
  view_.results().clearResultPanels();
  // These flags decide what AnyDayChanged reports. With one flag for the workspace, emptying a tab
  // is a change still to be saved, so slot 10 becomes 1; with a flag per day, the emptied day has
  // nothing left to save and its slot becomes 0.
  if (ctx.saveMode != 0)
    WriteSaveAlter(ctx_, QStringLiteral("1"), 10);
  else
    WriteSaveAlter(ctx_, QStringLiteral("0"), t);
  return out;
}

// Label mode is tested first, so there every tab but 7 gets the product caption. Otherwise tab 0
// is Sunday, tab 3 gives " 周三" with its leading space, tab 7 the summary, and -1 or 8 an empty
// string.
QString TabCaption(bool labelMode, int tab) {
  if (labelMode && tab != 7) return QStringLiteral("产品名称");
  static const char* const captions[8] = {" 周日", " 周一", " 周二", " 周三",
                                          " 周四", " 周五", " 周六", "汇总"};
  return tab >= 0 && tab < 8 ? QString::fromUtf8(captions[tab]) : QString();
}

}  // namespace zelk
