// The 37 reference intakes of persons of every method, checked against the
// published reference-intake rows (data/dri.csv, turned into table rows
// through data/dri_columns.csv as the built-in data are), the
// height-and-weight estimate, the fixed school-lunch and label values, the
// energy units, and the tables behind them.
#include "core/intake/ReferenceIntakes.h"
#include "core/builtin/BuiltInData.h"
#include "core/ciphers/ScrambledNames.h"
#include "core/intake/IntakeTables.h"
#include "core/settings/Settings.h"
#include "core/tables/TableLayouts.h"
#include "platform/dialogs/ScriptedDialogs.h"
#include "platform/ini/IniFile.h"
#include "platform/table/Table.h"
#include "prompting/DialogPrompter.h"
#include "tests/support/TempAppDir.h"
#include "tests/support/TestContext.h"

#include <gtest/gtest.h>

#include <QDir>
#include <cmath>
#include <map>
#include <set>

using namespace intake;
using namespace nutrients;

namespace {

// Works out the expected intakes from the CSV files and compares them with
// computeReferenceIntakes. DriCsv reads the files once behind csv() and builds table rows from
// them; compute() checks that selectDriRow picks the expected row, then calculates from the CSV
// row of that group. expectCopiedFromCsv covers the targets taken over from a cell, and the tests
// add the energy, protein, fat and carbohydrate of each method. The IntakeTables tests write the
// same rows into real tables in a temporary folder, so the route through tables must give the same
// results as the route through values.
QString dataFile(const QString& name) { return sourceDataDir() + QLatin1Char('/') + name; }

// Record number of a population group of the CSV.
int rowOfGroup(const QString& group) {
  // The groups whose record number does not follow from their age are listed by hand. "0.5" must
  // be among them, since toInt() cannot read it.
  if (group == QStringLiteral("0")) return 1;
  if (group == QStringLiteral("0.5")) return 2;
  if (group == QStringLiteral("50")) return 21;
  if (group == QStringLiteral("65")) return 22;
  if (group == QStringLiteral("80")) return 23;
  if (group == QStringLiteral("pregnant_early")) return 24;
  if (group == QStringLiteral("pregnant_middle")) return 25;
  if (group == QStringLiteral("pregnant_late")) return 26;
  if (group == QStringLiteral("lactating")) return 27;
  // Whole years from 1 to 18 lie two records further on, after the two infant rows: "1" gives 3,
  // "7" gives 9 and "18" gives 20.
  return group.toInt() + 2;
}

// The published rows and the column mapping of the built-in data.
class DriCsv {
 public:
  DriCsv() {
    QString error;
    // A file that cannot be read leaves its Csv empty, and the error text is dropped; loaded() is
    // how a test notices.
    if (auto c = builtin::readCsv(dataFile(QStringLiteral("dri.csv")), &error)) rows_ = *c;
    if (auto m = builtin::readCsv(dataFile(QStringLiteral("dri_columns.csv")), &error)) map_ = *m;
    if (auto g = builtin::readCsv(dataFile(QStringLiteral("growth.csv")), &error)) growth_ = *g;
  }
  bool loaded() const { return !rows_.rows.empty() && !map_.rows.empty() && !growth_.rows.empty(); }

  // Finds the first row whose first column is the group. An unknown group, an unknown column and a
  // cell that is no number all give nullopt, which the tests read as "the target has no value".
  std::optional<double> cell(const QString& group, const QString& column) const {
    const int c = rows_.column(column);
    for (const QStringList& r : rows_.rows) {
      if (r.value(0) != group) continue;
      bool ok = false;
      // QStringList::value() returns an empty string for an index outside the list, so a negative
      // column does no harm before c is checked on the next line.
      const double v = r.value(c).toDouble(&ok);
      if (c < 0 || !ok) return std::nullopt;
      return v;
    }
    return std::nullopt;
  }

  // The table row as the built-in data build makes it.
  DriRowValues values(const QString& group) const {
    DriRowValues v;
    v.row = rowOfGroup(group);
    v.age = group;
    const int col = map_.column(QStringLiteral("column"));
    const int src = map_.column(QStringLiteral("sources"));
    for (const QStringList& m : map_.rows) {
      // The sources of a table column are alternatives in order of preference: the first one with
      // a number for this group wins and ends the search. If none has a number, the column is not
      // set at all, rather than set to 0.
      for (const QString& source : m.value(src).split(QLatin1Char('|'))) {
        if (auto x = cell(group, source)) {
          v.set(m.value(col), *x);
          break;
        }
      }
    }
    return v;
  }

  std::vector<QString> groups() const {
    std::vector<QString> g;
    for (const QStringList& r : rows_.rows) g.push_back(r.value(0));
    return g;
  }

  std::vector<GrowthRow> growth() const {
    std::vector<GrowthRow> out;
    for (const QStringList& r : growth_.rows) {
      GrowthRow g;
      // The growth table holds whole years only.
      bool whole = false;
      const int age = r.value(growth_.column(QStringLiteral("age"))).toInt(&whole);
      // An age such as "0.5" fails toInt() and its row is left out.
      if (!whole) continue;
      // Just one of the two ages is filled, which is how a lookup tells a girl's row from a boy's.
      if (r.value(growth_.column(QStringLiteral("sex"))) == QStringLiteral("female")) g.girlAge = age;
      else g.boyAge = age;
      g.height = r.value(growth_.column(QStringLiteral("height_cm"))).toDouble();
      g.weight = r.value(growth_.column(QStringLiteral("weight_kg"))).toDouble();
      // Text that is no whole number becomes 0 here, so the optional energy of these rows is never
      // empty.
      g.energy = r.value(growth_.column(QStringLiteral("energy_kcal"))).toInt();
      out.push_back(g);
    }
    return out;
  }

