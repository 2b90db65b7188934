// Table events of the data module: an amount entered on a food row, a day
// dish renamed with its food rows following, nameless dish rows, the
// summary's dish scroll, the library dish's scroll and rename, the dish
// totals, a candidate added to the day or to a library dish, the session
// passwords, the question dialogs and the engine-error boundary.
#include "DataModuleFixture.h"
#include "tests/support/TestContext.h"

#include "core/ciphers/ScrambledNames.h"
#include "platform/text/Gbk.h"

#include <QFile>

using namespace dmtest;
using zelk::IngredientListMode;
using zelk::RecipeMode;

namespace {

// The day in recipe mode on breakfast, dish 炒蛋 current (its two foods).
void onScrambledEggs(DataModule& dm) {
  zelk::AppContext& ctx = dm.context();
  // Mode and meal go into the context first, since the refilter below is not handed them. The 2 it
  // does get is the dish row, so the food view shows that dish alone.
  ctx.workMode = RecipeMode;
  ctx.meal = kBreakfast;
  zelk::RefilterDayTables(dm.day, 2, 0);
}

// Writing the value fires the table's change event inside setValue. On return the row may already
// be posted and the cursor moved, so callers must not assume the table still stands on the given
// row or is still in edit.
void enterAmount(db::Table& foods, int row, double amount) {
  foods.setRecNo(row);
  foods.edit();
  foods.setValue(kAmount, amount);
}

}  // namespace

TEST_F(DataModuleTest, AmountRecomputesTheRowMarksTheDayAndMovesToTheNextRow) {
  onScrambledEggs(*dm);
  db::Table& foods = dm->day.foods;
  ASSERT_EQ(foods.recordCount(), 2);
  // Drops what the setup recorded, so that the last entry below belongs to the amount entry.
  view.calls.clear();
  enterAmount(foods, 1, 100);

  EXPECT_EQ(foods.state(), db::State::Browse);
  EXPECT_EQ(foods.recNo(), 2);
  // Looked up by food name, because the cursor has already moved on to row 2. An amount of 100
  // must turn the stored energy into 144.
  EXPECT_DOUBLE_EQ(valueOf(foods, QStringLiteral("鸡蛋"), kAmount), 100);
  EXPECT_DOUBLE_EQ(valueOf(foods, QStringLiteral("鸡蛋"), Y(1)), 144);
  EXPECT_EQ(dm->day.dishes.recNo(), 2);
  // An accepted change leaves 1 here. The tests whose amount is refused or ignored read 111
  // instead.
  EXPECT_EQ(zelk::ReadSaveAlter(ctx, 0), 1);
  EXPECT_EQ(dm->flags.ignoreNextGridKey, 1);
  EXPECT_EQ(view.calls.last(), QStringLiteral("amount"));
  EXPECT_EQ(dialogs->calls().size(), 0u);
}

// With no next row to move to, the handler opens an insert. The count stays 2 because the new row
// is not posted yet.
TEST_F(DataModuleTest, AmountOnTheLastRowAppendsANewRowForTheName) {
  onScrambledEggs(*dm);
  db::Table& foods = dm->day.foods;
  view.calls.clear();
  enterAmount(foods, 2, 10);
  EXPECT_DOUBLE_EQ(valueOf(foods, QStringLiteral("花生油"), Y(1)), 90);
  EXPECT_EQ(foods.state(), db::State::Insert);
  EXPECT_EQ(foods.recordCount(), 2);
  // Compares from the first "unfocus" on, so calls recorded earlier do not matter but the order of
  // the last four does. Without an "unfocus", indexOf gives -1 and mid returns the whole list,
  // which still fails the comparison.
  const QStringList tail = view.calls.mid(view.calls.indexOf(QStringLiteral("unfocus")));
  EXPECT_EQ(tail, (QStringList{QStringLiteral("unfocus"), QStringLiteral("name"), QStringLiteral("focus"),
                               QStringLiteral("ime")}));
}

