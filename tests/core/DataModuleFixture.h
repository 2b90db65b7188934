/*
 * Builds a small set of real table and settings files in a temporary program folder and runs a
 * data module on them, with recorders in place of the window and its progress bar. The free
 * functions make rows as field-to-value maps, and createWith lays out a table file and posts the
 * rows into it. SetUp writes the files first, then makes the module, attaches the view and opens
 * the module's tables on those files. The library and the candidate list are left to the tests
 * that want them, through createLibrary and createCandidate, which need the module SetUp made.
 * TearDown checks that no unexpected dialog appeared before it drops the module.
 */
#pragma once
// A test day for the data module: breakfast with the dishes 米饭 and 炒蛋,
// lunch with 白菜汤, their four food rows, a small food composition table,
// a dish library with categories 3 and 5, and the workspace settings (g,
// Kcal, one diner). The module's tables are bound to these files.
#include "core/datamodule/DataModule.h"
#include "core/datamodule/DayGridView.h"
#include "core/datamodule/DayTableOps.h"
#include "core/settings/Settings.h"
#include "core/tables/Nutrients.h"
#include "core/tables/TableLayouts.h"
#include "platform/dialogs/ScriptedDialogs.h"
#include "platform/ini/IniFile.h"
#include "platform/table/Table.h"
#include "tests/support/TempAppDir.h"
#include "tests/support/TestContext.h"

#include <gtest/gtest.h>

#include <map>
#include <memory>

