// The left side of the day record window clicked as the user clicks it: the
// meal and whole-day buttons, the extra-meal switches with their marks, keys
// and column layout, the category page and the two work modes, checked
// through what the day tables' filters let through.
#include "tests/support/TestContext.h"
#include "core/appfolder/AppFolder.h"
#include "core/datamodule/DataModule.h"
#include "core/evaluation/ResultsModel.h"
#include "core/meals/MealViews.h"
#include "core/tables/Nutrients.h"
#include "core/tables/TableLayouts.h"
#include "daywindow/DayGrids.h"
#include "daywindow/MealArea.h"
#include "daywindow/SideButtons.h"
#include "daywindow/results/ResultsArea.h"
#include "daywindow/DayWindow.h"
#include "tests/support/DayWindowFixture.h"
#include "tests/support/RealDialogs.h"
#include "platform/ini/IniFile.h"
#include "platform/os/WinPath.h"
#include "platform/table/Table.h"
#include "platform/table/TableModel.h"
#include "tests/support/BuiltInAppFolder.h"
#include "tests/support/TempAppDir.h"

#include <QAction>
#include <QApplication>
#include <QDir>
#include <QImage>
#include <QLabel>
#include <QLineEdit>
#include <QMenu>
#include <QStackedWidget>
#include <QTabBar>
#include <QTableView>
#include <QTest>
#include <QToolButton>

#include <gtest/gtest.h>

#include <memory>

namespace {

// Writes small day tables and settings to a fresh application folder, opens the real window over
// them and presses its buttons by object name. Results are read back from the day tables the
// window holds open, from the widgets, and from the ini files and tables on disk. Settings and
// writeDay() have to come before open(), because the window takes its first state from them when
// it is made. Most expected figures follow from the four rows of kDay, such as the whole day's
// energy of 100 + 70 + 36 + 135 = 341.
const QString kZElk = QStringLiteral("ZElkOption");

// One food row of a day; rows that agree in meal and dish belong to one dish record. The energy is
// for the whole amount, not for 100 g: the 250 of 牛奶 carry 135 and add exactly 135 to the day's
// total.
struct Row {
  const char* name;
  const char* meal;
  const char* dish;
  // Stored as given. A leading underscore, as in _乳类, is the mark of a row whose extra meal is
  // switched off.
  const char* category;
  double amount;
  double energy;
};

// Day 0: breakfast 米饭 and 炒蛋, lunch 白菜汤, the breakfast extra meal 牛奶杯.
const Row kDay[] = {{"大米", "早餐", "米饭", "谷类", 100, 100},
                    {"鸡蛋", "早餐", "炒蛋", "蛋类", 50, 70},
                    {"白菜", "午餐", "白菜汤", "蔬菜", 200, 36},
                    {"牛奶", "早加餐", "牛奶杯", "乳类", 250, 135}};

// Any dialog recorded during a test fails it in TearDown, so a test may only take paths that ask
// the user nothing. Extra meals start switched off for the whole program.
class MealsWindowTest : public testsupport::DayWindowFixture<testsupport::RealDialogsScope> {
 protected:
  void SetUp() override {
    DayWindowFixture::SetUp();
    // Written before the window exists, since a day without a settings file of its own takes its
    // extra meals from here. A test that wants one shown writes the key again before open().
    for (int k = 1; k <= 3; ++k) setOpt(kZElk, QStringLiteral("JC%1").arg(k), QStringLiteral("0"));
  }
  void TearDown() override {
    // Stands before the base TearDown so that it does not depend on what that leaves of dialogs;
    // the message texts are printed to tell which box came up.
    EXPECT_TRUE(dialogs->calls().empty()) << dialogs->messages().join(QLatin1Char('|')).toStdString();
    DayWindowFixture::TearDown();
  }

