/*
 * Merges the dishes and foods of the days Zelk0 to Zelk6 into one summary pair shown on tab 7, and
 * puts the day of the current tab into meal order. buildSummary drives it: it counts the days,
 * StartWeekSummary empties the summary pair, ComputeWeekSummary merges the days in memory and
 * writes the pair with its ini, and ResortDayByMeal then orders the result. Each day's settings
 * must agree with a reference read from the days themselves, or the run ends before the merged
 * rows are written. Writing a workspace pair renames new files over the old ones, so
 * CloseDayTables comes before each such write. Notices and the failure that stops a run travel
 * together in one Outcome.
 */
#include "core/dayfiles/WeekSummary.h"

#include "core/context/AppContext.h"
#include "core/context/FlagGuard.h"
#include "core/calc/CalcRounding.h"
#include "core/basedata/Folders.h"
#include "core/dayfiles/DayRows.h"
#include "core/datamodule/DayTableOps.h"
#include "core/datamodule/DataModule.h"
#include "core/routines/Attempt.h"
#include "core/settings/IniKeys.h"
#include "core/settings/Settings.h"
#include "core/tables/DayFields.h"
#include "core/tables/Nutrients.h"
#include "core/workspace/MainWindowView.h"
#include "core/workspace/Workspace.h"
#include "platform/ini/IniFile.h"
#include "platform/table/Table.h"

#include <QDir>
#include <QFileInfo>

