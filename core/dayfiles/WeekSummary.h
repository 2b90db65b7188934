#pragma once
// The summary tab "汇总": the days of the week that hold data merged into
// workspace 7 (dishes by name and meal, foods by name and meal with their
// amounts and values added), a settings file for it written from the first
// day's settings, and the refusal when the days were calculated with
// different settings. Also the re-sorting of a day by meal. Free of widgets;
// the refusals and notices are given back for the window to show.
#include "core/routines/Outcome.h"
#include "platform/ini/IniFile.h"

#include <QString>
#include <QStringList>
#include <functional>

class DataModule;

namespace zelk {

struct AppContext;
class MainWindowView;
class Workspace;

// The settings every merged day must share, read from the first one.
struct SummaryReference {
  QString energyUnit, weightUnit, weightAttribute;
  int ageBand = 0;          // [年龄段] Int, 0 when not set
  int ageBandSetting = 111; // the same as the day accessor reads it
  QString sex, activity, pregnantBox, pregnancyStage, lactating;
};
SummaryReference ReadSummaryReference(ini::IniCache& cache, const QString& dayIni);
// The labels of the settings in which the day differs from the reference:
// "能量单位", "重量单位", "重量属", "年龄", "性别", "劳动强度", "孕期", "乳母".
QStringList SummaryDifferences(ini::IniCache& cache, const QString& dayIni,
                               const SummaryReference& ref);

// Loads the current tab again (LoadCurrentDay); on the summary tab its own
// pair of tables is opened first, which the results and grids show. The
// tables that did not open come back as notices.
Outcome ReloadCurrentTab(Workspace& ws);

// Where a running summary stands: the days done out of 6 and the rows of
// the day being merged; `shown` false when it has ended.
struct SummaryProgress {
  bool shown = false;
  int day = 0;
  int rows = 0;
  int rowCount = 0;
};

class WeekSummary {
 public:
  WeekSummary(AppContext& ctx, DataModule& dm, Workspace& ws, MainWindowView& view);

  // Adds (true) or removes the tab "汇总" of the window; empty: no window.
  std::function<void(bool shown)> setSummaryTabShown;
  bool active() const { return shown_; }
  // The progress bars FlatProgressBar2 (days) and GradProgress1 (rows).
  std::function<void(const SummaryProgress&)> progress;
  void ShowSummaryTab(bool shown);
  void ShowSummaryFile(const QString& path);

  // The summary button: ok with the notice that it is done; a refused
  // summary leaves the summary tab off and the window then shows the
  // current tab again, in its work mode, once it has shown why.
  Outcome buildSummary();
  // The end-summary button.
  Outcome fcImageBtn1Click();
  Outcome StartWeekSummary(int days);
  Outcome ComputeWeekSummary(int days);
  void EndWeekSummary(int tab);
  // Each difference ends the summary and has its message; ok when none.
  Outcome CheckSummarySettings(const QString& dayIni, const SummaryReference& ref);
  void WriteSummaryIni(int days, int diners, const SummaryReference& ref);
  // False after the fatal message (the window closes keeping Working\).
  bool EmptySummaryTables();
  // The current tab re-sorted by meal; not ok (nothing changed) when the
  // day could not be copied.
  Outcome ResortDayByMeal();

 private:
  AppContext& ctx_;
  DataModule& dm_;
  Workspace& ws_;
  MainWindowView& view_;
  bool shown_ = false;
};

}  // namespace zelk
