// Dishes in the day grid: the typed dish with both entry methods, moving and
// deleting dishes and foods, storing a day dish into the dish library and
// entering it again, the finished-dish entry, and moving a food into a dish
// of another meal.
#include "DataModuleFixture.h"
#include "core/workspace/Workspace.h"
#include "tests/core/RecordingWindowView.h"
#include "core/calc/FoodCalc.h"
#include "core/calc/FoodRowCalc.h"
#include "core/dishentry/DishEntry.h"
#include "core/dishentry/FinishedDishes.h"
#include "core/dishentry/FoodMove.h"
#include "core/context/FlagGuard.h"
#include "platform/ini/IniFile.h"

#include <QFile>

using namespace dmtest;
using zelk::RecipeMode;
namespace de = zelk::dishentry;

namespace {

QString text(db::Table& t, const QString& field = kDishName) { return t.field(field).asString(); }

// Tests start in recipe mode at breakfast, on the first dish 米饭 and its food 大米. The window is a
// recorder: tests read from its calls whether a refresh was asked for.
class DishEntryTest : public DataModuleTest {
 protected:
  RecordingWindowView window;

  void SetUp() override {
    DataModuleTest::SetUp();
    createWith(layouts::Layout::QueryList, QStringLiteral("SdbFile"), QStringLiteral("ListCx.dat"), {});
    setMode(RecipeMode, kBreakfast);
    // The two numbers are the records to stand on after filtering, first among the dishes of the
    // meal and then among the foods of that dish. Later tests use 2, 1 to reach 炒蛋 and its 鸡蛋.
    zelk::RefilterDayTables(dm->day, 1, 1);
  }

  // A fresh test day, open and on its first breakfast dish.
  void reopenDay() {
    // Both tables are closed before their files are written anew, and filtered again once they are
    // reopened, because the filter and position of the old day no longer apply.
    dm->day.dishes.close();
    dm->day.foods.close();
    createDay(QStringLiteral("Zelk0"));
    ASSERT_TRUE(zelk::OpenTableFile(dm->day.dishes, QStringLiteral("Working\\"),
                                    QStringLiteral("Zelk0_M.dat"), false));
    ASSERT_TRUE(zelk::OpenTableFile(dm->day.foods, QStringLiteral("Working\\"),
                                    QStringLiteral("Zelk0_s.dat"), false));
    zelk::RefilterDayTables(dm->day, 1, 1);
  }

  // A row written into the file beside the module's table, which then
  // reads it: no table event of the module runs.
  void addToFile(db::Table& of, const std::map<QString, QVariant>& row) {
    db::Table t;
    t.bind(inApp(of.databaseName()), of.tableName());
    t.open();
    addRow(t, row);
    // The row must be in the file and this table closed before the module's table rereads it.
    t.close();
    of.refresh();
  }

  // Unit, energy unit and diners decide how an amount becomes grams and which values a row gets.
  // Tests therefore set them before they enter or store a dish.
  void daySettings(const QString& unit, const QString& energy, int diners) {
    const QString path = app.file(QStringLiteral("Working\\Zelk0.ini"));
    ctx.ini.writeString(path, QStringLiteral("重量单位"), QStringLiteral("Name"), unit);
    ctx.ini.writeString(path, QStringLiteral("能量单位"), QStringLiteral("Name"), energy);
    ctx.ini.writeString(path, QStringLiteral("就餐人数"), QStringLiteral("Int"),
                        QString::number(diners));
  }

  // Sections are numbered from 1 but categories from 0, so the second caption is section 2 and
  // category 1. All 16 sections are written, the surplus ones empty, so no caption of an earlier
  // call survives.
  void categoryFile(const QStringList& captions) {
    const QString path = app.file(QStringLiteral("CYLib/CyButton.lbs"));
    for (int i = 0; i < 16; ++i)
      ctx.ini.writeString(path, QString::number(i + 1), QStringLiteral("Caption"),
                          i < captions.size() ? captions[i] : QString());
  }

  // What typing the food with that amount into the current day gives.
  calc::NutrientValues typed(const QString& name, double amount) {
    db::Table& swcf = dm->foods.composition;
    // Locating moves the composition table to the food, and readComposition then reads the current
    // row, so the order matters. The table stays on that food afterwards.
    EXPECT_TRUE(calc::locateFood(swcf, name));
    const calc::FoodComposition food = calc::readComposition(swcf);
    const calc::CalcSettings s = dm->calcSettings();
    // Computes the expectation with the calculation for day foods and the day's own settings. The
    // unit must be one that gramsPerUnit knows, because its result is dereferenced without a
    // check, and so are the values.
    const auto values = calc::calcFoodNutrientValues(
        food, calc::makeCalcParams(calc::CalcMode::DayFood, amount, *calc::gramsPerUnit(s.weightUnit), s));
    return *values;
  }