 private:
  builtin::Csv rows_, map_, growth_;
};

const DriCsv& csv() {
  // Read on the first call and kept until the program ends, so the tests share one copy and may
  // hold references into it.
  static const DriCsv c;
  return c;
}

// Targets that copy a CSV cell: by sex where the table has a column per sex.
struct Copied {
  int k;
  const char* male;
  const char* female;
};
// A column named twice means the source does not split that nutrient by sex. Energy, fat and
// carbohydrate are missing because they are calculated, and the nutrients with an age limit or a
// shared column have their own checks in expectCopiedFromCsv.
const Copied kCopied[] = {
    {Protein, "protein_male", "protein_female"},
    {VitaminA, "vitamin_A_male", "vitamin_A_female"},
    {VitaminB1, "vitamin_B1_male", "vitamin_B1_female"},
    {VitaminB2, "vitamin_B2_male", "vitamin_B2_female"},
    {Niacin, "niacin_male", "niacin_female"},
    {Choline, "choline_male", "choline_female"},
    {Iron, "iron_male", "iron_female"},
    {Zinc, "zinc_male", "zinc_female"},
    {VitaminD, "vitamin_D", "vitamin_D"},
    {VitaminE, "vitamin_E", "vitamin_E"},
    {VitaminK, "vitamin_K", "vitamin_K"},
    {VitaminB6, "vitamin_B6", "vitamin_B6"},
    {VitaminB12, "vitamin_B12", "vitamin_B12"},
    {VitaminC, "vitamin_C", "vitamin_C"},
    {PantothenicAcid, "pantothenic_acid", "pantothenic_acid"},
    {Folate, "folate", "folate"},
    {Calcium, "calcium", "calcium"},
    {Phosphorus, "phosphorus", "phosphorus"},
    {Potassium, "potassium", "potassium"},
    {Sodium, "sodium", "sodium"},
    {Magnesium, "magnesium", "magnesium"},
    {Chlorine, "chlorine", "chlorine"},
    {Iodine, "iodine", "iodine"},
    {Selenium, "selenium", "selenium"},
    {Copper, "copper", "copper"},
    {Fluorine, "fluorine", "fluorine"},
    {Molybdenum, "molybdenum", "molybdenum"},
};

std::optional<double> expectedCell(const QString& group, const char* column) {
  return csv().cell(group, QString::fromUtf8(column));
}

// A day value as a school lunch takes it: its share, to two decimals.
double lunchPart(double dayValue, double share) { return std::round(dayValue * share * 100) / 100; }
std::optional<double> lunchPart(std::optional<double> dayValue, double share) {
  if (!dayValue) return std::nullopt;
  // A share of 1 hands the cell through unrounded; rounding to two decimals there would change
  // cells with more decimals. Otherwise 440 × 700 / 1500 = 205.333 becomes 205.33.
  return share == 1 ? *dayValue : lunchPart(*dayValue, share);
}

// Every target that the table gives as it is, for a person of that sex and
// age value, against the CSV; a school lunch (`share` below 1) gets that
// share of each day value.
void expectCopiedFromCsv(const IntakeTargets& t, const QString& group, bool male, double age,
                         const std::vector<int>& skip = {}, double share = 1) {
  // Lists the targets a method sets itself, which would not match the cell of the row.
  auto skipped = [&](int k) { return std::find(skip.begin(), skip.end(), k) != skip.end(); };
  auto part = [&](std::optional<double> v) { return lunchPart(v, share); };
  for (const Copied& c : kCopied) {
    if (skipped(c.k)) continue;
    const auto want = part(expectedCell(group, male ? c.male : c.female));
    // An empty cell must leave the target without a value; a 0 in its place would fail here.
    if (want) EXPECT_EQ(t[c.k], Target::of(*want)) << name(c.k).toStdString() << " of " << group.toStdString();
    else EXPECT_FALSE(t[c.k].hasValue()) << name(c.k).toStdString() << " of " << group.toStdString();
  }
  // One column for both sexes: the female value where the source splits.
  for (auto [k, f, m] : {std::tuple{Chromium, "chromium_female", "chromium_male"},
                         std::tuple{Manganese, "manganese_female", "manganese_male"}}) {
    if (skipped(k)) continue;
    // The female cell comes first and the male one steps in only when it is empty, whatever the
    // sex of the person.
    auto want = expectedCell(group, f);
    if (!want) want = expectedCell(group, m);
    want = part(want);
    if (want) EXPECT_EQ(t[k], Target::of(*want)) << name(k).toStdString();
    else EXPECT_FALSE(t[k].hasValue()) << name(k).toStdString();
  }
  if (!skipped(DietaryFibre)) {
    // The limit excludes age 1 itself: a child of 1 has no fibre value yet. Only the value is
    // compared above the limit, so an empty cell matches an empty target.
    if (age > 1) EXPECT_EQ(t[DietaryFibre].value, part(expectedCell(group, "dietary_fiber_AI_low")));
    else EXPECT_EQ(t[DietaryFibre], Target::none());
  }
  if (age > 1) EXPECT_EQ(t[Biotin].value, part(expectedCell(group, "biotin")));
  else EXPECT_EQ(t[Biotin], Target::none());
  EXPECT_EQ(t[SoyIsoflavones], Target::none());  // the source has no soy isoflavone values
  // Here age 1 is included, unlike for fibre and biotin. Below it the target is dashed, which
  // shows a dash, where none() shows empty text.
  if (age >= 1) EXPECT_EQ(t[Nicotinamide].value, part(expectedCell(group, "nicotinamide_UL")));
  else EXPECT_EQ(t[Nicotinamide], Target::dashed());
  if (!skipped(Cholesterol)) {
    // The age is that of the chosen band or row, so a pregnant girl of the 14 band gets the dash
    // although she reads a pregnancy row.
    if (age >= 18) EXPECT_EQ(t[Cholesterol], Target::of(300));
    else EXPECT_EQ(t[Cholesterol], Target::dashed());
  }
}

// The band is an index into the list of age bands, not an age: 0 is the newborns' band, 1 is
// "0.5～", 14 is "18～" and 17 is "80～".
Person dri(int band, const QString& sex, const QString& activity) {
  Person p;
  p.method = Method::Dri;
  p.ageBand = band;
  p.sex = sex;
  p.activity = activity;
  return p;
}

Person byHeight(int age, const QString& sex, double height, double weight, const QString& activity) {
  Person p;
  p.method = Method::HeightWeight;
  p.age = age;
  p.sex = sex;
  p.height = height;
  p.weight = weight;
  p.activity = activity;
  return p;
}

IntakeTargets compute(const Person& p, const QString& group) {
  // A wrong row is reported but does not stop the calculation, which goes on with the CSV row of
  // the named group. A fault in the selection therefore does not blur the checks of the values.
  EXPECT_EQ(selectDriRow(p).row, rowOfGroup(group)) << group.toStdString();
  return computeReferenceIntakes(p, csv().values(group), csv().growth());
}

}  // namespace

TEST(ReferenceIntakes, PublishedDataHaveEveryRow) {
  ASSERT_TRUE(csv().loaded());
  std::set<int> rows;
  for (const QString& g : csv().groups()) rows.insert(rowOfGroup(g));
  // 27 distinct numbers with 1 as the lowest and 27 as the highest leave no gap; two groups
  // falling on one record would make the set smaller.
  EXPECT_EQ(rows.size(), 27u);
  EXPECT_EQ(*rows.begin(), 1);
  EXPECT_EQ(*rows.rbegin(), 27);
}

TEST(ReferenceIntakes, DriMethodFollowsThePublishedRows) {
  ASSERT_TRUE(csv().loaded());
  struct Case {
    const char* what;
    int band;
    QString sex;
    QString activity;
    const char* group;
    double energy;
    // Empty where the row has no energy for that activity. Fat then has no value, while energy and
    // carbohydrate are expected as 0.
    std::optional<double> fat;
    double carbohydrate;
    double age;
  };
  // Fat is a quarter of the energy at 9 kcal per gram and carbohydrate 58 % at 4 kcal per gram,
  // both to one decimal. For 2150 kcal that is 2150 × 0.25 / 9 = 59.7 and 2150 × 0.58 / 4 =
  // 311.75, rounded to 311.8.
  const Case cases[] = {
      {"man 18, light", 14, kMale, kLight, "18", 2150, 59.7, 311.8, 18},
      {"woman 18, moderate", 14, kFemale, kModerate, "18", 2100, 58.3, 304.5, 18},
      {"woman 18, heavy", 14, kFemale, kHeavy, "18", 2450, 68.1, 355.2, 18},
      {"woman 50, light", 15, kFemale, kLight, "50", 1600, 44.4, 232, 50},
      {"woman 65, moderate", 16, kFemale, kModerate, "65", 1850, 51.4, 268.2, 65},
      {"woman 65, heavy: no energy value", 16, kFemale, kHeavy, "65", 0, std::nullopt, 0, 65},
      {"man 80, moderate", 17, kMale, kModerate, "80", 2200, 61.1, 319, 80},
      {"boy 5: one energy per sex", 6, kMale, kLight, "5", 1400, 38.9, 203, 5},
      {"girl 7, moderate", 8, kFemale, kModerate, "7", 1550, 43.1, 224.7, 7},
      {"boy 10, light", 11, kMale, kLight, "10", 1800, 50, 261, 10},
      {"boy 14, moderate", 13, kMale, kModerate, "14", 2600, 72.2, 377, 14},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.what);
    const Person p = dri(c.band, c.sex, c.activity);
    const IntakeTargets t = compute(p, QString::fromUtf8(c.group));
    EXPECT_EQ(t[Energy], Target::of(c.energy));
    if (c.fat) EXPECT_EQ(t[Fat], Target::of(*c.fat));
    else EXPECT_EQ(t[Fat], Target::none());
    EXPECT_EQ(t[Carbohydrate], Target::of(c.carbohydrate));
    EXPECT_EQ(t.fatNote, kFatRangeNote);
    EXPECT_EQ(t.carbohydrateNote, kCarbohydrateRangeNote);
    EXPECT_TRUE(t.energyNote.isEmpty());
    EXPECT_TRUE(t.plausible);
    expectCopiedFromCsv(t, QString::fromUtf8(c.group), c.sex == kMale, c.age);
  }
}