TEST_F(DataModuleTest, AmountOnANamelessRowAsksForTheNameAndStays) {
  messagesExpected = true;
  struct Case {
    int mode;
    QString title;  // the window's column title; empty: the mode's
    QString message;
  };
  // The first two cases differ in work mode alone, which picks the column title in the message.
  // The third repeats recipe mode with a window title set, and that title wins: 配料 gives 配料不能空缺！
  for (const Case& c : {Case{RecipeMode, QString(), QStringLiteral("菜肴配料不能空缺！")},
                        Case{IngredientListMode, QString(), QStringLiteral("食物名称不能空缺！")},
                        Case{RecipeMode, QStringLiteral("配料"), QStringLiteral("配料不能空缺！")}}) {
    // The messages are compared as a complete list, so the previous case's message has to go
    // first.
    dialogs->clear();
    view.title = c.title;
    ctx.workMode = c.mode;
    db::Table& foods = dm->day.foods;
    foods.append();
    view.calls.clear();
    foods.setValue(kAmount, 5.0);
    EXPECT_EQ(dialogs->messages(), QStringList{c.message});
    // The refused row stays open for the user to supply the name; it is neither posted nor
    // dropped.
    EXPECT_EQ(foods.state(), db::State::Insert);
    EXPECT_FALSE(view.calls.contains(QStringLiteral("amount")));
    // Discards the nameless row, so that the next case starts from a fresh append.
    foods.cancel();
  }
  EXPECT_EQ(zelk::ReadSaveAlter(ctx, 0), 111);
}

TEST_F(DataModuleTest, AmountIsLeftAloneDuringBulkWritesAndOnTheSummaryTab) {
  onScrambledEggs(*dm);
  {
    // The guard lives to the end of this block, so the second half of the test depends on
    // resultsSwitch alone.
    zelk::FlagGuard bulk(dm->flags.bulkWrite);
    enterAmount(dm->day.foods, 1, 100);
    // With the handler held back nothing posts the row, so the test does it. The amount is stored
    // while the nutrients keep their old value.
    dm->day.foods.post();
  }
  EXPECT_DOUBLE_EQ(valueOf(dm->day.foods, QStringLiteral("鸡蛋"), Y(1)),
                   1);  // stale: not recomputed
  dm->flags.resultsSwitch = 1;
  enterAmount(dm->day.foods, 1, 60);
  // Still the 1 from before. A recompute would have replaced it, as the first test shows with 144
  // for an amount of 100.
  EXPECT_DOUBLE_EQ(valueOf(dm->day.foods, QStringLiteral("鸡蛋"), Y(1)), 1);
  EXPECT_EQ(zelk::ReadSaveAlter(ctx, 0), 111);
}

// A food row belongs to a dish through its link, the meal followed by the dish name: 早餐 and 蛋花
// give 早餐蛋花. A rename therefore has to rewrite the link of the dish and of its foods together, or
// the foods drop out of the dish's view.
TEST_F(DataModuleTest, RenamingADishMovesItsFoodRowsToTheNewLink) {
  onScrambledEggs(*dm);
  db::Table& dishes = dm->day.dishes;
  dishes.edit();
  dishes.setValue(kDishName, QStringLiteral("蛋花"));

  EXPECT_EQ(dishes.state(), db::State::Browse);
  EXPECT_EQ(dishes.recNo(), 2);
  EXPECT_EQ(dishes.field(kLink).asString(), QStringLiteral("早餐蛋花"));
  // allRows looks past the current filter, so a row left behind under the old link would be found
  // here. The column check further down reads the filtered view, which must have moved on to the
  // new link.
  const QStringList links = allRows(dm->day.foods, kLink);
  EXPECT_EQ(links.count(QStringLiteral("早餐蛋花")), 2);
  EXPECT_EQ(links.count(QStringLiteral("早餐炒蛋")), 0);
  EXPECT_EQ(column(dm->day.foods, QStringLiteral("Name")),
            (QStringList{QStringLiteral("鸡蛋"), QStringLiteral("花生油")}));
  EXPECT_EQ(dm->pendingDishRename(), QStringLiteral("蛋花"));
  EXPECT_EQ(zelk::ReadSaveAlter(ctx, 0), 1);
  EXPECT_TRUE(view.calls.contains(QStringLiteral("check")));
}

