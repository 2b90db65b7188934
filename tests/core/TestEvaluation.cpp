// The evaluation of a day on hand-computed days: percent of reference with
// its marks, meal and macronutrient energy shares with their ranges, pagoda
// food groups, the plant/animal split and the reference panels.
#include "core/evaluation/ShownTexts.h"
#include "core/evaluation/EnergyDistribution.h"
#include "core/evaluation/EvaluationStore.h"
#include "core/evaluation/FoodGroups.h"
#include "core/evaluation/FoodSources.h"
#include "core/evaluation/IntakePercent.h"
#include "core/evaluation/ReferenceValues.h"
#include "core/intake/ReferenceIntakes.h"
#include "core/settings/Settings.h"
#include "core/tables/TableLayouts.h"
#include "daywindow/results/ResultsCaptions.h"
#include "platform/table/Table.h"
#include "tests/support/TempAppDir.h"
#include "tests/support/TestContext.h"

#include <gtest/gtest.h>

#include <cmath>

using namespace evaluation;
using namespace nutrients;
using calc::DayFoodRow;
using calc::EnergyUnit;

namespace {

// Builds a row as the day's food table would give it. An amount of nullopt stands for an empty
// field, which the evaluations treat differently from an amount of 0.
DayFoodRow food(const QString& name, const QString& category, std::optional<double> amount,
                const QString& meal = QStringLiteral("午餐")) {
  DayFoodRow r;
  r.name = name;
  r.category = category;
  r.amount = amount;
  r.meal = meal;
  return r;
}

// Adds nutrient values by index to a copy of the row, so calls can be nested around food().
DayFoodRow withValues(DayFoodRow r, std::initializer_list<std::pair<int, double>> values) {
  for (auto [k, v] : values) r.values.set(k, v);
  return r;
}

}  // namespace

// ---- percent of reference ----------------------------------------------------

TEST(IntakePercent, PercentAndMarks) {
  struct Case {
    const char* what;
    int k;
    double total;
    std::optional<double> reference;
    bool hasValue;
    double percent;
    QString mark;
    QString text;
  };
  // The percent is rounded to one decimal before it is compared with the band, and both ends of
  // the band count as adequate. 120.04 of 100 becomes 120.0 and passes, 120.06 becomes 120.1 and
  // is high. Likewise 639 of 800 is 79.875, shown as 79.9 and marked low. A negative total is held
  // at 0, and a reference that is zero, negative or absent gives no value and no mark.
  const Case cases[] = {
      {"energy at the lower threshold", Energy, 1980, 2200, true, 90, QStringLiteral("√"), QStringLiteral("90")},
      {"energy below", Energy, 1970, 2200, true, 89.5, QStringLiteral("↓"), QStringLiteral("89.5")},
      {"energy above", Energy, 2430, 2200, true, 110.5, QStringLiteral("↑"), QStringLiteral("110.5")},
      {"energy at the upper threshold", Energy, 2420, 2200, true, 110, QStringLiteral("√"), QStringLiteral("110")},
      {"vitamin C rounded to 120.0", VitaminC, 120.04, 100, true, 120, QStringLiteral("√"), QStringLiteral("120")},
      {"vitamin C 120.1", VitaminC, 120.06, 100, true, 120.1, QStringLiteral("↑"), QStringLiteral("120.1")},
      {"calcium at 80", Calcium, 640, 800, true, 80, QStringLiteral("√"), QStringLiteral("80")},
      {"calcium below 80", Calcium, 639, 800, true, 79.9, QStringLiteral("↓"), QStringLiteral("79.9")},
      {"negative total", Iron, -3, 12, true, 0, QStringLiteral("↓"), QStringLiteral("0")},
      {"zero reference", Folate, 300, 0, false, 0, QString(), QStringLiteral("－")},
      {"no reference", Iodine, 90, std::nullopt, false, 0, QString(), QStringLiteral("－")},
      {"negative reference", Zinc, 10, -1, false, 0, QString(), QStringLiteral("－")},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.what);
    // The band depends on the nutrient: the cases show energy turning at 90 and 110, vitamin C at
    // 120 and calcium at 80.
    const NutrientPercent p = intakePercent(c.total, c.reference, percentBand(c.k));
    EXPECT_EQ(p.hasValue, c.hasValue);
    EXPECT_DOUBLE_EQ(p.percent, c.percent);
    EXPECT_EQ(markText(p.mark), c.mark);
    EXPECT_EQ(p.percentText, c.text);
    // Guards the cases without a usable reference, where a plain division by zero would give inf
    // or NaN.
    EXPECT_TRUE(std::isfinite(p.percent));
  }
  EXPECT_EQ(markColour(Mark::Adequate), (Rgb{85, 177, 29}));
  EXPECT_EQ(markColour(Mark::High), (Rgb{226, 7, 7}));
  EXPECT_EQ(markColour(Mark::Low), (Rgb{128, 128, 192}));
  // A reference energy stored in kilocalories follows the day into kilojoules.
  const double reference = intake::convertStoredEnergy(2000, EnergyUnit::Kcal, EnergyUnit::KJ);
  EXPECT_DOUBLE_EQ(intakePercent(8368, reference, percentBand(Energy)).percent, 100);
  // Carbohydrate has the upper limit of energy, 110, and not the 120 of vitamin C.
  EXPECT_EQ(percentBand(Carbohydrate).upper, 110);
  EXPECT_EQ(percentBand(DietaryFibre).lower, 80);
}