namespace dmtest {

inline const QString kBreakfast = QStringLiteral("早餐");
inline const QString kLunch = QStringLiteral("午餐");
inline const QString kSupper = QStringLiteral("晚餐");
inline const QString kWholeDay = QStringLiteral("全日");
// Ties food rows to their dish row. In the day tables the value is the meal followed by the dish
// name; in the library it is the category digit followed by the dish name.
inline const QString kLink = QStringLiteral("关联");
inline const QString kMeal = QStringLiteral("餐别");
inline const QString kDishName = QStringLiteral("饭菜名称");
inline const QString kAmount = QStringLiteral("用量");

// Names the nutrient column of the day and library ingredient tables. The composition table uses
// nutrients::foodField(k) for the same index, so the two must not be mixed.
inline QString Y(int k) { return nutrients::dayField(k); }

// Every call of the window interface, in order.
struct RecordingView : zelk::DayGridView {
  QStringList calls;
  QString title;
  // The answer optionsPageShown gives. showOptionsPage records its call but leaves this as it is,
  // so a test that needs a hidden page has to set it to false itself.
  bool optionsPage = true;
  void selectAmountColumn() override { calls << QStringLiteral("amount"); }
  void selectNameColumn() override { calls << QStringLiteral("name"); }
  void takeFocusFromFoodGrid() override { calls << QStringLiteral("unfocus"); }
  void focusFoodGrid() override { calls << QStringLiteral("focus"); }
  void openNameInputMethod() override { calls << QStringLiteral("ime"); }
  // The two const questions, this one and optionsPageShown, leave no entry in calls; canEnterFood
  // does leave one.
  QString foodNameColumnTitle() const override { return title; }
  void restoreDishGridOptions() override { calls << QStringLiteral("dishGrid"); }
  void showOptionsPage() override { calls << QStringLiteral("optionsPage"); }
  bool optionsPageShown() const override { return optionsPage; }
  // Agrees to every food entry, so the code under test goes on past the check.
  bool canEnterFood() override {
    calls << QStringLiteral("check");
    return true;
  }
  void pressMealButton(const QString& meal) override { calls << QStringLiteral("meal:") + meal; }
  void pressAllFoodsButton() override { calls << QStringLiteral("allFoods"); }
};

// maximum stays -1 until start is called, which tells "not started" from a start with 0. A second
// start replaces maximum but leaves steps and finished running on, so they count over the bar's
// whole life.
struct RecordingBar : zelk::ProgressView {
  int maximum = -1;
  int steps = 0;
  int finished = 0;
  void start(int m) override { maximum = m; }
  void step() override { ++steps; }
  void finish() override { ++finished; }
};

// Appends and posts one row given as field -> value.
inline void addRow(db::Table& t, const std::map<QString, QVariant>& values) {
  t.append();
  for (const auto& [field, value] : values) t.setValue(field, value);
  t.post();
}

// The ASSERT needs a void function and leaves only this one: the caller goes on after a failed
// creation. When that happens during SetUp, gtest still skips the test body because a fatal
// failure is on record.
inline void createWith(layouts::Layout layout, const QString& folder, const QString& file,
                       const std::vector<std::map<QString, QVariant>>& rows) {
  QString error;
  const QString at = inApp(folder);
  ASSERT_TRUE(layouts::createTable(layout, at, file, &error)) << error.toStdString();
  db::Table t;
  t.bind(at, file);
  t.open();
  for (const auto& r : rows) addRow(t, r);
  // Closed here so that the module later opens the file with no second table still on it.
  t.close();
}

// Field values of every row of the table's view, read without moving.
inline QStringList column(db::Table& t, const QString& field) {
  QStringList out;
  // Looked up once, as the column index is the same for every row.
  const int c = t.fieldIndex(field);
  for (int r = 0; r < t.recordCount(); ++r) out << t.valueAt(r, c).toString();
  return out;
}

// Every row of the table's file, read through a second table so that the
// view and cursor of the one under test stay as they are.
inline QStringList allRows(db::Table& t, const QString& field) {
  // Shares the session of the table under test, if it has one, and then takes its folder name
  // unchanged. Without a session the folder is relative to the program folder, such as Temp_, and
  // goes through inApp as in createWith.
  db::Table all(QString(), t.session());
  all.bind(t.session() ? t.databaseName() : inApp(t.databaseName()), t.tableName());
  all.open();
  return column(all, field);
}

// The third category is the first two characters of the first: 蔬菜类及制品 gives 蔬菜.
inline std::map<QString, QVariant> food(const QString& code, const QString& name,
                                        std::map<int, double> per100g, const QString& c1,
                                        const QString& c2 = QString()) {
  std::map<QString, QVariant> row{{QStringLiteral("编号"), code},
                                  {QStringLiteral("食物名称"), name},
                                  {QStringLiteral("SBS"), QStringLiteral("100")},
                                  {QStringLiteral("类别1"), c1},
                                  {QStringLiteral("类别2"), c2},
                                  {QStringLiteral("类别3"), c1.left(2)}};
  // Nutrients missing from the map stay unset instead of becoming 0; 花生油, for one, has no value
  // for index 0.
  for (const auto& [k, v] : per100g) row[nutrients::foodField(k)] = v;
  return row;
}

inline std::map<QString, QVariant> dayFood(const QString& name, double amount, const QString& meal,
                                           const QString& link) {
  // Stale values, so a recomputation shows.
  return {{QStringLiteral("BH"), QStringLiteral("0")}, {QStringLiteral("Name"), name},
          {kAmount, amount}, {Y(1), 1.0}, {QStringLiteral("类别"), QStringLiteral("谷类")},
          {kMeal, meal}, {kLink, link}};
}

// Meal plus name gives the link, 早餐 + 米饭 = 早餐米饭, and createDay spells the same text out in its
// food rows. Changing one side alone leaves the foods without their dish.
inline std::map<QString, QVariant> dish(const QString& name, const QString& meal) {
  return {{kDishName, name}, {kMeal, meal}, {kLink, meal + name}};
}

class DataModuleTest : public ::testing::Test {
 protected:
  // Declared before ctx because ctx takes its path from it on construction; members are built in
  // this order.
  TempAppDir app;
  ui::ScriptedDialogsScope dialogs;
  zelk::AppContext ctx{app.path()};
  std::unique_ptr<DataModule> dm;
  RecordingView view;
  // Tests that expect a message set this; every other test shows none.
  bool messagesExpected = false;