  // Each value of the day's row of that food against the typed food.
  void expectRowAsTyped(const QString& link, const QString& name, double amount) {
    SCOPED_TRACE(name.toStdString());
    db::Table all;
    all.bind(inApp(dm->day.foods.databaseName()), dm->day.foods.tableName());
    all.open();
    // The name alone would not do: the same food may occur in several dishes, and the link picks
    // the right one.
    ASSERT_TRUE(all.locate({QStringLiteral("Name"), kLink}, {name, link}));
    EXPECT_DOUBLE_EQ(all.field(kAmount).asFloat(), amount);
    const calc::NutrientValues expected = typed(name, amount);
    for (int k = 0; k < nutrients::kCount; ++k) {
      db::Field v = all.field(Y(k));
      if (expected.isNull(k)) {
        // A nutrient the food has no data for must be stored as null; a 0 would claim that none is
        // contained.
        EXPECT_TRUE(v.isNull()) << k;
      } else {
        EXPECT_DOUBLE_EQ(v.asFloat(), expected[k]) << k;
      }
    }
  }

  // Leaves the new row unposted, as it is while the user types. LookupTypedDish has to post it,
  // and the tests then look for the name among all rows.
  void typeDish(const QString& name) {
    db::Table& dishes = dm->day.dishes;
    dishes.append();
    dishes.setValue(kDishName, name);
  }
};

}  // namespace

TEST_F(DishEntryTest, TypedDishWithImmediateEntryStaysAsTypedAndNeverAsksTheLibrary) {
  createLibrary();
  // fqcd are the initials of this dish, so a lookup would find a match. That the typed text stays
  // shows that none was made.
  dm->dishLibrary.dishNames = {QStringLiteral("番茄炒蛋")};
  typeDish(QStringLiteral("fqcd"));
  const de::TypedDishResult r = de::LookupTypedDish(*dm, false);
  EXPECT_TRUE(r.outcome.ok());
  EXPECT_FALSE(r.pickList);
  EXPECT_TRUE(r.enableSave);
  EXPECT_TRUE(allRows(dm->day.dishes, kDishName).contains(QStringLiteral("fqcd")));
  EXPECT_EQ(dm->day.foods.recordCount(), 0);  // the new dish has no food yet
}

TEST_F(DishEntryTest, AnEngineErrorOfTheTypedDishIsItsOnlyMessageAndLeavesNothingToDo) {
  createLibrary();
  dm->dishLibrary.dishNames = {QStringLiteral("番茄炒蛋")};
  typeDish(QStringLiteral("fqcd"));
  // The typed row still being edited, whose post the engine refuses.
  db::Table& dishes = dm->day.dishes;
  dishes.edit();
  // Makes the next post fail with an engine error, which the call must catch and turn into its
  // outcome instead of letting it escape.
  dishes.beforePost = [](db::Table&) { throw db::Error(QStringLiteral("写入失败")); };
  const de::TypedDishResult r = de::LookupTypedDish(*dm, true);
  // The handler is removed and the row cancelled before the checks, so that nothing later runs
  // into the same error.
  dishes.beforePost = nullptr;
  dishes.cancel();
  // Exactly one text: the failure must not be followed by a library question, a pick list or a
  // second message.
  EXPECT_EQ(r.outcome.texts(), QStringList{QStringLiteral("写入失败")});
  EXPECT_FALSE(r.outcome.ok());
  EXPECT_FALSE(r.pickList);
  EXPECT_FALSE(r.entered);
  EXPECT_FALSE(r.enableSave);
}

TEST_F(DishEntryTest, TypedDishFoundByInitialsIsEnteredOnlyWhenTheUserSaysSo) {
  messagesExpected = true;
  struct Case {
    int answer;
    QString dish;
    int foods;
  };
  createLibrary();
  // The answer is the index of the button. Button 1 declines: the typed text stays and no food is
  // added. Button 0 accepts: the dish takes the library name and brings its two ingredients.
  for (const Case& c : {Case{1, QStringLiteral("fqcd"), 0}, Case{0, QStringLiteral("番茄炒蛋"), 2}}) {
    SCOPED_TRACE(c.answer);
    // A fresh day for each answer, so the dish of the first round is not there in the second.
    reopenDay();
    // A title set by another question must not show up here; the call has to set its own.
    dm->UserDlg1.title = QStringLiteral("退出提示");  // as the close question left it
    dm->dishLibrary.dishNames = {QStringLiteral("番茄炒蛋"), QStringLiteral("清炒白菜")};
    dialogs->clear();
    dialogs->answer(c.answer);
    typeDish(QStringLiteral("fqcd"));
    const de::TypedDishResult r = de::LookupTypedDish(*dm, true);
    EXPECT_TRUE(r.outcome.ok()) << r.outcome.texts().join('|').toStdString();
    ASSERT_EQ(dialogs->calls().size(), 1u);
    EXPECT_EQ(dialogs->calls()[0].title, QStringLiteral("菜肴录入"));
    EXPECT_TRUE(dialogs->messages().join('|').contains(QStringLiteral("从菜肴库找到“ 番茄炒蛋 ”，是否录入？")))
        << dialogs->messages().join('|').toStdString();
    EXPECT_EQ(text(dm->day.dishes), c.dish);
    EXPECT_EQ(dm->day.foods.recordCount(), c.foods);
    EXPECT_EQ(r.entered, c.answer == 0);
  }
}