TEST(IntakePercent, PageChartAndSharedState) {
  calc::NutrientArray totals{};
  References refs{};
  // Water gets an intake but no reference, so its percent must stay 0 however much was drunk.
  totals[Water] = 1500;
  totals[Energy] = 1979.6;
  refs[Energy] = 2200;
  totals[Protein] = 60.04;
  refs[Protein] = 65;
  totals[VitaminE] = 12.346;
  refs[VitaminE] = 14;
  totals[Selenium] = 66;
  refs[Selenium] = 60;
  totals[Folate] = 200;  // no reference
  totals[Fluorine] = 2;
  // A reference of 0 has to act like a missing one, or the intake of 2 would be divided by zero.
  refs[Fluorine] = 0;

  const IntakePercentPage page = computeIntakePercents(totals, refs);
  EXPECT_EQ(page.percents[Water], 0);
  // 1979.6 / 2200 is 89.98 percent. Rounding to one decimal lifts it to 90, the lower limit for
  // energy.
  EXPECT_DOUBLE_EQ(page.percents[Energy], 90);        // 89.98
  EXPECT_DOUBLE_EQ(page.percents[Protein], 92.4);     // 92.37
  EXPECT_DOUBLE_EQ(page.percents[VitaminE], 88.2);    // 88.19
  EXPECT_DOUBLE_EQ(page.percents[Selenium], 110);
  // The plain array holds 0 where there is no figure, so it cannot tell "no reference" from
  // "nothing eaten". The entry in page.nutrients can: its text is the no-figure sign.
  EXPECT_EQ(page.percents[Folate], 0);
  EXPECT_EQ(page.percents[Fluorine], 0);
  // The decimals of an intake depend on the nutrient: energy is shown whole, so 1979.6 reads 1980,
  // while vitamin E keeps two, so 12.346 reads 12.35. Protein drops a trailing zero, so 60.04
  // reads 60.
  EXPECT_EQ(page.nutrients[Energy].intakeText, QStringLiteral("1980"));
  EXPECT_EQ(page.nutrients[Energy].referenceText, QStringLiteral("2200"));
  EXPECT_EQ(page.nutrients[Protein].intakeText, QStringLiteral("60"));
  EXPECT_EQ(page.nutrients[VitaminE].intakeText, QStringLiteral("12.35"));
  EXPECT_EQ(markText(page.nutrients[Selenium].mark), QStringLiteral("√"));
  EXPECT_EQ(page.nutrients[Folate].percentText, kNoFigure);
  // In megajoules a whole number would lose too much, so energy gets two decimals there.
  EXPECT_EQ(intakeText(Energy, 8.2846, EnergyUnit::MJ), QStringLiteral("8.28"));

  const std::vector<ChartBar> bars = intakeChartBars(page.percents);
  // The chart has its own order and its own 23 nutrients; a position in bars is not a nutrient
  // index.
  ASSERT_EQ(bars.size(), 23u);
  EXPECT_EQ(bars[0], (ChartBar{QStringLiteral("能量"), 90, {255, 0, 0}}));
  EXPECT_EQ(bars[6], (ChartBar{QStringLiteral("VE"), 88.2, {179, 69, 252}}));
  EXPECT_EQ(bars[12].label, QStringLiteral("叶酸"));
  // A nutrient without a reference keeps its bar, at height 0, so the bars after it do not move
  // up.
  EXPECT_EQ(bars[12].value, 0);
  EXPECT_EQ(bars[22], (ChartBar{QStringLiteral("硒"), 110, {80, 250, 143}}));

  EXPECT_EQ(page.percents[Water], 0);
  EXPECT_DOUBLE_EQ(page.percents[Protein], 92.4);
  EXPECT_EQ(page.percents[Folate], 0);
}

// ---- energy distribution -------------------------------------------------------

TEST(EnergyDistribution, MealSharesOfTheDay) {
  MealEnergyInput in;
  in.mealEnergy = {600, 800, 500, 100, 0, 0};  // breakfast, lunch, supper, early extra
  // Decides the basis of the shares. With dishes in all three main meals it is the day's own
  // energy, 600 + 800 + 500 + 100 = 2000, and the reference of 2400 set next is not used.
  in.threeMainMeals = hasThreeMainMeals({QStringLiteral("早餐"), QStringLiteral("午餐"), QStringLiteral("晚餐")});
  in.referenceEnergy = 2400;
  const MealEnergyPage page = computeMealEnergyPage(in);
  ASSERT_FALSE(page.refused);
  EXPECT_EQ(page.dayEnergy, 2000);
  EXPECT_EQ(evaluation::EnergyBasisCaption(page.basis), QStringLiteral("全日总能量："));
  EXPECT_EQ(page.basisText, QStringLiteral("2000 (Kcal)"));
  EXPECT_EQ(page.totalText, QStringLiteral("2000 (Kcal)"));
  EXPECT_EQ(page.meals[calc::Breakfast].energyText, QStringLiteral("600 (Kcal)"));
  // 600 / 2000 is 30 percent; against the reference it would be 25.
  EXPECT_EQ(page.meals[calc::Breakfast].shareText, QStringLiteral("30 ％"));
  EXPECT_EQ(page.meals[calc::Lunch].shareText, QStringLiteral("40 ％"));
  EXPECT_EQ(page.meals[calc::Supper].shareText, QStringLiteral("25 ％"));
  EXPECT_EQ(page.meals[calc::EarlyExtra].shareText, QStringLiteral("5 ％"));
  EXPECT_TRUE(page.meals[calc::MiddayExtra].energyText.isEmpty());  // no energy: panels stay cleared
  EXPECT_EQ(page.recommendedTexts[0], QStringLiteral("25～30 ％"));
  EXPECT_EQ(page.recommendedTexts[1], QStringLiteral("40 ％"));

  // An extra meal switched off shows nothing.
  in.extraMealShown[0] = false;
  EXPECT_TRUE(computeMealEnergyPage(in).meals[calc::EarlyExtra].energyText.isEmpty());
}

