// Nutrient values of one food row: units, diners, gross weight, weight
// factors, the carbohydrate correction, markers and nulls, rounding.
#include "core/calc/FoodCalc.h"
#include "core/calc/CalcRounding.h"
#include "core/calc/CalcSettings.h"
#include "core/calc/DayTotals.h"
#include "core/calc/FoodRowCalc.h"
#include "core/datamodule/DataModuleFlags.h"
#include "platform/dialogs/ScriptedDialogs.h"
#include "platform/table/Table.h"
#include "prompting/DialogPrompter.h"
#include "tests/platform/TestTableSupport.h"
#include "tests/support/TempAppDir.h"
#include "tests/support/TestContext.h"

#include <gtest/gtest.h>

#include <map>
#include <vector>

using namespace calc;

namespace {

// Zero-based positions in the nutrient array, used both to fill per100g and to read results. Table
// fields count from one, so kWater (0) is checked against Y01 and kEnergy (1) against Y02 in the
// row tests below.
enum Slot { kWater = 0, kEnergy = 1, kProtein = 2, kFat = 3, kCarb = 4, kCholesterol = 6,
            kVitB1 = 11, kNiacin = 18, kPhosphorus = 20 };

// Slots missing from the map are never set, so they stay null in per100g rather than becoming 0.
// Several tests rely on that difference. The default SBS of 100 makes gross and net weight equal
// unless a case passes another value.
FoodComposition food(std::map<int, double> values, QString sbs = QStringLiteral("100")) {
  FoodComposition f;
  f.code = QStringLiteral("01001");
  f.name = QStringLiteral("测试食物");
  f.sbs = sbs;
  for (const auto& [k, v] : values) f.per100g.set(k, v);
  return f;
}

// The defaults describe the plainest calculation: grams, one diner, kilocalories, net weight, no
// correction. A case therefore spells out arguments up to the one it is about. The weight in grams
// is amount × grams, so params(2, 50) and params(100) mean the same portion.
CalcParams params(double amount, int grams = 1, int diners = 1,
                  EnergyUnit unit = EnergyUnit::Kcal, WeightBasis basis = WeightBasis::Net,
                  bool correction = false, CalcMode mode = CalcMode::DayFood) {
  CalcParams p;
  p.mode = mode;
  p.amount = amount;
  p.gramsPerUnit = grams;
  p.diners = diners;
  p.energyUnit = unit;
  p.basis = basis;
  p.carbCorrection = correction;
  return p;
}

// The expected map holds just the slots a case cares about. Slots left out are not compared, so a
// wrong value there goes unnoticed by that case.
struct Case {
  const char* what;
  FoodComposition food;
  CalcParams params;
  std::map<int, double> expected;
};

}  // namespace

