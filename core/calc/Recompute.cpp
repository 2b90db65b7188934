/*
 * Runs the main window's hooks in the order a recomputation needs. showWholeDay prepares meal,
 * filters and divisor before it calls refreshResults, while initWorkspaceInis separately passes on
 * the settings per tab.
 */
#include "core/calc/Recompute.h"

#include "core/context/AppContext.h"
#include "core/context/FlagGuard.h"
#include "core/calc/DayTotals.h"

namespace calc {
namespace {

// An empty hook is skipped, so callers may leave out those they don't need.
template <typename F, typename... A>
void call(const F& f, A&&... args) {
  if (f) f(std::forward<A>(args)...);
}

}  // namespace

void refreshResults(int& refreshFlag, const ResultsHooks& r, int days, int checkFlag) {
  call(r.clearResultPanels);
  zelk::FlagGuard busy(refreshFlag);
  // Set before the page is shown, since it decides which energy unit applies there.
  call(r.setSettingsCaption, r.workspaceIniPath);
  call(r.showResultsPage, days, checkFlag);
  if (r.pagodaTabShown && r.pagodaTabShown())
    call(r.showPagoda, days);
  else
    call(r.showReferenceValues);
}

int showWholeDay(zelk::AppContext& ctx, int& refreshFlag, const WholeDayHooks& v,
                 const ResultsHooks& r, int checkFlag) {
  call(v.freezeGrids);
  call(v.pressWholeDayButton);
  ctx.meal = kWholeDay;
  ctx.notifyShown();
  call(v.unfilterDayTables);
  // The default of 11 lies outside 1..7, so the days with data are counted instead.
  const int days = ctx.onSummaryTab() ? summaryDivisor(v.summaryWorks, v.countDaysWithData) : 1;
  refreshResults(refreshFlag, r, days, checkFlag);
  call(v.thawGrids);
  return days;
}

void initWorkspaceInis(zelk::AppContext& ctx, int saveMode, int currentTab,
                       const std::function<void(int tab)>& initWorkspaceIni) {
  if (saveMode == 0 || saveMode == 1) ctx.shown.saveMode.show(saveMode);
  ctx.notifyShown();
  if (!initWorkspaceIni) return;
  if (saveMode != 0) {
    for (int tab = 0; tab <= 6; ++tab) initWorkspaceIni(tab);
  } else {
    initWorkspaceIni(currentTab);
  }
}

}  // namespace calc