// No match is an ordinary result: the outcome is ok, and the dish stays as the user typed it.
TEST_F(DishEntryTest, TypedDishMatchingNothingInTheLibraryGivesNoMessage) {
  createLibrary();
  dm->dishLibrary.dishNames = {QStringLiteral("番茄炒蛋")};
  typeDish(QStringLiteral("红烧肉"));
  const de::TypedDishResult r = de::LookupTypedDish(*dm, true);
  EXPECT_TRUE(r.outcome.ok());
  EXPECT_FALSE(r.pickList);
  EXPECT_TRUE(allRows(dm->day.dishes, kDishName).contains(QStringLiteral("红烧肉")));
}

TEST_F(DishEntryTest, SeveralLibraryDishesGoToThePickListForALibraryDish) {
  createLibrary();
  dm->dishLibrary.dishNames = {QStringLiteral("番茄炒蛋"), QStringLiteral("无量菜"), QStringLiteral("清炒白菜")};
  // 炒 occurs in two of the three names and not in 无量菜. With two matches there is no single dish to
  // ask about, so the candidates go to the list.
  typeDish(QStringLiteral("炒"));
  const de::TypedDishResult r = de::LookupTypedDish(*dm, true);
  EXPECT_TRUE(r.pickList);
  // Tells the pick list that the choice is a library dish.
  EXPECT_EQ(dm->flags.pickListTarget, 2);
  EXPECT_EQ(column(dm->foods.candidates, QStringLiteral("Name")),
            (QStringList{QStringLiteral("番茄炒蛋"), QStringLiteral("清炒白菜")}));
  EXPECT_EQ(column(dm->foods.candidates, QStringLiteral("类别1")),
            (QStringList{QStringLiteral("3"), QStringLiteral("5")}));
}

TEST_F(DishEntryTest, PickedLibraryDishWithoutTotalIsRefusedWhenScaled) {
  messagesExpected = true;
  createLibrary();
  // XZZL holds the basis of entry: 1 for the actual total, 2 for scaling to the set total. 无量菜 has
  // a total of 0, and scaling would have to divide by it.
  zelk::WriteOptionInt(ctx, QStringLiteral("CYBase"), QStringLiteral("XZZL"), 2);
  const QStringList before = allRows(dm->day.foods, Y(1));
  const zelk::Outcome r = de::EnterPickedLibraryDish(*dm, QStringLiteral("无量菜"));
  EXPECT_FALSE(r.ok());
  EXPECT_EQ(allRows(dm->day.foods, Y(1)), before);
  // The refused entry leaves this mark at 111, whereas a completed move makes it 1.
  EXPECT_EQ(zelk::ReadSaveAlter(ctx, 0), 111);
}

// The link is the meal followed by the dish name, so moving 炒蛋 changes link and meal in its dish
// row and in both of its food rows. The rows keep their places in the file, and 米饭 and 白菜汤 keep
// their links.
TEST_F(DishEntryTest, MovingADishRewritesItAndItsFoodsOnly) {
  dm->day.dishes.setRecNo(2);  // 炒蛋
  ASSERT_TRUE(de::MoveDishToMeal(*dm, window, kSupper));
  EXPECT_EQ(allRows(dm->day.dishes, kLink),
            (QStringList{QStringLiteral("早餐米饭"), QStringLiteral("晚餐炒蛋"),
                         QStringLiteral("午餐白菜汤")}));
  EXPECT_EQ(allRows(dm->day.dishes, kMeal), (QStringList{kBreakfast, kSupper, kLunch}));
  EXPECT_EQ(allRows(dm->day.foods, kLink),
            (QStringList{QStringLiteral("早餐米饭"), QStringLiteral("晚餐炒蛋"),
                         QStringLiteral("晚餐炒蛋"), QStringLiteral("午餐白菜汤")}));
  EXPECT_EQ(allRows(dm->day.foods, kMeal), (QStringList{kBreakfast, kSupper, kSupper, kLunch}));
  EXPECT_TRUE(window.called(QStringLiteral("refresh:1")));
  EXPECT_EQ(zelk::ReadSaveAlter(ctx, 0), 1);
}

TEST_F(DishEntryTest, MovingADishOntoAMealWithThatDishIsRefusedAndChangesNothing) {
  messagesExpected = true;
  // Lunch now has a 米饭 of its own. A second one moved there would get the same link, 午餐米饭, and the
  // foods of the two could no longer be told apart.
  addToFile(dm->day.dishes, dish(QStringLiteral("米饭"), kLunch));
  // Back to the first breakfast dish, the 米饭 that the call tries to move.
  zelk::RefilterDayTables(dm->day, 1, 1);
  const QStringList links = allRows(dm->day.foods, kLink);
  const zelk::Outcome r = de::MoveDishToMeal(*dm, window, kLunch);
  ASSERT_FALSE(r.ok());
  EXPECT_EQ(r.failure().text, de::SameDishInMealMessage(kLunch, QStringLiteral("米饭")));
  EXPECT_EQ(allRows(dm->day.foods, kLink), links);
  EXPECT_EQ(allRows(dm->day.dishes, kMeal), (QStringList{kBreakfast, kBreakfast, kLunch, kLunch}));
  EXPECT_EQ(zelk::ReadSaveAlter(ctx, 0), 111);
}