TEST(FoodCalc, CasesTable) {
  // Round values per 100 g keep the expected numbers easy to check by hand: 150 g gives 346 × 1.5
  // = 519 kcal, which is 2171.496 kJ, or 2171 after rounding.
  const auto sugar = food({{kEnergy, 346}, {kWater, 10}, {kProtein, 10}, {kFat, 5}, {kCarb, 70}});
  // With the correction on, carbohydrate is what remains of the energy: (100 - 10 × 4 - 5 × 9) / 4
  // = 3.75, rounded to even as 3.8. For an energy of 50 the remainder is negative and the result
  // is held at 0. The kJ case shows that the unrounded formula works on kilocalories per diner:
  // 200 g for two gives 100 kcal, so carbohydrate is still 3.8 although the energy slot reads 418.
  const std::vector<Case> cases = {
      {"kilocalories", sugar, params(150), {{kEnergy, 519}, {kWater, 15}, {kCarb, 105}}},
      {"kilojoules", sugar, params(150, 1, 1, EnergyUnit::KJ), {{kEnergy, 2171}}},
      {"megajoules keep two decimals", sugar, params(150, 1, 1, EnergyUnit::MJ), {{kEnergy, 2.17}}},
      {"kg", sugar, params(0.15, 1000), {{kEnergy, 519}}},
      {"jin", sugar, params(1, 500), {{kWater, 50}, {kEnergy, 1730}}},
      {"liang", sugar, params(2, 50), {{kWater, 10}, {kEnergy, 346}}},
      {"three diners", sugar, params(300, 1, 3), {{kEnergy, 346}, {kWater, 10}, {kFat, 5}}},
      {"gross weight SBS 80", food({{kWater, 50}}, QStringLiteral("80")),
       params(100, 1, 1, EnergyUnit::Kcal, WeightBasis::Gross), {{kWater, 40}}},
      {"net weight ignores SBS", food({{kWater, 50}}, QStringLiteral("80")), params(100),
       {{kWater, 50}}},
      {"gross weight, empty SBS is whole", food({{kWater, 50}}, QString()),
       params(100, 1, 1, EnergyUnit::Kcal, WeightBasis::Gross), {{kWater, 50}}},
      {"gross weight, non-numeric SBS is whole", food({{kWater, 50}}, QStringLiteral("约80")),
       params(100, 1, 1, EnergyUnit::Kcal, WeightBasis::Gross), {{kWater, 50}}},
      {"marker counts as zero", food({{kWater, 3e-10}, {kEnergy, 1e-10}, {kProtein, -2}}),
       params(100), {{kWater, 0}, {kEnergy, 0}, {kProtein, 0}}},
      {"null reads as zero in the plain array", food({{kEnergy, 100}}), params(100), {{kWater, 0}, {kFat, 0}}},
      {"correction on", food({{kEnergy, 100}, {kProtein, 10}, {kFat, 5}, {kCarb, 20}}),
       params(100, 1, 1, EnergyUnit::Kcal, WeightBasis::Net, true), {{kCarb, 3.8}}},
      {"correction on, negative gives 0", food({{kEnergy, 50}, {kProtein, 10}, {kFat, 5}, {kCarb, 20}}),
       params(100, 1, 1, EnergyUnit::Kcal, WeightBasis::Net, true), {{kCarb, 0}}},
      {"correction on, null energy gives 0", food({{kProtein, 10}, {kFat, 5}, {kCarb, 20}}),
       params(100, 1, 1, EnergyUnit::Kcal, WeightBasis::Net, true), {{kEnergy, 0}, {kCarb, 0}}},
      {"correction off", food({{kEnergy, 100}, {kProtein, 10}, {kFat, 5}, {kCarb, 20}}),
       params(33), {{kCarb, 6.6}}},
      {"correction uses kcal per diner in kJ", food({{kEnergy, 100}, {kProtein, 10}, {kFat, 5}, {kCarb, 20}}),
       params(200, 1, 2, EnergyUnit::KJ, WeightBasis::Net, true), {{kEnergy, 418}, {kCarb, 3.8}}},
      {"tie to even, one decimal", food({{kWater, 100}}), params(24.5, 1, 2), {{kWater, 12.2}}},
      {"tie to even, energy up", food({{kEnergy, 247}}), params(50), {{kEnergy, 124}}},
      {"tie to even, energy down", food({{kEnergy, 245}}), params(50), {{kEnergy, 122}}},
      {"tie to even, two decimals", food({{kVitB1, 0.25}}), params(50), {{kVitB1, 0.12}}},
      {"whole, two and one decimals", food({{kCholesterol, 12.34}, {kNiacin, 1.234}, {kPhosphorus, 1.234}}),
       params(100), {{kCholesterol, 12}, {kNiacin, 1.23}, {kPhosphorus, 1.2}}},
      {"dish menu divides by diners", sugar, params(150, 1, 3, EnergyUnit::Kcal, WeightBasis::Net,
                                                   false, CalcMode::DishMenu), {{kEnergy, 173}}},
  };
  for (const Case& c : cases) {
    // The trace adds the case name to a failure message; without it the loop would report nothing
    // but a slot and two numbers.
    SCOPED_TRACE(c.what);
    const auto out = calcFoodNutrients(c.food, c.params);
    // ASSERT rather than EXPECT, because the next line dereferences the optional. A case without a
    // result therefore ends the whole test, and the cases after it do not run.
    ASSERT_TRUE(out.has_value());
    for (const auto& [k, v] : c.expected) EXPECT_DOUBLE_EQ((*out)[k], v) << "slot " << k;
  }
}