TEST_F(DataModuleTest, RenamingToTheSameLinkEndsAndChangesNothing) {
  onScrambledEggs(*dm);
  // Taken over the whole table, so a change to another dish's rows would show as well.
  const QStringList before = allRows(dm->day.foods, kLink);
  dm->day.dishes.edit();
  // Old and new link are equal here. Relinking that repeats until no row carries the old link
  // would never finish in this case.
  dm->day.dishes.setValue(kDishName, QStringLiteral("炒蛋"));  // link 早餐炒蛋 stays
  EXPECT_EQ(allRows(dm->day.foods, kLink), before);
  EXPECT_EQ(dm->day.foods.recordCount(), 2);
}

// In list mode the food view holds the whole meal, so a relinked row does not leave it as it does
// under a dish filter. The relinking must not count on rows vanishing: both egg dish rows change,
// and the rice row keeps its link.
TEST_F(DataModuleTest, RenamingInListModeRelinksRowsThatStayInTheMealView) {
  ctx.workMode = IngredientListMode;
  zelk::RefilterDayTables(dm->day, 2, 0);
  ASSERT_EQ(dm->day.foods.recordCount(), 3);
  dm->day.dishes.setRecNo(2);
  dm->day.dishes.edit();
  dm->day.dishes.setValue(kDishName, QStringLiteral("煎蛋"));
  EXPECT_EQ(column(dm->day.foods, kLink),
            (QStringList{QStringLiteral("早餐米饭"), QStringLiteral("早餐煎蛋"),
                         QStringLiteral("早餐煎蛋")}));
}

TEST_F(DataModuleTest, ANewDishRowIsLinkedToTheMealAndANamelessOneRemoved) {
  onScrambledEggs(*dm);
  db::Table& dishes = dm->day.dishes;
  dishes.append();
  // The name is what completes a new dish row: the handler fills in the meal and builds the link
  // from both.
  dishes.setValue(kDishName, QStringLiteral("粥"));
  EXPECT_EQ(dishes.recordCount(), 3);
  EXPECT_EQ(dishes.recNo(), 3);
  EXPECT_EQ(dishes.field(kLink).asString(), QStringLiteral("早餐粥"));
  EXPECT_EQ(dishes.field(kMeal).asString(), kBreakfast);

  // A row posted without a name is gone, whether new or emptied.
  dishes.append();
  dishes.setValue(kAmount, 3.0);
  dishes.post();
  // The nameless row is gone, so row 3 is 粥 again. It now loses its name through an edit, the
  // second way to end up nameless.
  dishes.setRecNo(3);
  dishes.edit();
  dishes.field(kAmount).setFloat(2);
  dishes.field(kDishName).clear();
  dishes.post();
  // 粥 has been removed too. 白菜汤 appears because allRows also reads dishes outside the breakfast
  // view.
  EXPECT_EQ(allRows(dishes, kDishName),
            (QStringList{QStringLiteral("米饭"), QStringLiteral("炒蛋"), QStringLiteral("白菜汤")}));
}