TEST_F(DishEntryTest, DeletingADishDeletesExactlyTheFoodsOfItsLink) {
  messagesExpected = true;
  dm->day.dishes.setRecNo(2);  // 炒蛋: 鸡蛋, 花生油
  dialogs->answer(ui::MsgResult::Yes);
  ASSERT_TRUE(de::DeleteCurrentDish(*dm, window));
  EXPECT_TRUE(dialogs->messages().join('|').contains(QStringLiteral("确定删除“炒蛋”吗？")));
  EXPECT_EQ(allRows(dm->day.dishes, kDishName),
            (QStringList{QStringLiteral("米饭"), QStringLiteral("白菜汤")}));
  EXPECT_EQ(allRows(dm->day.foods, QStringLiteral("Name")),
            (QStringList{QStringLiteral("大米"), QStringLiteral("白菜")}));
  EXPECT_TRUE(window.called(QStringLiteral("refresh:1")));

  dialogs->answer(ui::MsgResult::No);
  // Declining returns false and keeps both remaining dishes.
  EXPECT_FALSE(de::DeleteCurrentDish(*dm, window));
  EXPECT_EQ(allRows(dm->day.dishes, kDishName).size(), 2);
}

TEST_F(DishEntryTest, DeletingTheLastFoodRefreshesTheResults) {
  messagesExpected = true;
  ctx.workMode = zelk::IngredientListMode;
  ctx.meal = kWholeDay;
  // The ingredient list over the whole day shows all four foods, so the loop can delete them one
  // by one from a single view.
  zelk::RefilterDayTables(dm->day, 0, 1);
  for (int n = 4; n >= 1; --n) {
    window.calls.clear();
    // With false as the last argument no question is asked, which the empty dialog list at the end
    // confirms.
    ASSERT_TRUE(de::DeleteCurrentFood(*dm, window, false));
    // The last round matters most: the table is empty after it, and the results must still be
    // refreshed or they would go on showing the deleted food.
    EXPECT_TRUE(window.called(QStringLiteral("refresh:1"))) << n;
  }
  EXPECT_TRUE(allRows(dm->day.foods, QStringLiteral("Name")).isEmpty());
  EXPECT_TRUE(dialogs->calls().empty());
}

