/*
 * Prepares the day window's results area for the chosen day report and puts the area back
 * afterwards. A successful open switches to the whole-day view and stores the area's zoom and
 * height; activate, choose and prepareReport then switch pages, recompute them and, for the chart
 * reports, save a picture; close restores what open stored and does nothing without it. The
 * checked choice is shared state: choose sets it, activate may reset it and prepareReport runs its
 * preparation again.
 */
#include "core/printing/PrintOptions.h"

#include "core/context/AppContext.h"
#include "core/datamodule/DayTables.h"
#include "core/datamodule/DayTableOps.h"
#include "core/evaluation/ResultsFill.h"
#include "core/routines/Attempt.h"
#include "core/settings/IniKeys.h"
#include "core/settings/Settings.h"
#include "core/tables/DayFields.h"
#include "core/workspace/MainWindowView.h"
#include "platform/table/Table.h"

namespace zelk::printing {

namespace {

using namespace evaluation;

// The day grids frozen for the length of a choice.
class GridsFrozen {
 public:
  // Freezes at once and thaws when the scope ends, so early returns and exceptions cannot leave
  // the grids frozen.
  explicit GridsFrozen(DayTables& day) : day_(day) { day_.freezeGrids(); }
  ~GridsFrozen() { thaw(); }
  // May be called before the scope ends; the flag keeps the destructor from thawing a second time,
  // so each freeze is matched by one thaw.
  void thaw() {
    if (frozen_) day_.thawGrids();
    frozen_ = false;
  }
  // A copy would carry its own flag and thaw the same grids twice.
  GridsFrozen(const GridsFrozen&) = delete;
  GridsFrozen& operator=(const GridsFrozen&) = delete;

