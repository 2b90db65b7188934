// The reference-intake viewer of the query window: the group's controls and
// row, and the lines of the built-in table against the published values.
#include "core/builtin/BuiltInData.h"
#include "core/query/DriViewer.h"
#include "core/query/QueryFoods.h"
#include "platform/table/Table.h"
#include "tests/support/TempAppDir.h"

#include <gtest/gtest.h>

#include <cmath>

namespace {

QString dataDir() {
  return sourceDataDir();
}

TEST(QueryDriViewer, AgeButtonsSetTheActivitiesAndTheRow) {
  query::DriViewerState s;
  s.reset();
  EXPECT_EQ(s.row(), 20);
  EXPECT_EQ(s.choice().activity, query::kLightActivity);
  struct Case {
    double age;
    int row;
    bool light, moderate, heavy;
  };
  const Case cases[] = {
      {0, 1, false, true, false},  {0.5, 2, false, true, false}, {1, 3, false, true, false},
      {5, 7, false, true, false},  {6, 8, true, true, true},     {11, 13, true, true, true},
      {14, 16, true, true, true},  {18, 20, true, true, true},   {50, 21, true, true, true},
      {65, 22, true, true, false}, {80, 23, true, true, false}};
  for (const Case& c : cases) {
    s.reset();
    s.selectAge(c.age);
    EXPECT_EQ(s.row(), c.row) << c.age;
    EXPECT_EQ(s.controls().lightEnabled, c.light) << c.age;
    EXPECT_EQ(s.controls().moderateEnabled, c.moderate) << c.age;
    EXPECT_EQ(s.controls().heavyEnabled, c.heavy) << c.age;
  }
  // Below 6 only the moderate column exists; from 18 with 重体力 to 65 the
  // choice moves to 中体力.
  s.reset();
  s.selectAge(3);
  EXPECT_EQ(s.choice().activity, query::kModerateActivity);
  s.selectAge(18);
  s.setActivity(query::kHeavyActivity);
  s.selectAge(65);
  EXPECT_EQ(s.choice().activity, query::kModerateActivity);
  s.setActivity(query::kLightActivity);
  s.selectAge(80);
  EXPECT_EQ(s.choice().activity, query::kLightActivity);
}

TEST(QueryDriViewer, PregnancyAndLactationGroup) {
  query::DriViewerState s;
  s.reset();
  s.selectAge(65);
  s.setGroup(true);
  EXPECT_FALSE(s.choice().male);
  EXPECT_TRUE(s.choice().pregnant);
  EXPECT_EQ(s.choice().age, 18);
  EXPECT_EQ(s.controls(), (query::DriControls{false, true, true, true, false, true}));
  // The group's ages only: 14～ and 18～.
  for (double age : query::driAges())
    EXPECT_EQ(s.controls().ageEnabled(age), age == 14 || age == 18) << age;
  EXPECT_EQ(s.row(), 24);
  s.setStage(1);
  EXPECT_EQ(s.row(), 25);
  s.setStage(2);
  EXPECT_EQ(s.row(), 26);
  // 乳母 row 27 whatever the age button; the stages go off.
  s.setPregnant(false);
  s.selectAge(14);
  EXPECT_EQ(s.row(), 27);
  EXPECT_FALSE(s.controls().stagesEnabled);
  s.setGroup(false);
  EXPECT_EQ(s.controls(), (query::DriControls{true, true, true, true, true, false}));
  EXPECT_FALSE(s.choice().male);
  EXPECT_EQ(s.row(), 20);

  // Coming back to the page keeps the person and the group: age 18, 轻体力.
  s.setGroup(true);
  s.setStage(0);
  s.setActivity(query::kHeavyActivity);
  s.reset();
  EXPECT_TRUE(s.choice().group);
  EXPECT_FALSE(s.choice().male);
  EXPECT_EQ(s.choice().age, 18);
  EXPECT_EQ(s.choice().activity, query::kLightActivity);
  EXPECT_EQ(s.controls(), (query::DriControls{false, true, true, true, false, true}));
  EXPECT_EQ(s.row(), 24);
}

// The published rows and the built-in table made from them.
class BuiltInDri : public ::testing::Test {
 protected:
  void SetUp() override {
    auto csv = builtin::readCsv(dataDir() + QStringLiteral("/dri.csv"));
    ASSERT_TRUE(csv);
    csv_ = *csv;
    table_.bind(buildDir() + QStringLiteral("/builtin"), QStringLiteral("RNI.dat"));
  }
  QString published(const QString& group, const QString& column) const {
    for (const QStringList& r : csv_.rows)
      if (r[csv_.column("group")] == group) return r[csv_.column(column)];
    ADD_FAILURE() << group.toStdString();
    return {};
  }
  // " " + the published number in plain form, " －" when it is empty.
  QString shown(const QString& group, const QString& column) const {
    const QString v = published(group, column);
    return v.isEmpty() ? QStringLiteral(" －")
                       : QStringLiteral(" ") + query::plainText(v.toDouble());
  }
  query::DriLines lines(const query::DriViewerState& s) {
    const auto row = query::readDriRowAside(table_, s.row());
    EXPECT_TRUE(row);
    return row ? query::driLines(s.choice(), *row) : query::DriLines{};
  }
  static QString value(const std::vector<query::DriLine>& l, const char* caption) {
    for (const query::DriLine& d : l)
      if (d.caption == QString::fromUtf8(caption)) return d.value;
    ADD_FAILURE() << caption;
    return {};
  }