  // Day n's tables in Working\ with the rows.
  void writeDay(int n, const std::vector<Row>& rows) {
    // The tables are written before the window has started, so the folder cannot be left to the
    // start to create.
    app.mkdir(QStringLiteral("Working"));
    const QString name = QStringLiteral("Zelk%1").arg(n);
    // A day is two tables: _M.dat takes one record per dish and _s.dat one per food, joined by the
    // text in 关联.
    ASSERT_TRUE(layouts::createTable(layouts::Layout::DayDish, inApp(QStringLiteral("Working\\")), name + QStringLiteral("_M.dat")));
    ASSERT_TRUE(layouts::createTable(layouts::Layout::DayFood, inApp(QStringLiteral("Working\\")), name + QStringLiteral("_s.dat")));
    // Both tables are locals, so they are destroyed on return, before open() puts the window to
    // work on the same files.
    db::Table dishes;
    dishes.bind(inApp(QStringLiteral("Working\\")), name + QStringLiteral("_M.dat"));
    dishes.open();
    db::Table foods;
    foods.bind(inApp(QStringLiteral("Working\\")), name + QStringLiteral("_s.dat"));
    foods.open();
    QStringList links;
    for (const Row& r : rows) {
      const QString meal = QString::fromUtf8(r.meal);
      // Meal plus dish name, so 早餐 and 米饭 give 早餐米饭. The same dish name at two meals thus stays
      // two dishes.
      const QString link = meal + QString::fromUtf8(r.dish);
      // The dish is written at its first food and later rows with that link add only foods. Dish
      // records therefore stand in order of first appearance, which the tests rely on when they
      // choose a dish by number.
      if (!links.contains(link)) {
        links << link;
        dishes.append();
        dishes.setValue(QStringLiteral("饭菜名称"), QString::fromUtf8(r.dish));
        dishes.setValue(QStringLiteral("餐别"), meal);
        dishes.setValue(QStringLiteral("关联"), link);
        dishes.post();
      }
      foods.append();
      foods.setValue(QStringLiteral("Name"), QString::fromUtf8(r.name));
      foods.setValue(QStringLiteral("餐别"), meal);
      foods.setValue(QStringLiteral("关联"), link);
      foods.setValue(QStringLiteral("类别"), QString::fromUtf8(r.category));
      foods.setValue(QStringLiteral("用量"), r.amount);
      foods.setValue(nutrients::dayField(1), r.energy);
      foods.post();
    }
  }

  void open() {
    // A fatal failure in makeWindow ends open() here, before window is used. The fixed size that
    // follows gives the layout checks the same room in every test.
    ASSERT_NO_FATAL_FAILURE(makeWindow());
    window->resize(1100, 800);
    showWindow();
  }

  QString opt(const QString& section, const QString& key) {
    return ctx.ini.readString(app.file(QStringLiteral("Options.ini")), section, key,
                              QStringLiteral("<none>"));
  }
  void setOpt(const QString& section, const QString& key, const QString& value) {
    ASSERT_TRUE(ctx.ini.writeString(app.file(QStringLiteral("Options.ini")), section, key, value));
  }
  // Day n keeps its switches in Working/Zelk<n>.ini, apart from the program-wide Options.ini that
  // opt() reads. The section name is the same in both, so one JC key can hold different values in
  // the two files.
  QString dayKey(int n, const QString& key) {
    return ctx.ini.readString(app.file(QStringLiteral("Working/Zelk%1.ini").arg(n)), kZElk, key,
                              QStringLiteral("<none>"));
  }

  // Searches the whole window by object name and by type, so panels need child<QWidget>. The check
  // reports a missing widget but does not return, so callers that use the result at once must pass
  // a name that exists.
  template <typename W = QToolButton>
  W* child(const QString& name) {
    W* w = window->findChild<W*>(name);
    EXPECT_NE(w, nullptr) << name.toStdString();
    return w;
  }
  // Qt's click() also works on a hidden button but does nothing on a disabled one; the ingredient
  // list test presses the hidden FlatButton_JC1 this way.
  void click(const char* name) { child(QString::fromLatin1(name))->click(); }
  QAction* action(QMenu* menu, const char* name) { return menu->findChild<QAction*>(QString::fromLatin1(name)); }