TEST(ReferenceIntakes, InfantsUseEnergyPerKilogram) {
  ASSERT_TRUE(csv().loaded());
  // The band "0.5～" is a number like the others: row 2, never an adult's.
  Person half = dri(1, kMale, kModerate);
  half.infantWeight = 8;
  IntakeTargets t = compute(half, QStringLiteral("0.5"));
  // The infant columns hold energy per kilogram, so the weight of 8 kg multiplies the cell.
  EXPECT_EQ(t[Energy], Target::of(*expectedCell(QStringLiteral("0.5"), "energy_per_kg_male") * 8));
  EXPECT_EQ(t.energyNote, kEnergyPerKgNote);
  // Fat for infants is a fixed figure of the band, 40 here and 48 for newborns, and does not
  // change with the weight or the energy.
  EXPECT_EQ(t[Fat], Target::of(40));
  EXPECT_EQ(t[Carbohydrate], Target::dashed());
  // A dash and an empty text are different answers: carbohydrate is dashed, fibre is simply blank.
  EXPECT_EQ(t[Carbohydrate].text(), QStringLiteral(" －"));
  EXPECT_EQ(t[DietaryFibre].text(), QString());
  // The range notes go with calculated fat and carbohydrate, so they must be gone for an infant.
  EXPECT_TRUE(t.fatNote.isEmpty());
  EXPECT_TRUE(t.carbohydrateNote.isEmpty());
  expectCopiedFromCsv(t, QStringLiteral("0.5"), true, 0.5);

  Person newborn = dri(0, kFemale, kModerate);
  newborn.infantWeight = 3.5;
  t = compute(newborn, QStringLiteral("0"));
  // 90 kcal per kilogram times 3.5 kg gives 315.
  EXPECT_EQ(t[Energy], Target::of(90 * 3.5));
  EXPECT_EQ(t[Fat], Target::of(48));
  expectCopiedFromCsv(t, QStringLiteral("0"), false, 0);

  // Without a weight the field keeps the value per kilogram.
  newborn.infantWeight.reset();
  EXPECT_EQ(compute(newborn, QStringLiteral("0"))[Energy], Target::of(90));
}

TEST(ReferenceIntakes, PregnancyAndLactationRows) {
  ASSERT_TRUE(csv().loaded());
  struct Case {
    const char* what;
    int band;
    bool pregnant;
    QString stage;
    bool lactating;
    QString activity;
    const char* group;
    double energy;
    double fat;
    double carbohydrate;
  };
  // Lactation is decided before the stage, and pregnancy without a stage falls back to the adult
  // row. The girl of band 13 gets 2100 + 200 = 2300 kcal, and her fat and carbohydrate follow the
  // raised energy: 63.9 and 333.5.
  const Case cases[] = {
      {"early, 18", 14, true, kEarly, false, kModerate, "pregnant_early", 2100, 58.3, 304.5},
      {"early, 14: adolescent extra 200", 13, true, kEarly, false, kModerate, "pregnant_early", 2300, 63.9,
       333.5},
      {"middle", 14, true, kMiddle, false, kLight, "pregnant_middle", 1950, 54.2, 282.8},
      {"late, heavy", 14, true, kLate, false, kHeavy, "pregnant_late", 2850, 79.2, 413.2},
      {"lactating", 14, false, QString(), true, kModerate, "lactating", 2500, 69.4, 362.5},
      {"lactating wins over a stage", 14, true, kMiddle, true, kModerate, "lactating", 2500, 69.4, 362.5},
      {"pregnant without a stage: the adult row", 14, true, QString(), false, kLight, "18", 1700, 47.2, 246.5},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.what);
    Person p = dri(c.band, kFemale, c.activity);
    p.pregnant = c.pregnant;
    p.stage = c.stage;
    p.lactating = c.lactating;
    const IntakeTargets t = compute(p, QString::fromUtf8(c.group));
    EXPECT_EQ(t[Energy], Target::of(c.energy));
    EXPECT_EQ(t[Fat], Target::of(c.fat));
    EXPECT_EQ(t[Carbohydrate], Target::of(c.carbohydrate));
    // The age comes from the band, not from the pregnancy row, because the cholesterol rule
    // differs between 14 and 18.
    expectCopiedFromCsv(t, QString::fromUtf8(c.group), false, driBandAge(c.band));
  }
}

TEST(ReferenceIntakes, PregnancyBelongsToTheDriMethodOnly) {
  ASSERT_TRUE(csv().loaded());
  for (Method m : {Method::HeightWeight, Method::SchoolLunch, Method::NutritionLabel}) {
    Person p = byHeight(30, kFemale, 160, 55, kLight);
    p.method = m;
    p.ageBand = 0;
    p.pregnant = true;
    p.stage = kMiddle;
    // One of the three methods also gets the lactation mark, which would lead to row 27 if it were
    // obeyed.
    p.lactating = m == Method::NutritionLabel;
    const DriSelection s = selectDriRow(p);
    // Without the marks a woman of 30 goes to row 20, school band 0 to the row of age 7, which is
    // 9, and the label to row 20.
    EXPECT_EQ(s.row, m == Method::HeightWeight ? 20 : m == Method::SchoolLunch ? 9 : 20) << int(m);
    EXPECT_TRUE(s.stage.isEmpty());
  }
  // Not even the adolescent extra energy.
  Person teen = byHeight(15, kFemale, 160, 50, kModerate);
  teen.pregnant = true;
  teen.stage = kEarly;
  // Age 15 leads to row 15 + 2 = 17, not to row 24 of the early stage.
  EXPECT_EQ(selectDriRow(teen).row, 17);
}

namespace {

// nearbyint() rounds halves to the even neighbour in the default rounding mode, where the
// std::round() of lunchPart goes away from zero: 0.25 becomes 0.2 here and would become 0.3 there.
double round1(double x) { return std::nearbyint(x * 10) / 10; }
double round2(double x) { return std::nearbyint(x * 100) / 100; }

// A person of the table: the row the person's age, sex and state lead to,
// and the energy, protein, fat and carbohydrate worked out by hand where the
// method sets them itself (otherwise they follow the row's rules below).
struct PersonCase {
  const char* what;
  Person person;
  const char* group;
  // The age value of the reference row, not the person's age: 18 for a man of 30, 50 for a woman
  // of 60. The limits in expectCopiedFromCsv and rowEnergy are tested against it.
  double age;
  // An empty field tells the test to work the value out from the row.
  std::optional<double> energy, protein, fat, carbohydrate;
};

Person withUnit(Person p, EnergyUnit u) {
  // Takes the person by value and returns the changed copy, so these helpers can be nested inside
  // the table of cases.
  p.energyUnit = u;
  return p;
}
Person pregnantIn(Person p, const QString& stage) {
  p.pregnant = true;
  p.stage = stage;
  return p;
}
Person lactatingMother(Person p) {
  p.lactating = true;
  return p;
}
Person infant(int band, const QString& sex, double weight) {
  Person p = dri(band, sex, kModerate);
  p.infantWeight = weight;
  return p;
}

// The energy of the reference row for that person, in kilocalories.
double rowEnergy(const PersonCase& c) {
  const Person& p = c.person;
  const QString group = QString::fromUtf8(c.group);
  const bool male = p.sex == kMale;
  // The weight is dereferenced unchecked, so a case with an age below 1 must set infantWeight.
  if (c.age < 1) return *expectedCell(group, male ? "energy_per_kg_male" : "energy_per_kg_female") * *p.infantWeight;
  // Children under 6 have one energy per sex, held in the "moderate" column, and their activity is
  // ignored. From 6 on, whatever is neither moderate nor heavy counts as light, an empty activity
  // too.
  const char* level = c.age < 6 ? "moderate" : p.activity == kModerate ? "moderate" : p.activity == kHeavy ? "heavy" : "light";
  const QString column = QStringLiteral("energy_%1_%2").arg(male ? QStringLiteral("male") : QStringLiteral("female"),
                                                            QString::fromLatin1(level));
  // A missing energy cell counts as 0.
  double e = csv().cell(group, column).value_or(0);
  // Adolescents from 14 up to but not including 18 get an extra on top of the pregnancy row: 150
  // kcal with heavy activity, otherwise 200.
  if (p.pregnancyGroup() && c.age >= 14 && c.age < 18) e += p.activity == kHeavy ? 150 : 200;
  return e;
}

}  // namespace

