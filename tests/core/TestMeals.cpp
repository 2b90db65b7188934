// Meals without widgets: the "_" mark of a hidden extra meal's food rows on
// one day and across a loaded week with the JC keys of each day, the day's
// category list and the move-dish items a view enables.
#include "core/datamodule/DataModule.h"
#include "core/meals/DayCategories.h"
#include "core/meals/DayView.h"
#include "core/meals/ExtraMeals.h"
#include "core/meals/MealViews.h"
#include "core/tables/TableLayouts.h"
#include "core/workspace/MainWindowView.h"
#include "core/workspace/Workspace.h"
#include "platform/dialogs/ScriptedDialogs.h"
#include "platform/ini/IniFile.h"
#include "platform/os/WinPath.h"
#include "platform/table/Filter.h"
#include "platform/table/Table.h"
#include "platform/text/Gbk.h"
#include "prompting/DialogPrompter.h"
#include "tests/support/TempAppDir.h"
#include "tests/support/TestContext.h"

#include <gtest/gtest.h>

#include <QFile>

#include <functional>
#include <memory>

namespace {

using namespace zelk::meals;

const QString kWorking = QStringLiteral("Working\\");
const QString kCategory = QStringLiteral("类别");
// Both tables of a day carry this field: makeDay sets it on the dish row and on the food rows, and
// the tests filter foods by it.
const QString kMeal = QStringLiteral("餐别");

// One food row as narrow UTF-8 text, which makeDay converts with fromUtf8. An empty category is
// allowed and stands for a food without one.
struct Food {
  const char* name;
  const char* meal;
  const char* category;
};

// ws and dm are pointers because SetUp must first make the Working folder and then build them in
// order: the workspace is constructed on *dm.
class MealsTest : public ::testing::Test {
 protected:
  TempAppDir app;
  zelk::AppContext ctx{app.path()};
  ui::ScriptedDialogsScope dialogs;
  zelk::DialogPrompter prompter{*dialogs};
  std::unique_ptr<DataModule> dm;
  zelk::MainWindowView view;
  std::unique_ptr<zelk::Workspace> ws;

  void SetUp() override {
    app.mkdir(QStringLiteral("Working"));
    dm = std::make_unique<DataModule>(ctx, prompter);
    ws = std::make_unique<zelk::Workspace>(ctx, *dm, view);
  }
  void TearDown() override {
    // A dialog the code under test raised and the test did not consume fails the test here, with
    // its messages printed. The workspace then goes before the data module it was built on.
    EXPECT_TRUE(dialogs->calls().empty()) << dialogs->messages().join(QLatin1Char('|')).toStdString();
    ws.reset();
    dm.reset();
  }