  // A field of every row the table's view lets through.
  static QStringList visible(db::Table& t, const QString& field) {
    QStringList out;
    const int c = t.fieldIndex(field);
    // The record count is that of the filtered view: after the lunch button a day of four dishes
    // gives a single name.
    for (int r = 0; r < t.recordCount(); ++r) out << t.valueAt(r, c).toString();
    return out;
  }
  // After a meal button in recipe mode these are the foods of the chosen dish only; in the
  // ingredient list they are the foods of the whole meal.
  QStringList foods() { return visible(dm->day.foods, QStringLiteral("Name")); }
  QStringList dishes() { return visible(dm->day.dishes, QStringLiteral("饭菜名称")); }
  // Binds a second table to day 0's file with no filter set, so rows hidden in the window are
  // listed too, with their category text exactly as stored.
  QStringList categoriesOnFile() {
    db::Table t;
    t.bind(inApp(QStringLiteral("Working\\")), QStringLiteral("Zelk0_s.dat"));
    t.open();
    return visible(t, QStringLiteral("类别"));
  }
  QString viewCaption() { return window->meals()->viewCaption(); }
  // Index 1 matches nutrients::dayField(1), where writeDay puts the energy. The total covers the
  // rows in view, so it can be less than the whole day's.
  double dayEnergy() { return window->results()->model().totals.totals[1]; }
  std::vector<Row> day() { return {std::begin(kDay), std::end(kDay)}; }
};

TEST_F(MealsWindowTest, MealButtonsShowTheMealsFoodsInRecipeMode) {
  writeDay(0, day());
  open();
  ASSERT_TRUE(ctx.recipeMode());
  EXPECT_EQ(viewCaption(), QStringLiteral("早餐"));

  click("FlatButton_LC");
  EXPECT_EQ(viewCaption(), QStringLiteral("午餐"));
  EXPECT_EQ(dishes(), QStringList{QStringLiteral("白菜汤")});
  EXPECT_EQ(foods(), QStringList{QStringLiteral("白菜")});
  QMenu* move = window->moveDishMenu();
  // The entry of the meal in view is disabled. The others checked stay enabled, even JC3, whose
  // extra meal is switched off here. The same menu object is updated in place by each meal button.
  EXPECT_FALSE(action(move, "MenuCb_LC")->isEnabled());
  EXPECT_TRUE(action(move, "MenuCb_BF")->isEnabled());
  EXPECT_TRUE(action(move, "MenuCb_JC3")->isEnabled());

  click("FlatButton_BF");
  EXPECT_EQ(dishes(), (QStringList{QStringLiteral("米饭"), QStringLiteral("炒蛋")}));
  // Breakfast has two dishes, yet only 大米 is listed, because the first dish, 米饭, is the current
  // one after the button.
  EXPECT_EQ(foods(), QStringList{QStringLiteral("大米")});
  EXPECT_FALSE(action(move, "MenuCb_BF")->isEnabled());
  EXPECT_TRUE(action(move, "MenuCb_LC")->isEnabled());
  // The food grid follows the dish chosen in the dish grid.
  dm->day.dishes.setRecNo(2);
  EXPECT_EQ(foods(), QStringList{QStringLiteral("鸡蛋")});

  click("FlatButton_0");
  EXPECT_EQ(viewCaption(), QStringLiteral("全日"));
  EXPECT_TRUE(child(QStringLiteral("FlatButton_0"))->isChecked());
  // All four dishes, 牛奶杯 among them, although the breakfast extra meal is switched off in this
  // test.
  EXPECT_EQ(dishes().size(), 4);
  EXPECT_TRUE(action(move, "MenuCb_BF")->isEnabled());
}

TEST_F(MealsWindowTest, WorkModesSwitchCaptionsHintsGlyphsAndTheStoredMode) {
  writeDay(0, day());
  app.mkdir(QStringLiteral("SdbFile/Image"));
  // A picture is supplied for one mode only, so the test passes through both cases: a glyph loaded
  // from a file and one drawn by the program.
  QImage glyph(16, 16, QImage::Format_RGB32);
  glyph.fill(Qt::red);
  ASSERT_TRUE(glyph.save(app.file(QStringLiteral("SdbFile/Image/Move2.BMP")), "BMP"));
  open();
  click("FlatButton_0");
  QMenu* modes = window->workModeMenu();
  SideButtons* side = window->sideButtons();
  QToolButton* moveButton = side->button(QStringLiteral("SpeedButton_Move"));
  QWidget* dishPanel = child<QWidget>(QStringLiteral("Panel_GL"));
  QAction* excel = child<QAction>(QStringLiteral("Excel2"));
  // No Move1.BMP: the drawn arrow stands in.
  ASSERT_FALSE(moveButton->icon().isNull());
  // Reads the middle of the 32-pixel glyph, where the drawn arrow has its green; the red of
  // Move2.BMP would show up here if the wrong picture were taken.
  EXPECT_EQ(moveButton->icon().pixmap(32).toImage().pixelColor(16, 16), QColor(0x6C, 0xB0, 0x4A));
  EXPECT_FALSE(excel->isEnabled());

  action(modes, "N_Mode2")->trigger();
  EXPECT_EQ(ctx.workMode, zelk::IngredientListMode);
  EXPECT_EQ(window->mealsController().WorkMode(), zelk::IngredientListMode);
  // The mode is held in the context, reported by the controller and stored in Options.ini, where 0
  // is the ingredient list and 1 the recipe mode. All three have to agree after a switch.
  EXPECT_EQ(opt(QStringLiteral("MDbBox"), QStringLiteral("MDBase")), QStringLiteral("0"));
  // isHidden() asks for the widget's own hidden state, whereas isVisible() would also depend on
  // its parents being shown.
  EXPECT_TRUE(dishPanel->isHidden());
  EXPECT_EQ(side->button(QStringLiteral("Btn_LRsw"))->text(), QStringLiteral("录入食物"));
  EXPECT_EQ(side->button(QStringLiteral("Btn_SLsw"))->text(), QStringLiteral("速录食物"));
  // The hint of the mode; the button opens its entry window.
  EXPECT_EQ(side->button(QStringLiteral("Btn_LRsw"))->toolTip().section(QLatin1Char('\n'), 0, 0),
            QStringLiteral("从食物成分库录入食物"));
  EXPECT_TRUE(side->button(QStringLiteral("Btn_LRsw"))->isEnabled());
  EXPECT_EQ(moveButton->toolTip(), QStringLiteral("食材列表模式"));
  EXPECT_FALSE(moveButton->icon().isNull());
  EXPECT_EQ(side->button(QStringLiteral("ToolbarButton_Mode"))->text(), QStringLiteral(">\n>\n>"));
  EXPECT_TRUE(excel->isEnabled());
  EXPECT_EQ(dm->day.foodsModel.headerData(0, Qt::Horizontal).toString(),
            QStringLiteral("食物名称"));
  // The whole day in the ingredient list: every food.
  EXPECT_EQ(foods().size(), 4);

  // The item of the mode in force changes nothing.
  setOpt(QStringLiteral("MDbBox"), QStringLiteral("MDBase"), QStringLiteral("7"));
  action(modes, "N_Mode2")->trigger();
  // Neither mode is stored as 7, so the value survives only if the click wrote nothing.
  EXPECT_EQ(opt(QStringLiteral("MDbBox"), QStringLiteral("MDBase")), QStringLiteral("7"));
  EXPECT_EQ(ctx.workMode, zelk::IngredientListMode);
  EXPECT_TRUE(action(modes, "N_Mode2")->isChecked());
  EXPECT_FALSE(action(modes, "N_Mode1")->isChecked());

  click("FlatButton_LC");
  EXPECT_EQ(foods(), QStringList{QStringLiteral("白菜")});
  click("FlatButton_JC1");  // hidden, but the meal's view still filters
  EXPECT_EQ(foods(), QStringList{QStringLiteral("牛奶")});
  click("FlatButton_BF");
  // Both breakfast dishes contribute their foods here, where recipe mode would show those of one
  // dish.
  EXPECT_EQ(foods(), (QStringList{QStringLiteral("大米"), QStringLiteral("鸡蛋")}));

  // The mode button back into recipe mode; the breakfast view stays.
  moveButton->click();
  EXPECT_EQ(ctx.workMode, zelk::RecipeMode);
  EXPECT_EQ(opt(QStringLiteral("MDbBox"), QStringLiteral("MDBase")), QStringLiteral("1"));
  EXPECT_FALSE(dishPanel->isHidden());
  EXPECT_EQ(side->button(QStringLiteral("Btn_LRsw"))->text(), QStringLiteral("录入配料"));
  // The hint of the mode; the button opens its entry window.
  EXPECT_EQ(side->button(QStringLiteral("Btn_LRsw"))->toolTip().section(QLatin1Char('\n'), 0, 0),
            QStringLiteral("从食物成分库录入菜肴配料"));
  EXPECT_TRUE(side->button(QStringLiteral("Btn_LRsw"))->isEnabled());
  EXPECT_EQ(moveButton->toolTip(), QStringLiteral("带量食谱模式"));
  EXPECT_EQ(side->button(QStringLiteral("ToolbarButton_Mode"))->text(), QStringLiteral("<\n<\n<"));
  // The side bar says what a click does and lights up under the mouse.
  QToolButton* bar = side->button(QStringLiteral("ToolbarButton_Mode"));
  EXPECT_EQ(bar->toolTip(), QStringLiteral("关闭菜肴名称窗口，切换到 [食材列表] 模式"));
  EXPECT_EQ(bar->palette().color(QPalette::ButtonText), QColor(0xD1, 0xFA, 0x74));
  QEvent enter(QEvent::Enter);
  // sendEvent() delivers the event before it returns, so the colour can be checked on the next
  // line without moving a real pointer.
  QCoreApplication::sendEvent(bar, &enter);
  EXPECT_EQ(bar->palette().color(QPalette::ButtonText), QColor(Qt::yellow));
  QEvent leave(QEvent::Leave);
  QCoreApplication::sendEvent(bar, &leave);
  EXPECT_EQ(bar->palette().color(QPalette::ButtonText), QColor(0xD1, 0xFA, 0x74));
  EXPECT_FALSE(excel->isEnabled());
  EXPECT_EQ(dm->day.foodsModel.headerData(0, Qt::Horizontal).toString(),
            QStringLiteral("菜肴配料"));
  EXPECT_EQ(dishes(), (QStringList{QStringLiteral("米饭"), QStringLiteral("炒蛋")}));
  EXPECT_EQ(foods().size(), 1);
  // Right after the switch another dish shows its ingredients at once.
  QTableView* dishGrid = window->grids()->dishGrid();
  // The switch leaves the dish name editing; the user leaves it with Esc.
  if (auto* editor = dishGrid->viewport()->findChild<QLineEdit*>()) QTest::keyClick(editor, Qt::Key_Escape);
  // Model rows count from 0, so row 1 is the second dish, 炒蛋. Choosing it in the grid has to move
  // the dish table, and the food view follows from that.
  dishGrid->setCurrentIndex(dishGrid->model()->index(1, 0));
  EXPECT_EQ(foods(), QStringList{QStringLiteral("鸡蛋")});

  // The side bar switches as well.
  side->button(QStringLiteral("ToolbarButton_Mode"))->click();
  EXPECT_EQ(ctx.workMode, zelk::IngredientListMode);
  EXPECT_EQ(bar->toolTip(), QStringLiteral("打开菜肴名称窗口，切换到 [带量食谱] 模式"));
  action(modes, "N_Mode1")->trigger();
  EXPECT_EQ(ctx.workMode, zelk::RecipeMode);
}

TEST_F(MealsWindowTest, ExtraMealSwitchesMarkTheRowsAndKeepTheKeys) {
  setOpt(kZElk, QStringLiteral("JC1"), QStringLiteral("1"));
  writeDay(0, day());
  open();
  MealArea* meals = window->meals();
  QToolButton* jc1 = child(QStringLiteral("FlatButton_JC1"));
  QToolButton* switch1 = child(QStringLiteral("JcButton1"));
  QWidget* column = child<QWidget>(QStringLiteral("CirclePanel1"));
  EXPECT_FALSE(jc1->isHidden());
  EXPECT_EQ(switch1->text(), QStringLiteral("－"));
  // Each extra meal shown adds 30 to the column: 200 with one, 170 with none and 260 with all
  // three. The whole-day button below moves by the same step, from 162 to 132 when the only extra
  // meal goes.
  EXPECT_EQ(column->height(), 8 + 30 + 162);
  EXPECT_EQ(child(QStringLiteral("FlatButton_0"))->y(), 124 + 30 + 8);
  click("FlatButton_0");
  const double withExtra = dayEnergy();
  EXPECT_NEAR(withExtra, 100 + 70 + 36 + 135, 0.01);

  click("JcButton1");
  EXPECT_TRUE(jc1->isHidden());
  EXPECT_EQ(switch1->text(), QStringLiteral("＋"));
  EXPECT_EQ(switch1->toolTip(), QStringLiteral("点击增添早加餐按钮"));
  // Switching an extra meal off deletes nothing. Its row stays on file with an underscore before
  // the category and drops out of the total, 341 - 135 = 206; switching it on again removes the
  // mark and restores 341.
  EXPECT_EQ(categoriesOnFile(),
            (QStringList{QStringLiteral("谷类"), QStringLiteral("蛋类"), QStringLiteral("蔬菜"), QStringLiteral("_乳类")}));
  EXPECT_NEAR(dayEnergy(), withExtra - 135, 0.01);
  EXPECT_EQ(child<QWidget>(QStringLiteral("Panel_ShowBF"))->width(), 260);
  // No extra meal is left, so the box is hidden; it is back below once two are switched on.
  EXPECT_TRUE(child<QWidget>(QStringLiteral("RectShape_JCBox"))->isHidden());
  EXPECT_EQ(column->height(), 8 + 162);
  EXPECT_EQ(child(QStringLiteral("FlatButton_0"))->y(), 124 + 8);
  EXPECT_EQ(dayKey(0, QStringLiteral("JC1")), QStringLiteral("0"));
  // The switch of JC2 was not touched, yet its state is in the day's file as well.
  EXPECT_EQ(dayKey(0, QStringLiteral("JC2")), QStringLiteral("0"));
  // The day has entries: the program-wide default stays.
  EXPECT_EQ(opt(kZElk, QStringLiteral("JC1")), QStringLiteral("1"));

  // Lunch's extra meal takes the frame's first place; supper's follows.
  click("JcButton2");
  click("JcButton3");
  // Places are 30 apart and go only to the extra meals shown, so JC2 stands at 124 just because
  // JC1 is off.
  EXPECT_EQ(child(QStringLiteral("FlatButton_JC2"))->y(), 124);
  EXPECT_EQ(child(QStringLiteral("FlatButton_JC3"))->y(), 154);
  EXPECT_EQ(child(QStringLiteral("JcButton3"))->toolTip(), QStringLiteral("点击取消晚加餐按钮"));
  EXPECT_EQ(child<QWidget>(QStringLiteral("Panel_ShowLC"))->width(), 470);
  EXPECT_FALSE(child<QWidget>(QStringLiteral("RectShape_JCBox"))->isHidden());
  EXPECT_EQ(dayKey(0, QStringLiteral("JC3")), QStringLiteral("1"));

  click("JcButton1");
  EXPECT_FALSE(jc1->isHidden());
  EXPECT_EQ(categoriesOnFile().last(), QStringLiteral("乳类"));
  EXPECT_NEAR(dayEnergy(), withExtra, 0.01);
  EXPECT_EQ(column->height(), 8 + 90 + 162);
  EXPECT_TRUE(meals->extraMealShown(1));

  // Each day shows the switches of its own settings file; a day without
  // entries writes the program-wide default as well.
  ASSERT_TRUE(ctx.ini.writeString(app.file(QStringLiteral("Working/Zelk3.ini")), kZElk,
                                  QStringLiteral("JC1"), QStringLiteral("0")));
  window->grids()->tabs()->setCurrentIndex(3);
  EXPECT_TRUE(jc1->isHidden());
  // Day 0 has this extra meal on, but that does not carry over: Zelk3.ini has no JC2 and
  // Options.ini still holds 0.
  EXPECT_TRUE(child(QStringLiteral("FlatButton_JC2"))->isHidden());
  click("JcButton2");
  EXPECT_EQ(dayKey(3, QStringLiteral("JC2")), QStringLiteral("1"));
  EXPECT_EQ(opt(kZElk, QStringLiteral("JC2")), QStringLiteral("1"));
  // The 1 written at the start of the test has given way to this day's 0, although JcButton2 was
  // the one clicked: JC1 goes into the defaults along with JC2.
  EXPECT_EQ(opt(kZElk, QStringLiteral("JC1")), QStringLiteral("0"));
  window->grids()->tabs()->setCurrentIndex(0);
  // Day 0 comes back with its own switches, unaffected by the program-wide 0 that day 3 has just
  // left for JC1.
  EXPECT_FALSE(jc1->isHidden());
  EXPECT_FALSE(child(QStringLiteral("FlatButton_JC3"))->isHidden());
}

TEST_F(MealsWindowTest, CategoryButtonsFilterTheWholeDay) {
  std::vector<Row> rows = day();
  // A fifth food carrying the mark of a switched-off extra meal. Its category must not get a
  // button, which is why FlatButton5 is expected to be hidden.
  rows.push_back({"饼干", "晚加餐", "点心", "_糕点", 30, 120});
  writeDay(0, rows);
  open();
  MealArea* meals = window->meals();
  meals->setCurrentIndex(1);
  EXPECT_EQ(viewCaption(), QStringLiteral("全日"));
  // FlatButton0 belongs to the category page and FlatButton_0, with the underscore, to the meal
  // page. Both have to show the whole-day view as chosen.
  EXPECT_TRUE(child(QStringLiteral("FlatButton0"))->isChecked());
  const char* expected[] = {"谷类", "蛋类", "蔬菜", "乳类"};
  for (int i = 0; i < 4; ++i) {
    // Buttons count from 1 and the category list from 0, so FlatButton1 shows dayCategories()[0].
    QToolButton* b = child(QStringLiteral("FlatButton%1").arg(i + 1));
    EXPECT_FALSE(b->isHidden());
    EXPECT_EQ(b->text(), QString::fromUtf8(expected[i]));
    EXPECT_EQ(window->mealsController().dayCategories()[size_t(i)], QString::fromUtf8(expected[i]));
  }
  EXPECT_TRUE(child(QStringLiteral("FlatButton5"))->isHidden());
  // The marked row is among the five: it lacks a button but is not filtered out of the list.
  EXPECT_EQ(foods().size(), 5);
  EXPECT_FALSE(child<QLabel>(QStringLiteral("Label_SWZL"))->text().isEmpty());

  click("FlatButton3");
  EXPECT_EQ(foods(), QStringList{QStringLiteral("白菜")});
  EXPECT_EQ(child<QLabel>(QStringLiteral("Label_FZL"))->text(), QStringLiteral("蔬菜"));
  EXPECT_EQ(viewCaption(), QStringLiteral("全日"));
  EXPECT_TRUE(child(QStringLiteral("FlatButton_0"))->isChecked());
  EXPECT_EQ(window->results()->notebook()->currentIndex(), 0);
  EXPECT_EQ(meals->currentIndex(), 1);
  // The caption still says 全日, but the total covers only the filtered rows, here the 36 of 白菜.
  EXPECT_NEAR(dayEnergy(), 36, 0.01);

  click("FlatButton0");
  EXPECT_EQ(foods().size(), 5);
  EXPECT_EQ(meals->currentIndex(), 1);

  // Back on the meal page: breakfast.
  meals->setCurrentIndex(0);
  EXPECT_EQ(viewCaption(), QStringLiteral("早餐"));
  EXPECT_TRUE(child(QStringLiteral("FlatButton_BF"))->isChecked());
}

TEST_F(MealsWindowTest, ADayWithManyCategoriesShowsSixteenButtons) {
  std::vector<Row> rows;
  static const char* const names[18] = {"类甲", "类乙", "类丙", "类丁", "类戊", "类己", "类庚", "类辛", "类壬",
                                        "类癸", "类子", "类丑", "类寅", "类卯", "类辰", "类巳", "类午", "类未"};
  // Eighteen foods of one dish that differ only in category, two more than there are buttons.
  for (const char* n : names) rows.push_back({"大米", "早餐", "米饭", n, 10, 10});
  writeDay(0, rows);
  open();
  window->meals()->setCurrentIndex(1);
  EXPECT_FALSE(child(QStringLiteral("FlatButton16"))->isHidden());
  EXPECT_EQ(child(QStringLiteral("FlatButton16"))->text(), QStringLiteral("类巳"));
  // The seventeenth is kept in the list without a button; the rest are not.
  EXPECT_EQ(window->mealsController().dayCategories()[16], QStringLiteral("类午"));
  EXPECT_EQ(window->meals()->categoryScrollRange(), 198 + 10 * 28);
}

}  // namespace