// A nutrient the composition row has no value for is not measured, not
// absent from the food: it stays empty, while a marker is a value of 0.
TEST(FoodCalc, EmptyCompositionValuesStayEmpty) {
  // This variant keeps nulls, unlike calcFoodNutrients, whose plain array reads a null as 0.
  // Energy is left out of the food on purpose while the correction is on, to show how a missing
  // input affects a derived value.
  const auto out = calcFoodNutrientValues(
      food({{kProtein, 10}, {kFat, 5}, {kCarb, 20}, {kCholesterol, 3e-10}}),
      params(100, 1, 1, EnergyUnit::Kcal, WeightBasis::Net, true));
  ASSERT_TRUE(out.has_value());
  EXPECT_TRUE(out->isNull(kWater));
  EXPECT_TRUE(out->isNull(kEnergy));
  EXPECT_TRUE(out->isNull(kNiacin));
  // 3e-10 is a marker, so the slot holds a real 0. Checking the value alone would not tell it from
  // a null.
  EXPECT_FALSE(out->isNull(kCholesterol));
  EXPECT_DOUBLE_EQ((*out)[kCholesterol], 0);
  // The correction without an energy value gives 0 carbohydrate.
  EXPECT_FALSE(out->isNull(kCarb));
  EXPECT_DOUBLE_EQ((*out)[kCarb], 0);
  EXPECT_DOUBLE_EQ((*out)[kProtein], 10);
  // Zero diners yields no result here too, so both calculation variants refuse the same input.
  EXPECT_FALSE(calcFoodNutrientValues(food({{kEnergy, 1}}), params(100, 1, 0)).has_value());
}

// Sharing 300 g among three must equal 100 g for one in every slot, after rounding as well. A
// division applied to some slots but not others would show up here.
TEST(FoodCalc, PerDinerValuesDoNotDependOnHowTheAmountIsShared) {
  FoodComposition f;
  // Filling the full range with distinct, non-round values exposes a slot that is skipped, swapped
  // with another or rounded with the wrong number of decimals.
  for (int k = 0; k < kNutrientCount; ++k) f.per100g.set(k, 1.0 + k * 0.37);
  const auto one = calcFoodNutrients(f, params(100));
  const auto three = calcFoodNutrients(f, params(300, 1, 3));
  ASSERT_TRUE(one && three);
  for (int k = 0; k < kNutrientCount; ++k) EXPECT_DOUBLE_EQ((*one)[k], (*three)[k]) << k;
}

// Zero and negative counts give an empty optional, so callers must test the result before reading
// it. The rule holds for a day row and a menu row, which both divide by diners.
TEST(FoodCalc, InvalidDinerCountGivesNothing) {
  const auto f = food({{kEnergy, 346}, {kWater, 10}});
  EXPECT_FALSE(calcFoodNutrients(f, params(100, 1, 0)).has_value());
  EXPECT_FALSE(calcFoodNutrients(f, params(100, 1, -2, EnergyUnit::Kcal, WeightBasis::Net, false,
                                           CalcMode::DishMenu)).has_value());
  // A dish ingredient is always per recipe.
  EXPECT_TRUE(calcFoodNutrients(f, params(100, 1, 0, EnergyUnit::Kcal, WeightBasis::Net, false,
                                          CalcMode::DishIngredient)).has_value());
}

TEST(FoodCalc, DishIngredientIgnoresTheDaySettings) {
  // These day settings differ from what a recipe needs in unit, basis and diners, so a value
  // leaking through maknes a check below fail.
  CalcSettings day;
  day.energyUnit = QStringLiteral("Mj");
  day.weightBasis = QStringLiteral("毛重");
  day.diners = 4;
  day.carbCorrection = 2;
  const CalcParams p = makeCalcParams(CalcMode::DishIngredient, 100, 1, day);
  EXPECT_EQ(p.energyUnit, EnergyUnit::Kcal);
  EXPECT_EQ(p.basis, WeightBasis::Net);
  EXPECT_EQ(p.diners, 1);
  EXPECT_FALSE(p.carbCorrection);
  // SBS 80 makes a leaked gross basis visible: water would be 40 instead of 50. A leaked diner
  // count would cut the energy to a quarter of 346.
  const auto out = calcFoodNutrients(food({{kEnergy, 346}, {kWater, 50}}, QStringLiteral("80")), p);
  ASSERT_TRUE(out);
  EXPECT_DOUBLE_EQ((*out)[kEnergy], 346);
  EXPECT_DOUBLE_EQ((*out)[kWater], 50);

  // The same settings do reach a day row, which proves that the mode, not the settings object,
  // causes the difference above.
  const CalcParams dayRow = makeCalcParams(CalcMode::DayFood, 100, 1, day);
  EXPECT_EQ(dayRow.energyUnit, EnergyUnit::MJ);
  EXPECT_EQ(dayRow.basis, WeightBasis::Gross);
  EXPECT_EQ(dayRow.diners, 4);
}