TEST(EnergyDistribution, MealSharesOfTheSummaryAndOfTheReference) {
  MealEnergyInput summary;
  // The meal energies of a summary are sums over its days. Two days with 1200 for breakfast
  // average 600 each, and 600 of the daily 2000 is 30 percent.
  summary.days = 2;
  summary.summaryTab = true;
  summary.threeMainMeals = true;
  summary.mealEnergy = {1200, 1600, 1200, 0, 0, 0};
  MealEnergyPage page = computeMealEnergyPage(summary);
  EXPECT_EQ(evaluation::EnergyBasisCaption(page.basis), QStringLiteral("平均每日能量："));
  EXPECT_EQ(page.meals[calc::Breakfast].energyText, QStringLiteral("600 (Kcal)"));
  EXPECT_EQ(page.meals[calc::Breakfast].shareText, QStringLiteral("30 ％"));

  // No supper dishes: of the reference energy.
  MealEnergyInput noSupper;
  // An empty meal text does not count as supper, so one main meal is missing and the day is
  // incomplete.
  noSupper.threeMainMeals = hasThreeMainMeals({QStringLiteral("早餐"), QStringLiteral("午餐"), QString()});
  EXPECT_FALSE(noSupper.threeMainMeals);
  noSupper.mealEnergy = {500, 960, 0, 0, 0, 0};
  noSupper.referenceEnergy = 2400;
  page = computeMealEnergyPage(noSupper);
  EXPECT_EQ(evaluation::EnergyBasisCaption(page.basis), QStringLiteral("全日参考能量："));
  EXPECT_EQ(page.basisText, QStringLiteral("2400 (Kcal)"));
  // 960 / 2400 = 40 percent. Of the 1460 actually eaten it would be about 66, which would make an
  // unfinished day look unbalanced.
  EXPECT_EQ(page.meals[calc::Lunch].shareText, QStringLiteral("40 ％"));

  // Without a reference energy the shares stay "－", never inf.
  noSupper.referenceEnergy.reset();
  page = computeMealEnergyPage(noSupper);
  EXPECT_EQ(page.meals[calc::Lunch].shareText, kNoFigure);
  EXPECT_FALSE(page.meals[calc::Lunch].share.has_value());
  // A reference of 0 is handled like a missing one; neither may reach the division.
  noSupper.referenceEnergy = 0;
  EXPECT_EQ(computeMealEnergyPage(noSupper).meals[calc::Lunch].shareText, kNoFigure);

  // No main meal with energy: refused.
  MealEnergyInput extrasOnly;
  // Energy in an extra meal alone is not enough for a page, even though a share could be worked
  // out.
  extrasOnly.mealEnergy = {0, 0, 0, 300, 0, 0};
  EXPECT_TRUE(computeMealEnergyPage(extrasOnly).refused);

  // Megajoules keep two decimals.
  MealEnergyInput mj;
  mj.unit = EnergyUnit::MJ;
  mj.unitText = QStringLiteral("Mj");
  mj.threeMainMeals = true;
  mj.mealEnergy = {2.51, 3.35, 2.51, 0, 0, 0};
  page = computeMealEnergyPage(mj);
  // 2.51 + 3.35 + 2.51 = 8.37, and 3.35 / 8.37 is 40 percent. Rounding the energy to a whole
  // number, as for kilocalories, would shift the shares.
  EXPECT_DOUBLE_EQ(*page.dayEnergy, 8.37);
  EXPECT_EQ(page.meals[calc::Lunch].energyText, QStringLiteral("3.35 (Mj)"));
  EXPECT_EQ(page.meals[calc::Lunch].shareText, QStringLiteral("40 ％"));
}