// Persons of every method, both sexes, children, adults of 30, 60 and 85,
// the pregnancy stages, a nursing mother and infants: each gets the 37
// values that follow from its reference row of the published data.
TEST(ReferenceIntakes, TableOfPersons) {
  ASSERT_TRUE(csv().loaded());
  Person lunch;
  lunch.method = Method::SchoolLunch;
  // Band 1 of the school bands, a list of its own with three entries, not band 1 of the reference
  // intakes.
  lunch.ageBand = 1;
  Person label;
  label.method = Method::NutritionLabel;
  label.energyUnit = EnergyUnit::KJ;
  // Taken from the growth data rather than typed in, so the expected values of the girl follow the
  // file. She falls to 0 if the file has no row for age 10.
  const double girl10 = [] {
    for (const GrowthRow& g : csv().growth())
      if (g.girlAge == 10) return double(g.energy.value_or(0));
    return 0.0;
  }();
  // The estimate takes protein, fat and carbohydrate from the energy before it goes to the nearest
  // ten. For the man of 85 that is 2540.28 × 0.15 / 4 = 95.26, so 95.3; the rounded 2540 would
  // lead to 95.2.
  const PersonCase cases[] = {
      // Height and weight: man 30 (SW 65, 37 kcal/kg, E0 2405, less 0.6 %),
      // woman 60 (SW 56.5, 33 kcal/kg, K = 1864.5 × 56.5 / 55 = 1915.35),
      // man 85, moderate (SW 65, 39 kcal/kg, E0 2535 less 7.5 %, × 65 / 60).
      {"man 30, height and weight", byHeight(30, kMale, 170, 65, kLight), "18", 18, 2390, 89.6, 66.4, 346.6},
      {"woman 60, height and weight", byHeight(60, kFemale, 160, 55, kLight), "50", 50, 1920, 71.8, 53.2, 277.7},
      {"man 85, height and weight", byHeight(85, kMale, 170, 60, kModerate), "80", 80, 2540, 95.3, 70.6, 368.3},
      {"girl 10, height and weight: growth table energy", byHeight(10, kFemale, 138, 32, kLight), "10", 10,
       std::nearbyint(girl10 / 10) * 10, round1(girl10 * 0.15 / 4), round1(girl10 * 0.25 / 9),
       round1(girl10 * 0.58 / 4)},
      // Reference intakes, both sexes and every age group.
      {"man 30", dri(14, kMale, kModerate), "18", 18, {}, {}, {}, {}},
      {"woman 30", dri(14, kFemale, kLight), "18", 18, {}, {}, {}, {}},
      {"man 60", dri(15, kMale, kHeavy), "50", 50, {}, {}, {}, {}},
      {"woman 60", dri(15, kFemale, kModerate), "50", 50, {}, {}, {}, {}},
      {"man 85", dri(17, kMale, kLight), "80", 80, {}, {}, {}, {}},
      {"woman 85", dri(17, kFemale, kModerate), "80", 80, {}, {}, {}, {}},
      {"boy 3", dri(4, kMale, kLight), "3", 3, {}, {}, 35, {}},
      {"girl 1", dri(2, kFemale, kLight), "1", 1, {}, {}, 35, {}},
      {"boy 8", dri(9, kMale, kHeavy), "8", 8, {}, {}, {}, {}},
      {"girl 14", dri(13, kFemale, kLight), "14", 14, {}, {}, {}, {}},
      {"boy 11", dri(12, kMale, kModerate), "11", 11, {}, {}, {}, {}},
      {"infant of 4 months, 6.5 kg", infant(0, kMale, 6.5), "0", 0, {}, {}, 48, {}},
      {"infant of 8 months, 8.2 kg", infant(1, kFemale, 8.2), "0.5", 0.5, {}, {}, 40, {}},
      {"pregnant, early", pregnantIn(dri(14, kFemale, kLight), kEarly), "pregnant_early", 18, {}, {}, {}, {}},
      {"pregnant, middle", pregnantIn(dri(14, kFemale, kModerate), kMiddle), "pregnant_middle", 18, {}, {}, {}, {}},
      {"pregnant, late", pregnantIn(dri(14, kFemale, kHeavy), kLate), "pregnant_late", 18, {}, {}, {}, {}},
      {"pregnant at 14, late, heavy", pregnantIn(dri(13, kFemale, kHeavy), kLate), "pregnant_late", 14, {}, {}, {}, {}},
      {"nursing mother", lactatingMother(dri(14, kFemale, kModerate)), "lactating", 18, {}, {}, {}, {}},
      {"man 30 in megajoules", withUnit(dri(14, kMale, kLight), EnergyUnit::MJ), "18", 18, {}, {}, {}, {}},
      // School lunch of the 9～11 band: the day's carbohydrate of the boys'
      // light energy, scaled to the lunch's 800 kcal; the label reference
      // values (8400 kJ).
      {"school lunch 9～11", lunch, "10", 10, 800, 28, 26.3,
       lunchPart(round1(*expectedCell("10", "energy_male_light") * 0.58 / 4),
                 800 / *expectedCell("10", "energy_male_light"))},
      {"nutrition label in kJ", label, "18", 18, 8400, 60, 50, 300},
  };
  for (const PersonCase& c : cases) {
    SCOPED_TRACE(c.what);
    const QString group = QString::fromUtf8(c.group);
    const IntakeTargets t = compute(c.person, group);
    const Method m = c.person.method;
    // The school lunch reads the male columns and the label the female ones, whatever sex the
    // person carries.
    const bool male = m == Method::SchoolLunch || (m != Method::NutritionLabel && c.person.sex == kMale);
    std::vector<int> skip;
    // This method calculates protein from the energy instead of copying it from the row.
    if (m == Method::HeightWeight) skip = {Protein};
    if (m == Method::SchoolLunch)
      skip = {Protein, VitaminA, VitaminB1, VitaminB2, VitaminC, Calcium, Iron, Zinc};
    if (m == Method::NutritionLabel) {
      // Depends on the nutrient constants being consecutive from DietaryFibre to Copper. The range
      // also takes out chlorine, which the label leaves to the row, so it is checked by itself
      // below.
      for (int k = DietaryFibre; k <= Copper; ++k) skip.push_back(k);
      skip.push_back(Protein);
    }
    // The 33 further values: copied from the row, or the row's rules; a
    // school lunch takes its share of the day's energy of each.
    const double share = m == Method::SchoolLunch ? 800 / *expectedCell(group, "energy_male_light") : 1;
    expectCopiedFromCsv(t, group, male, c.age, skip, share);
    if (m == Method::NutritionLabel) {
      EXPECT_EQ(t[Chlorine], Target::of(*expectedCell(group, "chlorine")));
      EXPECT_EQ(t[VitaminC], Target::of(100));
      EXPECT_EQ(t[Copper], Target::of(1.5));
    }
    if (m == Method::SchoolLunch) {
      // These come from the lunch's own fixed list and are not a share of the day.
      EXPECT_EQ(t[VitaminA], Target::of(300));
      EXPECT_EQ(t[Iron], Target::of(4.8));
    }

    // Energy, protein, fat and carbohydrate.
    const double e = rowEnergy(c);
    // Megajoules keep two decimals; the other units the value as it is.
    const double converted = convertEnergyUnit(e, c.person.energyUnit);
    // A value worked out by hand goes first. Otherwise the row's energy is converted, and 2150
    // kcal becomes 8.9956 MJ and then 9 after rounding to two decimals.
    const double energy = c.energy ? *c.energy : c.person.energyUnit == EnergyUnit::MJ ? round2(converted) : converted;
    EXPECT_EQ(t[Energy], Target::of(energy));
    const auto protein = c.protein ? c.protein : expectedCell(group, male ? "protein_male" : "protein_female");
    EXPECT_EQ(t[Protein], protein ? Target::of(*protein) : Target::none());
    // Uses the kilocalories of the row, not the converted energy, so the unit on display must not
    // change the grams.
    const double fat = c.fat ? *c.fat : round1(e * 0.25 / 9);
    EXPECT_EQ(t[Fat], Target::of(fat));
    if (c.age < 1) {
      EXPECT_EQ(t[Carbohydrate], Target::dashed());
    } else {
      EXPECT_EQ(t[Carbohydrate], Target::of(c.carbohydrate ? *c.carbohydrate : round1(e * 0.58 / 4)));
    }
    // All 37 carry a value or say plainly that they have none.
    for (int k = Energy; k < kCount; ++k) EXPECT_FALSE(std::isnan(t[k].value.value_or(0))) << name(k).toStdString();
  }
}

