#pragma once
// The three ways the rest of the program asks for a recomputation: refresh
// the results page shown, show the whole day and refresh, and copy the
// calculation settings into the workspace settings files. The widgets they
// drive belong to the main window, which supplies them as hooks.
#include <QString>
#include <functional>

namespace zelk {
struct AppContext;
}  // namespace zelk

namespace calc {

// The results area of the main window.
struct ResultsHooks {
  std::function<void()> clearResultPanels;
  // The caption that tells the results page which settings file (and so
  // which energy unit) applies.
  std::function<void(const QString& iniPath)> setSettingsCaption;
  QString workspaceIniPath;
  std::function<void(int days, int checkFlag)> showResultsPage;  // sums through calcDayTotals
  std::function<bool()> pagodaTabShown;
  std::function<void(int days)> showPagoda;
  std::function<void()> showReferenceValues;
};

// Clears and refills the visible results page with the busy flag raised
// (the data module's refresh flag).
void refreshResults(int& refreshFlag, const ResultsHooks& results, int days, int checkFlag);

// The day grids and filters around a whole-day refresh.
struct WholeDayHooks {
  std::function<void()> freezeGrids;
  std::function<void()> thawGrids;
  std::function<void()> pressWholeDayButton;  // the whole-day button down
  std::function<void()> unfilterDayTables;
  // Summary tab only: [ZElkOption] Works of the summary settings file
  // (default 11) and the number of days with data.
  int summaryWorks = 11;
  std::function<int()> countDaysWithData;
};

// Selects the whole day ("全日" in the meal caption), switches the day filters
// off and refreshes; the summary divides by its usable day count
// (summaryDivisor). Gives the divisor used.
int showWholeDay(zelk::AppContext& ctx, int& refreshFlag, const WholeDayHooks& view,
                 const ResultsHooks& results, int checkFlag);

// Week save mode (saveMode not 0): workspaces 0..6, else the current tab's
// only; initWorkspaceIni copies one. Also sets status panel 2.
void initWorkspaceInis(zelk::AppContext& ctx, int saveMode, int currentTab,
                       const std::function<void(int tab)>& initWorkspaceIni);

}  // namespace calc
