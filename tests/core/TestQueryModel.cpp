// The query window's model over the built-in tables: what each page asks
// and what it is refused, as plain values.
#include "core/datamodule/DayGridView.h"
#include "core/query/QueryModel.h"
#include "core/tables/Nutrients.h"
#include "tests/core/QueryRig.h"

#include <gtest/gtest.h>

#include <memory>

namespace {

// Runs the query model over the tables that QueryRig opens and compares its answers with what the
// free functions of the query namespace compute from the same foods. SetUp needs the rig's dm and
// ctx first, then builds the model, starts it and reads the foods; a failure there keeps the test
// body from running. Results come back as values, refusals as texts of an outcome. Side effects
// are looked for in the tables the model shares with the rig, mainly the candidates list and the
// reference intakes.
class QueryModelTest : public QueryRig {
 protected:
  std::unique_ptr<query::QueryModel> model;

  void SetUp() override {
    QueryRig::SetUp();
    model = std::make_unique<query::QueryModel>(dm->foods, dm->personTables, ctx.tableSession);
    ASSERT_TRUE(model->start().ok());
    ASSERT_TRUE(model->readFoods().ok());
  }
  void TearDown() override {
    // The model was built over the rig's tables, so it goes before the rig takes them down.
    model.reset();
    QueryRig::TearDown();
  }
  // A base food whose name is shared by no other food.
  QString someFood() const { return model->foods().front().name; }
};

struct CountingProgress : zelk::ProgressView {
  // The maximum begins at -1, so a test can tell a bar that was never started from one started
  // with 0.
  int maximum = -1, steps = 0, finished = 0;
  void start(int m) override { maximum = m; }
  void step() override { ++steps; }
  void finish() override { ++finished; }
};

TEST_F(QueryModelTest, NameSearchListsTheFoodsOrSaysWhyNot) {
  ASSERT_FALSE(model->foods().empty());
  EXPECT_EQ(model->allFoodNames(), query::listFoodNames(model->foods(), query::kAllFoods));
  // The blanks around the name must not count: the search has to find the food as if only its name
  // had been typed.
  const auto found =
      model->searchFoodNames(QStringLiteral("  ") + someFood() + QStringLiteral(" "));
  ASSERT_TRUE(found.ok());
  EXPECT_TRUE(found.value().contains(someFood()));
  EXPECT_TRUE(found.outcome().texts().isEmpty());

  struct Case {
    const char* text;
    bool ok;
    const char* message;
  };
  // Blank text is a refusal, while an unknown name is a successful search with an empty list and a
  // message that quotes the typed text. That is why the value is read only when ok() holds.
  const Case cases[] = {{"", false, "须输入食物名称"},
                        {"   ", false, "须输入食物名称"},
                        {"没有这种东西", true, "没有“没有这种东西”这个食物。"}};
  for (const Case& c : cases) {
    const auto r = model->searchFoodNames(QString::fromUtf8(c.text));
    EXPECT_EQ(r.ok(), c.ok) << c.text;
    EXPECT_EQ(r.outcome().texts(), QStringList{QString::fromUtf8(c.message)}) << c.text;
    if (r.ok()) {
      EXPECT_TRUE(r.value().isEmpty());
    }
  }
  const auto c = model->composition(someFood());
  ASSERT_TRUE(c);
  EXPECT_EQ(c->values, query::compositionOf(model->foods(), someFood())->values);
  EXPECT_FALSE(model->composition(QStringLiteral("没有这种东西")));
}

TEST_F(QueryModelTest, APageShownAnewEmptiesOrClosesTheListAndStartsTheIntakeChoiceAgain) {
  ASSERT_TRUE(model->preparePage(query::RankingPage).ok());
  // Fills the candidates table first; without records in it the emptiness checked below would
  // prove nothing.
  ASSERT_TRUE(model->rank(QStringLiteral("20"), QStringLiteral("20"), query::kAllFoods).ok());
  ASSERT_GT(dm->foods.candidates.recordCount(), 0);
  ASSERT_TRUE(model->preparePage(query::RankingPage).ok());
  EXPECT_TRUE(dm->foods.candidates.isOpen());
  EXPECT_EQ(dm->foods.candidates.recordCount(), 0);
  // Another page closes the candidates table, but the foods read in SetUp stay in memory.
  ASSERT_TRUE(model->preparePage(query::FoodPage).ok());
  EXPECT_FALSE(dm->foods.candidates.isOpen());
  EXPECT_FALSE(model->foods().empty());

  model->selectDriAge(65);
  // Makes sure the choice has really left 18, otherwise the last check would pass even if
  // preparePage reset nothing.
  ASSERT_NE(model->dri().choice().age, 18);
  ASSERT_TRUE(model->preparePage(query::IntakePage).ok());
  EXPECT_EQ(model->dri().choice().age, 18);
}

TEST_F(QueryModelTest, RankingWritesTheListTableAndRanksTheCategory) {
  ASSERT_TRUE(model->prepareRankingPage().ok());
  model->selectRankingNutrient(18);  // 维生素C
  EXPECT_EQ(query::rankingUnitCaption(model->rankingPosition()), QStringLiteral("含量(mg)"));
  CountingProgress progress;
  const QString fruit = QStringLiteral("水果类及制品");
  const auto r = model->rank(QStringLiteral("40"), QStringLiteral("10"), fruit, &progress);
  ASSERT_TRUE(r.ok());
  // The same nutrient index, 18, selects the candidates here and the ranking in the model, so both
  // sides work on one list.
  const auto candidates = query::rankingCandidates(model->foods(), 18, fruit);
  const auto expected = query::rankFoods(candidates, {40, 10});
  EXPECT_EQ(r.value().most, expected.most);
  EXPECT_EQ(r.value().least, expected.least);
  EXPECT_EQ(dm->foods.candidates.recordCount(), int(candidates.size()));
  // The bar's maximum is the number of all foods, but it steps once per candidate. With a single
  // category it ends short of the maximum, and finish() is still called once.
  EXPECT_EQ(progress.maximum, int(model->foods().size()));
  EXPECT_EQ(progress.steps, int(candidates.size()));
  EXPECT_EQ(progress.finished, 1);
}

TEST_F(QueryModelTest, ACountBoxWithoutAWholeNumberIsRefusedBeforeAnythingIsWritten) {
  ASSERT_TRUE(model->prepareRankingPage().ok());
  ASSERT_TRUE(model->rank(QStringLiteral("20"), QStringLiteral("20"), query::kAllFoods).ok());
  // The list now holds candidates from all foods. The refused calls below ask for one category, so
  // a premature write would show as a changed record count.
  const int written = dm->foods.candidates.recordCount();
  struct Case {
    const char* most;
    const char* least;
    const char* message;
  };
  // Each case has one bad box, and the message names that box. Zero and negative numbers are
  // refused just like empty text and letters.
  const Case cases[] = {{"", "10", "请输入“含量较多食物” 的选取记录数"},
                        {"0", "10", "请输入“含量较多食物” 的选取记录数"},
                        {"10", "abc", "请输入“含量较少食物” 的选取记录数"},
                        {"10", "-3", "请输入“含量较少食物” 的选取记录数"}};
  for (const Case& c : cases) {
    CountingProgress progress;
    const auto r = model->rank(QString::fromUtf8(c.most), QString::fromUtf8(c.least),
                               QStringLiteral("水果类及制品"), &progress);
    EXPECT_FALSE(r.ok()) << c.most << "/" << c.least;
    EXPECT_EQ(r.outcome().texts(), QStringList{QString::fromUtf8(c.message)});
    EXPECT_EQ(progress.maximum, -1);  // nothing started
    EXPECT_EQ(dm->foods.candidates.recordCount(), written);
  }
}

TEST_F(QueryModelTest, IntakeLinesOfTheChosenGroupLeaveThePersonsRowAlone) {
  model->resetDri();
  auto lines = model->driLines();
  ASSERT_TRUE(lines);
  EXPECT_EQ(lines->common.size(), 33u);
  EXPECT_EQ(lines->other.size(), 19u);
  model->setDriGroup(true);
  model->setDriPregnant(false);
  // Group on and pregnant off leads to row 27, the last row of the intake table.
  EXPECT_EQ(model->dri().row(), 27);
  lines = model->driLines();
  ASSERT_TRUE(lines);
  const auto row = query::readDriRowAside(dm->personTables.referenceIntakes, 27);
  ASSERT_TRUE(row);
  EXPECT_EQ(lines->common, query::driLines(model->dri().choice(), *row).common);
  // The table is shared with the day side, so its cursor must still stand on record 20 although
  // the lines came from row 27.
  EXPECT_EQ(dm->personTables.referenceIntakes.recNo(), 20);
  // Without the day side's table the installed one serves.
  dm->personTables.referenceIntakes.close();
  dm->personTables.referenceIntakes.bind(QString(), QString());
  EXPECT_FALSE(model->driLines());  // Temp_ holds no installed copy here
}

TEST_F(QueryModelTest, SimilarFoodsNeedABaseFoodAndCompareItsValues) {
  // Refusals before a base food is chosen.
  const auto none = model->findSimilarFoods({4}, 80);
  EXPECT_EQ(none.outcome().texts(), QStringList{QStringLiteral("先输入“待查询食物名称”")});
  // Without a base food compare() returns an empty optional, where findSimilarFoods() returns a
  // message.
  EXPECT_FALSE(model->compare(someFood(), {4}));
  struct Case {
    const char* text;
    bool ok;
    const char* message;
  };
  const Case cases[] = {{"", false, "请输入食物名称"}, {"没有这种东西", true, "没有此食物"}};
  for (const Case& c : cases) {
    const auto r = model->searchBaseFood(QString::fromUtf8(c.text));
    EXPECT_EQ(r.ok(), c.ok) << c.text;
    EXPECT_EQ(r.outcome().texts(), QStringList{QString::fromUtf8(c.message)});
    if (r.ok()) {
      EXPECT_TRUE(r.value().names.isEmpty());
      EXPECT_EQ(r.value().prompt, QStringLiteral("选择食物名称:"));
    }
  }

  const auto found = model->searchBaseFood(QStringLiteral("稻米"));
  ASSERT_TRUE(found.ok());
  ASSERT_FALSE(found.value().names.isEmpty());
  // A single match keeps the plain prompt; several matches get the one that quotes the search
  // text.
  EXPECT_EQ(found.value().prompt, found.value().names.size() == 1
                                      ? QStringLiteral("选择食物名称:")
                                      : QStringLiteral("选择包含“稻米”的食物："));
  // Valid choices run from 0 to size - 1, so the size itself is the first index to be refused.
  EXPECT_FALSE(model->selectBaseFood(int(found.value().names.size())));
  ASSERT_TRUE(model->selectBaseFood(0));
  const query::BaseFood base = *model->baseFood();
  EXPECT_EQ(base.name, found.value().names.front());

  const auto similar = model->findSimilarFoods({4, 5}, 80);
  ASSERT_TRUE(similar.ok());
  EXPECT_EQ(similar.value().names, query::findSimilarFoods(model->foods(), base, {4, 5}, 80));
  EXPECT_EQ(similar.value().baseTitle, base.name + QStringLiteral("营养成分"));
  ASSERT_GE(similar.value().baseValues.size(), 2u);
  const auto values = query::valuesOfName(model->foods(), base.name, {4, 5});
  // The captions and values follow the order of the requested nutrients, 4 before 5. The expected
  // line is in parentheses because the preprocessor would take the comma inside its braces as the
  // start of another macro argument.
  EXPECT_EQ(similar.value().baseValues[0],
            (query::NutrientLine{QStringLiteral("能量"), query::plainText(values[0][0])}));
  EXPECT_EQ(similar.value().baseValues[1].caption, QStringLiteral("蛋白质"));
  ASSERT_FALSE(similar.value().names.isEmpty());
  EXPECT_EQ(similar.value().title, QStringLiteral("相似食物查询结果:"));
  const QString other = similar.value().names.front();
  const auto compared = model->compare(other, {4, 5});
  ASSERT_TRUE(compared);
  EXPECT_EQ(compared->title, other + QStringLiteral("营养成分"));
  // The first similar food found lies in the base food's own category.
  EXPECT_EQ(compared->category, base.category1);
  ASSERT_EQ(compared->values.size(), 2u);
  EXPECT_EQ(compared->values[1].caption, QStringLiteral("蛋白质"));
  // 100 %: nothing can be similar.
  const auto exact = model->findSimilarFoods({4, 5}, 100);
  // Finding nothing is no refusal: the outcome stays ok and only the title says so.
  ASSERT_TRUE(exact.ok());
  EXPECT_TRUE(exact.value().names.isEmpty());
  EXPECT_EQ(exact.value().title, QStringLiteral("未查到相似食物"));
}

TEST_F(QueryModelTest, GuidelineDocumentsTellOnlyWhenTheShownPageLacksOne) {
  const auto shown = model->loadGuidelineDocuments(query::GuidelinePage);
  EXPECT_EQ(shown.shownPage.texts(),
            QStringList{QStringLiteral("文件“XsznText\\Sszn01.rtf”不存在，无法显示。")});
  // A missing document is told only for the page being shown, so the same loading with another
  // page in front stays silent.
  EXPECT_TRUE(model->loadGuidelineDocuments(query::PagodaPage).shownPage.ok());
  EXPECT_FALSE(model->topicDocument(3));  // a topic without its document
  const auto main = model->topicDocument(0);
  // Two levels of answer: an empty optional means the topic has no document, as for topic 3, and a
  // filled one that is not ok means its document could not be loaded.
  ASSERT_TRUE(main);
  EXPECT_FALSE(main->ok());
}

}  // namespace