TEST(ReferenceIntakes, HeightAndWeightEstimate) {
  ASSERT_TRUE(csv().loaded());
  struct Case {
    const char* what;
    Person person;
    const char* group;
    double energy;
    double protein, fat, carbohydrate;
    double standardWeight;
    QString bmi;
    QString evaluation;
    bool plausible;
    bool sourceNote;
  };
  Person man30 = byHeight(30, kMale, 170, 65, kLight);
  Person woman60 = byHeight(60, kFemale, 160, 55, kModerate);
  Person man85 = byHeight(85, kMale, 175, 70, kLight);
  Person boy16 = byHeight(16, kMale, 170, 60, kModerate);
  Person boy10 = byHeight(10, kMale, 140, 32, kLight);
  Person baby = byHeight(0, kMale, 50, 3.3, QString());
  Person short20 = byHeight(20, kFemale, 125, 21.5, kLight);
  // The adults' standard weight is the height less 105 for men (170 gives 65) and less 103.5 for
  // women (160 gives 56.5, 125 gives 21.5). Below 18 it comes from the growth table, and there is
  // no BMI and only "-" as evaluation. The source note is absent for the boy of 10, whose energy
  // is read from the growth table.
  const Case cases[] = {
      {"man 30", man30, "18", 2390, 89.6, 66.4, 346.6, 65, QStringLiteral("22.5"), QStringLiteral("体重正常"), true,
       true},
      {"woman 60", woman60, "50", 2210, 82.7, 61.3, 319.8, 56.5, QStringLiteral("21.5"), QStringLiteral("体重正常"),
       true, true},
      {"man 85", man85, "80", 2200, 82.6, 61.2, 319.2, 70, QStringLiteral("22.9"), QStringLiteral("体重正常"), true,
       true},
      {"boy 16: growth table weight", boy16, "16", 3140, 117.8, 87.3, 455.5, 61.3, QString(), QStringLiteral("-"),
       true, true},
      {"boy 10: growth table energy", boy10, "10", 2050, 76.9, 56.9, 297.2, 31.2, QString(), QStringLiteral("-"),
       true, false},
      {"newborn", baby, "0", 130, 4.8, 3.6, 18.7, 3.3, QString(), QStringLiteral("-"), true, true},
      {"woman of 125 cm", short20, "18", 710, 26.6, 19.7, 102.9, 21.5, QStringLiteral("13.8"),
       QStringLiteral("消瘦"), false, true},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.what);
    const IntakeTargets t = compute(c.person, QString::fromUtf8(c.group));
    EXPECT_EQ(t[Energy], Target::of(c.energy));
    EXPECT_EQ(t[Protein], Target::of(c.protein));
    EXPECT_EQ(t[Fat], Target::of(c.fat));
    EXPECT_EQ(t[Carbohydrate], Target::of(c.carbohydrate));
    // Ends the test if the estimate is missing, since the checks below dereference it.
    ASSERT_TRUE(t.body.has_value());
    EXPECT_DOUBLE_EQ(t.body->standardWeight, c.standardWeight);
    EXPECT_EQ(t.body->bmiText, c.bmi);
    EXPECT_EQ(t.body->evaluation, c.evaluation);
    EXPECT_EQ(t.plausible, c.plausible);
    EXPECT_EQ(t.body->sourceNoteShown, c.sourceNote);
    EXPECT_TRUE(t.energyNote.isEmpty());
    // The copied values follow the age of the selected row, for instance 18 for the man of 30.
    const double age = selectDriRow(c.person).age;
    expectCopiedFromCsv(t, QString::fromUtf8(c.group), c.person.sex == kMale, age, {Protein});
  }
}

TEST(ReferenceIntakes, EstimateCalculations) {
  // Each activity level adds 5 kcal per kilogram, and an empty activity counts as light.
  EXPECT_EQ(energyPerKg(7, kVeryLight), 32);
  EXPECT_EQ(energyPerKg(7, kLight), 37);
  EXPECT_EQ(energyPerKg(7, QString()), 37);
  EXPECT_EQ(energyPerKg(7, kModerate), 42);
  EXPECT_EQ(energyPerKg(7, kHeavy), 47);

  const auto growth = csv().growth();
  EXPECT_DOUBLE_EQ(standardWeight(growth, kFemale, 16), 54.7);
  EXPECT_DOUBLE_EQ(standardWeight(growth, kMale, 16), 61.3);
  EXPECT_EQ(standardEnergy(growth, kFemale, 10), 1900);
  // An age or a sex without a row gives 0 rather than an error, so callers have to treat 0 as "not
  // found".
  EXPECT_EQ(standardWeight(growth, kMale, 30), 0);  // no such row
  EXPECT_EQ(standardEnergy(growth, QStringLiteral("?"), 10), 0);

  // 60 / 1.8² = 18.52 is shown as 18.5 and still counts as underweight. The two men of 170 cm
  // below come to 27.7 and 31.1, one overweight and one obese.
  BodyEstimate b = estimateByHeightWeight(byHeight(40, kMale, 180, 60, kLight), growth);
  EXPECT_EQ(b.bmiText, QStringLiteral("18.5"));
  EXPECT_EQ(b.evaluation, QStringLiteral("消瘦"));
  b = estimateByHeightWeight(byHeight(40, kMale, 170, 80, kLight), growth);
  EXPECT_EQ(b.evaluation, QStringLiteral("超重"));
  b = estimateByHeightWeight(byHeight(40, kMale, 170, 90, kLight), growth);
  EXPECT_EQ(b.evaluation, QStringLiteral("肥胖"));

  // Empty height and weight count as 10 cm and 1 kg.
  Person blank = byHeight(30, kMale, 0, 0, kLight);
  blank.height.reset();
  blank.weight.reset();
  b = estimateByHeightWeight(blank, growth);
  // 10 - 105 = -95: the formula is not clamped, and the plausible flag is what reports the
  // nonsense.
  EXPECT_DOUBLE_EQ(b.standardWeight, -95);
  EXPECT_FALSE(b.plausible);
}

TEST(ReferenceIntakes, ZeroWeightLeavesTheEnergyEmpty) {
  // An entered weight of 0 stays 0, unlike an empty one, which counts as 1 kg. No usable energy
  // comes out of it, so the four values that depend on it are dashed and are stored as 0.
  const IntakeTargets t = computeReferenceIntakes(byHeight(30, kMale, 170, 0, kLight), csv().values("18"));
  for (int k : {Energy, Protein, Fat, Carbohydrate}) {
    EXPECT_EQ(t[k], Target::dashed()) << k;
    EXPECT_EQ(t[k].stored(), 0);
  }
}

