#include "core/calc/Recompute.h"

#include "core/ZelkState.h"
#include "core/calc/DayTotals.h"

namespace calc {
namespace {

template <typename F, typename... A>
void call(const F& f, A&&... args) {
  if (f) f(std::forward<A>(args)...);
}

}  // namespace

void refreshResults(const ResultsHooks& r, int days, int checkFlag) {
  call(r.clearResultPanels);
  zelk::FlagGuard busy(zelk::state().flags.refresh);
  call(r.setSettingsCaption, r.workspaceIniPath);
  call(r.showResultsPage, days, checkFlag);
  if (r.pagodaTabShown && r.pagodaTabShown())
    call(r.showPagoda, days);
  else
    call(r.showReferenceValues);
}

int showWholeDay(const WholeDayHooks& v, const ResultsHooks& r, int checkFlag) {
  call(v.freezeGrids);
  call(v.pressWholeDayButton);
  zelk::ZelkState& st = zelk::state();
  st.captions.mealCaption = kWholeDay;
  st.notifyCaptions();
  call(v.unfilterDayTables);
  const int days = st.onSummaryTab() ? summaryDivisor(v.summaryWorks, v.countDaysWithData) : 1;
  refreshResults(r, days, checkFlag);
  call(v.thawGrids);
  return days;
}

void initWorkspaceInis(int saveMode, int currentTab,
                       const std::function<void(int tab)>& initWorkspaceIni) {
  zelk::ZelkState& st = zelk::state();
  if (saveMode == 0) st.captions.statusPanels[2] = QStringLiteral("保存模式: 当日数据");
  else if (saveMode == 1) st.captions.statusPanels[2] = QStringLiteral("保存模式: 一周数据");
  st.notifyCaptions();
  if (!initWorkspaceIni) return;
  if (saveMode != 0) {
    for (int tab = 0; tab <= 6; ++tab) initWorkspaceIni(tab);
  } else {
    initWorkspaceIni(currentTab);
  }
}

}  // namespace calc