// Names are matched with exact case, and what is not recognised falls back silently: to
// kilocalories for energy and, for an empty name, to net weight. An unknown weight unit instead
// gives no value, because no factor could be assumed for it.
TEST(FoodCalc, UnitNames) {
  EXPECT_EQ(energyUnitFromName(QStringLiteral("kJ")), EnergyUnit::KJ);
  EXPECT_EQ(energyUnitFromName(QStringLiteral("Mj")), EnergyUnit::MJ);
  // The near misses matter most: "kj" and "MJ" differ from the accepted "kJ" and "Mj" in case
  // alone, yet they mean kilocalories here.
  for (const char* other : {"Kcal", "kj", "MJ", "", "千卡"})
    EXPECT_EQ(energyUnitFromName(QString::fromUtf8(other)), EnergyUnit::Kcal) << other;
  EXPECT_EQ(weightBasisFromName(QStringLiteral("毛重")), WeightBasis::Gross);
  EXPECT_EQ(weightBasisFromName(QStringLiteral("净重")), WeightBasis::Net);
  EXPECT_EQ(weightBasisFromName(QString()), WeightBasis::Net);
  EXPECT_EQ(gramsPerUnit(QStringLiteral("g")), 1);
  EXPECT_EQ(gramsPerUnit(QStringLiteral("kg")), 1000);
  EXPECT_EQ(gramsPerUnit(QStringLiteral("两")), 50);
  EXPECT_EQ(gramsPerUnit(QStringLiteral("斤")), 500);
  EXPECT_FALSE(gramsPerUnit(QStringLiteral("lb")).has_value());
  EXPECT_FALSE(gramsPerUnit(QString()).has_value());
}

TEST(FoodCalc, RoundDecimalsTiesToEven) {
  EXPECT_DOUBLE_EQ(roundDecimals(10, 0.25), 0.2);
  EXPECT_DOUBLE_EQ(roundDecimals(10, 0.75), 0.8);
  // Not a true tie: 1.005 has no exact binary form and is stored slightly below, so the scaled
  // value falls under 100.5 and rounds down to 1.0.
  EXPECT_DOUBLE_EQ(roundDecimals(100, 1.005), 1.0);
  EXPECT_DOUBLE_EQ(roundDecimals(1, 123.5), 124);
  EXPECT_DOUBLE_EQ(roundDecimals(1, 122.5), 122);
  EXPECT_DOUBLE_EQ(roundDecimals(10, 12.25), 12.2);
  EXPECT_DOUBLE_EQ(roundDecimals(10, -2.25), -2.2);
  // The threshold lies between these two values: 6e-10 is taken as zero, while 1e-9 is already an
  // ordinary number.
  EXPECT_TRUE(countsAsZero(6e-10));
  EXPECT_FALSE(countsAsZero(1e-9));
}

