#include "core/evaluation/ResultsFill.h"

#include "core/calc/CalcRounding.h"
#include "core/calc/DayTotalsTable.h"
#include "core/datamodule/DayTableOps.h"
#include "core/datamodule/DataModule.h"
#include "core/evaluation/EvaluationStore.h"
#include "core/routines/Attempt.h"
#include "core/intake/IntakeTables.h"
#include "core/intake/Person.h"
#include "core/settings/Settings.h"
#include "platform/os/WinPath.h"
#include "platform/table/Table.h"

#include <QFileInfo>

namespace evaluation {

using namespace nutrients;
using zelk::FailureKind;
using zelk::Outcome;

namespace {

// Raises a busy flag for a scope and puts back what it held before, so a
// nested raise (the refresh around the page) is not lowered early.
class ScopedFlag {
 public:
  explicit ScopedFlag(int& flag) : flag_(flag), previous_(flag) { flag_ = 1; }
  ~ScopedFlag() { flag_ = previous_; }
  ScopedFlag(const ScopedFlag&) = delete;
  ScopedFlag& operator=(const ScopedFlag&) = delete;
  // Routines that raise and lower the flag themselves leave it at 0.
  void raiseAgain() { flag_ = 1; }

 private:
  int& flag_;
  int previous_;
};

QString mealView(const DataModule& dm) {
  const QString meal = dm.context().meal;
  return meal.isEmpty() ? calc::kWholeDay : meal;
}

// The day filters while the page sums: switched off at the start (when the
// meal buttons are shown) and, when the sums are taken, applied again for
// the view. An early end of any kind applies them too, so the day grids
// never stay on the unfiltered tables by accident.
class DayFilters {
 public:
  DayFilters(DataModule& dm, ScopedFlag& busy, bool touch, bool refilter)
      : dm_(dm), busy_(busy), touch_(touch), refilter_(refilter) {}
  ~DayFilters() {
    if (pending_) {
      try {
        apply();
      } catch (...) {
        // The refresh is already ending on an engine error, which is shown.
      }
    }
  }
  DayFilters(const DayFilters&) = delete;
  DayFilters& operator=(const DayFilters&) = delete;

  // Switches the filters off for the sums, when the meal buttons are shown.
  void start() {
    if (touch_) unfilter();
  }
  void unfilter() {
    // Armed first: a switch that fails half-way is put right as well.
    pending_ = true;
    zelk::UnfilterDayTables(dm_.day);
    busy_.raiseAgain();
  }
  // The view's filters, as after the sums.
  void apply() {
    pending_ = false;
    if (touch_ && refilter_) {
      zelk::RefilterDayTables(dm_.day, 0, 0);
      busy_.raiseAgain();
    }
  }
  // The foods of the selected meal, or no filter for the whole day.
  void byMeal() {
    pending_ = false;
    const QString meal = mealView(dm_);
    if (meal != calc::kWholeDay) zelk::FilterFoodsByMeal(dm_.day, meal);
    else zelk::UnfilterDayTables(dm_.day);
    busy_.raiseAgain();
  }
  // Leaves the tables as they are now (the normal end of a step that
  // switched them off on purpose).
  void keep() { pending_ = false; }