 private:
  DayTables& day_;
  bool frozen_ = true;
};

}  // namespace

DayReport ReportOf(PrintChoice choice) {
  switch (choice) {
    case PrintChoice::IntakeList: return DayReport::IntakeList;
    case PrintChoice::ReferencePercent: return DayReport::ReferencePercent;
    case PrintChoice::FoodSources: return DayReport::FoodSources;
    case PrintChoice::FoodGroups: return DayReport::FoodGroups;
  }
  // Reached only by a value outside the enumeration.
  return DayReport::IntakeList;
}

// The header date starts as today's and then changes only through setDate; open does not reset it.
PrintOptions::PrintOptions(DayTables& day, const AppContext& ctx, const MainWindowView& views)
    : day_(day), ctx_(ctx), views_(views), date_(MealDateText(QDate::currentDate())) {}

Result<std::vector<IntakeListRow>> PrintOptions::intakeListRows() const {
  return attempt([&] { return ReadIntakeListRows(day_.currentFoods()); });
}

// The whole-day view is selected before the test for rows, so a refused open has already switched
// the meal view. It leaves the window marked as not open, though, and close then does nothing.
Outcome PrintOptions::open(PrintKind kind) {
  const Result<bool> empty = attempt([&] {
    views_.meals().collectDayCategories();
    views_.meals().pressWholeDayButton();
    views_.meals().selectMeal(dayfields::kWholeDay);
    return ReadIntakeListRows(day_.currentFoods()).empty();
  });
  if (!empty) return empty.outcome();
  if (empty.value())
    return Outcome::warningWithYes(kind == PrintKind::Print ? kNothingToPrint : kNothingToPreview);
  kind_ = kind;
  // Both values must be taken before activate or choose enlarges the area; later on, close would
  // restore the enlarged state.
  storedHeight_ = views_.results().resultsAreaHeight();
  storedEnlarged_ = views_.results().resultsEnlarged();
  open_ = true;
  return Outcome();
}

Outcome PrintOptions::activate() {
  sourceChoicesOffered_ = ReadOptionInt(ctx_, inikeys::kMethod, inikeys::kInt, 2) != 3;
  // The choice outlives a close, so one made earlier may no longer be on offer and falls back to
  // the intake list.
  if (!sourceChoicesOffered_ &&
      (choice_ == PrintChoice::FoodSources || choice_ == PrintChoice::FoodGroups))
    choice_ = PrintChoice::IntakeList;
  return attempt([&] {
    views_.results().showReferenceValues();
    GridsFrozen frozen(day_);
    views_.results().zoomResults(true);
    prepareIntakePage();
  });
}

void PrintOptions::prepareIntakePage() {
  ResultsView& results = views_.results();
  results.showResultsPage(IntakePageIndex);
  results.computeResultsPage(IntakePageIndex, results.resultsDays());
  // A failure here is ignored: the page is already computed, and ReadIntakeListRows turns the
  // filter off itself while it reads.
  attempted([&] { day_.currentFoods().setFiltered(false); });
}

// Differs from prepareIntakePage in enlarging the area itself and in calling UnfilterDayTables
// instead of clearing only the current foods' filter.
void PrintOptions::bindIntakeReport() {
  ResultsView& results = views_.results();
  results.showResultsPage(IntakePageIndex);
  results.computeResultsPage(IntakePageIndex, results.resultsDays());
  results.zoomResults(true);
  attempted([&] { UnfilterDayTables(day_); });
}

Outcome PrintOptions::choose(PrintChoice choice) {
  // Refused before the choice is stored, so the previous one stays checked.
  if (!sourceChoicesOffered_ &&
      (choice == PrintChoice::FoodSources || choice == PrintChoice::FoodGroups))
    return Outcome::cancelled();
  // Stored before the preparation runs: if that fails, the new choice remains and prepareReport
  // tries it again.
  choice_ = choice;
  return attempt([&] { return runChoice(choice); });
}

Outcome PrintOptions::runChoice(PrintChoice choice) {
  ResultsView& results = views_.results();
  GridsFrozen frozen(day_);
  results.zoomResults(true);
  const int days = results.resultsDays();
  switch (choice) {
    case PrintChoice::IntakeList: prepareIntakePage(); return Outcome();
    case PrintChoice::ReferencePercent:
      results.showReferenceValues();
      results.showResultsPage(PercentPageIndex);
      // The chart has to be the visible sub-page, since saveChart takes the picture from the
      // results area.
      results.showResultsSubPage(PercentPageIndex, PercentChart);
      results.computeResultsPage(PercentPageIndex, days);
      return saveChart();
    case PrintChoice::FoodSources:
      results.showResultsPage(FoodSourcePageIndex);
      results.computeResultsPage(FoodSourcePageIndex, days);
      // Ends the freeze before the picture is saved, as the food-group case also does; the percent
      // chart above is saved while the grids are still frozen.
      frozen.thaw();
      return saveChart();
    case PrintChoice::FoodGroups:
      results.showResultsPage(PagodaPageIndex);
      results.fillPagoda(days);
      frozen.thaw();
      return saveChart();
  }
  return Outcome();
}

// The chart reports print this file, so callers must stop on the warning; otherwise a picture left
// by an earlier choice could be printed.
Outcome PrintOptions::saveChart() {
  if (!views_.results().saveChartPicture()) return Outcome::warning(kChartNotSaved);
  return Outcome();
}

Outcome PrintOptions::prepareReport() {
  return attempt([&] {
    if (choice_ != PrintChoice::IntakeList) return runChoice(choice_);
    GridsFrozen frozen(day_);
    // The energy shares the list prints are those of this tab: computed
    // again, and a day whose main meals have no energy prints none rather
    // than another day's.
    if (ResultsModel* m = views_.results().resultsModel()) {
      // The clearing has to come before the computation below, or it would wipe the fresh figures.
      // It is skipped when there is no results area and hence no model.
      ClearResultPanels(*m, MacroEnergyPageIndex);
      m->mealEnergy = MealEnergyPage{};
    }
    views_.results().computeResultsPage(MealEnergyPageIndex, views_.results().resultsDays());
    // Comes last so that the intake page is the one showing when the report reads the model.
    bindIntakeReport();
    return Outcome();
  });
}

const ResultsModel* PrintOptions::shownResults() const { return views_.results().resultsModel(); }

QString PrintOptions::titleName() const { return ReportFileName(ctx_, ctx_.currentTab); }

void PrintOptions::close() {
  if (!open_) return;
  // Cleared before the views are called, so a close triggered from within them returns at once.
  open_ = false;
  ResultsView& results = views_.results();
  // The area as it was before the window opened, not a fixed height.
  results.zoomResults(storedEnlarged_);
  // Set after the zoom, so that the stored height has the last word; a height of 0 or less is not
  // applied.
  if (storedHeight_ > 0) results.setResultsAreaHeight(storedHeight_);
  views_.meals().selectMeal(dayfields::kWholeDay);
}

}  // namespace zelk::printing