TEST(EnergyDistribution, MacronutrientShares) {
  struct Case {
    const char* what;
    double energy;
    QString unit;
  };
  // The same day in three units: 2000 kcal = 8368 kJ = 8.368 MJ. The shares have to agree, because
  // the energy per gram must follow the unit.
  for (const Case& c : {Case{"kcal", 2000, QStringLiteral("Kcal")}, Case{"kJ", 8368, QStringLiteral("kJ")},
                        Case{"Mj", 8.368, QStringLiteral("Mj")}}) {
    SCOPED_TRACE(c.what);
    // The amounts come as the texts of the intake panels, in the order protein, fat, carbohydrate.
    // The last argument is the age that picks the carbohydrate range.
    const MacroEnergyPage p = computeEnergyRatio(c.energy, c.unit, QStringLiteral("75"), QStringLiteral("68"),
                                                 QStringLiteral("280"), 18);
    // With 4, 9 and 4 kcal per gram: 75 × 4 = 300 is 15 percent, 68 × 9 = 612 is 30.6, shown as
    // 31, and 280 × 4 = 1120 is 56.
    EXPECT_EQ(p.proteinShare, 15);
    EXPECT_EQ(p.fatShare, 31);  // 30.6
    EXPECT_EQ(p.carbShare, 56);
    EXPECT_EQ(p.proteinAmountText, QStringLiteral("75 g"));
    EXPECT_EQ(p.proteinShareText, QStringLiteral("15 ％"));
    EXPECT_EQ(p.fatShareText, QStringLiteral("31 ％"));
    EXPECT_EQ(p.carbAmountText, QStringLiteral("280 g"));
    // The three shares add up to 102, so the shown carbohydrate share is cut to what protein and
    // fat leave, and the note appears. carbShare itself keeps the 56.
    EXPECT_EQ(p.carbShareText, QStringLiteral("54 ％"));  // 100 − 46 < 56
    EXPECT_TRUE(p.carbNoteShown);
    EXPECT_EQ(p.carbRangeText, QStringLiteral("55～70％"));
  }
  // 12 + 27 + 50 = 89 stays below 100, so the carbohydrate share is shown as computed and not
  // filled up to 61.
  MacroEnergyPage fits = computeEnergyRatio(2000, QStringLiteral("Kcal"), QStringLiteral("60"),
                                            QStringLiteral("60"), QStringLiteral("250"), 12);
  EXPECT_EQ(fits.carbShareText, QStringLiteral("50 ％"));
  EXPECT_FALSE(fits.carbNoteShown);
  EXPECT_EQ(fits.carbRangeText, QStringLiteral("55～65％"));

  // An empty intake panel is a share of 0.
  EXPECT_EQ(computeEnergyRatio(2000, QStringLiteral("Kcal"), QString(), QStringLiteral("60"),
                               QStringLiteral("250"), 18).proteinShareText,
            QStringLiteral("0 ％"));
  // No energy: no shares, never inf or NaN.
  const MacroEnergyPage none = computeEnergyRatio(0, QStringLiteral("Kcal"), QStringLiteral("10"),
                                                  QStringLiteral("5"), QStringLiteral("20"), 18);
  EXPECT_EQ(none.proteinShareText, kNoFigure);
  EXPECT_EQ(none.carbShareText, kNoFigure);
  EXPECT_FALSE(none.carbNoteShown);
  // No energy unit: the warning only.
  EXPECT_TRUE(computeEnergyRatio(2000, QString(), QStringLiteral("75"), QStringLiteral("68"),
                                 QStringLiteral("280"), 18).unitMissing);

  // The overload that takes totals must agree with the one that takes panel texts: 75.04, 67.96
  // and 280.02 read as 75, 68 and 280 and lead to the same 54 percent.
  calc::NutrientArray totals{};
  totals[calc::Protein] = 75.04;
  totals[calc::Fat] = 67.96;
  totals[calc::Carbohydrate] = 280.02;
  const MacroEnergyPage fromTotals = computeEnergyRatio(2000, QStringLiteral("Kcal"), totals, 18);
  EXPECT_EQ(fromTotals.proteinAmountText, QStringLiteral("75 g"));
  EXPECT_EQ(fromTotals.carbShareText, QStringLiteral("54 ％"));
}

// The samples sit on both sides of the change at 18: 17 still has the range to 65 percent, 18 the
// one to 70. The 111 stands for an age that was not set and is read as an adult's.
TEST(EnergyDistribution, CarbohydrateRangeByAgeBand) {
  EXPECT_EQ(carbRangeText(5), QStringLiteral("50～60％"));
  EXPECT_EQ(carbRangeText(7), QStringLiteral("55～65％"));
  EXPECT_EQ(carbRangeText(12), QStringLiteral("55～65％"));
  EXPECT_EQ(carbRangeText(17), QStringLiteral("55～65％"));
  EXPECT_EQ(carbRangeText(18), QStringLiteral("55～70％"));
  EXPECT_EQ(carbRangeText(111), QStringLiteral("55～70％"));
  // The infant band is a child's band, not "unset".
  EXPECT_EQ(carbRangeText(0.5), QStringLiteral("50～60％"));
}

// ---- food groups ------------------------------------------------------------------