 private:
  DataModule& dm_;
  ScopedFlag& busy_;
  bool touch_;
  bool refilter_;
  bool pending_ = false;
};

std::optional<double> numberIn(const QString& text) {
  bool ok = false;
  const double v = text.trimmed().toDouble(&ok);
  return ok ? std::optional<double>(v) : std::nullopt;
}

void fillIntakeTexts(ResultsModel& m) {
  for (int k = 0; k < kCount; ++k) {
    m.intakeTexts[k] = intakeText(m.totals, k, m.energyUnit);
    m.intakeLacking[k] = lackingFoods(m.totals, k);
  }
}

void fillPercentPage(ResultsModel& m, const ResultsContext& cx) {
  m.percentEnergyUnit = cx.dm->context().shown.energyUnit.value_or(QStringLiteral("Kj"));
  References refs{};
  db::Table& persons = cx.dm->personTables.persons;
  if (persons.isOpen() && !persons.isEmpty()) refs = readReferences(persons);
  m.percents = computeIntakePercents(m.totals, refs, m.energyUnit);
  // A nutrient without a reference keeps the cleared labels; one without
  // intake data says so.
  for (int k = kFirstTarget; k < kCount; ++k) {
    NutrientPercent& p = m.percents.nutrients[k];
    if (p.hasValue || !p.known) continue;
    // A nutrient whose reference is "－" says so on this page too.
    const bool dashed = !refs[k] || (*refs[k] == 0 && zeroShowsDash(k));
    if (dashed) {
      p.percentText = kNoFigure;
      p.referenceText = kNoFigure;
    } else {
      p.percentText.clear();
    }
  }
  m.percentBars = intakeChartBars(m.percents);
}

// Pages 2 and 3; not ok when no main meal has energy.
Outcome fillEnergyPages(ResultsModel& m, const ResultsContext& cx, DayFilters& filters) {
  const auto& e = m.totals.mealEnergy;
  if (e[calc::Breakfast] == 0 && e[calc::Lunch] == 0 && e[calc::Supper] == 0) {
    m.mealEnergy = MealEnergyPage{};
    m.mealEnergy.refused = true;
    return Outcome::informationWithYes(kNoMainMealsMessage);
  }
  const zelk::AppContext& ctx = cx.dm->context();
  MealEnergyInput in;
  in.mealEnergy = e;
  in.extraMealShown = cx.extraMealShown;
  in.days = m.days;
  in.summaryTab = m.summaryTab;
  in.unit = m.energyUnit;
  in.unitText = m.energyUnitText;
  in.referenceEnergy = numberIn(m.references.reference[Energy]);
  MealEnergyPage page = computeMealEnergyPage(in);
  if (!page.dayEnergy) {
    m.mealEnergy = page;
    return {};
  }
  filters.unfilter();
  in.threeMainMeals = hasThreeMainMeals(readDishMeals(cx.dm->day.currentDishes()));
  page = computeMealEnergyPage(in);
  // The recommended shares the settings show ("40 ％").
  for (int i = 0; i < 3; ++i)
    if (!ctx.recommendedShares[size_t(i)].isEmpty())
      page.recommendedTexts[size_t(i)] = ctx.recommendedShares[size_t(i)];
  m.mealEnergy = page;

  const double ageBand = intake::readAgeBandValue(ctx.ini, zelk::WorkspaceIniPath(ctx));
  m.macroEnergy = computeEnergyRatio(*page.dayEnergy, m.energyUnitText, m.intakeTexts[Protein],
                                     m.intakeTexts[Fat], m.intakeTexts[Carbohydrate], ageBand);
  Outcome out;
  if (m.macroEnergy.unitMissing) {
    m.macroEnergy = MacroEnergyPage{};
    m.macroEnergy.unitMissing = true;
    out.noticeWithYes(FailureKind::Warning, kEnergyUnitMissingWarning);
  }
  filters.byMeal();
  return out;
}

void fillFoodSources(ResultsModel& m, const ResultsContext& cx, DayFilters& filters) {
  if (mealView(*cx.dm) != calc::kWholeDay) return;
  filters.unfilter();
  filters.keep();
  const auto totals = sourceTotals(m.totals.totals, m.summaryTab ? m.days : 1);
  FoodSourceOptions o;
  o.summaryTab = m.summaryTab;
  o.extraMealShown = cx.extraMealShown;
  m.foodSources = computeFoodSources(readAllFoodRows(cx.dm->day.currentFoods()), totals, o);
  storeFoodSourceShares(cx.dm->context(), m.foodSources.shares);
}

// What the user is to be told goes into `out` as it comes, so that an engine
// error later keeps the notices before it.
void fillPage(ResultsModel& m, int page, int option, const ResultsContext& cx, ScopedFlag& busy,
              Outcome& out) {
  DataModule& dm = *cx.dm;
  const zelk::AppContext& ctx = dm.context();
  const QString ini = zelk::WorkspaceIniPath(ctx);
  m.energyUnitText = zelk::ReadEnergyUnit(ctx.ini, ini);
  m.energyUnit = calc::energyUnitFromName(m.energyUnitText);

  // On the summary tab only the energy pages put the view's filters back.
  const bool refilter = !m.summaryTab || page == MealEnergyPageIndex || page == MacroEnergyPageIndex;
  DayFilters filters(dm, busy, cx.optionsPageShown, refilter);
  filters.start();

  calc::DayTotalsInput in(dm.day.currentDishes(), dm.day.currentFoods());
  in.composition = option == 1 ? &dm.foods.composition : nullptr;
  in.summaryTab = m.summaryTab;
  in.options.mealView = mealView(dm);
  in.options.extraMealShown = cx.extraMealShown;
  in.options.labelMode = ctx.labelMode;
  in.options.wholeDayMealCheck = zelk::ReadOptionInt(ctx, QStringLiteral("Option"), QStringLiteral("SWCBCheck"), 0);
  in.options.checkFlag = option;
  in.options.energyUnit = m.energyUnit;
  in.options.days = m.days;
  in.countDaysWithData = cx.countDaysWithData;
  zelk::Result<calc::DayTotals> totals = calc::calcDayTotals(in);
  out.add(totals.outcome());
  m.totals = std::move(totals).value();
  filters.apply();

  m.hasData = m.totals.status != 0;
  if (!m.hasData) return;

  if (!cx.optionsPageShown) {
    m.weights.weightUnit = zelk::ReadWeightUnit(ctx.ini, ini);
    const QString w = intake::formatValue(calc::roundDecimals(10, m.totals.totalWeight));
    (cx.allFoodsPressed ? m.weights.allFoodsText : m.weights.categoryText) = w;
  }
  if (page >= IntakePageIndex && page <= MacroEnergyPageIndex) fillIntakeTexts(m);

  switch (page) {
    case PercentPageIndex: fillPercentPage(m, cx); return;
    case MealEnergyPageIndex:
    case MacroEnergyPageIndex: out.add(fillEnergyPages(m, cx, filters)); return;
    case FoodSourcePageIndex: fillFoodSources(m, cx, filters); return;
    default: return;
  }
}

}  // namespace

Outcome ShowResultsPage(ResultsModel& m, int page, int days, int option, const ResultsContext& cx) {
  int withoutModule = 0;
  ScopedFlag busy(cx.dm ? cx.dm->flags.refresh : withoutModule);
  m.page = page;
  m.summaryTab = cx.dm && cx.dm->context().onSummaryTab();
  // The summary's stored day count may be a foreign value; its divisor is
  // the one the totals use.
  m.days = m.summaryTab ? calc::summaryDivisor(days, cx.countDaysWithData) : 1;
  if (!cx.dm) return {};
  Outcome out;
  if (Outcome filled = zelk::attempt([&] { fillPage(m, page, option, cx, busy, out); }); !filled)
    out.fail(filled.failure());
  return out;
}

Outcome ShowReferenceValues(ResultsModel& m, const ResultsContext& cx) {
  Outcome out;
  // Without a data module the folder is a fresh run's.
  const zelk::AppContext fresh;
  const zelk::AppContext& ctx = cx.dm ? cx.dm->context() : fresh;
  const bool personTable = ctx.appFileExists(kPersonTableFile);
  References targets{};
  std::optional<intake::DriRowValues> dri;
  std::optional<double> lunchShare;
  if (personTable && cx.dm) {
    out.noticeOf(zelk::attempt([&] {
      db::Table& persons = cx.dm->personTables.persons;
      if (persons.isOpen() && !persons.isEmpty()) targets = readReferences(persons);
      db::Table& rni = cx.dm->personTables.referenceIntakes;
      if (rni.isOpen() && !rni.isEmpty()) dri = intake::readDriRow(rni);
      // A school lunch is compared with the lunch's part of the day's upper levels.
      if (const auto band = intake::schoolLunchBandOfRecord(persons); band && dri)
        lunchShare = intake::schoolLunchShare(*band, *dri);
    }));
  }
  const calc::EnergyUnit unit =
      cx.dm ? calc::energyUnitFromName(zelk::ReadEnergyUnit(
                  cx.dm->context().ini, zelk::WorkspaceIniPath(cx.dm->context())))
            : m.energyUnit;
  m.references = referencePanels(personTable, targets, dri ? &*dri : nullptr, lunchShare, unit);
  return out;
}

void ClearResultPanels(ResultsModel& m, int page, int pagodaSubPage) {
  switch (page) {
    case IntakePageIndex:
      m.intakeTexts.fill(QString());
      m.intakeLacking.fill(0);
      break;
    case PercentPageIndex:
      m.percents = IntakePercentPage{};
      break;
    case MealEnergyPageIndex:
      m.mealEnergy = MealEnergyPage{};
      break;
    case MacroEnergyPageIndex: {
      // The recommended carbohydrate range is the person's, not the day's.
      const QString range = m.macroEnergy.carbRangeText;
      m.macroEnergy = MacroEnergyPage{};
      m.macroEnergy.carbRangeText = range;
      m.mealEnergy.totalText.clear();
      break;
    }
    case PagodaPageIndex:
      if (pagodaSubPage == PagodaNumbers) m.pagoda.amountTexts.fill(QString());
      break;
    default:
      break;
  }
}

void ClearCharts(ResultsModel& m) {
  m.percentBars.clear();
  m.foodSources.plantBars.clear();
  m.foodSources.animalBars.clear();
  m.pagoda.actualBars.clear();
  m.pagoda.guideBars.clear();
}

Outcome ShowPagoda(ResultsModel& m, int days, const ResultsContext& cx) {
  // Without a data module the first day's settings decide, as a fresh run's.
  const zelk::AppContext fresh;
  const zelk::AppContext& ctx = cx.dm ? cx.dm->context() : fresh;
  m.pagodaOffered = pagodaOffered(intake::readAgeBandValue(ctx.ini, zelk::WorkspaceIniPath(ctx)));
  if (!m.pagodaOffered) return Outcome::information(kPagodaRefusedMessage);
  return FillPagoda(m, days, cx);
}

Outcome FillPagoda(ResultsModel& m, int days, const ResultsContext& cx) {
  if (!cx.dm) return {};
  Outcome out;
  ScopedFlag busy(cx.dm->flags.refresh);
  const zelk::AppContext& ctx = cx.dm->context();
  out.noticeOf(zelk::attempt([&] {
    DayFilters filters(*cx.dm, busy, cx.optionsPageShown, true);
    filters.start();
    FoodGroupInput in;
    in.weightUnit = zelk::ReadWeightUnit(ctx.ini, zelk::WorkspaceIniPath(ctx));
    in.summaryTab = ctx.onSummaryTab();
    in.diners = in.summaryTab ? 1 : zelk::ReadWorkspaceDiners(ctx, ctx.currentTab);
    in.days = days < 1 ? 1 : days;
    m.pagoda = computePagoda(readAllFoodRows(cx.dm->day.currentFoods()), in);
    if (!m.pagoda.message.isEmpty()) out.notice(FailureKind::Information, m.pagoda.message);
    if (cx.optionsPageShown) filters.byMeal();
    else filters.keep();
  }));
  return out;
}

}  // namespace evaluation