TEST(ReferenceIntakes, EnergyUnits) {
  ASSERT_TRUE(csv().loaded());
  Person man30 = byHeight(30, kMale, 170, 65, kLight);
  man30.energyUnit = EnergyUnit::KJ;
  IntakeTargets t = compute(man30, QStringLiteral("18"));
  EXPECT_EQ(t[Energy], Target::of(10000));  // 10002.1 to the nearest ten
  EXPECT_EQ(t[Protein], Target::of(89.6));  // protein and fat stay on kilocalories
  EXPECT_EQ(t[Fat], Target::of(66.4));

  // Megajoules keep two decimals instead of going to the nearest ten.
  Person woman60 = byHeight(60, kFemale, 160, 55, kModerate);
  woman60.energyUnit = EnergyUnit::MJ;
  // The conversion starts from the unrounded estimate: about 2205.5 kcal give 9.228 MJ, so 9.23.
  // Starting from the displayed 2210 would give 9.25.
  EXPECT_EQ(compute(woman60, QStringLiteral("50"))[Energy], Target::of(9.23));

  Person m2 = dri(14, kMale, kLight);
  m2.energyUnit = EnergyUnit::KJ;
  // 2150 × 4.184 = 8995.6: energy from a reference row is not taken to the nearest ten as the
  // estimate is.
  EXPECT_EQ(compute(m2, QStringLiteral("18"))[Energy].text(), QStringLiteral("8995.6"));
  m2.energyUnit = EnergyUnit::MJ;
  t = compute(m2, QStringLiteral("18"));
  EXPECT_EQ(t[Energy], Target::of(9));  // 8.9956
  EXPECT_EQ(t[Fat], Target::of(59.7));  // on kilocalories

  // A stored energy follows a change of unit, both ways.
  IntakeTargets kcal;
  kcal[Energy] = Target::of(2000);
  kcal.convertEnergyTo(EnergyUnit::KJ);
  EXPECT_EQ(kcal[Energy], Target::of(8368));
  EXPECT_EQ(kcal.energyUnit, EnergyUnit::KJ);
  kcal.convertEnergyTo(EnergyUnit::MJ);
  // 8368 kJ is 8.368 MJ, kept as 8.37. The way back gives 2000.48, and rounding to whole
  // kilocalories restores 2000.
  EXPECT_EQ(kcal[Energy], Target::of(8.37));
  kcal.convertEnergyTo(EnergyUnit::Kcal);
  EXPECT_EQ(kcal[Energy], Target::of(2000));
  // 8400 / 4.184 = 2007.65, which goes to the whole number 2008.
  EXPECT_DOUBLE_EQ(convertStoredEnergy(8400, EnergyUnit::KJ, EnergyUnit::Kcal), 2008);
}

TEST(ReferenceIntakes, SchoolLunch) {
  ASSERT_TRUE(csv().loaded());
  struct Case {
    int band;
    const char* group;
    EnergyUnit unit;
    // The first figure is the lunch energy in kilocalories, from which the share is taken; the
    // second is the same energy in the unit of the case, so 800 becomes 3347 kJ and 930 becomes
    // 3.89 MJ.
    double kcal, energy;
    double protein, fat, vitaminA, b1, b2, c, calcium, iron, zinc;
  };
  const Case cases[] = {
      {0, "7", EnergyUnit::Kcal, 700, 700, 24, 23.3, 300, 0.5, 0.6, 18, 320, 4, 4},
      {1, "10", EnergyUnit::KJ, 800, 3347, 28, 26.3, 300, 0.6, 0.6, 20, 400, 4.8, 6},
      {2, "14", EnergyUnit::MJ, 930, 3.89, 32, 25.8, 320, 0.7, 0.7, 24, 480, 7.2, 6},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.band);
    Person p;
    p.method = Method::SchoolLunch;
    p.ageBand = c.band;
    p.sex = kFemale;  // the school lunch reads the boys' columns
    p.activity = kHeavy;
    p.energyUnit = c.unit;
    const IntakeTargets t = compute(p, QString::fromUtf8(c.group));
    EXPECT_EQ(t[Energy], Target::of(c.energy));
    EXPECT_EQ(t[Protein], Target::of(c.protein));
    EXPECT_EQ(t[Fat], Target::of(c.fat));
    EXPECT_EQ(t[VitaminA], Target::of(c.vitaminA));
    EXPECT_EQ(t[VitaminB1], Target::of(c.b1));
    EXPECT_EQ(t[VitaminB2], Target::of(c.b2));
    EXPECT_EQ(t[VitaminC], Target::of(c.c));
    EXPECT_EQ(t[Calcium], Target::of(c.calcium));
    EXPECT_EQ(t[Iron], Target::of(c.iron));
    EXPECT_EQ(t[Zinc], Target::of(c.zinc));
    // Everything else is the lunch's share of the day: the lunch energy
    // over the boys' light-activity energy of the row (a 700 kcal lunch of
    // a 1500 kcal day gets 101.5 g carbohydrate, not the day's 217.5 g).
    const double e = *expectedCell(QString::fromUtf8(c.group), "energy_male_light");
    const double share = c.kcal / e;
    // The tolerance covers the roundings on the way, first of the day's carbohydrate and then of
    // its share. The -1 makes a missing value fail.
    EXPECT_NEAR(t[Carbohydrate].value.value_or(-1), c.kcal * 0.58 / 4, 0.05);
    expectCopiedFromCsv(t, QString::fromUtf8(c.group), true, schoolBandAge(c.band),
                        {Protein, VitaminA, VitaminB1, VitaminB2, VitaminC, Calcium, Iron, Zinc}, share);
    // The three school bands lie below 18, so the adults' cholesterol limit does not apply.
    EXPECT_EQ(t[Cholesterol], Target::dashed());
    if (c.band == 0) {
      EXPECT_EQ(t[Carbohydrate], Target::of(101.5));
      EXPECT_EQ(t[Phosphorus], Target::of(205.33));  // 440 mg × 700 / 1500
    }
  }
}

TEST(ReferenceIntakes, NutritionLabel) {
  ASSERT_TRUE(csv().loaded());
  struct Unit {
    EnergyUnit unit;
    double energy;
  };
  // The label is defined in kilojoules: 8400 kJ are 8.4 MJ and, at 4.184 kJ each, 2007.65 or
  // rounded 2008 kcal.
  for (Unit u : {Unit{EnergyUnit::KJ, 8400}, Unit{EnergyUnit::Kcal, 2008}, Unit{EnergyUnit::MJ, 8.4}}) {
    Person p;
    p.method = Method::NutritionLabel;
    p.sex = kMale;  // counts as female all the same
    p.energyUnit = u.unit;
    const IntakeTargets t = compute(p, QStringLiteral("18"));
    EXPECT_EQ(t[Energy], Target::of(u.energy));
    const std::pair<int, double> label[] = {
        {Protein, 60},      {Fat, 50},          {Carbohydrate, 300}, {DietaryFibre, 25},  {Cholesterol, 200},
        {VitaminA, 800},    {VitaminD, 5},      {VitaminE, 14},      {VitaminK, 80},      {VitaminB1, 1.4},
        {VitaminB2, 1.4},   {VitaminB6, 1.4},   {VitaminB12, 2.4},   {VitaminC, 100},     {PantothenicAcid, 5},
        {Folate, 400},      {Niacin, 14},       {Calcium, 800},      {Phosphorus, 700},   {Potassium, 2000},
        {Sodium, 2000},     {Magnesium, 300},   {Iron, 15},          {Iodine, 150},       {Zinc, 15},
        {Selenium, 50},     {Copper, 1.5},
    };
    std::vector<int> listed;
    for (auto [k, v] : label) {
      EXPECT_EQ(t[k], Target::of(v)) << name(k).toStdString();
      // Collects the label's own nutrients so that the comparison with the row below leaves them
      // out; cholesterol is one of them, with 200 in place of the usual 300.
      listed.push_back(k);
    }
    // Chlorine and fields 30 to 37 stay those of the women's adult row.
    expectCopiedFromCsv(t, QStringLiteral("18"), false, 18, listed);
  }
}