TEST(FoodCalc, SettingsKeysAndDefaults) {
  using Ini = std::map<std::pair<QString, QString>, QString>;
  // Builds a lookup over an in-memory map keyed by section and key. A missing entry returns
  // nullopt rather than an empty string, which is what lets the reader apply its defaults. The map
  // is captured by value, so the returned function does not depend on the argument's lifetime.
  auto lookup = [](Ini ini) -> IniLookup {
    return [ini](const QString& s, const QString& k) -> std::optional<QString> {
      auto it = ini.find({s, k});
      if (it == ini.end()) return std::nullopt;
      return it->second;
    };
  };
  // With nothing stored, the energy unit stays empty, which energyUnitFromName reads as
  // kilocalories. The diner count must default to 1, since 0 would make day rows fail.
  const CalcSettings empty = readCalcSettings(lookup({}), lookup({}));
  EXPECT_EQ(empty.energyUnit, QString());
  EXPECT_EQ(empty.weightBasis, QStringLiteral("净重"));
  EXPECT_EQ(empty.diners, 1);
  EXPECT_EQ(empty.carbCorrection, 1);

  // Without a 重量属性 section the weight basis comes from 输入方式. A diner count that is not a number
  // falls back to 1. The carbohydrate correction is found in the second lookup, apart from the
  // others.
  const CalcSettings old = readCalcSettings(
      lookup({{{QStringLiteral("输入方式"), QStringLiteral("Name")}, QStringLiteral("毛重")},
              {{QStringLiteral("就餐人数"), QStringLiteral("Int")}, QStringLiteral("abc")},
              {{QStringLiteral("能量单位"), QStringLiteral("Name")}, QStringLiteral("kJ")},
              {{QStringLiteral("重量单位"), QStringLiteral("Name")}, QStringLiteral("斤")}}),
      lookup({{{QStringLiteral("修正碳水化合物"), QStringLiteral("Int")}, QStringLiteral("2")}}));
  EXPECT_EQ(old.weightBasis, QStringLiteral("毛重"));
  EXPECT_EQ(old.diners, 1);
  EXPECT_EQ(old.energyUnit, QStringLiteral("kJ"));
  EXPECT_EQ(old.weightUnit, QStringLiteral("斤"));
  EXPECT_EQ(old.carbCorrection, 2);

  // When both sections exist, 重量属性 wins over 输入方式; their values differ so that the choice shows.
  const CalcSettings current = readCalcSettings(
      lookup({{{QStringLiteral("重量属性"), QStringLiteral("Name")}, QStringLiteral("净重")},
              {{QStringLiteral("输入方式"), QStringLiteral("Name")}, QStringLiteral("毛重")},
              {{QStringLiteral("就餐人数"), QStringLiteral("Int")}, QStringLiteral("3")}}),
      lookup({}));
  EXPECT_EQ(current.weightBasis, QStringLiteral("净重"));
  EXPECT_EQ(current.diners, 3);
}

// ---- the calculation applied to table rows ----------------------------------

namespace {

db::FieldDefs compositionLayout() {
  db::FieldDefs f = {db::str(QStringLiteral("编号"), 8), db::str(QStringLiteral("食物名称"), 30),
                     db::str(QStringLiteral("SBS"), 4)};
  for (int k = 0; k < kNutrientCount; ++k) f.push_back(db::flt(foodFieldName(k)));
  f.push_back(db::str(QStringLiteral("类别3"), 10));
  return f;
}

// Nutrient k sits at field k + 3, after the three leading fields. The fields behind the nutrients
// let a test detect writes that run past the last one.
db::FieldDefs ingredientLayout() {
  db::FieldDefs f = {db::str(QStringLiteral("BH"), 8), db::str(QStringLiteral("原料名称"), 30),
                     db::flt(QStringLiteral("用量"))};
  for (int k = 0; k < kNutrientCount; ++k) f.push_back(db::flt(dayFieldName(k)));
  f.push_back(db::flt(QStringLiteral("单价")));
  f.push_back(db::str(QStringLiteral("关联"), 60));
  return f;
}

class FoodRowTable : public ::testing::Test {
 protected:
  TempAppDir dir;
  // Inside the fixture's tests this member hides the free function food(), so the name means the
  // composition table there.
  db::Table food{QStringLiteral("DBTable_SWCF")};
  db::Table day{QStringLiteral("DBTable_CY0")};
  ui::ScriptedDialogsScope dialogs;
  // Built from *dialogs, so it must be declared after it. Destruction runs in reverse order: the
  // prompter goes before the dialogs, and both tables before the directory their files live in.
  zelk::DialogPrompter prompter{*dialogs};
  CalcSettings settings;