  void SetUp() override {
    ctx.meal = kBreakfast;
    // The folders come before any file, since the settings and tables below are written into them.
    for (const char* d : {"Working", "Temp_", "SdbFile", "CYLib"}) app.mkdir(QString::fromUtf8(d));
    writeSettings(QStringLiteral("Working\\Zelk0.ini"), 1);

    createWith(layouts::Layout::FoodComposition, QStringLiteral("Temp_"), QStringLiteral("SWCF.dat"),
               {food(QStringLiteral("01001"), QStringLiteral("大米"), {{0, 13}, {1, 346}}, QStringLiteral("谷类及制品")),
                food(QStringLiteral("11001"), QStringLiteral("鸡蛋"), {{0, 74}, {1, 144}}, QStringLiteral("蛋类及制品")),
                food(QStringLiteral("19001"), QStringLiteral("花生油"), {{1, 899}}, QStringLiteral("油脂类")),
                food(QStringLiteral("04001"), QStringLiteral("白菜"), {{0, 94.6}, {1, 18}},
                     QStringLiteral("蔬菜类及制品"), QStringLiteral("嫩茎、叶、花菜类")),
                food(QStringLiteral("04002"), QStringLiteral("番茄"), {{0, 94.4}, {1, 20}},
                     QStringLiteral("蔬菜类及制品"), QStringLiteral("茄果、瓜菜类"))});
    createDay(QStringLiteral("Zelk0"));

    dm = makeDataModule(ctx, *dialogs);
    dm->flags.dishRewrite = 0;
    dm->setView(&view);
    dm->foods.composition.bind(QStringLiteral("Temp_"), QStringLiteral("SWCF.dat"));
    dm->foods.composition.open();
    ASSERT_TRUE(zelk::OpenTableFile(dm->day.dishes, QStringLiteral("Working\\"), QStringLiteral("Zelk0_M.dat"), false));
    ASSERT_TRUE(zelk::OpenTableFile(dm->day.foods, QStringLiteral("Working\\"), QStringLiteral("Zelk0_s.dat"), false));
    // Both tables start with the rows of all meals in view, although ctx.meal is 早餐. A test that
    // wants one meal only has to filter.
    dm->day.dishes.setFiltered(false);
    dm->day.foods.setFiltered(false);
    // Drops what the setup itself caused, so a test compares only the calls of its own actions.
    view.calls.clear();
  }

  void TearDown() override {
    if (!messagesExpected) {
      EXPECT_TRUE(dialogs->calls().empty()) << dialogs->messages().join(QLatin1Char('|')).toStdString();
    }
    // The module goes while view, ctx and dialogs still exist. Left to the destructor, view would
    // be destroyed before it, being declared later.
    dm.reset();
  }

  void writeSettings(const QString& relative, int diners) {
    const QString path = app.file(relative);
    ctx.ini.writeString(path, QStringLiteral("重量单位"), QStringLiteral("Int"),
                        QStringLiteral("0"));
    ctx.ini.writeString(path, QStringLiteral("重量单位"), QStringLiteral("Name"),
                        QStringLiteral("g"));
    ctx.ini.writeString(path, QStringLiteral("能量单位"), QStringLiteral("Name"),
                        QStringLiteral("Kcal"));
    ctx.ini.writeString(path, QStringLiteral("就餐人数"), QStringLiteral("Int"),
                        QString::number(diners));
  }

  // Writes the pair name_M.dat and name_s.dat, without settings and without opening either, so a
  // test can add a second day under another name. 炒蛋 has two foods, 鸡蛋 and 花生油; the other dishes
  // have one.
  void createDay(const QString& name) {
    createWith(layouts::Layout::DayDish, QStringLiteral("Working"), name + QStringLiteral("_M.dat"),
               {dish(QStringLiteral("米饭"), kBreakfast), dish(QStringLiteral("炒蛋"), kBreakfast),
                dish(QStringLiteral("白菜汤"), kLunch)});
    createWith(layouts::Layout::DayFood, QStringLiteral("Working"), name + QStringLiteral("_s.dat"),
               {dayFood(QStringLiteral("大米"), 100, kBreakfast, QStringLiteral("早餐米饭")),
                dayFood(QStringLiteral("鸡蛋"), 50, kBreakfast, QStringLiteral("早餐炒蛋")),
                dayFood(QStringLiteral("花生油"), 5, kBreakfast, QStringLiteral("早餐炒蛋")),
                dayFood(QStringLiteral("白菜"), 200, kLunch, QStringLiteral("午餐白菜汤"))});
  }