TEST(ReferenceIntakes, AgeBandsAndAgeTexts) {
  EXPECT_EQ(driBandCaption(0), QStringLiteral("0～"));
  EXPECT_EQ(driBandCaption(1), QStringLiteral("0.5～"));
  EXPECT_EQ(driBandCaption(12), QStringLiteral("11～"));
  EXPECT_EQ(driBandCaption(13), QStringLiteral("14～"));
  EXPECT_EQ(driBandCaption(17), QStringLiteral("80～"));
  for (int band = 0; band < kDriBandCount; ++band) {
    // Band to age and back must be lossless, also through the text form, as settings and person
    // records keep the age and not the index. Comparing doubles for equality works because 0.5 and
    // whole years are exact in binary.
    EXPECT_EQ(driBandOfAge(driBandAge(band)), band) << band;
    EXPECT_EQ(ageBandValue(formatValue(driBandAge(band))), driBandAge(band)) << band;
  }
  // An age of 12 belongs to no band and gives -1, while 30 falls into the open adult band, index
  // 14. Callers must be ready for the -1.
  EXPECT_EQ(driBandOfAge(12), -1);
  EXPECT_EQ(driBandOfAge(30), 14);
  // The infant band is read as its number wherever it is read.
  EXPECT_EQ(parseAgeValue(QStringLiteral("0.5")), 0.5);
  EXPECT_EQ(ageBandValue(QStringLiteral("0.5")), 0.5);
  EXPECT_EQ(ageBandValue(QString()), kAgeBandUnset);
  EXPECT_EQ(ageBandValue(QStringLiteral("x")), kAgeBandUnset);
  Person infant = dri(1, kMale, kModerate);
  EXPECT_EQ(selectDriRow(infant).row, 2);
  EXPECT_EQ(selectDriRow(infant).age, 0.5);

  // Zero and unreadable text both become 1, so the result can be used as a count or a divisor.
  EXPECT_EQ(spinValueOrOne(QStringLiteral("0")), 1);
  EXPECT_EQ(spinValueOrOne(QStringLiteral("x")), 1);
  EXPECT_EQ(spinValueOrOne(QStringLiteral("12")), 12);
  // The sum is 0.30000000000000004 in binary, and the text must not show that.
  EXPECT_EQ(formatValue(0.1 + 0.2), QStringLiteral("0.3"));
  EXPECT_EQ(formatValue(2150 * 4.184), QStringLiteral("8995.6"));
}

TEST(ReferenceIntakes, AgeBandOfSettingsFiles) {
  TempAppDir dir;
  zelk::AppContext ctx{dir.path()};
  const QString path = dir.file(QStringLiteral("Zelk0.ini"));
  // The settings file does not exist yet, and reading it gives the unset value rather than a band.
  EXPECT_EQ(readAgeBandValue(ctx.ini, path), kAgeBandUnset);
  ctx.ini.writeString(path, QStringLiteral("年龄段"), QStringLiteral("Int"), QStringLiteral("0.5"));
  EXPECT_EQ(readAgeBandValue(ctx.ini, path), 0.5);
  // The same key may hold an integer or the text "0.5", and both must be readable.
  ctx.ini.writeInt(path, QStringLiteral("年龄段"), QStringLiteral("Int"), 14);
  EXPECT_EQ(readAgeBandValue(ctx.ini, path), 14);

  // A new workspace copies the infant band of Options.ini as the number it is.
  dir.mkdir(QStringLiteral("Working"));
  ctx.ini.writeString(zelk::OptionsIniPath(ctx), QStringLiteral("年龄段"), QStringLiteral("Int"),
                      QStringLiteral("0.5"));
  zelk::InitWorkspaceIni(ctx, 0);
  EXPECT_EQ(readAgeBandValue(ctx.ini, zelk::WorkspaceIniPath(ctx, 0)), 0.5);
  ctx.ini.writeString(zelk::OptionsIniPath(ctx), QStringLiteral("年龄段"), QStringLiteral("Int"),
                      QString());
  // Workspace 0 still holds 0.5 from the first round. Setting it up again has to overwrite that
  // with the empty value, or the old band would live on.
  zelk::InitWorkspaceIni(ctx, 0);
  EXPECT_EQ(readAgeBandValue(ctx.ini, zelk::WorkspaceIniPath(ctx, 0)), kAgeBandUnset);
}

TEST(ReferenceIntakes, EditedByHand) {
  ASSERT_TRUE(csv().loaded());
  const Person p = dri(14, kFemale, kLight);
  const IntakeTargets now = compute(p, QStringLiteral("18"));
  auto shown = now.texts();
  // Texts that come straight from the calculation must not count as edited, so the comparison has
  // to use the same formatting as texts().
  EXPECT_FALSE(intakesEditedByHand(shown, p, now));
  shown[Protein] = QStringLiteral("70");
  EXPECT_TRUE(intakesEditedByHand(shown, p, now));
  Person lunch = p;
  lunch.method = Method::SchoolLunch;
  // The same altered text is not reported under the school lunch method.
  EXPECT_FALSE(intakesEditedByHand(shown, lunch, now));
}

// ---- the tables ------------------------------------------------------------------

namespace {

// A reference-intake table of 27 rows; the rows of the published data carry their
// values, the others only their label.
void writeDriTable(const QString& folder, const QString& file) {
  QString error;
  // A fatal assertion in a helper leaves only the helper; the calling test goes on.
  ASSERT_TRUE(layouts::createTable(layouts::Layout::Dri, folder, file, &error)) << error.toStdString();
  std::map<int, QString> groups;
  for (const QString& g : csv().groups()) groups[rowOfGroup(g)] = g;
  db::Table t;
  t.bind(folder, file);
  t.open();
  // The records are appended in row order because readers find a row by its record number: row 20
  // must be the twentieth record.
  for (int row = 1; row <= 27; ++row) {
    t.append();
    t.setValue(QStringLiteral("Age"), QString::number(row));
    if (groups.count(row)) {
      const DriRowValues v = csv().values(groups[row]);
      // Columns without a source value are not written and stay empty in the table, which the
      // readers must return as no value.
      for (auto it = v.texts.cbegin(); it != v.texts.cend(); ++it) t.setValue(it.key(), *it);
    }
    t.post();
  }
  t.close();
}

}  // namespace

TEST(IntakeTables, ReadsTheRowOfThePerson) {
  ASSERT_TRUE(csv().loaded());
  TempAppDir dir;
  const QString temp = dir.mkdir(QStringLiteral("Temp_"));
  ui::ScriptedDialogsScope dialogs;
  zelk::DialogPrompter prompter{*dialogs};

  // Missing copy: the message, no values.
  db::Table dri;
  // Nothing has been put into Temp_ yet, so the call reports the missing table through the
  // prompter and returns no row.
  EXPECT_FALSE(openDriTableAt(dir.path(), prompter, dri, 20).has_value());
  EXPECT_EQ(dialogs->messages(), QStringList{kDriTableMissingMessage});

  writeDriTable(temp, zelk::scrambled::DriTableFile());
  const auto row = openDriTableAt(dir.path(), prompter, dri, 20);
  ASSERT_TRUE(row.has_value());
  EXPECT_EQ(row->row, 20);
  EXPECT_EQ(row->get(QStringLiteral("蛋白质(女)")), expectedCell(QStringLiteral("18"), "protein_female"));
  // The published data have no source for this column, so an existing row still answers with an
  // empty value.
  EXPECT_FALSE(row->get(QStringLiteral("总脂肪")).has_value());
  // The table ends at 27; a row past the end is an empty result, not the last record.
  EXPECT_FALSE(readDriRowAt(dri, 28).has_value());

  db::Table growthTable;
  ASSERT_TRUE(layouts::createTable(layouts::Layout::Growth, temp, QStringLiteral("RyNT18.dat")));
  growthTable.bind(temp, QStringLiteral("RyNT18.dat"));
  growthTable.open();
  for (const GrowthRow& g : csv().growth()) {
    growthTable.append();
    // The column of the other sex stays blank, because the reader tells girls from boys by which
    // age is filled.
    if (g.girlAge) growthTable.setValue(QStringLiteral("Age0"), *g.girlAge);
    if (g.boyAge) growthTable.setValue(QStringLiteral("Age1"), *g.boyAge);
    growthTable.setValue(QStringLiteral("TZ_SD"), *g.weight);
    growthTable.setValue(QStringLiteral("NL_SD"), *g.energy);
    growthTable.post();
  }
  const std::vector<GrowthRow> growth = readGrowthRows(growthTable);
  ASSERT_EQ(growth.size(), csv().growth().size());

  // Over the tables the person gets what the rows give.
  Person boy = byHeight(10, kMale, 140, 32, kLight);
  // The cursor was last used for other rows, so this overload has to find the boy's own record,
  // number 12, by itself.
  const auto fromTables = computeReferenceIntakes(boy, dri, growth);
  ASSERT_TRUE(fromTables.has_value());
  EXPECT_EQ(fromTables->texts(), computeReferenceIntakes(boy, csv().values("10"), csv().growth()).texts());
  EXPECT_EQ(dialogs->unexpectedCalls(), 0);
}