  void SetUp() override {
    const QString temp = dir.mkdir(QStringLiteral("Temp_"));
    food.bind(temp, QStringLiteral("Foods"));
    food.createTable(compositionLayout());
    food.open();
    addFood(QStringLiteral("01001"), QStringLiteral("小麦粉"), QStringLiteral("100"),
            {{kWater, 12.7}, {kEnergy, 346}, {kProtein, 11.2}, {kFat, 1.5}, {kCarb, 73.6}});
    addFood(QStringLiteral("06001"), QStringLiteral("苹果"), QStringLiteral("76"),
            {{kWater, 85.9}, {kEnergy, 52}, {kProtein, 0.2}, {kFat, 0.2}, {kCarb, 13.5}});
    // An awkward row on purpose: the name contains both kinds of quote, SBS is empty and water is
    // the sole nutrient with a value.
    addFood(QStringLiteral("20111"), QStringLiteral("李'记\"酱"), QString(), {{kWater, 50}});

    const QString working = dir.mkdir(QStringLiteral("Working"));
    day.bind(working, QStringLiteral("Zelk0_s"));
    day.createTable(tabletest::dayFoodLayout());
    day.open();
  }

  // Nutrients not passed are never assigned and remain null in the stored row, which the tests for
  // empty values depend on.
  void addFood(const QString& code, const QString& name, const QString& sbs,
               std::map<int, double> values) {
    food.append();
    food.setValue(QStringLiteral("编号"), code);
    food.setValue(QStringLiteral("食物名称"), name);
    food.setValue(QStringLiteral("SBS"), sbs);
    for (const auto& [k, v] : values) food.setValue(foodFieldName(k), v);
    food.post();
  }

  // The old water value and the 999 in Y02 are stale on purpose: they show whether a calculation
  // overwrote, cleared or kept the row. The amount is a QVariant so that a test can pass a null.
  void addDayRow(const QString& name, QVariant amount, double oldWater = 1.5) {
    tabletest::appendRow(day, {QStringLiteral("Name"), QStringLiteral("用量"), QStringLiteral("Y01"),
                               QStringLiteral("Y02"), QStringLiteral("餐别")},
                         {name, amount, oldWater, 999.0, QStringLiteral("午餐")});
  }

  double y(db::Table& t, int k) { return t.field(dayFieldName(k)).asFloat(); }
};

}  // namespace

TEST_F(FoodRowTable, DayFoodRowGetsPerDinerValuesAfterTheThreeLeadingFields) {
  addDayRow(QStringLiteral("苹果"), 200);
  settings.diners = 2;
  settings.weightBasis = QStringLiteral("毛重");
  settings.energyUnit = QStringLiteral("kJ");
  ASSERT_TRUE(locateFood(food, QStringLiteral("苹果")));
  ASSERT_TRUE(calcFoodNutrients(prompter, food, day, 1, CalcMode::DayFood, 200, settings));
  EXPECT_EQ(day.state(), db::State::Browse);  // posted
  day.refresh();
  EXPECT_DOUBLE_EQ(y(day, kWater), 65.3);  // 200 × 85.9 % × 76 % / 2 = 65.284
  EXPECT_DOUBLE_EQ(y(day, kEnergy), 165);  // 39.52 kcal × 4.184 = 165.35 kJ
  // The apple has no cholesterol value: the row keeps it empty, not 0.
  EXPECT_TRUE(day.field(dayFieldName(kCholesterol)).isNull());
  EXPECT_EQ(day.field(QStringLiteral("Name")).asString(), QStringLiteral("苹果"));
  EXPECT_DOUBLE_EQ(day.field(QStringLiteral("用量")).asFloat(), 200);
  EXPECT_TRUE(dialogs->calls().empty());
}

TEST_F(FoodRowTable, BadDinerCountLeavesTheRowAsItWas) {
  addDayRow(QStringLiteral("小麦粉"), 100);
  settings.diners = 0;
  // The row is already being edited when the calculation fails. It must end in Browse with the
  // typed 250 dropped and the stored 100 back, so a refused calculation never leaves a new amount
  // beside old nutrient values.
  day.edit();
  day.setValue(QStringLiteral("用量"), 250.0);  // the amount just typed
  ASSERT_TRUE(locateFood(food, QStringLiteral("小麦粉")));
  EXPECT_FALSE(calcFoodNutrients(prompter, food, day, 1, CalcMode::DayFood, 250, settings));
  EXPECT_EQ(day.state(), db::State::Browse);
  EXPECT_EQ(dialogs->messages(), QStringList{QStringLiteral("总人数错误02")});
  day.refresh();
  EXPECT_DOUBLE_EQ(day.field(QStringLiteral("用量")).asFloat(), 100);
  EXPECT_DOUBLE_EQ(y(day, kWater), 1.5);
  EXPECT_DOUBLE_EQ(y(day, kEnergy), 999);
}