TEST_F(DishEntryTest, StoredDishKeepsGramsAndOneDinerValuesAndComesBackAsTheOriginalFoods) {
  messagesExpected = true;
  createLibrary();
  // The module's library tables are closed here, so storing has to work without finding them open.
  dm->dishLibrary.dishes.close();
  dm->dishLibrary.ingredients.close();
  categoryFile({QStringLiteral("主食"), QStringLiteral("热菜")});
  // A day of 4 diners in 两: 炒蛋 holds 鸡蛋 2 两 and 花生油 0.1 两.
  daySettings(QStringLiteral("两"), QStringLiteral("kJ"), 4);
  db::Table& foods = dm->day.foods;
  dm->day.dishes.setRecNo(2);
  // The guard lives until the end of the test, so the flag also covers the storing and the second
  // entry below.
  zelk::FlagGuard quiet(dm->flags.bulkWrite);
  // One 两 is 50 g: 2 两 of 鸡蛋 are 100 g and 0.1 两 of 花生油 are 5 g, the amounts expected in the
  // library.
  for (auto [name, amount] : {std::pair{QStringLiteral("鸡蛋"), 2.0}, std::pair{QStringLiteral("花生油"), 0.1}}) {
    ASSERT_TRUE(foods.locate({QStringLiteral("Name")}, {name}));
    foods.edit();
    foods.field(kAmount).setFloat(amount);
    foods.post();
  }
  // A blank ingredient row of another dish must stay as it is.
  {
    db::Table s;
    s.bind(inApp(QStringLiteral("CYLib\\")), QStringLiteral("CYBaseS.Dat"));
    s.open();
    // This row has a link but no name and no amount. Code that took a nameless row for a free one
    // would write the new ingredients into it.
    addRow(s, {{kLink, QStringLiteral("5清炒白菜")}});
  }
  // The category is given by its caption. 热菜 is the second caption, hence category 1 and the link
  // 1炒蛋 in the checks below.
  const zelk::Outcome stored = de::StoreDishInLibrary(*dm, QStringLiteral("热菜"));
  ASSERT_TRUE(stored.ok()) << stored.texts().join('|').toStdString();
  EXPECT_EQ(stored.texts(), QStringList{de::kStoreDone});

  db::Table master;
  master.bind(inApp(QStringLiteral("CYLib\\")), QStringLiteral("CYBaseM.Dat"));
  master.open();
  ASSERT_TRUE(master.locate({QStringLiteral("Name")}, {QStringLiteral("炒蛋")}));
  EXPECT_EQ(master.field(QStringLiteral("类别")).asString(), QStringLiteral("1"));
  EXPECT_EQ(master.field(kLink).asString(), QStringLiteral("1炒蛋"));
  EXPECT_DOUBLE_EQ(master.field(QStringLiteral("总量")).asFloat(), 105);  // (2 + 0.1) × 50 g
  EXPECT_EQ(master.field(QStringLiteral("毛利率")).asInteger(), 45);
  // One diner, kilocalories: 100 g egg 144 kcal, 5 g oil 44.95 -> 45.
  EXPECT_DOUBLE_EQ(master.field(Y(1)).asFloat(), 144 + 45);

  QStringList names = allRows(dm->dishLibrary.ingredients, QStringLiteral("原料名称"));
  // The new ingredients are the last two rows of the file in the order of the day, and the blank
  // row sits directly before them.
  EXPECT_EQ(names.mid(names.size() - 2), (QStringList{QStringLiteral("鸡蛋"), QStringLiteral("花生油")}));
  EXPECT_EQ(names.at(names.size() - 3), QString());  // the blank row kept its place and emptiness
  const QStringList amounts = allRows(dm->dishLibrary.ingredients, kAmount);
  EXPECT_EQ(amounts.mid(amounts.size() - 2), (QStringList{QStringLiteral("100"), QStringLiteral("5")}));

  // The index lists the new dish.
  db::Table index;
  index.bind(inApp(QStringLiteral("SdbFile\\")), QStringLiteral("UserCYName.Dat"));
  index.open();
  ASSERT_TRUE(index.locate({QStringLiteral("Name")}, {QStringLiteral("炒蛋")}));
  EXPECT_DOUBLE_EQ(index.field(QStringLiteral("总量")).asFloat(), 105);

  // Entered again into a 1-diner gram day: the values of the foods typed there.
  daySettings(QStringLiteral("g"), QStringLiteral("Kcal"), 1);
  // Supper keeps the new rows apart from the original: they get the link 晚餐炒蛋, while 早餐炒蛋 is still
  // in the day.
  setMode(RecipeMode, kSupper);
  zelk::RefilterDayTables(dm->day, 0, 0);
  // The library was closed at the start of the test and is needed open for the entry.
  ASSERT_TRUE(zelk::OpenStoredDishLibrary(dm->dishLibrary));
  dialogs->clear();
  ASSERT_TRUE(zelk::AddLibraryDishToMeal(*dm, QStringLiteral("炒蛋"), QStringLiteral("2"), nullptr, 1));
  EXPECT_EQ(column(dm->day.foods, kLink),
            (QStringList{QStringLiteral("晚餐炒蛋"), QStringLiteral("晚餐炒蛋")}));
  // The view's filter is replaced by one on the link, so that records 1 and 2 are exactly the two
  // foods just entered.
  dm->day.foods.setFiltered(false);
  dm->day.foods.applyFilter(db::Filter::equals(kLink, QStringLiteral("晚餐炒蛋")));
  for (int r = 0; r < 2; ++r) {
    dm->day.foods.setRecNo(r + 1);
    const QString name = dm->day.foods.field(QStringLiteral("Name")).asString();
    const double amount = dm->day.foods.field(kAmount).asFloat();
    // The amounts come back in grams, 100 and 5, not as the 2 and 0.1 两 they were typed in.
    EXPECT_DOUBLE_EQ(amount, name == QStringLiteral("鸡蛋") ? 100 : 5);
    const calc::NutrientValues expected = typed(name, amount);
    for (int k = 0; k < nutrients::kCount; ++k)
      if (!expected.isNull(k)) {
        EXPECT_DOUBLE_EQ(dm->day.foods.field(Y(k)).asFloat(), expected[k]) << k;
      }
  }
}

TEST_F(DishEntryTest, StoringADishTheLibraryHoldsIsRefusedWithItsCategory) {
  messagesExpected = true;
  createLibrary();
  // The library has 番茄炒蛋 in category 3, which is the fourth caption, 汤. The message must name that
  // category and not 主食, the one asked for in the call.
  categoryFile({QStringLiteral("主食"), QStringLiteral("热菜"), QStringLiteral("凉菜"), QStringLiteral("汤")});
  addToFile(dm->day.dishes, dish(QStringLiteral("番茄炒蛋"), kBreakfast));
  // The added dish is the third of breakfast, after 米饭 and 炒蛋. The check of its name makes sure
  // the call works on the intended dish.
  zelk::RefilterDayTables(dm->day, 3, 0);
  ASSERT_EQ(text(dm->day.dishes), QStringLiteral("番茄炒蛋"));
  const QStringList before = allRows(dm->dishLibrary.dishes, QStringLiteral("Name"));
  const zelk::Outcome r = de::StoreDishInLibrary(*dm, QStringLiteral("主食"));
  ASSERT_FALSE(r.ok());
  EXPECT_EQ(r.failure().text, de::DuplicateInLibraryMessage(QStringLiteral("汤")));
  // The refusal must come before anything is written to the library.
  EXPECT_EQ(allRows(dm->dishLibrary.dishes, QStringLiteral("Name")), before);
}