TEST_F(DataModuleTest, SummaryDishWithoutLinkShowsNoFoods) {
  createDay(QStringLiteral("Zelk7"));
  {
    // Adds a fourth dish with a meal but no link, through a table of its own that goes out of
    // scope before the module opens the same file.
    db::Table t;
    t.bind(inApp(QStringLiteral("Working")), QStringLiteral("Zelk7_M.dat"));
    t.open();
    addRow(t, {{kDishName, QStringLiteral("汇总")}, {kMeal, kLunch}});
  }
  ASSERT_TRUE(zelk::OpenTableFile(dm->day.summaryFoods, QStringLiteral("Working\\"),
                                  QStringLiteral("Zelk7_s.dat"), false));
  ASSERT_TRUE(zelk::OpenTableFile(dm->day.summaryDishes, QStringLiteral("Working\\"),
                                  QStringLiteral("Zelk7_M.dat"), false));
  ctx.currentTab = 7;
  ctx.workMode = RecipeMode;
  dm->day.summaryDishes.setRecNo(2);
  EXPECT_EQ(column(dm->day.summaryFoods, QStringLiteral("Name")),
            (QStringList{QStringLiteral("鸡蛋"), QStringLiteral("花生油")}));
  dm->day.summaryDishes.setRecNo(4);
  // An empty link must give an empty list, not an unfiltered one with the foods of the whole day.
  EXPECT_EQ(dm->day.summaryFoods.recordCount(), 0);
  // Not while the summary is built or another page is shown.
  dm->flags.summaryBuild = 1;
  // With the flag set the scroll is ignored, so the empty list from row 4 stays although row 1 is
  // now current.
  dm->day.summaryDishes.setRecNo(1);
  EXPECT_EQ(dm->day.summaryFoods.recordCount(), 0);
}

TEST_F(DataModuleTest, DishScrollFollowsInRecipeModeOnlyAndNotDuringARefresh) {
  ctx.workMode = RecipeMode;
  dm->day.dishes.setRecNo(3);
  EXPECT_EQ(ctx.dishRecNo, 3);
  EXPECT_EQ(column(dm->day.foods, QStringLiteral("Name")), QStringList{QStringLiteral("白菜")});
  EXPECT_TRUE(view.calls.contains(QStringLiteral("optionsPage")));
  EXPECT_TRUE(view.calls.contains(QStringLiteral("dishGrid")));
  // The cursor still moves during a refresh, but the remembered dish row stays 3 and the foods are
  // not refiltered.
  dm->flags.refresh = 1;
  dm->day.dishes.setRecNo(1);
  EXPECT_EQ(ctx.dishRecNo, 3);
  dm->flags.refresh = 0;
  ctx.workMode = IngredientListMode;
  dm->day.dishes.setRecNo(2);
  // Still the food of dish 3: in list mode the scroll to dish 2 leaves the earlier filter in
  // place.
  EXPECT_EQ(column(dm->day.foods, QStringLiteral("Name")), QStringList{QStringLiteral("白菜")});
}

TEST_F(DataModuleTest, LibraryDishScrollFiltersItsRowsAndGivesItATextRow) {
  createLibrary();
  db::Table& m = dm->dishLibrary.dishes;
  m.setRecNo(1);
  EXPECT_EQ(column(dm->dishLibrary.ingredients, QStringLiteral("原料名称")),
            (QStringList{QStringLiteral("番茄"), QStringLiteral("鸡蛋")}));
  EXPECT_EQ(dm->dishLibrary.texts.recordCount(), 1);
  // Set by hand so that the scroll to row 3 has something to reset; the check below expects it to
  // be false again.
  dm->dishLibrary.textsShown = true;
  m.setRecNo(3);
  EXPECT_EQ(column(dm->dishLibrary.ingredients, QStringLiteral("原料名称")),
            QStringList{QStringLiteral("白菜")});
  EXPECT_EQ(column(dm->dishLibrary.texts, kLink), QStringList{QStringLiteral("5清炒白菜")});
  EXPECT_EQ(dm->dishLibrary.dishRecNo, 3);
  EXPECT_FALSE(dm->dishLibrary.textsShown);
  // While a dish is being rewritten its scroll event must not refilter. The count stays at the one
  // row of dish 3, where dish 1 would show two.
  dm->flags.dishRewrite = 1;
  m.setRecNo(1);
  EXPECT_EQ(dm->dishLibrary.ingredients.recordCount(), 1);
}