TEST(FoodGroups, DayOfTwoDiners) {
  // Amounts are for both diners together and are halved in the results. A leading underscore in
  // the category takes a row out of the totals: with the 300 g of 面条 the first group would come to
  // 350 per diner instead of 200.
  const std::vector<DayFoodRow> rows = {
      food(QStringLiteral("稻米"), QStringLiteral("谷类"), 400),
      food(QStringLiteral("苹果"), QStringLiteral("水果类"), 600),
      food(QStringLiteral("全脂奶粉"), QStringLiteral("奶粉"), 60),
      food(QStringLiteral("豆浆"), QStringLiteral("大豆类"), 1000),
      food(QStringLiteral("豆腐干"), QStringLiteral("大豆类"), 100),
      food(QStringLiteral("黄豆"), QStringLiteral("大豆类"), 20),
      food(QStringLiteral("核桃"), QStringLiteral("坚果类"), 30),
      food(QStringLiteral("猪肉"), QStringLiteral("畜禽肉类"), 150),
      food(QStringLiteral("带鱼"), QStringLiteral("鱼虾类"), 100),
      food(QStringLiteral("食盐"), QStringLiteral("盐类"), 10),
      // Out of the totals, and an extra meal switched off.
      food(QStringLiteral("面条"), QStringLiteral("_谷类"), 300),
      food(QStringLiteral("饼干"), QStringLiteral("_谷类"), 80, QStringLiteral("早加餐")),
      food(QStringLiteral("无用量"), QStringLiteral("蔬菜类"), std::nullopt),
  };
  FoodGroupInput in;
  in.weightUnit = QStringLiteral("g");
  in.diners = 2;
  const PagodaPage page = computePagoda(rows, in);
  EXPECT_TRUE(page.message.isEmpty());
  EXPECT_EQ(page.amountTexts[0], QStringLiteral("200"));
  // The vegetable row has no amount, so its group stays at 0 and is still shown as a number.
  EXPECT_EQ(page.amountTexts[1], QStringLiteral("0"));
  EXPECT_EQ(page.amountTexts[2], QStringLiteral("300"));
  EXPECT_EQ(page.amountTexts[3], QStringLiteral("75"));
  EXPECT_EQ(page.amountTexts[4], QStringLiteral("50"));
  // Milk powder counts as liquid milk, at about 3.57 times its weight: 30 g become 107.1.
  EXPECT_EQ(page.amountTexts[6], QStringLiteral("107.1"));  // 30 g of milk powder per diner
  // 1000 / 14 + 100 × 0.463 + 20 + 30, halved: soy products counted once.
  EXPECT_NEAR(page.amounts[7], (1000.0 / 14 + 46.3 + 20 + 30) / 2, 1e-9);
  // The sum is 167.7 for two, 83.9 each. Soy products are converted to soybeans by name, while 黄豆
  // and 核桃 count at their full weight.
  EXPECT_EQ(page.amountTexts[7], QStringLiteral("83.9"));
  EXPECT_EQ(page.amountTexts[9], QStringLiteral("5"));

  ASSERT_EQ(page.actualBars.size(), 10u);
  // The "/2" in the label says that the bar is drawn at half height: 200 g give 100. The texts
  // above keep the real amount.
  EXPECT_EQ(page.actualBars[0], (ChartBar{QStringLiteral("谷薯类/2\n(250-400克)"), 100, {0, 255, 0}}));
  EXPECT_EQ(page.actualBars[2].value, 150);  // fruit at half scale
  EXPECT_EQ(page.guideBars[2], (ChartBar{QString(), 138, {241, 175, 109}}));
  // Groups without "/2" in the label keep their scale, so 5 g are drawn as 5.
  EXPECT_EQ(page.actualBars[9], (ChartBar{QStringLiteral("盐类\n(＜6克)"), 5, {135, 188, 241}}));
  EXPECT_EQ(page.guideBars[0].value, 163);
}

TEST(FoodGroups, ConversionsUnitsAndDivisors) {
  // The factor is found by name. 香豆腐干 gets the one for 豆腐干, so a name may have more in front. 豆腐干
  // and 豆腐脑 both start with 豆腐, so they must be told apart from plain tofu. A name without a
  // conversion, such as 黄豆, keeps its weight.
  EXPECT_EQ(soyFactor(QStringLiteral("豆浆")), 1.0 / 14);
  EXPECT_EQ(soyFactor(QStringLiteral("豆腐（均值）")), 0.231);
  EXPECT_EQ(soyFactor(QStringLiteral("豆腐[南豆腐]")), 0.1629);
  EXPECT_EQ(soyFactor(QStringLiteral("豆腐[北豆腐]")), 0.3484);
  EXPECT_EQ(soyFactor(QStringLiteral("香豆腐干")), 0.463);
  EXPECT_EQ(soyFactor(QStringLiteral("腐竹")), 1.2739);
  EXPECT_EQ(soyFactor(QStringLiteral("豆腐脑")), 0.069);
  EXPECT_EQ(soyFactor(QStringLiteral("黄豆")), 1);

  // 30 g milk powder, 500 g soy milk on a day page of one diner.
  std::vector<DayFoodRow> rows = {food(QStringLiteral("奶粉"), QStringLiteral("奶粉"), 30),
                                  food(QStringLiteral("甜豆浆"), QStringLiteral("大豆类"), 500)};
  // The input holds the weight unit, the diners, whether it is the summary, and the days. The soy
  // milk row has a prefix in its name and still converts: 500 / 14 = 35.7.
  PagodaPage page = computePagoda(rows, {QStringLiteral("g"), 1, false, 1});
  EXPECT_EQ(page.amountTexts[6], QStringLiteral("107.1"));
  EXPECT_EQ(page.amountTexts[7], QStringLiteral("35.7"));

  // Weight unit "两": 4 of them are 200 g; on the summary divided by the days.
  rows = {food(QStringLiteral("白菜"), QStringLiteral("蔬菜类"), 4)};
  EXPECT_EQ(calcFoodGroups(rows, {QStringLiteral("两"), 1, false, 1})[1], 200);
  // The summary divides by the days and ignores the diners: 4 × 50 g / 2 = 100. Dividing by the 3
  // diners as well would give 33.
  EXPECT_EQ(calcFoodGroups(rows, {QStringLiteral("两"), 3, true, 2})[1], 100);
  EXPECT_EQ(calcFoodGroups(rows, {QStringLiteral("斤"), 1, false, 1})[1], 2000);
  EXPECT_EQ(calcFoodGroups(rows, {QStringLiteral("kg"), 1, false, 1})[1], 4000);

  // An empty weight unit: the message and grams.
  QString message;
  // The amount is taken as grams, so the 4 stays 4, and the message goes out through the optional
  // last argument. Callers that omit it get the same numbers without the message.
  EXPECT_EQ(calcFoodGroups(rows, {QString(), 1, false, 1}, &message)[1], 4);
  EXPECT_EQ(message, kWeightUnitMissingMessage);

  // No diners or no days never divide by zero.
  for (double g : calcFoodGroups(rows, {QStringLiteral("g"), 0, false, 1})) EXPECT_TRUE(std::isfinite(g));
  // With 0 days the sum is left undivided.
  EXPECT_EQ(calcFoodGroups(rows, {QStringLiteral("g"), 1, true, 0})[1], 4);
}