TEST_F(DishEntryTest, LibraryDishInA3DinerKilojouleDayGivesTheValuesOfItsIngredientsTyped) {
  createLibrary();
  struct Case {
    QString unit;
    double tomato;
    double egg;
  };
  // Both cases mean the same weights: 250 g is 5 两 and 150 g is 3 两. The library stores grams, so
  // the entry has to convert the amounts to the unit of the day.
  for (const Case& c : {Case{QStringLiteral("g"), 250, 150}, Case{QStringLiteral("两"), 5, 3}}) {
    SCOPED_TRACE(c.unit.toStdString());
    // The settings come before the day is reopened, so the entry and the expected values are
    // computed under the same ones.
    daySettings(c.unit, QStringLiteral("kJ"), 3);
    reopenDay();
    ASSERT_TRUE(zelk::OpenStoredDishLibrary(dm->dishLibrary));
    ASSERT_TRUE(zelk::AddLibraryDishToMeal(*dm, QStringLiteral("番茄炒蛋"), QStringLiteral("2"), nullptr, 1));
    // The stored row must equal the food typed by hand, with 3 diners and kJ applied exactly once.
    expectRowAsTyped(QStringLiteral("早餐番茄炒蛋"), QStringLiteral("番茄"), c.tomato);
    expectRowAsTyped(QStringLiteral("早餐番茄炒蛋"), QStringLiteral("鸡蛋"), c.egg);
  }
}

// ---- the finished-dish entry -----------------------------------------------------

namespace {

// Adds the name index that the finished-dish windows list from. It has four dishes: 无量菜 has a
// total of 0, and 索引里才有 is missing in the library, so it can be listed but not entered. Tests
// start at lunch with no category chosen.
class FinishedDishTest : public DishEntryTest {
 protected:
  void SetUp() override {
    DishEntryTest::SetUp();
    messagesExpected = true;
    createLibrary();
    // Captions stand at categories 0, 3 and 5 with empty ones between them, to show that a
    // button's position and its category number differ.
    categoryFile({QStringLiteral("主食"), QString(), QString(), QStringLiteral("热菜"), QString(),
                  QStringLiteral("素菜")});
    createWith(layouts::Layout::UserDishName, QStringLiteral("SdbFile"), QStringLiteral("UserCYName.Dat"),
               {{{QStringLiteral("Name"), QStringLiteral("番茄炒蛋")}, {QStringLiteral("类别"), QStringLiteral("3")},
                 {QStringLiteral("总量"), 400}},
                {{QStringLiteral("Name"), QStringLiteral("无量菜")}, {QStringLiteral("类别"), QStringLiteral("3")},
                 {QStringLiteral("总量"), 0}},
                {{QStringLiteral("Name"), QStringLiteral("清炒白菜")}, {QStringLiteral("类别"), QStringLiteral("5")},
                 {QStringLiteral("总量"), 200}},
                {{QStringLiteral("Name"), QStringLiteral("索引里才有")}, {QStringLiteral("类别"), QStringLiteral("5")},
                 {QStringLiteral("总量"), 120}}});
    // The master's energy of 番茄炒蛋 for the reference panel.
    db::Table m;
    m.bind(inApp(QStringLiteral("CYLib\\")), QStringLiteral("CYBaseM.Dat"));
    m.open();
    ASSERT_TRUE(m.locate({QStringLiteral("Name")}, {QStringLiteral("番茄炒蛋")}));
    m.edit();
    // With a total of 400 these two values give results that need rounding when scaled to 100, as
    // the panel test uses them.
    m.field(Y(1)).setFloat(266);
    m.field(Y(2)).setFloat(20.15);
    m.post();
    setMode(RecipeMode, kLunch);
    zelk::RefilterDayTables(dm->day, 1, 1);
    // No category has been chosen yet, so open() has to settle on one itself.
    ctx.dishCategory = -1;
  }

  // Reads through a table of its own, filtered to the link of lunch, so the result does not depend
  // on the dish the day view stands on.
  QStringList lunchFoodAmounts() {
    db::Table all;
    all.bind(inApp(dm->day.foods.databaseName()), dm->day.foods.tableName());
    all.open();
    all.applyFilter(db::Filter::equals(kLink, QStringLiteral("午餐番茄炒蛋")));
    return column(all, kAmount);
  }
};

}  // namespace