namespace {

TEST_F(MealsWindowTest, StoredIngredientListModeAndTheModeATabChangeBringsBack) {
  // Read when the window is made, so the stored mode has to be in place before open().
  setOpt(QStringLiteral("MDbBox"), QStringLiteral("MDBase"), QStringLiteral("0"));
  writeDay(0, day());
  open();
  EXPECT_EQ(ctx.workMode, zelk::IngredientListMode);
  EXPECT_EQ(window->mealsController().WorkMode(), zelk::IngredientListMode);
  EXPECT_TRUE(child<QWidget>(QStringLiteral("Panel_GL"))->isHidden());
  EXPECT_TRUE(child<QAction>(QStringLiteral("Excel2"))->isEnabled());
  EXPECT_EQ(viewCaption(), QStringLiteral("早餐"));
  EXPECT_EQ(foods(), (QStringList{QStringLiteral("大米"), QStringLiteral("鸡蛋")}));

  // The summary leaves its own mode behind; a day tab shows the remembered one.
  ctx.workMode = zelk::RecipeMode;
  window->grids()->tabs()->setCurrentIndex(2);
  // Only ctx.workMode was overwritten, without the controller and with MDBase still 0, so the tab
  // change has to bring the context back in line.
  EXPECT_EQ(ctx.workMode, zelk::IngredientListMode);
  EXPECT_TRUE(child<QWidget>(QStringLiteral("Panel_GL"))->isHidden());
}

TEST_F(MealsWindowTest, PositionsComeBackDishFirstAndValuesAreZeroed) {
  writeDay(0, day());
  open();
  // In the ingredient list the dish rows leave the food view alone.
  window->mealsController().SwitchWorkMode();
  click("FlatButton_0");
  // With the filters off, record numbers count all four rows of each table, so food 4 can be
  // reached whatever dish is current.
  dm->day.dishes.setFiltered(false);
  dm->day.foods.setFiltered(false);
  dm->day.dishes.setRecNo(3);
  dm->day.foods.setRecNo(4);
  // The pair is dish first, then food, the order RestoreDayPositions takes. The numbers differ, so
  // a swapped pair would be noticed.
  const auto [dish, food] = window->mealsController().SaveDayPositions();
  EXPECT_EQ(dish, 3);
  EXPECT_EQ(food, 4);
  // Both tables are moved away first, so that 3 and 4 afterwards can only come from the restore.
  dm->day.dishes.setRecNo(1);
  dm->day.foods.setRecNo(1);
  window->mealsController().RestoreDayPositions(dish, food);
  EXPECT_EQ(dm->day.dishes.recNo(), 3);
  EXPECT_EQ(dm->day.foods.recNo(), 4);

  // Disables the controls of both day tables until ThawDayGrids is called, so the two calls belong
  // in pairs.
  window->mealsController().FreezeDayGrids();
  EXPECT_TRUE(dm->day.foods.controlsDisabled());
  EXPECT_TRUE(dm->day.dishes.controlsDisabled());
  window->mealsController().ThawDayGrids();
  EXPECT_FALSE(dm->day.foods.controlsDisabled());

  std::array<double, 40> totals;
  totals.fill(5);
  // The second argument is a count, not a last index: 38 clears entries 0 to 37 and leaves entry
  // 38 at its 5.
  zelk::meals::ZeroValues(totals.data(), 38);
  EXPECT_EQ(totals[37], 0.0);
  EXPECT_EQ(totals[38], 5.0);
}

}  // namespace