  // Day n with one dish and the foods, and its settings file when asked.
  void makeDay(int n, std::initializer_list<Food> foods, bool withIni = true) {
    // An ASSERT that fails in this helper only returns from the helper; the calling test goes on
    // with whatever tables exist.
    const QString name = QStringLiteral("Zelk%1").arg(n);
    ASSERT_TRUE(layouts::createTable(layouts::Layout::DayDish, inApp(kWorking), name + QStringLiteral("_M.dat")));
    ASSERT_TRUE(layouts::createTable(layouts::Layout::DayFood, inApp(kWorking), name + QStringLiteral("_s.dat")));
    db::Table dishes;
    dishes.bind(inApp(kWorking), name + QStringLiteral("_M.dat"));
    dishes.open();
    // The dish row is the same for each day: 米饭 at 早餐, linked as 早餐米饭. The foods below link by
    // their own meal plus 米饭, so a 早加餐 food gets 早加餐米饭 and has no dish row to match.
    dishes.append();
    dishes.setValue(QStringLiteral("饭菜名称"), QStringLiteral("米饭"));
    dishes.setValue(kMeal, QStringLiteral("早餐"));
    dishes.setValue(QStringLiteral("关联"), QStringLiteral("早餐米饭"));
    dishes.post();
    db::Table t;
    t.bind(inApp(kWorking), name + QStringLiteral("_s.dat"));
    t.open();
    for (const Food& f : foods) {
      t.append();
      t.setValue(QStringLiteral("Name"), QString::fromUtf8(f.name));
      t.setValue(kMeal, QString::fromUtf8(f.meal));
      t.setValue(kCategory, QString::fromUtf8(f.category));
      t.setValue(QStringLiteral("关联"), QString::fromUtf8(f.meal) + QStringLiteral("米饭"));
      t.post();
    }
    // The file holds just a Page key, in the section where jc looks for the JC keys, so a JC key
    // found later was written by the code under test.
    if (withIni)
      ctx.ini.writeString(app.file(QStringLiteral("Working/") + name + QStringLiteral(".ini")),
                          QStringLiteral("ZElkOption"), QStringLiteral("Page"), QString::number(n));
  }
  void openDay(int n) {
    // The current tab is set before the tables open, so that tab and tables name the same day when
    // the toggle runs.
    ctx.currentTab = n;
    ASSERT_TRUE(ws->OpenExistingDayTables(kWorking, QStringLiteral("Zelk%1").arg(n)));
  }
  // 类别 of every row of day n, read from its file.
  QStringList categoriesOf(int n) {
    // A table of its own, without a filter: it shows what was posted to disk, including rows that
    // the filter on dm->day.foods hides.
    db::Table t;
    t.bind(inApp(kWorking), QStringLiteral("Zelk%1_s.dat").arg(n));
    t.open();
    QStringList out;
    for (int r = 0; r < t.recordCount(); ++r) out << t.valueAt(r, t.fieldIndex(kCategory)).toString();
    return out;
  }
  QString jc(int n, int k) {
    // The default tells a key that was never written from one stored as "0".
    return ctx.ini.readString(app.file(QStringLiteral("Working/Zelk%1.ini").arg(n)),
                              QStringLiteral("ZElkOption"), JcKey(k), QStringLiteral("<none>"));
  }
};

TEST(MealsText, MarkedCategoryTakesOffOneMarkAndKeepsWholeCharacters) {
  // Each of these characters takes two bytes in GBK and an ASCII letter takes one, so the mark
  // plus ten characters makes exactly the 21 bytes checked below. In the cases that overflow, the
  // text beside the mark stays within 20 bytes: "a" plus ten characters is 21 and comes back as
  // "a" plus nine, 19 bytes; "ab" plus ten is 22 and comes back as 20, or 21 with its mark.
  const QString ten = QStringLiteral("一二三四五六七八九十");  // 20 GBK bytes
  struct Case {
    QString category;
    QString prefix;
    QString expected;
  } cases[] = {
      {QStringLiteral("谷类"), QStringLiteral("_"), QStringLiteral("_谷类")},
      {QStringLiteral("_谷类"), QString(), QStringLiteral("谷类")},
      {QStringLiteral("_谷类"), QStringLiteral("_"), QStringLiteral("_谷类")},
      {QStringLiteral("__谷类"), QString(), QStringLiteral("_谷类")},
      // The whole remainder that fits the field comes back.
      {QStringLiteral("_") + ten, QString(), ten},
      {ten, QStringLiteral("_"), QStringLiteral("_") + ten},
      // 21 bytes: the last whole character that fits ends it, never half a one.
      {QStringLiteral("_a") + ten, QString(), QStringLiteral("a一二三四五六七八九")},
      {QStringLiteral("ab") + ten, QStringLiteral("_"), QStringLiteral("_ab一二三四五六七八九")},
  };
  for (const Case& c : cases) {
    const QString got = MarkedCategory(c.category, c.prefix);
    EXPECT_EQ(got, c.expected) << c.category.toStdString();
    EXPECT_LE(gbk::byteLength(got), 21);
  }
}

TEST(MealsText, MoveDishItems) {
  using Items = std::array<bool, 6>;
  // The one false entry sits at the dish's own meal, in the order 早餐, 午餐, 晚餐 and then the three
  // extra meals. 加餐 without a prefix counts as the middle extra meal, index 4, and 全日 matches no
  // item, so nothing is switched off.
  EXPECT_EQ(MoveDishItemsEnabled(QStringLiteral("早餐")), (Items{false, true, true, true, true, true}));
  EXPECT_EQ(MoveDishItemsEnabled(QStringLiteral("晚加餐")), (Items{true, true, true, true, true, false}));
  EXPECT_EQ(MoveDishItemsEnabled(QStringLiteral("加餐")), (Items{true, true, true, true, false, true}));
  EXPECT_EQ(MoveDishItemsEnabled(QStringLiteral("全日")), (Items{true, true, true, true, true, true}));
  EXPECT_EQ(MoveDishItemName(3), QStringLiteral("MenuCb_JC1"));

  double values[4] = {1, 2, 3, 4};
  // The fourth value lies past the count of 3 and must survive, which catches a loop that runs one
  // too far.
  ZeroValues(values, 3);
  EXPECT_EQ(values[2], 0.0);
  EXPECT_EQ(values[3], 4.0);
}

TEST_F(MealsTest, HidingAnExtraMealMarksItsRowsOfTheCurrentDayOnly) {
  // The rows cover the three ways a category can stand in the extra meal: plain, empty and already
  // marked. The 早餐 row must stay as it is.
  makeDay(0, {{"牛奶", "早加餐", "乳类"}, {"苹果", "早加餐", ""}, {"米饭", "早餐", "谷类"}, {"饼干", "早加餐", "_谷类"}});
  makeDay(1, {{"牛奶", "早加餐", "乳类"}});
  openDay(0);
  db::Table& foods = dm->day.foods;
  // This filter hides the very rows to be marked, so the toggle has to look past it and put it
  // back afterwards.
  foods.applyFilter(db::Filter::equals(kMeal, QStringLiteral("早餐")));

  // The value lists the days that were worked on. Day 1 has a food of the same extra meal but is
  // left out, as no week is loaded.
  EXPECT_EQ(ToggleExtraMealFoods(dm->day, dm->prompter(), *ws, QStringLiteral("_"), 1).value(),
            QList<int>{0});
  // An empty category gets no mark, and _谷类 does not become __谷类: marking twice has to give the
  // same text as marking once.
  EXPECT_EQ(categoriesOf(0), (QStringList{QStringLiteral("_乳类"), QString(), QStringLiteral("谷类"),
                                          QStringLiteral("_谷类")}));
  EXPECT_EQ(categoriesOf(1), QStringList{QStringLiteral("乳类")});
  // The view the grids showed comes back.
  EXPECT_TRUE(foods.filtered());
  // One row of four is the 早餐 row, so the old filter is really in force and not just flagged as
  // on.
  EXPECT_EQ(foods.recordCount(), 1);
  EXPECT_FALSE(foods.controlsDisabled());

  (void)ToggleExtraMealFoods(dm->day, dm->prompter(), *ws, QString(), 1);
  // Showing the meal again takes the mark off 饼干 as well, though that row was marked before the
  // first toggle: a mark does not tell who set it.
  EXPECT_EQ(categoriesOf(0),
            (QStringList{QStringLiteral("乳类"), QString(), QStringLiteral("谷类"), QStringLiteral("谷类")}));
  // The day's INI is the window's to write when only one day is marked.
  EXPECT_EQ(jc(0, 1), QStringLiteral("<none>"));
}

TEST_F(MealsTest, WithAWeekLoadedEveryDayIsMarkedAndKeepsItsOwnJcKey) {
  makeDay(0, {{"酸奶", "午加餐", "乳类"}});
  makeDay(2, {{"香蕉", "午加餐", "水果"}, {"米饭", "午餐", "谷类"}});
  // Day 5 has tables but no settings file, while days 1, 3, 4 and 6 have no tables at all.
  makeDay(5, {{"饼干", "午加餐", "谷类"}}, false);
  // This is what widens the toggle from the current day to the days of the week that have tables.
  ctx.weekGroupLoaded = 1;
  openDay(2);

  // Days without tables are passed over without a failure.
  EXPECT_EQ(ToggleExtraMealFoods(dm->day, dm->prompter(), *ws, QStringLiteral("_"), 2).value(),
            (QList<int>{0, 2, 5}));
  EXPECT_EQ(categoriesOf(0), QStringList{QStringLiteral("_乳类")});
  EXPECT_EQ(categoriesOf(2), (QStringList{QStringLiteral("_水果"), QStringLiteral("谷类")}));
  EXPECT_EQ(categoriesOf(5), QStringList{QStringLiteral("_谷类")});
  // Hiding stores "0" and showing stores "1", under the key of the toggled extra meal alone; JC1
  // stays unwritten.
  EXPECT_EQ(jc(0, 2), QStringLiteral("0"));
  EXPECT_EQ(jc(2, 2), QStringLiteral("0"));
  EXPECT_EQ(jc(0, 1), QStringLiteral("<none>"));
  // A day without settings gets none made for it.
  EXPECT_FALSE(QFile::exists(app.file(QStringLiteral("Working/Zelk5.ini"))));
  // Back on the tab that was current.
  EXPECT_EQ(ctx.currentTab, 2);
  // The same table object served the other days in turn, so its file has to be bound back to day 2
  // along with the tab number.
  EXPECT_TRUE(dm->day.foods.filePath().endsWith(QStringLiteral("Working/Zelk2_s.dat")));
  EXPECT_FALSE(dm->day.foods.controlsDisabled());

  (void)ToggleExtraMealFoods(dm->day, dm->prompter(), *ws, QString(), 2);
  EXPECT_EQ(categoriesOf(5), QStringList{QStringLiteral("谷类")});
  EXPECT_EQ(jc(0, 2), QStringLiteral("1"));
  EXPECT_EQ(jc(2, 2), QStringLiteral("1"));
}

TEST_F(MealsTest, CategoriesAreDistinctUnmarkedAndAtMostSeventeen) {
  makeDay(0, {{"米饭", "早餐", "谷类"}, {"面条", "午餐", "谷类"}, {"牛奶", "早加餐", "_乳类"}, {"白菜", "午餐", "蔬菜"},
              {"苹果", "午餐", ""}});
  openDay(0);
  db::Table& foods = dm->day.foods;
  foods.applyFilter(db::Filter::equals(kMeal, QStringLiteral("午餐")));
  DayCategoryList list = CollectCategories(foods).value();
  EXPECT_EQ(list[0], QStringLiteral("谷类"));
  EXPECT_EQ(list[1], QStringLiteral("蔬菜"));
  EXPECT_TRUE(list[2].isEmpty());
  EXPECT_TRUE(foods.filtered());
  EXPECT_EQ(foods.recordCount(), 3);

  // Twenty categories: the first seventeen are kept.
  foods.setFiltered(false);
  // The filter is off by now, as these rows get no 餐别 and would fall outside a 午餐 view.
  for (int i = 0; i < 20; ++i) {
    foods.append();
    foods.setValue(QStringLiteral("Name"), QStringLiteral("食物%1").arg(i));
    foods.setValue(kCategory, QStringLiteral("类%1").arg(i));
    foods.post();
  }
  list = CollectCategories(foods).value();
  // Slots 0 and 1 hold 谷类 and 蔬菜, so 类0 to 类14 fill slots 2 to 16. With 乳类 in the list slot 16
  // would be 类13: a category marked as hidden is left out, not listed without its mark.
  EXPECT_EQ(list[16], QStringLiteral("类14"));
  EXPECT_EQ(std::count_if(list.begin(), list.end(), [](const QString& c) { return !c.isEmpty(); }), 17);
}

// The category list, the extra meal's marks, a meal's view and the grids'
// positions refilter or move the day's food table, which posts the row being
// edited first: the engine's refusal of that post is their failure.
TEST_F(MealsTest, AnEngineRefusalOfTheEditedFoodRowIsTheFailureOfTheDayViewSteps) {
  makeDay(0, {{"米饭", "早餐", "谷类"}, {"面条", "午餐", "谷类"}, {"白菜", "午餐", "蔬菜"}});
  openDay(0);
  db::Table& foods = dm->day.foods;
  // The steps return different result types; each lambda reduces its own to an Outcome so that one
  // loop can check them.
  struct Case {
    const char* what;
    std::function<zelk::Outcome()> run;
  };
  const Case cases[] = {
      {"the day's categories", [&] { return CollectCategories(foods).outcome(); }},
      {"an extra meal's marks",
       [&] {
         return ToggleExtraMealFoods(dm->day, dm->prompter(), *ws, QStringLiteral("_"), 1)
             .outcome();
       }},
      {"a meal's foods", [&] { return ShowMealFoods(dm->day, QStringLiteral("早餐")); }},
      {"the grids' positions", [&] { return RestoreDayRows(dm->day, 0, 2); }},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.what);
    foods.applyFilter(db::Filter::equals(kMeal, QStringLiteral("午餐")));
    foods.first();
    foods.edit();
    foods.setValue(kCategory, QStringLiteral("蔬菜"));
    // The hook goes in after the row is in edit state, so it meets the post that the step itself
    // causes.
    foods.beforePost = [](db::Table&) { throw db::Error(QStringLiteral("写入失败")); };
    const zelk::Outcome out = c.run();
    // Both lines are needed before the next case: a row still being edited would be posted by the
    // next applyFilter, and with the hook in place that would throw outside any step.
    foods.beforePost = nullptr;
    foods.cancel();
    EXPECT_FALSE(out.ok());
    EXPECT_EQ(out.texts(), QStringList{QStringLiteral("写入失败")});
  }
}

TEST_F(MealsTest, JcKeysAndDayEntries) {
  const QString path = app.file(QStringLiteral("Working/Zelk3.ini"));
  // No file gives no value, which callers can tell from three keys that are all off.
  EXPECT_FALSE(ReadExtraMealKeys(ctx.ini, path).has_value());
  ASSERT_TRUE(WriteExtraMealKeys(ctx.ini, path, {true, false, true}));
  EXPECT_EQ(ctx.ini.readString(path, QStringLiteral("ZElkOption"), QStringLiteral("JC3")),
            QStringLiteral("1"));
  EXPECT_EQ(*ReadExtraMealKeys(ctx.ini, path), (std::array<bool, 3>{true, false, true}));

  EXPECT_FALSE(DayHasEntries(ctx, 4));
  makeDay(4, {});
  // makeDay has now written a dish row but no food, and the day still counts as empty: food rows
  // decide.
  EXPECT_FALSE(DayHasEntries(ctx, 4));
  makeDay(6, {{"米饭", "早餐", "谷类"}});
  EXPECT_TRUE(DayHasEntries(ctx, 6));
}

}  // namespace