TEST_F(FinishedDishTest, OpensOnAllCategoriesWithButtonsFromTheStoredCategoryFile) {
  for (const zelk::FinishedDishPolicy* policy : {&zelk::FinishedDishPolicy::embedded(), &zelk::FinishedDishPolicy::modal()}) {
    zelk::FinishedDishes dishes(*dm, *policy);
    ASSERT_TRUE(dishes.open().ok());
    // Categories run from 0 to 15, and 16 stands for all of them, so the four names of the index
    // are listed.
    EXPECT_EQ(dishes.category(), 16);
    EXPECT_EQ(dishes.names().size(), 4);
    EXPECT_EQ(dishes.shownName(), QStringLiteral("番茄炒蛋"));
    EXPECT_DOUBLE_EQ(dishes.shownTotal(), 400);
    const auto& b = dishes.buttons();
    EXPECT_EQ(b[0].caption, QStringLiteral("主食"));
    EXPECT_EQ(b[1].caption, QStringLiteral("热菜"));
    // Empty captions are skipped and the rest move up: the second button leads to category 3, the
    // third to category 5.
    EXPECT_EQ(b[1].category, 3);
    EXPECT_EQ(b[2].category, 5);
    EXPECT_TRUE(b[3].caption.isEmpty());
    // No category, no button, in either window.
    for (size_t i = 3; i < b.size(); ++i) EXPECT_FALSE(b[i].visible) << i;
    (void)dishes.pressButton(1);
    // Pressing the second button filters by category 3, not by 1. Two dishes of the index have it.
    EXPECT_EQ(dishes.names(), (QStringList{QStringLiteral("番茄炒蛋"), QStringLiteral("无量菜")}));
    EXPECT_EQ(dishes.categoryCaption(), QStringLiteral("热菜"));
    // Pressing a button changes the stored category. The reset gives the second window the same
    // start as the first.
    ctx.dishCategory = -1;
  }
}

TEST_F(FinishedDishTest, EntersAtTheActualTotalOrScaledToTheSetTotal) {
  struct Case {
    bool actual;
    int setTotal;
    QStringList amounts;
  };
  // The library amounts are 250 and 150 g, 400 together. On the actual basis they are entered
  // unchanged; scaled to 100 each is multiplied by 100 / 400, giving 62.5 and 37.5.
  for (const Case& c : {Case{true, 100, {QStringLiteral("250"), QStringLiteral("150")}},
                        Case{false, 100, {QStringLiteral("62.5"), QStringLiteral("37.5")}}}) {
    SCOPED_TRACE(c.actual);
    // Without a fresh day the second round would find the dish already at lunch and be refused as
    // a duplicate.
    reopenDay();
    zelk::FinishedDishes dishes(*dm, zelk::FinishedDishPolicy::modal());
    ASSERT_TRUE(dishes.open().ok());
    dishes.setActualBasis(c.actual);
    // The choice of basis is written to the options at once, as 1 for actual and 2 for set, so it
    // outlasts the window.
    EXPECT_EQ(zelk::ReadOptionInt(ctx, QStringLiteral("CYBase"), QStringLiteral("XZZL"), 0),
              c.actual ? 1 : 2);
    (void)dishes.showDish(QStringLiteral("番茄炒蛋"));
    dishes.setSetTotal(c.setTotal);
    dialogs->clear();
    const zelk::FinishedDishes::Entry e = dishes.enterDish(QStringLiteral("番茄炒蛋"), nullptr);
    EXPECT_TRUE(e.entered) << e.outcome.texts().join('|').toStdString();
    EXPECT_EQ(lunchFoodAmounts(), c.amounts);
    EXPECT_TRUE(dialogs->calls().empty()) << dialogs->messages().join('|').toStdString();
  }
}

TEST_F(FinishedDishTest, RefusalsEnterNothingAndMarkNothingChanged) {
  zelk::FinishedDishes dishes(*dm, zelk::FinishedDishPolicy::embedded());
  ASSERT_TRUE(dishes.open().ok());
  struct Case {
    QString name;
    bool setBasis;
    QString message;
    bool yesButton;
  };
  // Puts 清炒白菜 into lunch beforehand, so that entering it again is a duplicate.
  addToFile(dm->day.dishes, dish(QStringLiteral("清炒白菜"), kLunch));
  zelk::RefilterDayTables(dm->day, 1, 1);
  // A zero total is refused on both bases, even where nothing would be scaled. The dish known to
  // the index alone fails for lack of a library row, and its message is the one without a yes
  // button.
  for (const Case& c : {Case{QStringLiteral("无量菜"), true, zelk::FinishedDishPolicy::embedded().zeroTotal, true},
                        Case{QStringLiteral("无量菜"), false, zelk::FinishedDishPolicy::embedded().zeroTotal, true},
                        Case{QStringLiteral("清炒白菜"), false, zelk::DuplicateInMealMessage(kLunch), true},
                        Case{QStringLiteral("索引里才有"), false, QStringLiteral("菜肴库中没有“索引里才有”"), false}}) {
    SCOPED_TRACE(c.name.toStdString());
    // Taken anew for each case, so each refusal is checked for leaving no foods behind.
    const QStringList before = allRows(dm->day.foods, kLink);
    dishes.setActualBasis(!c.setBasis);
    (void)dishes.showDish(c.name);
    const zelk::FinishedDishes::Entry e = dishes.enterDish(c.name, nullptr);
    EXPECT_FALSE(e.entered);
    ASSERT_FALSE(e.outcome.ok());
    EXPECT_TRUE(e.outcome.failure().text.contains(c.message)) << e.outcome.failure().text.toStdString();
    EXPECT_EQ(e.outcome.failure().yesButton, c.yesButton);
    EXPECT_EQ(allRows(dm->day.foods, kLink), before);
    EXPECT_EQ(zelk::ReadSaveAlter(ctx, 0), 111);
  }
}

