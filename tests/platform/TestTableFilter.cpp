#include "platform/table/Table.h"

#include "tests/platform/TestTableSupport.h"
#include "tests/support/TempAppDir.h"

#include <gtest/gtest.h>

using namespace db;

namespace {

class TableFilterTest : public ::testing::Test {
 protected:
  TempAppDir dir;
  Table t;
  const QStringList names = {
      QStringLiteral("午餐"),      QStringLiteral("午餐食谱"), QStringLiteral("O'Brien's"), QStringLiteral("100%"),
      QStringLiteral("1000"),      QStringLiteral("*"),        QStringLiteral("a*b"),       QStringLiteral("a_b"),
      QStringLiteral("axb"),       QStringLiteral("早加餐"),   QStringLiteral("Rice"),      QStringLiteral("rice"),
      QStringLiteral("x' OR '1'='1"), QString(),
  };

  void SetUp() override {
    t.bind(dir.path(), QStringLiteral("Filter"));
    t.createTable({str(QStringLiteral("餐别"), 30), flt(QStringLiteral("用量")), str(QStringLiteral("Code"), 8)});
    t.open();
    double amount = 0;
    for (const QString& n : names)
      tabletest::appendRow(t, {"餐别", "用量", "Code"}, {n, amount++, QStringLiteral("0%1").arg(amount)});
  }

  QStringList matches(const Filter& f) {
    t.applyFilter(f);
    return tabletest::column(t, QStringLiteral("餐别"));
  }
};

TEST_F(TableFilterTest, ValuesAreDataNotFilterText) {
  const QString meal = QStringLiteral("餐别");
  struct Case {
    Filter filter;
    QStringList expected;
  } cases[] = {
      {Filter::equals(meal, QStringLiteral("午餐")), {"午餐"}},
      {Filter::equals(meal, QStringLiteral("O'Brien's")), {"O'Brien's"}},
      {Filter::equals(meal, QStringLiteral("100%")), {"100%"}},
      {Filter::equals(meal, QStringLiteral("*")), {"*"}},
      {Filter::marked(meal), {"*"}},
      {Filter::equals(meal, QStringLiteral("a_b")), {"a_b"}},
      {Filter::equals(meal, QStringLiteral("x' OR '1'='1")), {"x' OR '1'='1"}},
      {Filter::equals(meal, QStringLiteral("rice")), {"rice"}},  // exact, not case-blind
      {Filter::equals(meal, QStringLiteral(" ")), {}},           // " " matches nothing
      {Filter::equals(meal, QString()), {""}},                   // "" also matches the empty field
      {Filter::startsWith(meal, QStringLiteral("午餐")), {"午餐", "午餐食谱"}},
      {Filter::startsWith(meal, QStringLiteral("100")), {"100%", "1000"}},
      {Filter::startsWith(meal, QStringLiteral("100%")), {"100%"}},
      {Filter::startsWith(meal, QStringLiteral("a*")), {"a*b"}},
      {Filter::startsWith(meal, QStringLiteral("a_")), {"a_b"}},
      {Filter::contains(meal, QStringLiteral("加")), {"早加餐"}},
      {Filter::contains(meal, QStringLiteral("'")), {"O'Brien's", "x' OR '1'='1"}},
      {Filter::contains(meal, QStringLiteral("*")), {"*", "a*b"}},
      {Filter::contains(meal, QStringLiteral("%")), {"100%"}},
      {Filter::contains(meal, QStringLiteral("_")), {"a_b"}},
      {Filter::notEquals(meal, QStringLiteral("午餐")) && Filter::startsWith(meal, QStringLiteral("午")), {"午餐食谱"}},
      {Filter::equals(meal, QStringLiteral("Rice")) || Filter::equals(meal, QStringLiteral("*")), {"*", "Rice"}},
      {!Filter::notEmpty(meal), {""}},
      {Filter::isEmpty(meal), {""}},
      {Filter::nothing(), {}},
  };
  for (const Case& c : cases)
    EXPECT_EQ(matches(c.filter), c.expected) << c.filter.describe().toStdString();
}

TEST_F(TableFilterTest, NumbersCompareNumericallyAndTextStaysText) {
  const QString amount = QStringLiteral("用量");
  EXPECT_EQ(matches(Filter::equals(amount, 2)), QStringList{"O'Brien's"});
  EXPECT_EQ(matches(Filter::equals(amount, QStringLiteral("2"))), QStringList{"O'Brien's"});
  EXPECT_EQ(matches(Filter::less(amount, 2.0)), (QStringList{"午餐", "午餐食谱"}));
  EXPECT_EQ(matches(Filter::greaterOrEqual(amount, 12)), (QStringList{"x' OR '1'='1", ""}));
  EXPECT_EQ(matches(Filter::equals(amount, QStringLiteral("abc"))), QStringList{});
  // A digit string is text: "01" is not "1".
  EXPECT_EQ(matches(Filter::equals(QStringLiteral("Code"), QStringLiteral("01"))), QStringList{"午餐"});
  EXPECT_EQ(matches(Filter::equals(QStringLiteral("Code"), QStringLiteral("1"))), QStringList{});
}

TEST_F(TableFilterTest, FilterOnOffAndUnknownField) {
  t.setFilter(Filter::equals(QStringLiteral("餐别"), QStringLiteral("午餐")));
  EXPECT_EQ(t.recordCount(), names.size());  // kept, not applied
  t.setFiltered(true);
  EXPECT_EQ(t.recordCount(), 1);
  t.setFiltered(false);
  EXPECT_EQ(t.recordCount(), names.size());
  t.setFiltered(true);
  EXPECT_THROW(t.setFilter(Filter::equals(QStringLiteral("Nope"), 1)), Error);
  EXPECT_EQ(t.filter(), Filter::equals(QStringLiteral("餐别"), QStringLiteral("午餐")));
  EXPECT_EQ(t.recordCount(), 1);
}

TEST(Filter, DescribesConditionsReadably) {
  EXPECT_EQ(Filter::equals(QStringLiteral("餐别"), QStringLiteral("午餐")).describe(), QStringLiteral("餐别='午餐'"));
  EXPECT_EQ(Filter::equals(QStringLiteral("食物名称"), QStringLiteral("O'Brien")).describe(),
            QStringLiteral("食物名称='O''Brien'"));
  EXPECT_EQ(Filter::greater(QStringLiteral("MaxYY"), 1.5).describe(), QStringLiteral("MaxYY>1.5"));
  EXPECT_EQ((Filter::equals(QStringLiteral("a"), 1) && !Filter::isEmpty(QStringLiteral("b"))).describe(),
            QStringLiteral("a=1 AND NOT b IS EMPTY"));
  EXPECT_EQ(((Filter::equals(QStringLiteral("a"), 1) || Filter::equals(QStringLiteral("a"), 2)) &&
             Filter::marked(QStringLiteral("Bji")))
                .describe(),
            QStringLiteral("(a=1 OR a=2) AND Bji='*'"));
  EXPECT_TRUE(Filter().describe().isEmpty());
  EXPECT_TRUE((Filter::all() && Filter::all()).isAll());
  EXPECT_EQ(Filter::all() && Filter::marked(QStringLiteral("Bji")), Filter::marked(QStringLiteral("Bji")));
  EXPECT_EQ(!!Filter::marked(QStringLiteral("Bji")), Filter::marked(QStringLiteral("Bji")));
}

}  // namespace