TEST(FoodGroups, EveryCategoryCountsNotOnlyTheFirstSixteen) {
  std::vector<DayFoodRow> rows;
  // Twenty categories that belong to no group come first, so that salt and oil are the 21st and
  // 22nd. A limit on the number of distinct categories would lose them.
  for (int i = 0; i < 20; ++i)
    rows.push_back(food(QStringLiteral("其他%1").arg(i), QStringLiteral("其他%1").arg(i), 10));
  rows.push_back(food(QStringLiteral("食盐"), QStringLiteral("盐类"), 6));
  rows.push_back(food(QStringLiteral("花生油"), QStringLiteral("油脂类"), 25));
  const FoodGroups g = calcFoodGroups(rows, {QStringLiteral("g"), 1, false, 1});
  EXPECT_EQ(g[9], 6);
  EXPECT_EQ(g[8], 25);
}

TEST(FoodGroups, WeeklySummaryRowStep) {
  FoodGroups g{};
  // Adds a single row to running sums and tells whether it counted. It converts by food but does
  // not divide by diners or days; a caller that needs an average has to do that afterwards.
  EXPECT_TRUE(addFoodGroupAmounts(food(QStringLiteral("豆浆"), QStringLiteral("大豆类"), 500), g));
  EXPECT_NEAR(g[7], 500.0 / 14, 1e-9);  // once, converted
  EXPECT_TRUE(addFoodGroupAmounts(food(QStringLiteral("奶粉"), QStringLiteral("奶粉"), 10), g));
  // The tolerance pins the factor at 3.5714: the exact fraction 25 / 7 would give 35.7142857 and
  // fail.
  EXPECT_NEAR(g[6], 35.714, 1e-9);
  // A row without an amount, like one without a category, returns false and leaves the sums
  // untouched, as the final check on the first group shows.
  EXPECT_FALSE(addFoodGroupAmounts(food(QStringLiteral("米"), QStringLiteral("谷类"), std::nullopt), g));
  EXPECT_FALSE(addFoodGroupAmounts(food(QStringLiteral("米"), QString(), 100), g));
  EXPECT_EQ(g[0], 0);
}

TEST(FoodGroups, PagodaOnlyForAdults) {
  EXPECT_FALSE(pagodaOffered(12));
  EXPECT_FALSE(pagodaOffered(17));
  EXPECT_TRUE(pagodaOffered(18));
  EXPECT_TRUE(pagodaOffered(111));  // unset counts as adult
  EXPECT_FALSE(pagodaOffered(0.5)); // the infant band is no adult
  EXPECT_FALSE(pagodaOffered(0));
  // Group numbers run from 1 to 10, while the amounts are indexed from 0: group 5 here is g[4] in
  // the sums.
  EXPECT_EQ(foodGroupName(5), QStringLiteral("水产类"));
  EXPECT_EQ(foodGroupGuide(10), QStringLiteral("＜6"));
  EXPECT_EQ(foodGroupOf(QStringLiteral("杂豆类")), 1);
  // 0 means no group. The underscore that takes a row out of the totals also keeps its category
  // from matching.
  EXPECT_EQ(foodGroupOf(QStringLiteral("_谷类")), 0);
}

// ---- food sources ---------------------------------------------------------------

TEST(FoodSources, PlantAndAnimalShares) {
  const std::vector<DayFoodRow> rows = {
      withValues(food(QStringLiteral("猪肉"), QStringLiteral("畜禽肉类"), 100), {{Energy, 395}, {Protein, 13.2}}),
      withValues(food(QStringLiteral("稻米"), QStringLiteral("谷类"), 200), {{Energy, 692}, {Protein, 14.8}}),
  };
  calc::NutrientArray totals{};
  totals[Energy] = 1087;
  totals[Protein] = 28;
  const FoodSourcePage page = computeFoodSources(rows, sourceTotals(totals), {});
  EXPECT_EQ(page.shares.plant[0], 64);
  EXPECT_EQ(page.shares.animal[0], 36);
  EXPECT_EQ(page.shares.plant[1], 53);
  EXPECT_EQ(page.shares.animal[1], 47);
  // No fat at all: shares 0, not last time's.
  EXPECT_EQ(page.shares.plant[2], 0);
  EXPECT_EQ(page.shares.animal[2], 0);
  ASSERT_EQ(page.plantBars.size(), 9u);
  EXPECT_EQ(page.plantBars[0], (ChartBar{QStringLiteral("能量"), 64, {0, 255, 0}}));
  EXPECT_EQ(page.animalBars[8], (ChartBar{QStringLiteral("锌"), 0, {243, 90, 73}}));
}