TEST_F(DataModuleTest, RenamedLibraryDishKeepsItsMarginAndTakesItsRowsAlong) {
  messagesExpected = true;
  createLibrary();
  // The category is the prefix of a library link, as the meal is for a day dish: 3 and 西红柿炒蛋 give
  // 3西红柿炒蛋.
  ctx.dishCategory = 3;
  db::Table& m = dm->dishLibrary.dishes;
  m.setRecNo(1);
  m.edit();
  m.setValue(QStringLiteral("Name"), QStringLiteral("西红柿炒蛋"));

  EXPECT_EQ(m.field(kLink).asString(), QStringLiteral("3西红柿炒蛋"));
  // The existing margin of 30 survives the rename; the default of 45 goes to newly appended
  // dishes, as the end of this test shows.
  EXPECT_EQ(m.field(QStringLiteral("毛利率")).asInteger(), 30);
  EXPECT_EQ(column(dm->dishLibrary.ingredients, QStringLiteral("原料名称")),
            (QStringList{QStringLiteral("番茄"), QStringLiteral("鸡蛋")}));
  EXPECT_EQ(allRows(dm->dishLibrary.ingredients, kLink).count(QStringLiteral("3番茄炒蛋")), 0);
  EXPECT_EQ(allRows(dm->dishLibrary.texts, kLink), QStringList{QStringLiteral("3西红柿炒蛋")});
  EXPECT_EQ(dm->flags.dishRewrite, 0);
  // Unlike a renamed day dish, the library row is left in edit by the handler, so it is posted
  // here.
  m.post();

  // Typing the dish's own name again is no duplicate.
  m.edit();
  m.setValue(QStringLiteral("Name"), QStringLiteral("西红柿炒蛋"));
  EXPECT_EQ(dialogs->calls().size(), 0u);
  EXPECT_EQ(m.state(), db::State::Edit);
  m.cancel();

  // A name used in another category is refused.
  m.edit();
  m.setValue(QStringLiteral("Name"), QStringLiteral("清炒白菜"));
  EXPECT_EQ(dialogs->messages(), QStringList{QStringLiteral("在本类菜肴中，已有相同菜名，不能重复录入。")});
  // The refusal cancels the edit, which brings back the old name and keeps the ingredients on the
  // old link.
  EXPECT_EQ(m.state(), db::State::Browse);
  EXPECT_EQ(m.field(QStringLiteral("Name")).asString(), QStringLiteral("西红柿炒蛋"));
  EXPECT_EQ(column(dm->dishLibrary.ingredients, QStringLiteral("原料名称")),
            (QStringList{QStringLiteral("番茄"), QStringLiteral("鸡蛋")}));

  // A new dish gets the margin 45.
  m.append();
  m.setValue(QStringLiteral("Name"), QStringLiteral("凉拌黄瓜"));
  EXPECT_EQ(m.field(QStringLiteral("毛利率")).asInteger(), 45);
  EXPECT_EQ(m.field(kLink).asString(), QStringLiteral("3凉拌黄瓜"));
  EXPECT_EQ(m.field(QStringLiteral("类别")).asString(), QStringLiteral("3"));
}