TEST_F(FoodRowTable, DishIngredientAndMenuTargets) {
  db::Table ingredients(QStringLiteral("DBTable_CyBaseS"));
  ingredients.bind(dir.path() + QStringLiteral("Working\\"), QStringLiteral("CYBaseS"));
  ingredients.createTable(ingredientLayout());
  ingredients.open();
  tabletest::appendRow(ingredients, {QStringLiteral("原料名称"), QStringLiteral("用量")},
                       {QStringLiteral("小麦粉"), 100.0});
  settings.diners = 0;  // the day's count does not concern a recipe
  settings.energyUnit = QStringLiteral("Mj");
  ASSERT_TRUE(locateFood(food, QStringLiteral("小麦粉")));
  ASSERT_TRUE(
      calcFoodNutrients(prompter, food, ingredients, 1, CalcMode::DishIngredient, 100, settings));
  EXPECT_DOUBLE_EQ(y(ingredients, kEnergy), 346);
  EXPECT_DOUBLE_EQ(y(ingredients, kWater), 12.7);
  EXPECT_DOUBLE_EQ(ingredients.field(QStringLiteral("单价")).asFloat(), 0);
  // A null also reads as 0 through asFloat, so this check is the one that shows the price field
  // was not written.
  EXPECT_TRUE(ingredients.field(QStringLiteral("单价")).isNull());

  // A menu row: nutrient k at field k + 2; the table ends after five values.
  db::Table menu(QStringLiteral("DBTable_CYPE"));
  menu.bind(dir.path() + QStringLiteral("Working\\"), QStringLiteral("Menu"));
  menu.createTable({db::str(QStringLiteral("Name"), 30), db::flt(QStringLiteral("用量")),
                    db::flt(QStringLiteral("Y01")), db::flt(QStringLiteral("Y02")),
                    db::flt(QStringLiteral("Y03")), db::flt(QStringLiteral("Y04")),
                    db::flt(QStringLiteral("Y05"))});
  menu.open();
  // The menu row has no amount of its own; the 100 g come from the argument of the call.
  tabletest::appendRow(menu, {QStringLiteral("Name")}, {QStringLiteral("小麦粉")});
  settings.diners = 2;
  settings.energyUnit = QStringLiteral("Kcal");
  ASSERT_TRUE(calcFoodNutrients(prompter, food, menu, 1, CalcMode::DishMenu, 100, settings));
  EXPECT_DOUBLE_EQ(menu.field(QStringLiteral("Y02")).asFloat(), 173);
  // Without the correction this would be 73.6 / 2 = 36.8, so the value also shows that the
  // correction is on in default settings.
  EXPECT_DOUBLE_EQ(menu.field(QStringLiteral("Y05")).asFloat(), 36);  // (173 - 5.6 × 4 - 0.75 × 9) / 4
  EXPECT_TRUE(dialogs->calls().empty());
}

