#pragma once
// Filling the results model from the day tables: the totals of the shown
// view, the page-specific figures of the visible results page, the person's
// reference values and upper levels, the pagoda page, and the clearing of a
// page. The day filters are switched off and on around the sums as the
// results pages always did; the busy flag and the filters are put back on
// every exit path, engine errors included, which end the refresh. What the
// user is to be told is given back for the window to show.
#include "core/evaluation/ResultsModel.h"
#include "core/routines/Outcome.h"

#include <QString>
#include <array>
#include <functional>

class DataModule;

namespace evaluation {

inline const QString kPersonTableFile = QStringLiteral("SdbFile\\RyRNI.dat");

// What the results pages read of the main window besides the tables.
struct ResultsContext {
  DataModule* dm = nullptr;  // nothing to sum without it
  // The left page control shows its first page (the meal buttons); false:
  // the category page, whose filter then stays on while summing.
  bool optionsPageShown = true;
  bool allFoodsPressed = true;  // category page: the all-foods button FlatButton0
  std::array<bool, 3> extraMealShown{true, true, true};  // 早加餐, 午加餐, 晚加餐 buttons
  // Summary tab: the days with data, when the stored day count is unusable.
  std::function<int()> countDaysWithData;
};

// ShowResultsPage: sums the view and fills the page (pages 0 to 3 also get
// the intake figures). Not ok when the meal energy or macronutrient page was
// asked for and no main meal has energy, or when an engine error ended the
// refresh; ok with a notice when the energy unit is missing.
zelk::Outcome ShowResultsPage(ResultsModel& m, int page, int days, int option,
                              const ResultsContext& cx);

// ShowReferenceValues: the reference and upper-level panels of the intake
// page from the current person record and reference-intake row; all "－"
// without the person table SdbFile\RyRNI.dat. An engine error is a notice:
// the panels are filled all the same.
zelk::Outcome ShowReferenceValues(ResultsModel& m, const ResultsContext& cx);

// ClearResultPanels: empties the values of that page (for page 5 only on its
// numeric sub-page). ClearCharts: empties every chart.
void ClearResultPanels(ResultsModel& m, int page, int pagodaSubPage = PagodaNumbers);
void ClearCharts(ResultsModel& m);

// ShowPagoda: the pagoda page for an adult of the workspace; otherwise the
// refusal and the page is not filled.
zelk::Outcome ShowPagoda(ResultsModel& m, int days, const ResultsContext& cx);
// FillPagoda: the ten food groups of the current tab, with the pagoda's own
// remark as a notice.
zelk::Outcome FillPagoda(ResultsModel& m, int days, const ResultsContext& cx);

}  // namespace evaluation