TEST_F(DataModuleTest, DishTotalsRoundPerNutrientTiesToEven) {
  createLibrary();
  struct Case {
    const char* what;
    // One map of nutrient number to value for each ingredient row. An empty map still makes a row,
    // which adds its amount to the total.
    std::vector<std::map<int, double>> ingredients;
    int k;
    double expected;
  };
  // The sums lie exactly halfway and are exact in binary, so they test the tie rule and not
  // representation error. Energy rounds to whole numbers, protein to one decimal and B1 to two:
  // 122.5 goes down to 122, while 123.5 goes up to 124.
  const std::vector<Case> cases = {
      {"energy 123.5 -> 124", {{{1, 100.25}}, {{1, 23.25}}}, 1, 124},
      {"energy 122.5 -> 122", {{{1, 100.25}}, {{1, 22.25}}}, 1, 122},
      {"B1 0.125 -> 0.12", {{{11, 0.125}}, {}}, 11, 0.12},
      {"protein 0.25 -> 0.2", {{{2, 0.125}}, {{2, 0.125}}}, 2, 0.2},
  };
  db::Table& m = dm->dishLibrary.dishes;
  db::Table& s = dm->dishLibrary.ingredients;
  for (const Case& c : cases) {
    SCOPED_TRACE(c.what);
    m.setRecNo(1);
    // Removes the previous case's rows, which would otherwise add to this sum.
    s.emptyTable();
    s.applyFilter(db::Filter::equals(kLink, QStringLiteral("3番茄炒蛋")));
    for (const auto& values : c.ingredients) {
      std::map<QString, QVariant> row{{QStringLiteral("原料名称"), QStringLiteral("料")},
                                      {kAmount, 50.0},
                                      {kLink, QStringLiteral("3番茄炒蛋")}};
      for (const auto& [k, v] : values) row[Y(k)] = v;
      addRow(s, row);
    }
    // The values are large enough to spoil both the nutrient sum and the total amount if the row
    // were counted.
    addRow(s, {{kAmount, 999.0}, {Y(c.k), 1000.0}, {kLink, QStringLiteral("3番茄炒蛋")}});  // nameless: skipped
    dm->dishLibrary.recalcDishTotals();
    EXPECT_EQ(m.state(), db::State::Browse);
    EXPECT_DOUBLE_EQ(m.field(Y(c.k)).asFloat(), c.expected);
    // Two named rows of 50 give 100; the nameless 999 must not appear in it.
    EXPECT_DOUBLE_EQ(m.field(QStringLiteral("总量")).asFloat(), 50.0 * double(c.ingredients.size()));
  }
}

TEST_F(DataModuleTest, CandidateIntoTheDayCreatesTheMealDishAndFillsTheRow) {
  createCandidate(QStringLiteral("白菜"), QStringLiteral("蔬菜类及制品"), QStringLiteral("嫩茎、叶、花菜类"),
                  QStringLiteral("蔬菜"));
  // One name is already in the list, so the check below can tell appending from overwriting. 白菜 is
  // chosen twice but must be listed once.
  ASSERT_TRUE(app.write("SdbFile\\QLr2.txt", gbk::encode(QStringLiteral("菠菜\r\n"))));
  setMode(IngredientListMode, kSupper);
  zelk::RefilterDayTables(dm->day, 0, 0);
  // The first pass has to create the supper dish; the second must find and reuse it, which leaves
  // two food rows under one dish.
  for (int i = 0; i < 2; ++i) {
    dm->day.foods.append();
    dm->addCandidate(0);
  }
  EXPECT_EQ(allRows(dm->day.dishes, kDishName).count(QStringLiteral("晚餐食谱**")), 1);
  dm->day.foods.applyFilter(db::Filter::equals(kMeal, kSupper));
  ASSERT_EQ(dm->day.foods.recordCount(), 2);
  EXPECT_EQ(column(dm->day.foods, QStringLiteral("Name")),
            (QStringList{QStringLiteral("白菜"), QStringLiteral("白菜")}));
  EXPECT_EQ(column(dm->day.foods, QStringLiteral("BH")).first(), QStringLiteral("04001"));
  EXPECT_EQ(column(dm->day.foods, QStringLiteral("类别")).first(), QStringLiteral("蔬菜"));
  // The meal appears twice because the created dish's own name, 晚餐食谱**, already starts with it and
  // the link puts the meal in front again.
  EXPECT_EQ(column(dm->day.foods, kLink).first(), QStringLiteral("晚餐晚餐食谱**"));
  EXPECT_EQ(gbk::readLines(app.file("SdbFile\\QLr2.txt")).value_or(QStringList()),
            (QStringList{QStringLiteral("菠菜"), QStringLiteral("白菜")}));
  EXPECT_FALSE(QFile::exists(app.file("SdbFile\\QLr1.txt")));
  EXPECT_EQ(zelk::ReadSaveAlter(ctx, 0), 1);
  EXPECT_TRUE(view.calls.contains(QStringLiteral("allFoods")));
  EXPECT_EQ(dm->flags.refresh + dm->flags.resultsSwitch, 0);
}