TEST_F(FinishedDishTest, SearchAndTheReferencePanelOfTheModalWindow) {
  zelk::FinishedDishes dishes(*dm, zelk::FinishedDishPolicy::modal());
  ASSERT_TRUE(dishes.open().ok());
  // An empty search text is refused with a message of its own and is not treated as matching
  // everything.
  EXPECT_EQ(dishes.search(QString()).failure().text, QStringLiteral("请输入要查找的食物名"));
  const zelk::Outcome none = dishes.search(QStringLiteral("鱼"));
  EXPECT_EQ(none.failure().text, QStringLiteral("没有这种菜肴"));
  // A search without a hit empties the list as well as reporting failure, so no names of the
  // earlier list stay selectable.
  EXPECT_TRUE(dishes.names().isEmpty());
  ASSERT_TRUE(dishes.search(QStringLiteral("炒")).ok());
  EXPECT_EQ(dishes.names(), (QStringList{QStringLiteral("番茄炒蛋"), QStringLiteral("清炒白菜")}));
  (void)dishes.showDish(QStringLiteral("番茄炒蛋"));
  // The panel belongs to the dish shown last, so showDish comes first. No set total is given in
  // this test; the figures use the initial 100.
  const auto& n = dishes.nutrients();
  ASSERT_TRUE(n.perSetTotal[0]);
  EXPECT_DOUBLE_EQ(*n.perSetTotal[0], 66);    // 266 × 100 / 400 = 66.5, half to even
  EXPECT_DOUBLE_EQ(*n.perSetTotal[1], 5.0);   // 20.15 × 0.25 = 5.0375
  EXPECT_FALSE(n.perSetTotal[2]);             // a value the dish lacks leaves its label alone
  EXPECT_DOUBLE_EQ(*n.dish[0], 266);
}

// ---- moving a food ----------------------------------------------------------------

TEST_F(DishEntryTest, MoveTargetsAreEveryDishByMealButTheFoodsOwnDish) {
  // The added dishes give 晚加餐 and supper a target each, so that more than the two meals of the
  // test day are filled.
  addToFile(dm->day.dishes, dish(QStringLiteral("蛋羹"), QStringLiteral("晚加餐")));
  addToFile(dm->day.dishes, dish(QStringLiteral("粥"), kSupper));
  zelk::RefilterDayTables(dm->day, 2, 1);  // 炒蛋, its 鸡蛋
  const de::MoveTargets t = de::CollectMoveTargets(dm->day).value();
  EXPECT_EQ(t.food, QStringLiteral("鸡蛋"));
  // Breakfast is the food's own meal: its other dish is listed, a move into
  // it is refused.
  EXPECT_EQ(t.dishes[0], QStringList{QStringLiteral("米饭")});
  EXPECT_EQ(t.dishes[1], QStringList{QStringLiteral("白菜汤")});
  EXPECT_EQ(t.dishes[2], QStringList{QStringLiteral("粥")});
  EXPECT_EQ(t.dishes[5], QStringList{QStringLiteral("蛋羹")});
  // The day's view is untouched.
  EXPECT_EQ(dm->day.dishes.recordCount(), 2);
  EXPECT_EQ(dm->day.dishes.recNo(), 2);
  EXPECT_EQ(dm->day.foods.recordCount(), 2);
}

TEST_F(DishEntryTest, MovingAFoodChangesTheSelectedRowOnly) {
  messagesExpected = true;
  // The same food in two dishes.
  addToFile(dm->day.foods,
            dayFood(QStringLiteral("鸡蛋"), 20, kBreakfast, QStringLiteral("早餐米饭")));
  // Stands on the 鸡蛋 of 炒蛋, not on the one just added to 米饭.
  zelk::RefilterDayTables(dm->day, 2, 1);
  ASSERT_EQ(text(dm->day.foods, QStringLiteral("Name")), QStringLiteral("鸡蛋"));
  // Counts how often the move asks for the foods to be sorted again: not after a refusal, once
  // after a move.
  int resorts = 0;
  const auto resort = [&] {
    ++resorts;
    return zelk::Outcome();
  };
  // 米饭 is a different dish but of the same meal, which is enough for the refusal.
  const zelk::Outcome refused = de::MoveFoodToDish(dm->day, window, kBreakfast, QStringLiteral("米饭"), resort);
  EXPECT_EQ(refused.failure().text, de::kSameMealRefused);
  EXPECT_EQ(resorts, 0);
  ASSERT_TRUE(de::MoveFoodToDish(dm->day, window, kLunch, QStringLiteral("白菜汤"), resort));
  EXPECT_EQ(resorts, 1);
  // In file order the second row alone has changed. 花生油 stays with 炒蛋, and the other 鸡蛋, last in
  // the list, stays with 米饭; a move that searched by food name could have taken that one too.
  EXPECT_EQ(allRows(dm->day.foods, kLink),
            (QStringList{QStringLiteral("早餐米饭"), QStringLiteral("午餐白菜汤"),
                         QStringLiteral("早餐炒蛋"), QStringLiteral("午餐白菜汤"),
                         QStringLiteral("早餐米饭")}));
  EXPECT_TRUE(window.called(QStringLiteral("refresh:1")));
}