TEST(FoodSources, RowsOutOfTheTotalsAreOutOfTheSources) {
  // The first two rows count. The others each fail for a different reason: the underscore, a meal
  // that is switched off, no name and no amount. Their calcium values are set so that a row let in
  // by mistake changes a sum.
  const std::vector<DayFoodRow> rows = {
      withValues(food(QStringLiteral("奶粉"), QStringLiteral("奶粉"), 25), {{Calcium, 200}}),
      withValues(food(QStringLiteral("青菜"), QStringLiteral("蔬菜类"), 200), {{Calcium, 200}}),
      withValues(food(QStringLiteral("面条"), QStringLiteral("_谷类"), 100), {{Calcium, 50}}),
      withValues(food(QStringLiteral("鸡蛋"), QStringLiteral("蛋类"), 50, QStringLiteral("晚加餐")), {{Calcium, 30}}),
      withValues(food(QString(), QStringLiteral("谷类"), 50), {{Calcium, 40}}),
      withValues(food(QStringLiteral("无用量"), QStringLiteral("谷类"), std::nullopt), {{Calcium, 40}}),
  };
  FoodSourceOptions day;
  // The third switch is the late extra meal, the one the egg belongs to.
  day.extraMealShown = {true, true, false};
  FoodSourceSums s = sumFoodSources(rows, day);
  EXPECT_EQ(s.animal[6], 200);  // milk powder is an animal food
  EXPECT_EQ(s.plant[6], 200);
  // Each side is 200 of the day's 400, so 50 and 50. If the sources used other rows than the
  // totals do, the two shares would no longer add up to 100; the egg alone would bring the animal
  // side to 57.5.
  const FoodSourceShares shares = foodSourceShares(s, {0, 0, 0, 0, 0, 0, 400, 0, 0});
  EXPECT_EQ(shares.plant[6] + shares.animal[6], 100);

  // On the summary every row with an amount and a name counts, by its
  // category without the mark.
  FoodSourceOptions summary;
  // The same underscore that excludes a row on a day page is ignored here: the marked meat still
  // counts, and as animal food.
  summary.summaryTab = true;
  const std::vector<DayFoodRow> summaryRows = {
      withValues(food(QStringLiteral("猪肉"), QStringLiteral("_畜禽肉类"), 100), {{Iron, 2}}),
      withValues(food(QStringLiteral("菠菜"), QStringLiteral("蔬菜类"), 100), {{Iron, 3}}),
  };
  s = sumFoodSources(summaryRows, summary);
  EXPECT_EQ(s.animal[7], 2);
  EXPECT_EQ(s.plant[7], 3);
}

TEST(FoodSources, StoredSharesReplaceLastTimes) {
  TempAppDir dir;
  zelk::AppContext ctx{dir.path()};
  // Stale shares are put in place first. Storing a share of 0 has to overwrite them; skipping
  // zeros would bring back the 95 and 5 of an earlier evaluation.
  zelk::WriteOptionInt(ctx, QStringLiteral("SWLY"), QStringLiteral("Z2"), 95);
  zelk::WriteOptionInt(ctx, QStringLiteral("SWLY"), QStringLiteral("D2"), 5);
  FoodSourceShares s;
  s.plant[0] = 64;
  s.animal[0] = 36;
  ASSERT_TRUE(storeFoodSourceShares(ctx, s));
  const FoodSourceShares back = readFoodSourceShares(ctx);
  EXPECT_EQ(back.plant[0], 64);
  EXPECT_EQ(back.animal[0], 36);
  EXPECT_EQ(back.plant[2], 0);
  EXPECT_EQ(back.animal[2], 0);
  EXPECT_EQ(zelk::ReadOptionString(ctx, QStringLiteral("SWLY"), QStringLiteral("Z2")),
            QStringLiteral("0"));
}

// ---- reference panels and the tables ------------------------------------------------