TEST_F(DataModuleTest, CandidateTypedIntoAnEmptyRecipeDayLeavesNoStrayRow) {
  createCandidate(QStringLiteral("白菜"), QString(), QString(), QStringLiteral("蔬菜"));
  dm->day.foods.emptyTable();
  dm->day.dishes.emptyTable();
  setMode(RecipeMode, kBreakfast);
  db::Table& foods = dm->day.foods;
  foods.append();
  // The typed text sits in the open row when the candidate arrives. It must be replaced in that
  // same row, although creating the dish and refiltering happen in between.
  foods.setValue(QStringLiteral("Name"), QStringLiteral("bc"));  // as typed into the grid
  dm->addCandidate(0);
  EXPECT_EQ(allRows(dm->day.dishes, kDishName), QStringList{QStringLiteral("早餐食谱")});
  EXPECT_EQ(allRows(foods, QStringLiteral("Name")), QStringList{QStringLiteral("白菜")});
  EXPECT_EQ(allRows(foods, kLink), QStringList{QStringLiteral("早餐早餐食谱")});
  EXPECT_EQ(allRows(foods, kMeal), QStringList{kBreakfast});
  // The view follows the new dish: the row is shown and current.
  EXPECT_TRUE(foods.filtered());
  ASSERT_EQ(foods.recordCount(), 1);
  EXPECT_EQ(foods.field(QStringLiteral("Name")).asString(), QStringLiteral("白菜"));
  EXPECT_EQ(ctx.dishRecNo, dm->day.dishes.recNo());
}

TEST_F(DataModuleTest, CandidateIntoALibraryDishUpdatesItsTotals) {
  createLibrary();
  createCandidate(QStringLiteral("白菜"), QString(), QString(), QStringLiteral("蔬菜"));
  ctx.dishCategory = 5;
  dm->dishLibrary.dishes.setRecNo(3);
  db::Table& s = dm->dishLibrary.ingredients;
  // A nameless row with an amount stands ready, and last() makes it current so that the candidate
  // fills it.
  addRow(s, {{kAmount, 100.0}, {kLink, QStringLiteral("5清炒白菜")}});
  s.last();
  dm->addCandidate(1);
  EXPECT_EQ(column(s, QStringLiteral("原料名称")), (QStringList{QStringLiteral("白菜"), QStringLiteral("白菜")}));
  EXPECT_EQ(column(s, QStringLiteral("BH")).last(), QStringLiteral("04001"));
  // Here 类别 takes the dish category 5, and the food's own category goes to 类别3. In a day row 类别
  // holds the food category.
  EXPECT_EQ(column(s, QStringLiteral("类别")).last(), QStringLiteral("5"));
  EXPECT_EQ(column(s, QStringLiteral("类别3")).last(), QStringLiteral("蔬菜"));
  // The total covers the dish's earlier row together with the 100 of the row just filled.
  EXPECT_DOUBLE_EQ(dm->dishLibrary.dishes.field(QStringLiteral("总量")).asFloat(), 300);
}

TEST_F(DataModuleTest, SessionAsksTheModuleForTheTablePasswords) {
  const QString password = zelk::scrambled::TablePasswords(ctx.ini, zelk::OptionsIniPath(ctx))[0];
  ASSERT_FALSE(password.isEmpty());
  db::Table t(QString(), &dm->context().tableSession);
  t.bind(inApp(QStringLiteral("Temp_")), QStringLiteral("Locked.dat"));
  t.createTable({db::str(QStringLiteral("A"), 4)}, {}, password);
  // Forgets the password after the table is created, so that the open below succeeds only if the
  // session obtains it from the module. Afterwards the session must know it again.
  dm->context().tableSession.clearPasswords();
  ASSERT_FALSE(dm->context().tableSession.knows(password));
  t.open();
  EXPECT_TRUE(t.isOpen());
  EXPECT_TRUE(dm->context().tableSession.knows(password));
}

