// The food questions of the query window: the built-in foods against the
// published data they were made from, and small tables for the edges.
#include "core/builtin/BuiltInData.h"
#include "core/datamodule/FoodTableIndex.h"
#include "core/query/QueryFoods.h"
#include "core/tables/Nutrients.h"
#include "core/tables/TableLayouts.h"
#include "platform/table/Table.h"
#include "platform/text/Gbk.h"
#include "tests/support/TempAppDir.h"

#include <QHash>
#include <gtest/gtest.h>

#include <algorithm>

namespace {

QString dataDir() {
  return sourceDataDir();
}

// The order matters: entry k is the published column compared with values[k] of a composition, so
// a column moved here checks the wrong nutrient. This index is not the position that ranking and
// similarity take: energy_kcal is entry 1 here, while positionOfNutrient gives 4 for energy.
const QStringList& csvColumns() {
  static const QStringList c = {"water_g",
                                "energy_kcal",
                                "protein_g",
                                "fat_g",
                                "carbohydrate_g",
                                "dietary_fiber_g",
                                "cholesterol_mg",
                                "vitamin_A_ugRAE",
                                "vitamin_D_ug",
                                "vitamin_E_mg",
                                "vitamin_K_ug",
                                "vitamin_B1_mg",
                                "vitamin_B2_mg",
                                "vitamin_B6_mg",
                                "vitamin_B12_ug",
                                "vitamin_C_mg",
                                "pantothenic_acid_mg",
                                "folate_ug",
                                "niacin_mg",
                                "calcium_mg",
                                "phosphorus_mg",
                                "potassium_mg",
                                "sodium_mg",
                                "magnesium_mg",
                                "chlorine_mg",
                                "iron_mg",
                                "iodine_ug",
                                "zinc_mg",
                                "selenium_ug",
                                "copper_mg",
                                "fluorine_mg",
                                "chromium_ug",
                                "manganese_mg",
                                "molybdenum_ug",
                                "nicotinamide_mg",
                                "choline_mg",
                                "biotin_ug",
                                "soy_isoflavones_mg"};
  return c;
}

// The published foods and the built-in table made from them, read once.
class BuiltInFoods : public ::testing::Test {
 protected:
  // Runs once before the first test of the fixture. The tests share what it loads, so they must
  // only read it; a change made by one would reach those that follow.
  static void SetUpTestSuite() {
    csv_ = new builtin::Csv(*builtin::readCsv(dataDir() + QStringLiteral("/foods.csv")));
    db::Table t;
    t.bind(buildDir() + QStringLiteral("/builtin"), QStringLiteral("SWCF.dat"));
    zelk::FoodTableIndex index;
    // The index has to be filled from the bound table before foodsOf reads the foods out of it.
    index.update(t);
    foods_ = new query::Foods(query::foodsOf(index));
    // The stored names by code, since the build qualifies shared names.
    names_ = new QHash<QString, QString>;
    t.open();
    for (t.first(); !t.eof(); t.next())
      names_->insert(t.value(QStringLiteral("编号")).toString(),
                     t.value(QStringLiteral("食物名称")).toString());
    // The program's main category of each published category.
    categories_ = new QHash<QString, QString>;
    // The map is keyed by "main|sub", since the main category alone does not pick the row;
    // category() must build its key the same way.
    const auto map = builtin::readCsv(dataDir() + QStringLiteral("/category_map.csv"));
    for (const QStringList& r : map->rows)
      categories_->insert(r[map->column("main_category")] + '|' + r[map->column("sub_category")],
                          r[map->column("类别1")]);
  }
  static void TearDownTestSuite() {
    delete csv_;
    delete foods_;
    delete names_;
    delete categories_;
  }

  // Looks the column up by its header name, so the order of columns in the file does not matter.
  // It is static so that lambdas without a capture can call it.
  static QString cell(const QStringList& row, const QString& column) {
    return row[csv_->column(column)];
  }
  // Goes by the code, because the stored name may differ from the published one. A code that the
  // table lacks gives an empty name.
  static QString storedName(const QStringList& row) { return names_->value(cell(row, "code")); }
  // A pair of categories that is not in the map gives an empty string, which equals none of the
  // category names the tests compare it with.
  static QString category(const QStringList& row) {
    return categories_->value(cell(row, "main_category") + '|' + cell(row, "sub_category"));
  }