TEST(IntakeTables, PersonRecordOfEachMethod) {
  ASSERT_TRUE(csv().loaded());
  TempAppDir dir;
  const QString sdb = dir.mkdir(QStringLiteral("SdbFile"));
  ASSERT_TRUE(layouts::createTable(layouts::Layout::Person, sdb, QStringLiteral("RyRNI.dat")));
  db::Table persons;
  persons.bind(sdb, QStringLiteral("RyRNI.dat"));
  persons.open();
  ui::ScriptedDialogsScope dialogs;
  zelk::DialogPrompter prompter{*dialogs};

  // The table exists but has no record for this method yet, which gives the message and an empty
  // result.
  EXPECT_FALSE(loadPersonIntakes(prompter, persons, Method::Dri, EnergyUnit::Kcal).has_value());
  EXPECT_EQ(dialogs->messages(), QStringList{kPersonMissingMessage});

  // Reference intakes, infant band: the age is stored as "0.5".
  Person infant = dri(1, kFemale, kModerate);
  // Zero diners are stored as 1, as the check further down shows.
  infant.diners = 0;
  infant.infantWeight = 7;
  const IntakeTargets it = compute(infant, QStringLiteral("0.5"));
  ASSERT_TRUE(savePersonRecord(persons, infant, it));
  // "Names" is the key of the record that the reference-intake and the height-and-weight methods
  // share.
  ASSERT_TRUE(persons.locate({QStringLiteral("Name")}, {QStringLiteral("Names")}));
  EXPECT_EQ(persons.value(QStringLiteral("年龄")).toString(), QStringLiteral("0.5"));
  EXPECT_EQ(persons.value(QStringLiteral("年龄段")).toString(), QStringLiteral("0.5～"));
  EXPECT_EQ(persons.value(QStringLiteral("人数")).toInt(), 1);
  EXPECT_EQ(persons.value(QStringLiteral("碳水化合物")).toDouble(), 0);  // " －" is stored as 0
  // 75 kcal per kilogram times 7 kg gives 525; the field is reached by its position, which must
  // stay in step with the table layout.
  EXPECT_EQ(persons.field(personFieldPosition(Energy)).asFloat(), 75 * 7);
  EXPECT_EQ(parseAgeValue(persons.value(QStringLiteral("年龄")).toString()), 0.5);

  // Lactation: the marks and the adult band.
  Person mother = dri(14, kFemale, kLight);
  mother.lactating = true;
  ASSERT_TRUE(savePersonRecord(persons, mother, compute(mother, QStringLiteral("lactating"))));
  // Saving again rewrites the shared record instead of adding a second one.
  EXPECT_EQ(persons.recordCount(), 1);
  EXPECT_EQ(persons.value(QStringLiteral("乳母")).toString(), kYesMark);
  EXPECT_TRUE(persons.value(QStringLiteral("孕妇")).toString().isEmpty());
  EXPECT_EQ(persons.value(QStringLiteral("年龄段")).toString(), QStringLiteral("18～"));

  // Height and weight.
  Person man = byHeight(30, kMale, 170, 65, kLight);
  const IntakeTargets mt = compute(man, QStringLiteral("18"));
  ASSERT_TRUE(savePersonRecord(persons, man, mt));
  EXPECT_EQ(persons.value(QStringLiteral("BMI")).toString(), QStringLiteral("22.5"));
  EXPECT_EQ(persons.value(QStringLiteral("健康评价")).toString(), QStringLiteral("体重正常"));
  EXPECT_EQ(persons.value(QStringLiteral("BZTZ")).toDouble(), 65);
  // The lactation mark of the mother saved before must be cleared, since the man overwrites the
  // same record.
  EXPECT_TRUE(persons.value(QStringLiteral("乳母")).toString().isEmpty());
  const auto loaded = loadPersonIntakes(prompter, persons, Method::HeightWeight, EnergyUnit::Kcal);
  ASSERT_TRUE(loaded.has_value());
  EXPECT_EQ((*loaded)[Energy], Target::of(2390));
  EXPECT_EQ((*loaded)[Protein], Target::of(89.6));
  const auto targets = readPersonTargets(persons);
  // Dashes and empty targets come back as their stored 0. The -1 stands in for a field that could
  // not be read, so such a gap fails.
  for (int k = kFirstTarget; k < kCount; ++k) EXPECT_EQ(targets[k].value_or(-1), mt[k].stored()) << k;

  // School lunch and label keep their own records, the ones the program
  // start compares with.
  Person pupil;
  pupil.method = Method::SchoolLunch;
  pupil.ageBand = 2;
  pupil.diners = 40;
  ASSERT_TRUE(savePersonRecord(persons, pupil, compute(pupil, QStringLiteral("14"))));
  EXPECT_EQ(persons.value(QStringLiteral("Name")).toString(), QStringLiteral("XSYY"));
  // The record holds the age that stands for the school band, 14 for band 2, and the band is found
  // again from it.
  EXPECT_EQ(persons.value(QStringLiteral("年龄")).toString(), QStringLiteral("14"));
  EXPECT_EQ(persons.value(QStringLiteral("人数")).toInt(), 40);
  // The results pages know the lunch record and its band by it.
  EXPECT_EQ(schoolLunchBandOfRecord(persons), 2);
  Person label;
  label.method = Method::NutritionLabel;
  label.energyUnit = EnergyUnit::KJ;
  ASSERT_TRUE(savePersonRecord(persons, label, compute(label, QStringLiteral("18"))));
  EXPECT_EQ(persons.value(QStringLiteral("Name")).toString(), QStringLiteral("YYBQ"));
  // Three records in all: the shared one, the lunch and the label.
  EXPECT_EQ(persons.recordCount(), 3);
  // The answer depends on the current record, and saving the label has left the table standing on
  // it.
  EXPECT_EQ(schoolLunchBandOfRecord(persons), std::nullopt);

  // A change of the energy unit converts the stored reference energy.
  ASSERT_TRUE(convertPersonEnergy(persons, Method::NutritionLabel, EnergyUnit::KJ, EnergyUnit::Kcal));
  EXPECT_EQ(loadPersonIntakes(prompter, persons, Method::NutritionLabel, EnergyUnit::Kcal)
                ->values[Energy],
            Target::of(2008));
  ASSERT_TRUE(convertPersonEnergy(persons, Method::Dri, EnergyUnit::Kcal, EnergyUnit::MJ));
  // The reference-intake method converts the shared record, which by now holds the man's 2390
  // kcal: 9.99976 MJ, rounded to 10.
  EXPECT_EQ(loadPersonIntakes(prompter, persons, Method::Dri, EnergyUnit::MJ)->values[Energy],
            Target::of(10));  // 2390 kcal
  EXPECT_EQ(dialogs->unexpectedCalls(), 0);
}