TEST_F(DataModuleTest, QuestionDialogsAsCreatedAndClosedWithoutAButton) {
  messagesExpected = true;
  dialogs->answer(-1);
  // Closing without a button, scripted as -1, counts as 取消, index 2 counted from zero. An exit
  // prompt dismissed this way neither saves nor discards.
  EXPECT_EQ(dm->UserDlg1.show(), 2);
  dialogs->answer(1);
  EXPECT_EQ(dm->UserDlg1.show(), 1);
  ASSERT_EQ(dialogs->calls().size(), 2u);
  EXPECT_EQ(dialogs->calls()[0].title, QStringLiteral("退出提示"));
  EXPECT_EQ(dialogs->calls()[0].text, QStringLiteral("数据已更改，要保存吗？"));
  EXPECT_EQ(dialogs->calls()[0].buttons,
            (QStringList{QStringLiteral("保存"), QStringLiteral("不保存"), QStringLiteral("取消")}));
  dialogs->answer(-1);
  EXPECT_EQ(dm->UserDlg_UpData.show(), 1);
  EXPECT_EQ(dm->UserDlg2.buttons, (QStringList{QStringLiteral("继续"), QStringLiteral("放弃")}));
  EXPECT_EQ(dm->UserDlg3.lines, QStringList{QStringLiteral("已有同名食物")});
  // Compares addresses: the module must work on the fixture's own context, not on a copy.
  EXPECT_EQ(&dm->context(), &ctx);
}

TEST_F(DataModuleTest, PersonExistsFindsExactlyThatName) {
  createWith(layouts::Layout::Person, QStringLiteral("SdbFile"), QStringLiteral("RyRNI.dat"),
             {{{QStringLiteral("Name"), QStringLiteral("XSYY")}}, {{QStringLiteral("Name"), QStringLiteral("Names")}},
              {{QStringLiteral("Name"), QStringLiteral("YYBQ")}}});
  ASSERT_TRUE(zelk::OpenTableFile(dm->personTables.persons, QStringLiteral("SdbFile\\"),
                                  QStringLiteral("RyRNI.dat"), false));
  EXPECT_TRUE(dm->personTables.locatePerson(QStringLiteral("Names")));
  EXPECT_EQ(dm->personTables.persons.recNo(), 2);
  EXPECT_TRUE(dm->personTables.locatePerson(QStringLiteral("YYBQ")));
  // The match is case-sensitive: Names was found above, names must not be.
  EXPECT_FALSE(dm->personTables.locatePerson(QStringLiteral("names")));
}

TEST_F(DataModuleTest, EngineErrorInAnEventCancelsTheEditAndIsShown) {
  messagesExpected = true;
  onScrambledEggs(*dm);
  // Replaces the recalculation step with one that throws, so the error arises inside the change
  // event while the row is in edit.
  dm->recalcFoodRow = [](db::Table&, const QString&) -> bool { throw db::Error(QStringLiteral("磁盘已满")); };
  // Must return normally: the module catches the error at the event boundary and shows it, so it
  // does not reach the code that set the value.
  enterAmount(dm->day.foods, 1, 80);
  EXPECT_EQ(dm->day.foods.state(), db::State::Browse);
  // The cancel restores the stored 50; the entered 80 is lost.
  EXPECT_DOUBLE_EQ(valueOf(dm->day.foods, QStringLiteral("鸡蛋"), kAmount), 50);
  ASSERT_EQ(dialogs->calls().size(), 1u);
  EXPECT_EQ(dialogs->calls()[0].text, QStringLiteral("磁盘已满"));
  // The grids are thawed again.
  EXPECT_FALSE(dm->day.foods.controlsDisabled());
  // Thawing has to happen on the error path as well, or the grids would stay frozen after the
  // message.
  EXPECT_FALSE(dm->day.dishes.controlsDisabled());
}