  static builtin::Csv* csv_;
  static query::Foods* foods_;
  static QHash<QString, QString>* names_;
  static QHash<QString, QString>* categories_;
};

// Static members need a definition outside the class; they stay null until SetUpTestSuite fills
// them.
builtin::Csv* BuiltInFoods::csv_ = nullptr;
query::Foods* BuiltInFoods::foods_ = nullptr;
QHash<QString, QString>* BuiltInFoods::names_ = nullptr;
QHash<QString, QString>* BuiltInFoods::categories_ = nullptr;

// What the window shows for a published cell: the marker as printed, a
// number in its plain form (a footnote mark dropped), nothing for an empty
// cell.
std::optional<QString> shownCell(QString cell) {
  if (cell.isEmpty()) return std::nullopt;
  // Markers go back before the conversion below, which would turn them into 0.
  if (cell == QStringLiteral("Tr") || cell == QStringLiteral("—")) return cell;
  cell.remove(QLatin1Char('*'));
  // The shortest 'f' form drops trailing zeros and never uses an exponent: "1.20*" loses its mark
  // above and becomes "1.2".
  return QString::number(cell.toDouble(), 'f', QLocale::FloatingPointShortest);
}

TEST_F(BuiltInFoods, CompositionShowsThePublishedValuesWithTheirMarkers) {
  // Foods with both markers, a footnote mark and empty cells.
  int checked = 0;
  for (const QStringList& row : csv_->rows) {
    const QString joined = row.join(',');
    // The commas make a marker count only as a whole cell between two others. A row is checked if
    // it has both markers, or an asterisk anywhere.
    if (!(joined.contains(QStringLiteral(",Tr,")) && joined.contains(QStringLiteral(",—,"))) &&
        !joined.contains('*'))
      continue;
    const auto c = query::compositionOf(*foods_, storedName(row));
    ASSERT_TRUE(c) << storedName(row).toStdString();
    for (int k = 0; k < nutrients::kCount; ++k)
      ASSERT_EQ(c->values[size_t(k)], shownCell(cell(row, csvColumns()[k])))
          << cell(row, "code").toStdString() << " " << k;
    const QString edible = cell(row, "edible_pct");
    bool numeric = false;
    // numeric, not the value, decides: a portion that is no number also converts to 0, but has to
    // show as blank. A number is cut to its whole part.
    const double pct = edible.toDouble(&numeric);
    EXPECT_EQ(c->edible, numeric ? QString::number(int(pct)) + QStringLiteral(" ％") : QString());
    ++checked;
  }
  // Without this the test would pass even if the filter above let no row through.
  EXPECT_GT(checked, 10);
}

TEST_F(BuiltInFoods, ANonNumericEdiblePortionShowsBlank) {
  // The one published food whose portion is "—".
  const auto row = std::find_if(csv_->rows.begin(), csv_->rows.end(), [](const QStringList& r) {
    return cell(r, "edible_pct") == QStringLiteral("—");
  });
  ASSERT_NE(row, csv_->rows.end());
  const auto c = query::compositionOf(*foods_, storedName(*row));
  ASSERT_TRUE(c);
  EXPECT_EQ(c->edible, QString());
  // Hand-made foods for the edges: "abc" is no number and shows blank, "87.6" is cut to 87 and not
  // rounded to 88, and a name that is not in the list gives no composition at all.
  query::Foods odd{
      {QStringLiteral("甲"), QStringLiteral("谷类及制品"), QStringLiteral("abc"), {}},
      {QStringLiteral("乙"), QStringLiteral("谷类及制品"), QStringLiteral("87.6"), {}}};
  EXPECT_EQ(query::compositionOf(odd, QStringLiteral("甲"))->edible, QString());
  EXPECT_EQ(query::compositionOf(odd, QStringLiteral("乙"))->edible, QStringLiteral("87 ％"));
  EXPECT_FALSE(query::compositionOf(odd, QStringLiteral("丙")));
}

TEST_F(BuiltInFoods, NameBoxListsACategoryAllOrThePartOfAName) {
  // The three lists are gathered in the order of the published rows, so the comparisons below
  // check the order of the names as well as their presence.
  QStringList fruits, withRice, all;
  for (const QStringList& row : csv_->rows) {
    all << storedName(row);
    if (category(row) == QStringLiteral("水果类及制品")) fruits << storedName(row);
    if (storedName(row).contains(QStringLiteral("米"))) withRice << storedName(row);
  }
  EXPECT_EQ(query::listFoodNames(*foods_, QStringLiteral("全部")), all);
  EXPECT_EQ(query::listFoodNames(*foods_, QStringLiteral("水果类及制品")), fruits);
  // "米" is no main category, so it is looked for inside the names, across all categories.
  EXPECT_EQ(query::listFoodNames(*foods_, QStringLiteral("米")), withRice);
  // A quote is a character of a name like any other.
  EXPECT_TRUE(query::listFoodNames(*foods_, QStringLiteral("米' OR '1'='1")).isEmpty());
  EXPECT_EQ(query::mainCategories().size(), 21);
}

TEST_F(BuiltInFoods, RankingFollowsThePublishedValuesSkippingMarkersAndKeepingTiesInTableOrder) {
  const int k = nutrients::VitaminC;
  const QString fruits = QStringLiteral("水果类及制品");
  std::vector<query::RankedFood> ranked;
  int markers = 0;
  for (const QStringList& row : csv_->rows) {
    if (category(row) != fruits) continue;
    const QString v = cell(row, csvColumns()[k]);
    // Counted only to prove below that the category has markers to skip.
    if (v == QStringLiteral("Tr") || v == QStringLiteral("—")) ++markers;
    bool ok = false;
    // remove works in place, so it is given a copy of the constant v. The conversion fails for
    // markers and empty cells, and the test below drops zeros too.
    const double d = QString(v).remove('*').toDouble(&ok);
    if (ok && d > 0) ranked.push_back({storedName(row), d});
  }
  ASSERT_GT(markers, 0);
  auto most = ranked;
  // The stable sort leaves equal values in table order. The ascending list needs its own sort:
  // reversing this one would also reverse its ties.
  std::stable_sort(most.begin(), most.end(), [](auto& a, auto& b) { return a.value > b.value; });
  auto least = ranked;
  std::stable_sort(least.begin(), least.end(), [](auto& a, auto& b) { return a.value < b.value; });
  most.resize(40);
  least.resize(20);
  const auto tie = [](const std::vector<query::RankedFood>& l) {
    return std::adjacent_find(l.begin(), l.end(),
                              [](auto& a, auto& b) { return a.value == b.value; }) != l.end();
  };
  // Both shortened lists must hold two neighbours of equal value, or the comparison would say
  // nothing about how ties are ordered.
  ASSERT_TRUE(tie(most) && tie(least));

  // k indexes the published columns, so it is translated to a position first. The counts are 40
  // for the most and 20 for the least.
  const auto r = query::rankFoods(
      query::rankingCandidates(*foods_, query::positionOfNutrient(k), fruits), {40, 20});
  EXPECT_EQ(r.most, most);
  EXPECT_EQ(r.least, least);
}

TEST(QueryRanking, EdgeCases) {
  auto food = [](const QString& name, const QString& cat, std::optional<double> energy) {
    query::Food f{name, cat, QStringLiteral("100"), {}};
    // Without an energy the value stays unset, which is not the same as 0: "无值" is no candidate,
    // while "零" is one.
    if (energy) f.values.set(nutrients::Energy, *energy);
    return f;
  };
  query::Foods foods;
  for (int i = 1; i <= 15; ++i)
    foods.push_back(food(QStringLiteral("谷%1").arg(i), QStringLiteral("谷类及制品"), i * 10.0));
  foods.push_back(food(QStringLiteral("零"), QStringLiteral("谷类及制品"), 0.0));
  foods.push_back(food(QStringLiteral("微量"), QStringLiteral("谷类及制品"), 1e-10));
  foods.push_back(food(QStringLiteral("不能计算"), QStringLiteral("谷类及制品"), 6e-10));
  foods.push_back(food(QStringLiteral("无值"), QStringLiteral("谷类及制品"), std::nullopt));
  foods.push_back(food(QString(), QStringLiteral("谷类及制品"), 999.0));
  foods.push_back(food(QStringLiteral("水果"), QStringLiteral("水果类及制品"), 500.0));
  const int energy = query::positionOfNutrient(nutrients::Energy);
  ASSERT_EQ(energy, 4);

  const auto grains = query::rankingCandidates(foods, energy, QStringLiteral("谷类及制品"));
  // The 18 are the 15 numbered grains, "零", "微量" and "不能计算". "水果" is out as well, being of another
  // category.
  EXPECT_EQ(grains.size(), 18u);  // the markers and zero have a value; no name, no value: out
  // 20 asked of 15 foods with a value: 15 rows, and no second list.
  auto r = query::rankFoods(grains, {20, 20});
  // Only 15 of the 18 candidates are ranked: zero, 1e-10 and 6e-10 are not treated as real values.
  // As 15 is less than the 20 asked for, the second list stays empty.
  EXPECT_EQ(r.most.size(), 15u);
  EXPECT_TRUE(r.least.empty());
  EXPECT_EQ(r.most.front().name, QStringLiteral("谷15"));
  // Full first list: the second from the lowest real value up.
  r = query::rankFoods(grains, {3, 2});
  EXPECT_EQ(r.most, (std::vector<query::RankedFood>{{"谷15", 150}, {"谷14", 140}, {"谷13", 130}}));
  // Starts at "谷1" with 10, since zero and the tiny values are left out at this end too.
  EXPECT_EQ(r.least, (std::vector<query::RankedFood>{{"谷1", 10}, {"谷2", 20}}));
  // Every food ("全部", or an emptied box), never one without a name.
  const auto all = query::rankingCandidates(foods, energy, QString());
  // The 18 grains and "水果". The nameless food has the highest energy, 999, yet stays out, so "水果"
  // with 500 comes first below.
  EXPECT_EQ(all.size(), 19u);
  EXPECT_EQ(query::rankFoods(all, {1, 1}).most.front().name, QStringLiteral("水果"));
  EXPECT_EQ(query::rankingCandidates(foods, energy, QStringLiteral("全部")), all);
}

TEST(QueryRanking, CountBoxesMustHoldPositiveWholeNumbers) {
  const QString most = QStringLiteral("请输入“含量较多食物” 的选取记录数");
  const QString least = QStringLiteral("请输入“含量较少食物” 的选取记录数");
  struct Case {
    const char* first;
    const char* second;
    QString message;  // empty: accepted
  };
  // Blanks around a number are accepted. The first box is checked first: with both empty, the
  // message is the one about the first.
  const Case cases[] = {
      {"20", "40", {}},    {" 7 ", "1", {}},   {"", "20", most},   {"", "", most},
      {"abc", "20", most}, {"0", "20", most},  {"-5", "20", most}, {"2.5", "20", most},
      {"20", "", least},   {"20", "x", least},
  };
  for (const Case& c : cases) {
    const auto r =
        query::parseRankingCounts(QString::fromUtf8(c.first), QString::fromUtf8(c.second));
    if (c.message.isEmpty()) {
      EXPECT_TRUE(r.ok()) << c.first << "|" << c.second;
    } else {
      // Stops here if the counts were accepted, since the lines below read the failure.
      ASSERT_FALSE(r.ok()) << c.first << "|" << c.second;
      EXPECT_EQ(r.outcome().failure().text, c.message);
      EXPECT_EQ(r.outcome().failure().kind, zelk::FailureKind::Information);
    }
  }
  // The second box gives the count of the least list, and it may be larger than the first.
  EXPECT_EQ(query::parseRankingCounts("60", "100").value().least, 100);
}

TEST(QueryRanking, TheListTableHoldsWholeNamesOrCutsThemOnACharacterBoundary) {
  TempAppDir app;
  // The table file has to exist in the temporary directory before it is bound and opened.
  ASSERT_TRUE(
      layouts::createTable(layouts::Layout::QueryList, app.path(), QStringLiteral("ListCx.dat")));
  db::Table list;
  list.bind(app.path(), QStringLiteral("ListCx.dat"));
  list.open();
  // 15 characters of two bytes, and one byte before 14 of them: both
  // longer than the field, neither may end in half a character.
  const QString wide = QString(15, QChar(0x7C73));
  // In GBK this is 1 + 28 = 29 bytes and wide is 30. The names expected below show a field of 28
  // bytes: wide keeps 14 characters, while here byte 28 would be the first half of a character, so
  // only "A" and 13 characters, 27 bytes, remain.
  const QString odd = QStringLiteral("A") + QString(14, QChar(0x7C73));
  query::writeRankingList(list, {{wide, 2}, {odd, 1}, {QStringLiteral("米饭"), 3}});
  ASSERT_EQ(list.recordCount(), 3);
  QStringList names;
  for (list.first(); !list.eof(); list.next()) {
    const QString n = list.value(QStringLiteral("Name")).toString();
    // Half a character would not survive the way to GBK and back, and might decode to the
    // replacement character U+FFFD.
    EXPECT_EQ(gbk::decode(gbk::encode(n)), n);
    EXPECT_FALSE(n.contains(QChar(0xFFFD)));
    names << n;
  }
  // Ordered by the value index.
  EXPECT_EQ(names, (QStringList{QStringLiteral("A") + QString(13, QChar(0x7C73)),
                                QString(14, QChar(0x7C73)), QStringLiteral("米饭")}));
}

TEST(QuerySimilar, BoundariesOfTheSimilarityWindow) {
  auto food = [](const QString& name, const QString& cat, std::optional<double> energy,
                 std::optional<double> protein) {
    query::Food f{name, cat, QStringLiteral("100"), {}};
    if (energy) f.values.set(nutrients::Energy, *energy);
    if (protein) f.values.set(nutrients::Protein, *protein);
    return f;
  };
  const QString grain = QStringLiteral("谷类及制品");
  query::Foods foods{
      food("基础", grain, 100, 10),       food("下界", grain, 80, 10),
      food("下界内", grain, 80.001, 10),  food("上界", grain, 120, 10),
      food("上界内", grain, 119.999, 10), food("无值", grain, std::nullopt, 10),
      food("远", grain, 300, 10),         food("它类", QStringLiteral("水果类及制品"), 100, 10),
      food("蛋白少", grain, 100, 1),      food("零", grain, 0, 0),
  };
  // The base has energy 100 and protein 10, so 80 % gives the open windows 80 to 120 and 8 to 12.
  // Foods exactly on a bound are out, which is why 80 and 80.001 are both in the list.
  const query::BaseFood base{"基础", grain};
  const int e = query::positionOfNutrient(nutrients::Energy);
  const int p = query::positionOfNutrient(nutrients::Protein);
  // "无值" has no energy to compare, "它类" is of another category, and the base itself is never
  // listed. "蛋白少" passes because only energy is asked for.
  EXPECT_EQ(query::findSimilarFoods(foods, base, {e}, 80),
            (QStringList{"下界内", "上界内", "蛋白少"}));
  // Every nutrient given must fit: with protein added, "蛋白少" drops out, as 1 is not between 8 and
  // 12.
  EXPECT_EQ(query::findSimilarFoods(foods, base, {e, p}, 80), (QStringList{"下界内", "上界内"}));
  // 100 %: the window between base and base is empty; 1 %: nearly everything.
  EXPECT_TRUE(query::findSimilarFoods(foods, base, {e}, 100).isEmpty());
  // The window is now 1 to 199, so the foods at 80 and 120 come in, while "远" with 300 and "零"
  // with 0 stay out.
  EXPECT_EQ(query::findSimilarFoods(foods, base, {e}, 1),
            (QStringList{"下界", "下界内", "上界", "上界内", "蛋白少"}));
  // No nutrient: every other food of the category.
  EXPECT_EQ(query::findSimilarFoods(foods, base, {}, 80),
            (QStringList{"下界", "下界内", "上界", "上界内", "无值", "远", "蛋白少", "零"}));
  // A base value of 0 has nothing strictly between 0 and 0.
  EXPECT_TRUE(query::findSimilarFoods(foods, {"零", grain}, {e}, 80).isEmpty());
  // Base values, one per food of the name; markers and tiny values count as 0.
  foods.push_back(food("基础", grain, 1e-10, 12));
  // The outer list goes by nutrient and the inner one by food of that name: energies 100 and 0
  // (from 1e-10), then proteins 10 and 12.
  EXPECT_EQ(query::valuesOfName(foods, "基础", {e, p}),
            (std::vector<std::vector<double>>{{100, 0}, {10, 12}}));
  // Finds the text anywhere in a name and gives each match with its category, in table order.
  EXPECT_EQ(query::searchBaseFoods(foods, "界内"),
            (std::vector<query::BaseFood>{{"下界内", grain}, {"上界内", grain}}));
  EXPECT_TRUE(query::searchBaseFoods(foods, "没有").empty());
}

TEST_F(BuiltInFoods, SimilarFoodsOfAPublishedFoodByEnergy) {
  // The first published 稻米 food as base: the foods of its category whose
  // energy lies strictly within 80 % to 120 % of its own.
  const auto base = std::find_if(csv_->rows.begin(), csv_->rows.end(), [](const QStringList& r) {
    return cell(r, "sub_category") == QStringLiteral("稻米");
  });
  ASSERT_NE(base, csv_->rows.end());
  const double b = cell(*base, "energy_kcal").toDouble();
  QStringList expected;
  for (const QStringList& row : csv_->rows) {
    // row refers to the element itself, so comparing addresses leaves out just the base row, and
    // not another food with equal values.
    if (category(row) != category(*base) || &row == &*base) continue;
    bool ok = false;
    const double v = QString(cell(row, "energy_kcal")).remove('*').toDouble(&ok);
    // Both bounds are strict, like those of the search. An empty cell or a marker fails the
    // conversion and is no match.
    if (ok && v > 0.8 * b && v < 1.2 * b) expected << storedName(row);
  }
  // Two empty lists would be equal and prove nothing, so the data must offer at least one similar
  // food.
  ASSERT_FALSE(expected.isEmpty());
  EXPECT_EQ(query::findSimilarFoods(*foods_, {storedName(*base), category(*base)},
                                    {query::positionOfNutrient(nutrients::Energy)}, 80),
            expected);
}

}  // namespace