namespace zelk {
namespace {

using folders::kWorking;
const QString& kSummary = dayfields::kSummaryTables;
using dayfields::kMeal;
using dayfields::kAmount;

QString working(const AppContext& ctx) { return ctx.appFile(kWorking); }
QString tabName(const AppContext& ctx, int n) { return ctx.prefixOfTab(n) + QString::number(n); }

// Asks the files, not the open tables. "-" stands in for the food file so that only the dishes are
// read, a missing file giving no rows; a read that fails counts as no dishes.
bool summaryHoldsDishes(const AppContext& ctx) {
  return attemptOr(false, [&] {
    return !ReadDayFiles(working(ctx), kSummary + dayfields::kDishFile, QStringLiteral("-"))
                .dishes.empty();
  });
}

// The extra meals count only on days that show them.
bool mealShown(ini::IniCache& cache, const QString& meal, const QString& dayIni) {
  // The order picks the ini key, JC plus the position counted from 1: 午加餐 is at position 1 and
  // reads JC2. Reordering the list would make a meal follow another meal's switch.
  static const QStringList extra{QStringLiteral("早加餐"), QStringLiteral("午加餐"),
                                 QStringLiteral("晚加餐")};
  const int k = int(extra.indexOf(meal));
  // A name not in the list, an empty one included, always counts.
  if (k < 0) return true;
  // A day without its own ini shows no extra meals, the same as a switch that is absent and reads
  // as 0.
  if (!QFileInfo(dayIni).isFile()) return false;
  return cache.readInt(dayIni, inikeys::kZElkOption, QStringLiteral("JC") + QString::number(k + 1),
                       0) == 1;
}

// Adds one row's amount (one decimal) and nutrients (two) to target, rounding each value before it
// is added. Amounts of 3.34 and 6.64 give 3.3 + 6.6 = 9.9, where rounding only the sum 9.98 would
// give 10.0. A field target lacks starts from 0, so the same call also fills a new row; a field
// the day lacks is left alone and does not turn into 0.
void addInto(QVariantMap& target, const QVariantMap& day) {
  auto add = [&](const QString& field, int decimals) {
    if (!day.contains(field)) return;
    const double v = calc::roundToDecimals(decimals, day.value(field).toDouble());
    // The sum too: adding binary fractions leaves noise (3.3 + 6.6 is
    // 9.899999999999999) that the grid, the lists and the workbook would show.
    target.insert(field, calc::roundToDecimals(decimals, target.value(field).toDouble() + v));
  };
  add(kAmount, 1);
  for (int k = 0; k < nutrients::kCount; ++k) add(nutrients::dayField(k), 2);
}

}  // namespace

// Both outcomes are taken as notices, which lets ResortDayByMeal put its own failure on top of
// them.
Outcome ReloadCurrentTab(Workspace& ws) {
  Outcome notices;
  if (ws.context().onSummaryTab()) notices.noticeOf(ws.OpenSummaryTables(kWorking, kSummary));
  notices.noticeOf(ws.LoadCurrentDay(kWorking, 0).outcome());
  return notices;
}

// The age band is read twice on purpose of use: ageBand is the plain number, 0 when absent, which
// goes into the summary's ini and decides whether the reference is taken again; ageBandSetting is
// what SummaryDifferences compares.
SummaryReference ReadSummaryReference(ini::IniCache& cache, const QString& ini) {
  SummaryReference r;
  r.energyUnit = ReadEnergyUnit(cache, ini);
  r.weightUnit = ReadWeightUnit(cache, ini);
  r.weightAttribute = ReadWeightAttribute(cache, ini);
  r.ageBand = cache.readInt(ini, inikeys::kAgeBand, inikeys::kInt, 0);
  r.ageBandSetting = ReadAgeBand(cache, ini);
  r.sex = ReadSex(cache, ini);
  r.activity = ReadActivityLevel(cache, ini);
  r.pregnantBox = ReadPregnantFlag(cache, ini);
  r.pregnancyStage = ReadPregnancyStage(cache, ini);
  r.lactating = ReadLactatingFlag(cache, ini);
  return r;
}

// Compares a day's ini with the reference and returns the label of each setting that differs,
// empty when the day may be summed. The labels go straight into the messages of
// CheckSummarySettings.
QStringList SummaryDifferences(ini::IniCache& cache, const QString& ini,
                               const SummaryReference& ref) {
  QStringList out;
  if (ReadEnergyUnit(cache, ini) != ref.energyUnit) out << QStringLiteral("能量单位");
  if (ReadWeightUnit(cache, ini) != ref.weightUnit) out << QStringLiteral("重量单位");
  if (ReadWeightAttribute(cache, ini) != ref.weightAttribute) out << QStringLiteral("重量属");
  if (ReadAgeBand(cache, ini) != ref.ageBandSetting) out << QStringLiteral("年龄");
  if (ReadSex(cache, ini) != ref.sex) out << QStringLiteral("性别");
  if (ReadActivityLevel(cache, ini) != ref.activity) out << QStringLiteral("劳动强度");
  // A pregnant or lactating day and one that is neither are different days;
  // two such days differ when their stage or lactation does.
  if (ReadPregnantFlag(cache, ini) != ref.pregnantBox) {
    out << QStringLiteral("孕期");
  } else if (ref.pregnantBox == QStringLiteral("True")) {
    // Reached only when both days have the flag set. When neither has it, a stage or lactation
    // value left in either ini is ignored.
    if (ReadLactatingFlag(cache, ini) != ref.lactating) out << QStringLiteral("乳母");
    if (ReadPregnancyStage(cache, ini) != ref.pregnancyStage) out << QStringLiteral("孕期");
  }
  return out;
}

WeekSummary::WeekSummary(AppContext& ctx, DataModule& dm, Workspace& ws, MainWindowView& view)
    : ctx_(ctx), dm_(dm), ws_(ws), view_(view) {}

// The callback runs only on a change, so callers may ask for the same state repeatedly.
void WeekSummary::ShowSummaryTab(bool shown) {
  if (shown_ == shown) return;
  shown_ = shown;
  if (setSummaryTabShown) setSummaryTabShown(shown);
}

void WeekSummary::ShowSummaryFile(const QString& path) {
  AppContext& ctx = ctx_;
  ShowSummaryTab(true);
  ctx.currentTab = 7;
  view_.grids().selectTab(7);
  ctx.dayFilePaths[7] = path;
  ctx.shown.title = QFileInfo(path).fileName();
  ctx.notifyShown();
}

// False means the write failed, the error was told and onFatalError was called, so the caller must
// stop. On success the emptied tables are open again.
bool WeekSummary::EmptySummaryTables() {
  ws_.CloseDayTables();
  const bool emptied = attempted([&] {
    QDir().mkpath(working(ctx_));
    WriteDayFiles(working(ctx_), kSummary + dayfields::kDishFile,
                  kSummary + dayfields::kFoodFile, DayRows{}, false);
  });
  if (!emptied) {
    // Working\ holds the user's unsaved days: the close keeps it.
    dm_.prompter().error(QStringLiteral("数据错误 Error: 00201，程序结束运行"));
    if (ws_.onFatalError) ws_.onFatalError();
    return false;
  }
  dm_.prompter().show(ws_.OpenSummaryTables(kWorking, kSummary));
  return true;
}

// The summary is rewritten only when it holds dishes, which spares an empty one the closing and
// reopening of tables.
void WeekSummary::EndWeekSummary(int tab) {
  if (summaryHoldsDishes(ctx_)) EmptySummaryTables();
  ShowSummaryTab(false);
  ctx_.currentTab = tab;
  view_.grids().selectTab(tab);
}

// An empty Outcome lets the day into the summary.
Outcome WeekSummary::CheckSummarySettings(const QString& dayIni, const SummaryReference& ref) {
  const QStringList labels = SummaryDifferences(ctx_.ini, dayIni, ref);
  Outcome out;
  for (qsizetype k = 0; k < labels.size(); ++k) {
    const QString& label = labels[k];
    const Failure refusal{FailureKind::Information,
                          label + QStringLiteral("不统一，不能汇总。") + QStringLiteral("\r") +
                              QStringLiteral("要在每个工作区中打开计算设置窗口，对") + label +
                              QStringLiteral("统一设置。"),
                          {}};
    // One Outcome carries every message: all labels but the last become notices and the last
    // becomes the failure. If 能量单位 and 性别 differ, the first is a notice and the second stops the
    // summary.
    if (k + 1 < labels.size())
      out.notice(refusal);
    else
      out.fail(refusal);
    EndWeekSummary(0);
  }
  return out;
}

// Writes the settings shared by the summed days, the day count and the total of diners into the
// summary's own ini.
void WeekSummary::WriteSummaryIni(int days, int diners, const SummaryReference& ref) {
  using namespace inikeys;
  const QString ini = working(ctx_) + QStringLiteral("Zelk7.ini");
  auto put = [&](const QString& section, const QString& key, const QString& value) {
    ctx_.ini.writeString(ini, section, key, value);
  };
  put(kZElkOption, kPage, QStringLiteral("7"));
  put(kZElkOption, kWorks, QString::number(days));
  put(kSummaryDiners, kSummaryDinersCount, QString::number(diners));
  put(kAgeBand, kInt, QString::number(ref.ageBand));
  // For a band outside this list, such as 0 or 12, only the number is written and the name in the
  // ini stays as it was.
  static const QList<int> bands{1, 2, 3, 4, 5, 6, 7, 8, 9, 10, 11, 14, 18, 50, 60, 70, 80};
  if (bands.contains(ref.ageBand))
    put(kAgeBand, kName, QString::number(ref.ageBand) + QStringLiteral("～"));
  put(kSex, kName, ref.sex);
  put(kActivity, kName, ref.activity);
  put(kPregnantBox, kName, ref.pregnantBox);
  const bool pregnant = ref.pregnantBox == QStringLiteral("True");
  // Lactation counts only together with the pregnancy flag and then replaces the stage: with both
  // "True" the stage is written as 无, and without the flag lactation is "False" and the stage 无.
  const bool lactating = pregnant && ref.lactating == QStringLiteral("True");
  put(kLactating, kName, lactating ? QStringLiteral("True") : QStringLiteral("False"));
  put(kPregnant, kPregnancyStage,
      pregnant && !lactating ? ref.pregnancyStage : QStringLiteral("无"));
  // The position in these lists is the number stored beside the name, so their order must stay: kg
  // is 1, 两 is 2. Matching is exact, and a unit not listed is stored as 0 with its name kept as
  // read.
  static const QStringList weights{QStringLiteral("g"), QStringLiteral("kg"), QStringLiteral("两"), QStringLiteral("斤")};
  static const QStringList energies{QStringLiteral("Kcal"), QStringLiteral("kJ"), QStringLiteral("Mj")};
  put(kWeightUnit, kName, ref.weightUnit);
  put(kWeightUnit, kInt, QString::number(std::max(0, int(weights.indexOf(ref.weightUnit)))));
  put(kEnergyUnit, kName, ref.energyUnit);
  put(kEnergyUnit, kInt, QString::number(std::max(0, int(energies.indexOf(ref.energyUnit)))));
  put(kWeightBasis, kName, ref.weightAttribute);
}

// Reads each day, checks it against the reference and merges it in memory; the summary pair is
// written once, after the last day. days goes only into the ini and does not limit the loop.
Outcome WeekSummary::ComputeWeekSummary(int days) {
  Outcome out;
  SummaryProgress at;
  const auto report = [&] {
    if (progress) progress(at);
  };
  at.shown = true;
  report();
  dm_.day.freezeGrids();
  // Undoes freezeGrids and sends a fresh SummaryProgress on every way out, including the early
  // return for settings that differ.
  struct Thaw {
    DataModule& dm;
    const std::function<void(const SummaryProgress&)>& progress;
    ~Thaw() {
      dm.day.thawGrids();
      if (progress) progress(SummaryProgress{});
    }
  } thaw{dm_, progress};
  if (ReadWeightUnit(ctx_.ini, WorkspaceIniPath(ctx_)).isEmpty())
    out.notice(FailureKind::Information,
               QStringLiteral("汇总计算出现异常\r原因：重量单位取值为空，请逐日检查计算设置。"));

  // The summary's rows, merged by name and meal as the days come.
  std::vector<QVariantMap> sumDishes, sumFoods;
  SummaryReference ref;
  bool refRead = false;
  int diners = 0;
  for (int n = 0; n <= 6; ++n) {
    const QString name = QStringLiteral("Zelk") + QString::number(n);
    if (!ctx_.appFileExists(kWorking + name + dayfields::kFoodFile)) continue;
    DayRows day;
    const bool read = attempted([&] {
      day = ReadDayFiles(working(ctx_), name + dayfields::kDishFile,
                         name + dayfields::kFoodFile);
    });
    // A day that cannot be read or has no foods is passed over before anything is counted, so
    // neither its diners nor its settings reach the summary.
    if (!read) continue;
    if (day.foods.empty()) continue;
    ++at.day;
    at.rows = 0;
    // Both loops below count a row whether it is added, merged or left out, so rows ends at
    // rowCount: 4 dishes and 20 foods make 24.
    at.rowCount = int(day.dishes.size() + day.foods.size());
    report();
    const int dayDiners = ReadWorkspaceDiners(ctx_, n);
    const QString ini = working(ctx_) + name + QStringLiteral(".ini");
    // The first day summed gives the reference; while its age band is 0, the next day's settings
    // replace it. The day just taken is then compared with itself and passes.
    if (!refRead || ref.ageBand == 0) {
      ref = ReadSummaryReference(ctx_.ini, ini);
      refRead = true;
    }
    if (!out.add(CheckSummarySettings(ini, ref))) return out;

    // A dish is known by name and meal: the same soup at two lunches appears once, with the row of
    // the first day, but at a breakfast and a lunch it appears twice.
    for (const QVariantMap& dish : day.dishes) {
      const QString dishName = dish.value(QStringLiteral("饭菜名称")).toString();
      const QString meal = dish.value(kMeal).toString();
      bool found = false;
      for (const QVariantMap& s : sumDishes)
        found = found || (s.value(QStringLiteral("饭菜名称")).toString() == dishName &&
                          s.value(kMeal).toString() == meal);
      if (sumDishes.empty() || (!found && mealShown(ctx_.ini, meal, ini)))
        sumDishes.push_back(dish);
      ++at.rows;
      report();
    }
    for (const QVariantMap& food : day.foods) {
      ++at.rows;
      report();
      if (!food.contains(kAmount) || !food.contains(QStringLiteral("类别")))
        out.notice(FailureKind::Information,
                   QStringLiteral("数据异常：\r某个食物的用量或类别为空，该食物未被汇总。"));
      bool merged = false;
      // Foods merge by name and meal, not by dish. The same food in two dishes of one meal becomes
      // one row, which keeps the number, category and link of its first occurrence.
      for (QVariantMap& s : sumFoods)
        if (s.value(QStringLiteral("Name")) == food.value(QStringLiteral("Name")) &&
            s.value(kMeal) == food.value(kMeal)) {
          addInto(s, food);
          merged = true;
        }
      if (merged) continue;
      // Only the descriptive fields are copied; the numbers go through addInto, so the first day's
      // values are rounded like those added later.
      QVariantMap row;
      for (const QString& f : {QStringLiteral("BH"), QStringLiteral("Name"), QStringLiteral("类别"),
                               kMeal, dayfields::kLink})
        if (food.contains(f)) row.insert(f, food.value(f));
      addInto(row, food);
      sumFoods.push_back(std::move(row));
    }
    WriteOptionString(ctx_, inikeys::kSummaryDays,
                      inikeys::kSummaryDinersCount + QString::number(n),
                      QString::number(dayDiners));
    diners += dayDiners;
  }
  const Outcome written = attempt([&] {
    ws_.CloseDayTables();
    WriteDayFiles(working(ctx_), kSummary + dayfields::kDishFile,
                  kSummary + dayfields::kFoodFile,
                  DayRows{DayTable::of(sumDishes), DayTable::of(sumFoods)}, false);
  });
  if (!written) return out.fail(written.failure());
  // Comes after the write succeeded, so a failed write leaves the ini without the new totals.
  WriteSummaryIni(days, diners, ref);
  dm_.prompter().show(ws_.OpenSummaryTables(kWorking, kSummary));
  return out;
}

Outcome WeekSummary::StartWeekSummary(int days) {
  AppContext& ctx = ctx_;
  FlagGuard busy(dm_.flags.resultsSwitch);
  // Checked before the summary tables are touched, so a refusal leaves the last summary in place.
  if (days < 2) return Outcome::warningWithYes(QStringLiteral("要有两天以上的数据才能汇总"));
  if (Outcome opened = ws_.OpenSummaryTables(kWorking, kSummary); !opened) return opened;
  view_.meals().pressWholeDayButton();
  ctx.meal = kWholeDay;
  ctx.notifyShown();
  // The error has already been shown by then, hence a cancelled outcome and not a second message.
  if (!EmptySummaryTables()) return Outcome::cancelled();
  Outcome out = ComputeWeekSummary(days);
  // Runs after a failed computation as well, since out is returned only below.
  view_.grids().setFoodNameColumnsEditable(false);
  return out;
}

Outcome WeekSummary::buildSummary() {
  return attempt([&]() -> Outcome {
    AppContext& ctx = ctx_;
    FlagGuard busy(dm_.flags.summaryBuild);
    view_.entryWindows().closeEntryWindows();
    view_.meals().setIngredientListMode();
    ctx.workMode = IngredientListMode;
    // The days that did not open are told before the summary starts.
    const Result<int> counted = ws_.CountDaysWithData();
    dm_.prompter().show(counted.outcome());
    const int days = counted.value();
    Outcome out = StartWeekSummary(days);
    if (!out) return out;
    ShowSummaryTab(true);
    // Must precede ResortDayByMeal, which takes its tab from currentTab and would otherwise
    // re-sort the day shown before.
    ctx.currentTab = 7;
    view_.grids().selectTab(7);
    view_.grids().bindGridsToSummary();
    view_.meals().showEntryControls(false);
    out.noticeOf(ResortDayByMeal());
    view_.meals().collectDayCategories();
    view_.results().refreshResults(days);
    out.noticeWithYes(FailureKind::Information, QString::number(days) + QStringLiteral("日汇总完毕"));
    // Read back from the files after the re-sort: a summary without dishes gets 0 summary days and
    // the base caption.
    const bool named = summaryHoldsDishes(ctx_);
    ctx.summaryDays = named ? days : 0;
    ctx.dayFilePaths[7] = named ? QString() : ctx.baseCaption;
    if (named)
      ctx.shown.showSummaryTitle(days);
    else
      ctx.shown.title = ctx.baseCaption;
    ctx.notifyShown();
    if (ctx.saveMode != 0) WriteSaveAlter(ctx, QStringLiteral("1"), 10);
    RefreshWorkspaceStatus(ctx_);
    return out;
  });
}

Outcome WeekSummary::fcImageBtn1Click() {
  return attempt([&] {
    EndWeekSummary(0);
    return ws_.ShowDayTab(0);
  });
}

// Re-sorts the current tab's pair through memory: read, order, write a scratch pair, then write
// the pair itself and reload the tab.
Outcome WeekSummary::ResortDayByMeal() {
  return attempt([&]() -> Outcome {
    AppContext& ctx = ctx_;
    const int t = ctx.currentTab;
    FlagGuard g1(dm_.flags.refresh), g2(dm_.flags.summaryBuild), g3(dm_.flags.categoryFill),
        g4(dm_.flags.resultsSwitch), g5(dm_.flags.bulkWrite);
    const QString dish = tabName(ctx_, t) + dayfields::kDishFile;
    const QString food = tabName(ctx_, t) + dayfields::kFoodFile;
    const Outcome resorted = attempt([&] {
      UnfilterDayTables(dm_.day);
      // The rows are read from the files next, so an edit not yet posted would be missing from
      // them and lost when the pair is rewritten.
      ws_.PostPendingEdits();
      // Label mode keeps a day's dish order; the summary on tab 7 goes into meal order in either
      // mode.
      const DayRows sorted = SortDayByMeal(ReadDayFiles(working(ctx_), dish, food),
                                           QStringLiteral("当日"), ctx.labelMode && t != 7);
      // The scratch copy first: a day that cannot be copied is left alone.
      const QString temp = ctx_.appFile(folders::kTemp);
      QDir().mkpath(temp);
      const QString scratchFoods = WriteDayFiles(temp, ctx.dayPrefix() + dayfields::kDishFile,
                                                 ctx.dayPrefix() + dayfields::kScratchFoodFile, sorted, true);
      ws_.CloseDayTables();
      // scratchFoods lets the food table be taken from the scratch copy; it is empty when that
      // table was not made anew.
      WriteDayFiles(working(ctx_), dish, food, sorted, false, nullptr, scratchFoods);
    });
    // The tables may already be closed when a step fails, so the tab is reloaded here too before
    // the failure is returned.
    if (!resorted) return Outcome(ReloadCurrentTab(ws_)).fail(resorted.failure());
    Outcome out = ReloadCurrentTab(ws_);
    if (t == 7) ctx.workMode = IngredientListMode;
    MarkChanged(ctx_);
    return out;
  });
}

}  // namespace zelk