TEST(ReferenceValues, PanelsOfTheIntakePage) {
  References refs{};
  refs[Energy] = 2150;
  refs[Protein] = 0;
  // Folate and protein are both 0 here but are shown differently: protein as "0", folate with the
  // no-figure sign.
  refs[Folate] = 0;
  refs[Calcium] = 800;
  intake::DriRowValues row;
  row.set(QStringLiteral("氟(UL)"), 3.5);
  row.set(QStringLiteral("钙(UL)"), 2000);
  // An upper level can also arrive as text; it must read and scale like the numeric ones.
  row.setText(QStringLiteral("钼(UL)"), QStringLiteral("900"));
  // This field has no "(UL)" in its name, so it is not an upper level. The chlorine panel must
  // stay without a figure instead of picking up the 2300.
  row.set(QStringLiteral("氯"), 2300);

  // With the first argument false every panel shows the no-figure sign, even though references and
  // a row are passed in.
  ReferencePanels p = referencePanels(false, refs, &row);
  for (int k = 0; k < kCount; ++k) {
    EXPECT_EQ(p.reference[k], kNoFigure);
    EXPECT_EQ(p.upperLevel[k], kNoFigure);
  }
  p = referencePanels(true, refs, &row);
  EXPECT_EQ(p.reference[Water], kNoFigure);
  EXPECT_EQ(p.reference[Energy], QStringLiteral("2150"));
  EXPECT_EQ(p.reference[Protein], QStringLiteral("0"));
  EXPECT_EQ(p.reference[Folate], kNoFigure);
  EXPECT_EQ(p.reference[Iodine], kNoFigure);  // empty field
  EXPECT_EQ(p.upperLevel[Fluorine], QStringLiteral("3.5"));
  EXPECT_EQ(p.upperLevel[Calcium], QStringLiteral("2000"));
  EXPECT_EQ(p.upperLevel[Molybdenum], QStringLiteral("900"));
  EXPECT_EQ(p.upperLevel[Chlorine], kNoFigure);
  EXPECT_EQ(p.upperLevel[Iron], kNoFigure);

  // A school lunch of 700 kcal in a 1500 kcal day: its part of each upper level.
  p = referencePanels(true, refs, &row, 700.0 / 1500);
  EXPECT_EQ(p.upperLevel[Fluorine], QStringLiteral("1.6"));  // the decimals of each row
  EXPECT_EQ(p.upperLevel[Calcium], QStringLiteral("933"));
  EXPECT_EQ(p.upperLevel[Molybdenum], QStringLiteral("420"));
  EXPECT_EQ(p.upperLevel[Chlorine], kNoFigure);
  EXPECT_EQ(p.reference[Energy], QStringLiteral("2150"));  // the record's own targets

  // Scaled targets show as their rows do: energy whole (in kJ too),
  // carbohydrate and fibre one decimal, vitamin A none.
  refs[Energy] = 7112.8;
  refs[Carbohydrate] = 134.86;
  refs[DietaryFibre] = 8.09;
  refs[VitaminA] = 970.43;
  // The unit affects the shown text: 7112.8 is not converted again here, just rounded to the whole
  // number that suits kilojoules.
  p = referencePanels(true, refs, &row, 700.0 / 1500, calc::EnergyUnit::KJ);
  EXPECT_EQ(p.reference[Energy], QStringLiteral("7113"));
  EXPECT_EQ(p.reference[Carbohydrate], QStringLiteral("134.9"));
  EXPECT_EQ(p.reference[DietaryFibre], QStringLiteral("8.1"));
  EXPECT_EQ(p.reference[VitaminA], QStringLiteral("970"));
}

TEST(EvaluationStore, RowsAreReadWithTheFilterOff) {
  TempAppDir dir;
  const QString folder = dir.mkdir(QStringLiteral("Working"));
  ASSERT_TRUE(layouts::createTable(layouts::Layout::DayFood, folder, QStringLiteral("Zelk0_s.dat")));
  ASSERT_TRUE(layouts::createTable(layouts::Layout::DayDish, folder, QStringLiteral("Zelk0_M.dat")));
  db::Table foods, dishes;
  foods.bind(folder, QStringLiteral("Zelk0_s.dat"));
  dishes.bind(folder, QStringLiteral("Zelk0_M.dat"));
  foods.open();
  dishes.open();
  // One food row and one dish row for each main meal, so a filter on a single meal hides two of
  // the three in either table.
  const QString meals[] = {QStringLiteral("早餐"), QStringLiteral("午餐"), QStringLiteral("晚餐")};
  for (const QString& m : meals) {
    foods.append();
    foods.setValue(QStringLiteral("Name"), QStringLiteral("米饭"));
    foods.setValue(QStringLiteral("用量"), 100);
    foods.setValue(QStringLiteral("类别"), QStringLiteral("谷类"));
    foods.setValue(QStringLiteral("餐别"), m);
    foods.setValue(QStringLiteral("Y02"), 116.0);
    foods.post();
    dishes.append();
    dishes.setValue(QStringLiteral("餐别"), m);
    dishes.post();
  }
  // The two filters differ on purpose: the foods show lunch and the dishes breakfast. A read that
  // respected them would miss supper in both.
  foods.applyFilter(db::Filter::equals(QStringLiteral("餐别"), QStringLiteral("午餐")));
  dishes.applyFilter(db::Filter::equals(QStringLiteral("餐别"), QStringLiteral("早餐")));
  // Makes sure the filter really hides rows before the read; otherwise the test would prove
  // nothing.
  ASSERT_EQ(foods.recordCount(), 1);

  const auto rows = readAllFoodRows(foods);
  ASSERT_EQ(rows.size(), 3u);
  EXPECT_EQ(rows[2].meal, QStringLiteral("晚餐"));
  EXPECT_EQ(rows[2].values[Energy], 116);
  // Reading has to put the filter back, since the same table object goes on being used with it.
  EXPECT_TRUE(foods.filtered());
  EXPECT_EQ(foods.recordCount(), 1);
  // True requires breakfast, lunch and supper; with the breakfast filter in force one meal would
  // be found and the day would count as incomplete.
  EXPECT_TRUE(hasThreeMainMeals(readDishMeals(dishes)));
  EXPECT_EQ(dishes.recordCount(), 1);

  const FoodGroups g = calcFoodGroups(rows, {QStringLiteral("g"), 1, false, 1});
  // Three rows of 100 g. Under the lunch filter the sum would be 100.
  EXPECT_EQ(g[0], 300);
}