  // The dish library: 番茄炒蛋 (400 g, category 3, margin 30) with 番茄 250 g
  // and 鸡蛋 150 g, 无量菜 (no total), 清炒白菜 (category 5) with 白菜 200 g.
  void createLibrary() {
    // The link is category plus name, "3" + 番茄炒蛋 = 3番茄炒蛋, and the ingredient rows below must
    // repeat it exactly.
    auto master = [](const QString& name, const QString& cat, double total, int margin) {
      return std::map<QString, QVariant>{{QStringLiteral("Name"), name},
                                         {QStringLiteral("类别"), cat},
                                         {kLink, cat + name},
                                         {QStringLiteral("总量"), total},
                                         {QStringLiteral("毛利率"), margin}};
    };
    createWith(layouts::Layout::DishMaster, QStringLiteral("CYLib"), QStringLiteral("CYBaseM.Dat"),
               {master(QStringLiteral("番茄炒蛋"), QStringLiteral("3"), 400, 30),
                master(QStringLiteral("无量菜"), QStringLiteral("3"), 0, 30),
                master(QStringLiteral("清炒白菜"), QStringLiteral("5"), 200, 50)});
    // Nutrient values are for the whole amount, not per 100 g: 番茄 has 94.4 and 20 per 100 g in the
    // composition table, so 250 g gives 236 and 50. The category is read back as the first
    // character of the link, which works only for one-digit categories.
    auto ingredient = [](const QString& link, const QString& name, double amount,
                         std::map<int, double> values) {
      std::map<QString, QVariant> r{{QStringLiteral("BH"), QStringLiteral("1")},
                                    {QStringLiteral("原料名称"), name},
                                    {kAmount, amount},
                                    {kLink, link},
                                    {QStringLiteral("类别3"), QStringLiteral("蔬菜")},
                                    {QStringLiteral("类别"), link.left(1)}};
      for (const auto& [k, v] : values) r[nutrients::dayField(k)] = v;
      return r;
    };
    createWith(layouts::Layout::DishIngredient, QStringLiteral("CYLib"), QStringLiteral("CYBaseS.Dat"),
               {ingredient(QStringLiteral("3番茄炒蛋"), QStringLiteral("番茄"), 250, {{0, 236}, {1, 50}}),
                ingredient(QStringLiteral("3番茄炒蛋"), QStringLiteral("鸡蛋"), 150, {{0, 111}, {1, 216}, {11, 0.13}}),
                ingredient(QStringLiteral("5清炒白菜"), QStringLiteral("白菜"), 200, {{1, 36}})});
    // Only 番茄炒蛋 gets a text row; the other two dishes serve as the case without one.
    createWith(layouts::Layout::DishText, QStringLiteral("CYLib"), QStringLiteral("CYBaseT.Dat"),
               {{{kLink, QStringLiteral("3番茄炒蛋")}, {QStringLiteral("口味"), QStringLiteral("咸鲜")}}});
    ASSERT_TRUE(zelk::OpenStoredDishLibrary(dm->dishLibrary));
    ASSERT_TRUE(zelk::OpenTableFile(dm->dishLibrary.texts, QStringLiteral("CYLib\\"),
                                    QStringLiteral("CYBaseT.Dat"), false));
  }

  // Candidate list with one food.
  void createCandidate(const QString& name, const QString& c1, const QString& c2, const QString& c3) {
    // The code is fixed at 04001, which is 白菜 in the composition table, whatever name the test
    // passes.
    createWith(layouts::Layout::QueryList, QStringLiteral("SdbFile"), QStringLiteral("ListCx.dat"),
               {{{QStringLiteral("BH"), QStringLiteral("04001")}, {QStringLiteral("Name"), name},
                 {QStringLiteral("类别1"), c1}, {QStringLiteral("类别2"), c2}, {QStringLiteral("类别3"), c3}}});
    ASSERT_TRUE(zelk::OpenTableFile(dm->foods.candidates, QStringLiteral("SdbFile\\"), QStringLiteral("ListCx.dat"), false));
  }

  // Changes the context only; no module routine runs and the tables keep their rows and filters.
  void setMode(int mode, const QString& meal) {
    ctx.workMode = mode;
    ctx.meal = meal;
  }

  double valueOf(db::Table& t, const QString& name, const QString& field) {
    // Food tables name their rows in Name and dish tables in 饭菜名称, so one helper serves both.
    const int nameCol = t.fieldIndex(t.hasField(QStringLiteral("Name")) ? QStringLiteral("Name") : kDishName);
    // Searches the current view and takes the first match: a row hidden by a filter counts as
    // missing, and of two rows with one name the later is not reached.
    for (int r = 0; r < t.recordCount(); ++r)
      if (t.valueAt(r, nameCol).toString() == name) return t.valueAt(r, t.fieldIndex(field)).toDouble();
    // ASSERT cannot be used in a function that returns a value, so the failure is recorded and the
    // test runs on with -1.
    ADD_FAILURE() << "no row " << name.toStdString();
    return -1;
  }
};

}  // namespace dmtest