TEST_F(FoodRowTable, RecomputeCurrentDayRow) {
  int refreshes = 0;
  auto refresh = [&refreshes] { ++refreshes; };
  addDayRow(QStringLiteral("小麦粉"), 2);
  settings.diners = 1;
  settings.carbCorrection = 1;
  // The factor is grams per unit: 2 units × 50 g give 100 g, hence the energy of exactly one 100 g
  // portion.
  EXPECT_EQ(recomputeFoodRowWithFactor(prompter, day, food, 50, settings, refresh),
            RecomputeResult::Computed);
  EXPECT_DOUBLE_EQ(y(day, kEnergy), 346);
  EXPECT_DOUBLE_EQ(y(day, kCarb), 71.9);  // (346 - 11.2 × 4 - 1.5 × 9) / 4 = 71.925
  EXPECT_EQ(refreshes, 1);

  {
    zelk::DataModuleFlags flags;
    // While the guard holds the flag, the row is still computed but the refresh callback is
    // skipped, so the counter stays at 1. The flag takes effect because its address is passed to
    // the call.
    zelk::FlagGuard bulk(flags.bulkRecompute);
    EXPECT_EQ(
        recomputeFoodRowWithFactor(prompter, day, food, 1, settings, refresh, &flags.bulkRecompute),
        RecomputeResult::Computed);
    EXPECT_EQ(refreshes, 1);
  }

  // A null amount has its own result, NoAmount, and is not calculated as 0 g.
  addDayRow(QStringLiteral("小麦粉"), QVariant());
  EXPECT_EQ(recomputeFoodRowWithFactor(prompter, day, food, 1, settings, refresh),
            RecomputeResult::NoAmount);

  addDayRow(QStringLiteral("已删除的食物"), 100);
  // The lookup fails before anything is written: the old 999 stays and one message names the food.
  EXPECT_EQ(recomputeFoodRowWithFactor(prompter, day, food, 1, settings, refresh),
            RecomputeResult::NotInLibrary);
  EXPECT_DOUBLE_EQ(y(day, kEnergy), 999);
  EXPECT_EQ(dialogs->messages(),
            QStringList{QStringLiteral("没有“已删除的食物 ”的食物成分数据！无法进行营养计算。\r\r"
                                       "原因是: 该食物在食物成分表中已经改名或被删除。\r")});
  // Emptied so that the checks below see messages from the later calls alone.
  dialogs->clear();

  addDayRow(QStringLiteral("李'记\"酱"), 1);
  settings.weightBasis = QStringLiteral("毛重");
  // This overload takes a unit name and finds the factor itself: 1 斤 is 500 g, and 50 % water
  // gives 250.
  EXPECT_TRUE(recomputeFoodRow(prompter, day, food, QStringLiteral("斤"), settings, refresh));
  EXPECT_DOUBLE_EQ(y(day, kWater), 250);  // empty SBS: the whole food
  // The sauce has no energy value: the row's old 999 is not left behind.
  EXPECT_TRUE(day.field(dayFieldName(kEnergy)).isNull());
  // An unknown unit still returns true and shows nothing, and the row keeps its 250; counted as
  // one gram it would be 0.5. True therefore does not mean that values were computed.
  EXPECT_TRUE(recomputeFoodRow(prompter, day, food, QStringLiteral("lb"), settings, refresh));
  EXPECT_DOUBLE_EQ(y(day, kWater), 250);
  EXPECT_TRUE(dialogs->calls().empty());
  // An empty unit also returns true, but unlike an unknown one it tells the user.
  EXPECT_TRUE(recomputeFoodRow(prompter, day, food, QString(), settings, refresh));
  EXPECT_EQ(dialogs->messages(), QStringList{kEmptyWeightUnitMessage});
}

// The whole name must match, so a first character alone finds nothing. Quotes in a name are
// ordinary characters: they neither break the search nor change what it matches.
TEST_F(FoodRowTable, LocateFoodMatchesTheExactName) {
  EXPECT_TRUE(locateFood(food, QStringLiteral("李'记\"酱")));
  EXPECT_EQ(food.field(QStringLiteral("编号")).asString(), QStringLiteral("20111"));
  EXPECT_FALSE(locateFood(food, QStringLiteral("苹")));
  EXPECT_FALSE(locateFood(food, QStringLiteral("苹果' OR '1'='1")));
  EXPECT_TRUE(checkFoodInLibrary(food, QStringLiteral("苹果")));
  EXPECT_TRUE(dialogs->calls().empty());
  // The warning travels in the returned Outcome and no dialog opens, which leaves showing it to
  // the caller.
  const zelk::Outcome missing = checkFoodInLibrary(food, QStringLiteral("香蕉"));
  EXPECT_FALSE(missing);
  EXPECT_EQ(missing.texts(), QStringList{missingFoodWarning(QStringLiteral("香蕉"))});
  EXPECT_TRUE(dialogs->calls().empty());
}