// With ZELK_SCREENSHOT_DIR set: the day window with every extra meal shown,
// with none, and on the meal-energy page with two of them.
TEST_F(MealsWindowTest, ExtraMealScreenshots) {
  // Without the variable the test is skipped and writes no pictures. The folder has to exist
  // already, as saving an image does not create it.
  const QString dir = qEnvironmentVariable("ZELK_SCREENSHOT_DIR");
  if (dir.isEmpty()) GTEST_SKIP() << "ZELK_SCREENSHOT_DIR not set";
  for (const char* key : {"JC1", "JC2", "JC3"})
    setOpt(kZElk, QString::fromLatin1(key), QStringLiteral("1"));
  writeDay(0, day());
  open();
  click("FlatButton_0");
  auto shoot = [&](const char* name) {
    // Lets pending layout and paint events run, so the picture shows the state after the last
    // click.
    QApplication::processEvents();
    EXPECT_TRUE(window->grab().save(QDir(dir).filePath(QString::fromLatin1(name))));
  };
  shoot("day-extra-meals-on.png");
  // Each click toggles, so this switches all three off only because all three were on at the
  // start.
  for (const char* sw : {"JcButton1", "JcButton2", "JcButton3"}) click(sw);
  shoot("day-extra-meals-off.png");
  click("JcButton2");
  click("JcButton3");
  window->results()->tabSet()->setCurrentIndex(evaluation::MealEnergyPageIndex);
  shoot("day-extra-meals-energy.png");
}