  builtin::Csv csv_;
  db::Table table_;
};

TEST_F(BuiltInDri, AnInfant) {
  query::DriViewerState s;
  s.reset();
  s.selectAge(0);
  const auto l = lines(s);
  ASSERT_EQ(l.common.size(), 33u);
  ASSERT_EQ(l.other.size(), 19u);
  EXPECT_EQ(l.common[0], (query::DriLine{"能 量 (kcal)", "EER", shown("0", "energy_per_kg_male"),
                                         "kcal/(kg·d)"}));
  EXPECT_EQ(value(l.common, "蛋白质 (g)"), shown("0", "protein_male"));
  EXPECT_EQ(value(l.common, "钙 (mg)"), shown("0", "calcium"));
  // Per-kilogram energy gives no day's carbohydrate; fibre and the other
  // substances are not given below one year.
  EXPECT_EQ(value(l.common, "碳水化合物(g)"), QStringLiteral(" －"));
  EXPECT_EQ(value(l.common, "膳食纤维 (g)"), QStringLiteral(" －"));
  EXPECT_EQ(value(l.other, "烟酰胺(mg)"), QStringLiteral(" －"));
  EXPECT_EQ(value(l.other, "饱和脂肪酸(%E)"), QStringLiteral(" －"));
  EXPECT_EQ(value(l.other, "EPA+DHA (g)"), QStringLiteral(" －"));
  EXPECT_EQ(value(l.common, "胆固醇 (mg)"), QStringLiteral(" <300"));
  EXPECT_EQ(value(l.other, "姜黄素 (mg)"), QStringLiteral(" －"));
}

TEST_F(BuiltInDri, AChildOfSevenByActivityAndSex) {
  query::DriViewerState s;
  s.reset();
  s.selectAge(7);
  s.setActivity(query::kModerateActivity);
  auto l = lines(s);
  EXPECT_EQ(value(l.common, "能 量 (kcal)"), shown("7", "energy_male_moderate"));
  EXPECT_EQ(l.common[0].note, QString());
  const double energy = published("7", "energy_male_moderate").toDouble();
  EXPECT_EQ(value(l.common, "碳水化合物(g)"),
            QStringLiteral(" ") + query::plainText(std::nearbyint(energy * 0.58 / 4 * 10) / 10));
  EXPECT_EQ(value(l.common, "膳食纤维 (g)"), shown("7", "dietary_fiber_AI_low"));
  EXPECT_EQ(value(l.common, "铁 (mg)"), shown("7", "iron_male"));
  s.setMale(false);
  s.setActivity(query::kHeavyActivity);
  l = lines(s);
  EXPECT_EQ(value(l.common, "能 量 (kcal)"), shown("7", "energy_female_heavy"));
  EXPECT_EQ(value(l.common, "维生素A (μgRAE)"), shown("7", "vitamin_A_female"));
  EXPECT_EQ(value(l.common, "锌 (mg)"), shown("7", "zinc_female"));
  // Below 18 the fatty acids are not given; from 4 the saturated ones are.
  EXPECT_EQ(value(l.other, "n-3多不饱和脂肪酸(%E)"), QStringLiteral(" －"));
}

TEST_F(BuiltInDri, ASixtyFiveYearOld) {
  query::DriViewerState s;
  s.reset();
  s.selectAge(65);
  auto l = lines(s);
  EXPECT_EQ(value(l.common, "能 量 (kcal)"), shown("65", "energy_male_light"));
  EXPECT_EQ(value(l.common, "蛋白质 (g)"), shown("65", "protein_male"));
  EXPECT_EQ(value(l.common, "钠 (mg)"), shown("65", "sodium"));
  EXPECT_EQ(value(l.common, "维生素B1 (mg)"), shown("65", "vitamin_B1_male"));
  // The heavy column is not given at 65: the energy shows " －", and so
  // does the carbohydrate that follows from it.
  query::DriChoice heavy = s.choice();
  heavy.activity = query::kHeavyActivity;
  l = query::driLines(heavy, *query::readDriRowAside(table_, 22));
  EXPECT_EQ(value(l.common, "能 量 (kcal)"), QStringLiteral(" －"));
  EXPECT_EQ(value(l.common, "碳水化合物(g)"), QStringLiteral(" －"));
}

TEST_F(BuiltInDri, ANursingMother) {
  query::DriViewerState s;
  s.reset();
  s.setGroup(true);
  s.setPregnant(false);
  ASSERT_EQ(s.row(), 27);
  const auto l = lines(s);
  EXPECT_EQ(value(l.common, "能 量 (kcal)"), shown("lactating", "energy_female_light"));
  EXPECT_EQ(value(l.common, "蛋白质 (g)"), shown("lactating", "protein_female"));
  EXPECT_EQ(value(l.common, "铁 (mg)"), shown("lactating", "iron_female"));
  EXPECT_EQ(value(l.common, "碘 (μg)"), shown("lactating", "iodine"));
  EXPECT_EQ(value(l.common, "维生素A (μgRAE)"), shown("lactating", "vitamin_A_female"));
  EXPECT_EQ(value(l.common, "能 量 (kcal)").isEmpty(), false);
}

TEST_F(BuiltInDri, ViewingAnotherGroupLeavesTheTablesRowAlone) {
  // The day side's table stands on the person's row.
  table_.open();
  table_.setRecNo(20);
  query::DriViewerState s;
  s.reset();
  s.setGroup(true);
  s.setPregnant(false);
  ASSERT_TRUE(query::readDriRowAside(table_, s.row()));
  s.setGroup(false);
  s.selectAge(0.5);
  ASSERT_TRUE(query::readDriRowAside(table_, s.row()));
  EXPECT_EQ(table_.recNo(), 20);
  EXPECT_TRUE(table_.isOpen());
  // A table that is not bound, or a row that is not there, gives nothing.
  EXPECT_FALSE(query::readDriRowAside(table_, 28));
  db::Table unbound;
  EXPECT_FALSE(query::readDriRowAside(unbound, 1));
}

}  // namespace
