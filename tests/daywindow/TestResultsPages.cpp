// The results pages on a known day: the figures and texts of every page
// (intake with reference and upper levels, percent with marks, meal and
// macronutrient energy, food sources, pagoda) against hand-computed values,
// the summary and label-mode forms, the refusals, the filters and busy flag
// after a refresh, the notes, and the chart picture. The day's tables are
// built in a temporary application folder.
#include "core/appfolder/AppFolder.h"
#include "core/builtin/BuiltInData.h"
#include "core/datamodule/DataModule.h"
#include "core/datamodule/DayGridView.h"
#include "core/datamodule/DayTableOps.h"
#include "core/evaluation/ResultsFill.h"
#include "core/settings/Settings.h"
#include "core/tables/Nutrients.h"
#include "core/tables/TableLayouts.h"
#include "core/workspace/Workspace.h"
#include "daywindow/DayCaptions.h"
#include "daywindow/DayWindow.h"
#include "core/evaluation/ShownTexts.h"
#include "daywindow/results/BarChart.h"
#include "daywindow/results/IntakeTable.h"
#include "daywindow/results/ResultsArea.h"
#include "daywindow/results/ResultsCaptions.h"
#include "daywindow/results/ResultsNotes.h"
#include "platform/dialogs/ScriptedDialogs.h"
#include "platform/ini/IniFile.h"
#include "platform/os/WinPath.h"
#include "platform/table/Table.h"
#include "prompting/DialogPrompter.h"
#include "tests/support/BuiltInAppFolder.h"
#include "tests/support/TempAppDir.h"
#include "tests/support/TestContext.h"

#include <QApplication>
#include <QDir>
#include <QImage>
#include <QLabel>
#include <QMouseEvent>
#include <QScreen>
#include <QSet>
#include <QStackedWidget>
#include <QTabBar>
#include <QScrollArea>
#include <QTest>
#include <QToolButton>
#include <QToolTip>
#include <gtest/gtest.h>

#include <cmath>
#include <map>
#include <set>
#include <memory>
#include <optional>

using namespace evaluation;
using evaluation::panelText;
using namespace nutrients;

namespace {

// The intake page paints its table; its cells keep the names of the panels
// they stand for.
results::IntakeTable* intakeTable(const QWidget* root) { return root->findChild<results::IntakeTable*>(); }

// The text a panel shows: a label's, or a cell's of the intake table.
std::optional<QString> shownText(const QWidget* root, const QString& name) {
  if (auto* l = root->findChild<QLabel*>(name)) return l->text();
  if (auto* t = intakeTable(root); t && t->hasCell(name)) return t->text(name);
  return std::nullopt;
}

// A cell of the intake table: its text, its tooltip, where it is drawn.
QString cellText(const QWidget* root, const QString& name) {
  auto* t = intakeTable(root);
  EXPECT_TRUE(t && t->hasCell(name)) << "no cell " << name.toStdString();
  return t ? t->text(name) : QString();
}
QString cellTip(const QWidget* root, const QString& name) {
  auto* t = intakeTable(root);
  EXPECT_TRUE(t && t->hasCell(name)) << "no cell " << name.toStdString();
  return t ? t->toolTipOf(name) : QString();
}
QRect cellRect(const QWidget* root, const QString& name) {
  auto* t = intakeTable(root);
  EXPECT_TRUE(t && t->hasCell(name)) << "no cell " << name.toStdString();
  return t ? t->cellRect(name) : QRect();
}
// Clicks a cell of the intake table as a person would.
void clickCell(const QWidget* root, const QString& name) {
  auto* t = intakeTable(root);
  ASSERT_TRUE(t && t->hasCell(name)) << "no cell " << name.toStdString();
  QTest::mouseClick(t, Qt::LeftButton, {}, t->cellRect(name).center());
}

const QString kBreakfast = QStringLiteral("早餐");
const QString kLunch = QStringLiteral("午餐");
const QString kSupper = QStringLiteral("晚餐");
const QString kLunchExtra = QStringLiteral("午加餐");

using Row = std::map<QString, QVariant>;

void createWith(layouts::Layout layout, const QString& folder, const QString& file, const std::vector<Row>& rows) {
  QString error;
  const QString at = inApp(folder);
  ASSERT_TRUE(layouts::createTable(layout, at, file, &error)) << error.toStdString();
  db::Table t;
  t.bind(at, file);
  t.open();
  for (const Row& r : rows) {
    t.append();
    for (const auto& [field, value] : r) t.setValue(field, value);
    t.post();
  }
  t.close();
}

Row dish(const QString& name, const QString& meal) {
  return {{QStringLiteral("饭菜名称"), name}, {QStringLiteral("餐别"), meal}, {QStringLiteral("关联"), meal + name}};
}

Row food(const QString& name, double amount, const QString& category, const QString& meal, const QString& dishName,
         std::map<int, double> values) {
  Row r{{QStringLiteral("BH"), QStringLiteral("0")}, {QStringLiteral("Name"), name},
        {QStringLiteral("用量"), amount},            {QStringLiteral("类别"), category},
        {QStringLiteral("餐别"), meal},              {QStringLiteral("关联"), meal + dishName}};
  for (const auto& [k, v] : values) r[dayField(k)] = v;
  return r;
}

// The known day (values per diner, one diner):
//   breakfast  大米 200 g  谷类      energy 600, protein 15, fat 2,  carb 120, water 25, B1 0.3, Ca 20, Fe 2, Zn 3.333
//              鸡蛋 100 g  蛋类      energy 150, protein 13, fat 10, carb 2, cholesterol 585, A 200, Ca 50, Fe 2, Zn 1
//   lunch      猪肉 100 g  畜禽肉类  energy 400, protein 20, fat 35, Fe 3, Zn 2
//              白菜 300 g  蔬菜类    energy 50,  protein 4,  fat 1,  carb 9, C 90, Ca 150
//   lunch extra 牛奶 250 g 奶类      energy 135, protein 7.5, fat 8, Ca 260
//   supper     馒头 150 g  谷类      energy 400, protein 12, fat 2,  carb 80
//              花生油 20 g 油脂类    energy 180, fat 20
//              苹果 200 g  水果类    energy 100, carb 25, C 8
// Totals: energy 2015, protein 71.5, fat 78, carb 236, cholesterol 585,
// A 200, C 98, Ca 480, Fe 7, Zn 6.333, B1 0.3, water 25.
std::vector<Row> dayFoods() {
  return {
      food(QStringLiteral("大米"), 200, QStringLiteral("谷类"), kBreakfast, QStringLiteral("米饭"),
           {{Water, 25}, {Energy, 600}, {Protein, 15}, {Fat, 2}, {Carbohydrate, 120}, {VitaminB1, 0.3},
            {Calcium, 20}, {Iron, 2}, {Zinc, 3.333}}),
      food(QStringLiteral("鸡蛋"), 100, QStringLiteral("蛋类"), kBreakfast, QStringLiteral("炒蛋"),
           {{Energy, 150}, {Protein, 13}, {Fat, 10}, {Carbohydrate, 2}, {Cholesterol, 585}, {VitaminA, 200},
            {Calcium, 50}, {Iron, 2}, {Zinc, 1}}),
      food(QStringLiteral("猪肉"), 100, QStringLiteral("畜禽肉类"), kLunch, QStringLiteral("炒肉"),
           {{Energy, 400}, {Protein, 20}, {Fat, 35}, {Iron, 3}, {Zinc, 2}}),
      food(QStringLiteral("白菜"), 300, QStringLiteral("蔬菜类"), kLunch, QStringLiteral("白菜汤"),
           {{Energy, 50}, {Protein, 4}, {Fat, 1}, {Carbohydrate, 9}, {VitaminC, 90}, {Calcium, 150}}),
      food(QStringLiteral("牛奶"), 250, QStringLiteral("奶类"), kLunchExtra, QStringLiteral("牛奶"),
           {{Energy, 135}, {Protein, 7.5}, {Fat, 8}, {Calcium, 260}}),
      food(QStringLiteral("馒头"), 150, QStringLiteral("谷类"), kSupper, QStringLiteral("馒头"),
           {{Energy, 400}, {Protein, 12}, {Fat, 2}, {Carbohydrate, 80}}),
      food(QStringLiteral("花生油"), 20, QStringLiteral("油脂类"), kSupper, QStringLiteral("馒头"),
           {{Energy, 180}, {Fat, 20}}),
      food(QStringLiteral("苹果"), 200, QStringLiteral("水果类"), kSupper, QStringLiteral("苹果"),
           {{Energy, 100}, {Carbohydrate, 25}, {VitaminC, 8}}),
  };
}

std::vector<Row> dayDishes() {
  return {dish(QStringLiteral("米饭"), kBreakfast), dish(QStringLiteral("炒蛋"), kBreakfast),
          dish(QStringLiteral("炒肉"), kLunch),     dish(QStringLiteral("白菜汤"), kLunch),
          dish(QStringLiteral("牛奶"), kLunchExtra), dish(QStringLiteral("馒头"), kSupper),
          dish(QStringLiteral("苹果"), kSupper)};
}

struct View : zelk::DayGridView {
  bool optionsPage = true;
  QStringList calls;
  bool optionsPageShown() const override { return optionsPage; }
  void showOptionsPage() override { calls << QStringLiteral("optionsPage"); }
  void pressMealButton(const QString& meal) override { calls << QStringLiteral("meal:") + meal; }
};

struct Host : results::ResultsHost {
  std::array<bool, 3> extras{false, true, false};
  int focused = 0;
  int categories = 0;
  CategoryWeights weights;
  bool allFoods = true;
  std::array<bool, 3> extraMealsShown() const override { return extras; }
  bool allFoodsPressed() const override { return allFoods; }
  void focusEntryGrid() override { ++focused; }
  void collectDayCategories() override { ++categories; }
  void showCategoryWeights(const CategoryWeights& w) override { weights = w; }
};

class ResultsPagesTest : public ::testing::Test {
 protected:
  TempAppDir app;
  zelk::AppContext ctx{app.path()};
  ui::ScriptedDialogsScope dialogs;
  zelk::DialogPrompter prompter{*dialogs};
  std::unique_ptr<DataModule> dm;
  View view;
  Host host;
  std::unique_ptr<results::ResultsArea> area;

  // The figures the area shows, and one of their texts.
  ResultsModel& model() const { return area->model(); }
  QString panelText(const QString& component) const {
    return evaluation::panelText(model(), component);
  }

  void SetUp() override {
    zelk::AppContext& st = ctx;
    st.appDir = app.path();
    st.workMode = zelk::IngredientListMode;
    st.meal = QStringLiteral("全日");
    st.shown.energyUnit = QStringLiteral("Kcal");
    st.recommendedShares = {QStringLiteral("25～30 ％"), QStringLiteral("40 ％"),
                            QStringLiteral("30～35 ％")};
    for (const char* d : {"Working", "Temp_", "SdbFile"}) app.mkdir(QString::fromUtf8(d));
    writeSettings(QStringLiteral("Working\\Zelk0.ini"), QStringLiteral("Kcal"), 30);
    createWith(layouts::Layout::DayDish, QStringLiteral("Working"), QStringLiteral("Zelk0_M.dat"), dayDishes());
    createWith(layouts::Layout::DayFood, QStringLiteral("Working"), QStringLiteral("Zelk0_s.dat"), dayFoods());
    createPerson();
    createDri();

    dm = std::make_unique<DataModule>(ctx, prompter);
    dm->setView(&view);
    ASSERT_TRUE(zelk::OpenTableFile(dm->day.dishes, QStringLiteral("Working\\"),
                                    QStringLiteral("Zelk0_M.dat"), false));
    ASSERT_TRUE(zelk::OpenTableFile(dm->day.foods, QStringLiteral("Working\\"),
                                    QStringLiteral("Zelk0_s.dat"), false));
    ASSERT_TRUE(zelk::OpenTableFile(dm->personTables.persons, QStringLiteral("SdbFile\\"),
                                    QStringLiteral("RyRNI.dat"), false));
    ASSERT_TRUE(zelk::OpenTableFile(dm->personTables.referenceIntakes, QStringLiteral("Temp_\\"),
                                    QStringLiteral("Dri.dat"), false));
    dm->personTables.persons.first();
    dm->personTables.referenceIntakes.first();
    area = std::make_unique<results::ResultsArea>(dm->prompter(), dm.get(), &host);
    area->resize(1900, results::ResultsArea::kReducedHeight);
  }

  void TearDown() override {
    EXPECT_EQ(dm->flags.refresh, 0);
    area.reset();
    dm.reset();
  }

  void writeSettings(const QString& relative, const QString& energyUnit, int ageBand) {
    const QString path = app.file(relative);
    ctx.ini.writeString(path, QStringLiteral("重量单位"), QStringLiteral("Name"),
                        QStringLiteral("g"));
    ctx.ini.writeString(path, QStringLiteral("能量单位"), QStringLiteral("Name"), energyUnit);
    ctx.ini.writeString(path, QStringLiteral("就餐人数"), QStringLiteral("Int"),
                        QStringLiteral("1"));
    ctx.ini.writeString(path, QStringLiteral("年龄段"), QStringLiteral("Int"),
                        QString::number(ageBand));
  }

  // The person's targets: energy 2200, protein 65, fat 60, carbohydrate 0,
  // cholesterol 0, A 800, B1 1.4, C 100, folate 0, Ca 800, Fe 15, Zn 12.5.
  void createPerson() {
    Row r{{QStringLiteral("Name"), QStringLiteral("Names")}};
    for (const auto& [k, v] : std::map<int, double>{{Energy, 2200}, {Protein, 65}, {Fat, 60}, {Carbohydrate, 0},
                                                    {Cholesterol, 0}, {VitaminA, 800}, {VitaminB1, 1.4},
                                                    {VitaminC, 100}, {Folate, 0}, {Calcium, 800}, {Iron, 15},
                                                    {Zinc, 12.5}})
      r[personField(k)] = v;
    createWith(layouts::Layout::Person, QStringLiteral("SdbFile"), QStringLiteral("RyRNI.dat"), {r});
  }

  // Upper levels: A 3000, Ca 2000, Fe 42, fluorine 3.5.
  void createDri() {
    createWith(layouts::Layout::Dri, QStringLiteral("Temp_"), QStringLiteral("Dri.dat"),
               {{{QStringLiteral("Age"), QStringLiteral("18～")},
                 {QStringLiteral("维生素A(UL)"), 3000},
                 {QStringLiteral("钙(UL)"), 2000},
                 {QStringLiteral("铁(UL)"), 42},
                 {QStringLiteral("氟(UL)"), 3.5}}});
  }

  QString text(const QString& name) const {
    const std::optional<QString> shown = shownText(area.get(), name);
    if (!shown) {
      ADD_FAILURE() << "no panel " << name.toStdString();
      return QStringLiteral("<none>");
    }
    // The readers of the panels read the model: both say the same.
    EXPECT_EQ(*shown, panelText(name)) << name.toStdString();
    return *shown;
  }

  void showPage(int page) {
    area->ShowResultsTab(page);
    QCoreApplication::processEvents();
  }
};

// ---- intake page ---------------------------------------------------------------

TEST_F(ResultsPagesTest, IntakePageShowsTotalsReferencesAndUpperLevels) {
  showPage(IntakePageIndex);
  EXPECT_EQ(text(QStringLiteral("Panel_T0")), QStringLiteral("周日每人每日营养素摄入量"));
  struct Case { int k; const char* intake; const char* reference; const char* upper; };
  const Case cases[] = {
      {Water, "25", "－", "－"},
      {Energy, "2015", "2200", "－"},
      {Protein, "71.5", "65", "－"},
      {Fat, "78", "60", "－"},
      {Carbohydrate, "236", "－", "－"},   // reference 0 shows "－" for carbohydrate
      {Cholesterol, "585", "－", "－"},
      {VitaminA, "200", "800", "3000"},
      {VitaminB1, "0.3", "1.4", "－"},
      {VitaminC, "98", "100", "－"},
      {Folate, "－", "－", "－"},          // no food has a folate value: unknown, not 0
      {Calcium, "480", "800", "2000"},
      {Chlorine, "－", "－", "－"},        // chlorine keeps "－" beside fluorine's level
      {Iron, "7", "15", "42"},
      {Zinc, "6.33", "12.5", "－"},
      {Fluorine, "－", "－", "3.5"},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(name(c.k).toStdString());
    const QString n = QString::number(c.k + 1);
    EXPECT_EQ(text(QStringLiteral("FPanel_Y") + n), QString::fromUtf8(c.intake));
    EXPECT_EQ(text(QStringLiteral("FPanel_YC") + n), QString::fromUtf8(c.reference));
    EXPECT_EQ(text(QStringLiteral("FPanel_YU") + n), QString::fromUtf8(c.upper));
  }
  EXPECT_EQ(cellText(area.get(), QStringLiteral("Label_Y2")), QStringLiteral("能 量 (Kcal)"));
  EXPECT_EQ(cellText(area.get(), QStringLiteral("Label_Y7")), QStringLiteral("胆固醇 (mg)"));
  EXPECT_EQ(cellText(area.get(), QStringLiteral("FPanel_T0P4")), QStringLiteral("最高耐受量(UL)"));
  // Water comes from the rice alone: its sum says that seven foods lack a value.
  EXPECT_EQ(cellTip(area.get(), QStringLiteral("FPanel_Y1")),
            results::LackingDataHint(7));
  EXPECT_EQ(results::LackingDataHint(model().intakeLacking[Water]), results::LackingDataHint(7));
  EXPECT_EQ(cellTip(area.get(), QStringLiteral("FPanel_Y2")), QString());
  EXPECT_EQ(model().totals.coverage(Folate), calc::Coverage::Unknown);
  // The results model holds the same figures.
  EXPECT_DOUBLE_EQ(model().totals.totals[Energy], 2015);
  EXPECT_TRUE(dialogs->calls().empty());
  // The whole day is shown: the whole-day button was pressed.
  EXPECT_TRUE(view.calls.contains(QStringLiteral("meal:全日")));
}

// A school lunch is one meal: the upper levels beside it are the lunch's
// share (700 of the row's 1500 kcal) of the day's.
TEST_F(ResultsPagesTest, SchoolLunchUpperLevelsAreTheLunchsShare) {
  db::Table& persons = dm->personTables.persons;
  persons.edit();
  persons.setValue(QStringLiteral("Name"), QStringLiteral("XSYY"));
  persons.setValue(QStringLiteral("年龄"), QStringLiteral("7"));
  persons.post();
  db::Table& dri = dm->personTables.referenceIntakes;
  dri.edit();
  dri.setValue(QStringLiteral("能量(男轻)"), 1500.0);
  dri.post();
  showPage(IntakePageIndex);
  // Each with the decimals of its row: calcium and vitamin A none, fluorine one.
  EXPECT_EQ(text(QStringLiteral("FPanel_YU20")), QStringLiteral("933"));   // calcium 2000 × 700 / 1500
  EXPECT_EQ(text(QStringLiteral("FPanel_YU8")), QStringLiteral("1400"));   // vitamin A 3000
  EXPECT_EQ(text(QStringLiteral("FPanel_YU31")), QStringLiteral("1.6"));   // fluorine 3.5
  EXPECT_EQ(text(QStringLiteral("FPanel_YC2")), QStringLiteral("2200"));     // the record's own targets
}

TEST_F(ResultsPagesTest, MissingPersonTableLeavesEveryReferenceDashed) {
  dm->personTables.persons.close();
  QFile::remove(app.file(QStringLiteral("SdbFile/RyRNI.dat")));
  showPage(IntakePageIndex);
  for (int k = 0; k < kCount; ++k) {
    EXPECT_EQ(text(QStringLiteral("FPanel_YC") + QString::number(k + 1)), QStringLiteral("－"));
    EXPECT_EQ(text(QStringLiteral("FPanel_YU") + QString::number(k + 1)), QStringLiteral("－"));
  }
}

TEST_F(ResultsPagesTest, MegajoulesKeepTwoDecimals) {
  writeSettings(QStringLiteral("Working\\Zelk0.ini"), QStringLiteral("Mj"), 30);
  // 2015 kcal are 8.43 MJ: the day rows in megajoules.
  db::Table& foods = dm->day.foods;
  foods.setFiltered(false);
  const double mj[] = {2.5104, 0.6276, 1.6736, 0.2092, 0.5648, 1.6736, 0.7531, 0.4184};
  int i = 0;
  for (foods.first(); !foods.eof(); foods.next()) {
    foods.edit();
    foods.setValue(dayField(Energy), mj[i++]);
    foods.post();
  }
  showPage(MealEnergyPageIndex);
  EXPECT_EQ(text(QStringLiteral("FPanel_Y2")), QStringLiteral("8.43"));
  EXPECT_EQ(text(QStringLiteral("FPanel_YNB1")), QStringLiteral("3.14 (Mj)"));  // 2.5104 + 0.6276
  EXPECT_EQ(text(QStringLiteral("FLabel_QRZNL1")), QStringLiteral("8.43 (Mj)"));
  EXPECT_EQ(text(QStringLiteral("FPanel_YNB2")), QStringLiteral("37 ％"));
}

// ---- percent page -----------------------------------------------------------------

TEST_F(ResultsPagesTest, PercentPageNumbersDetailsAndChart) {
  showPage(PercentPageIndex);
  EXPECT_EQ(text(QStringLiteral("Panel_T1")), QStringLiteral("周日营养素摄入量占参考值的百分比"));
  struct Case { int n; const char* percent; const char* mark; };
  const Case cases[] = {
      {Energy, "91.6", "√"},   // 2015 / 2200
      {Protein, "110", "√"},   // exactly the upper threshold
      {Fat, "130", "↑"},
      {VitaminA, "25", "↓"},
      {VitaminC, "98", "√"},
      {Calcium, "60", "↓"},
      {Iron, "46.7", "↓"},
      {Zinc, "50.7", "↓"},     // 6.333 / 12.5
      {Carbohydrate, "－", ""},  // the reference is "－", and so is the percent
      {Folate, "－", ""},      // no food has a folate value: unknown, no mark
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(name(c.n).toStdString());
    const QString n = QString::number(c.n);
    EXPECT_EQ(text(QStringLiteral("Label_YB") + n), QString::fromUtf8(c.percent));
    EXPECT_EQ(text(QStringLiteral("FPanel_J") + n), QString::fromUtf8(c.mark));
  }
  EXPECT_DOUBLE_EQ(model().percents.percents[Fat], 130);

  // Detailed sub-page: intake as the intake page shows it, reference, percent, mark.
  area->FlatSpeedButton3Click(PercentDetails);
  EXPECT_EQ(text(QStringLiteral("Panel_2YB1")), QStringLiteral("能量(Kcal)"));
  EXPECT_EQ(text(QStringLiteral("Label_2YB27")), QStringLiteral("6.33"));
  EXPECT_EQ(text(QStringLiteral("Label_RNI27")), QStringLiteral("12.5"));
  EXPECT_EQ(text(QStringLiteral("FLabel_BFB27")), QStringLiteral("50.7"));
  EXPECT_EQ(text(QStringLiteral("FPane2_J3")), QStringLiteral("↑"));
  // The mark takes the red of "too much" from the area's style sheet.
  auto* high = area->findChild<QLabel*>(QStringLiteral("FPane2_J3"));
  high->ensurePolished();
  EXPECT_EQ(high->palette().color(QPalette::WindowText), QColor(0xe2, 0x07, 0x07));

  // Chart sub-page: 23 bars in their colours.
  area->FlatSpeedButton3Click(PercentChart);
  const auto& bars = area->percentPage()->chart()->series().at(0).bars;
  ASSERT_EQ(bars.size(), 23u);
  EXPECT_EQ(bars[0].label, QStringLiteral("能量"));
  EXPECT_DOUBLE_EQ(bars[0].value, 91.6);
  EXPECT_EQ(bars[2].colour, (Rgb{250, 119, 1}));
  EXPECT_EQ(bars[22].label, QStringLiteral("硒"));
  // The chart of the visible page is saved for the chart reports.
  ASSERT_TRUE(area->SaveChartPicture());
  QImage picture(ctx.appFile(QStringLiteral("Temp_\\Chart.bmp")));
  EXPECT_FALSE(picture.isNull());
}

// ---- energy pages ---------------------------------------------------------------------

TEST_F(ResultsPagesTest, MealEnergyPageSharesOfTheDay) {
  showPage(MealEnergyPageIndex);
  EXPECT_EQ(text(QStringLiteral("Panel_T2")), QStringLiteral("周日三餐能量占全日能量百分比"));
  EXPECT_EQ(text(QStringLiteral("FLabel3")), QStringLiteral("全日总能量："));
  EXPECT_EQ(text(QStringLiteral("FLabel_QRZNL1")), QStringLiteral("2015 (Kcal)"));
  struct Case { int n; const char* text; };
  const Case cases[] = {
      {1, "750 (Kcal)"}, {2, "37 ％"}, {3, "25～30 ％"},   // breakfast 750 / 2015
      {7, "450 (Kcal)"}, {8, "22 ％"}, {9, "40 ％"},       // lunch
      {10, "135 (Kcal)"}, {11, "7 ％"}, {12, ""},          // lunch extra, shown
      {13, "680 (Kcal)"}, {14, "34 ％"}, {15, "30～35 ％"}, // supper 33.7
      {4, ""}, {5, ""}, {16, ""}, {17, ""},                // extra meals switched off
  };
  for (const Case& c : cases)
    EXPECT_EQ(text(QStringLiteral("FPanel_YNB") + QString::number(c.n)), QString::fromUtf8(c.text)) << c.n;
  EXPECT_EQ(area->findChild<QWidget*>(QStringLiteral("Panel_ShowLC"))->width(), 470);
  EXPECT_EQ(area->findChild<QWidget*>(QStringLiteral("Panel_ShowBF"))->width(), 260);
}

// A window too narrow for the meal panels (both extra meals shown at
// 1150 px) narrows them, so supper's extra meal is not cut off at the right.
TEST_F(ResultsPagesTest, MealEnergyPageFitsANarrowWindow) {
  host.extras = {false, true, true};
  area->show();
  ASSERT_TRUE(QTest::qWaitForWindowExposed(area.get()));
  showPage(MealEnergyPageIndex);
  area->LayoutMealEnergyPanels();
  auto* lunch = area->findChild<QWidget*>(QStringLiteral("Panel_ShowLC"));
  auto* supper = area->findChild<QWidget*>(QStringLiteral("Panel_ShowSP"));
  EXPECT_EQ(lunch->width(), 470);  // room enough at 1900 px
  area->resize(1150, area->height());
  QCoreApplication::processEvents();
  QScrollArea* box = area->mealEnergyPage()->scrollBox();
  QWidget* content = box->widget();
  EXPECT_LT(lunch->width(), 470);
  EXPECT_EQ(supper->width(), lunch->width());
  EXPECT_LE(content->width(), box->viewport()->width());
  const QPoint lastCell = area->findChild<QWidget*>(QStringLiteral("FPanel_YNB17"))->mapTo(box->viewport(), QPoint());
  EXPECT_LE(lastCell.x() + area->findChild<QWidget*>(QStringLiteral("FPanel_YNB17"))->width(), box->viewport()->width());
  // Wide again: the panels take their own widths back.
  area->resize(1900, area->height());
  QCoreApplication::processEvents();
  EXPECT_EQ(lunch->width(), 470);
}

TEST_F(ResultsPagesTest, MacroEnergyPageShares) {
  showPage(MacroEnergyPageIndex);
  EXPECT_EQ(text(QStringLiteral("Panel_T3")), QStringLiteral("周日三大营养素供能百分比"));
  // P = 71.5×4/2015 = 14.2, F = 78×9/2015 = 34.8, C = 236×4/2015 = 46.8 ≤ 100 − 49.
  const std::pair<int, const char*> cases[] = {{1, "71.5 g"}, {2, "14 ％"}, {3, "10～15％"},
                                               {4, "78 g"},   {5, "35 ％"}, {6, "20～30％"},
                                               {7, "236 g"},  {8, "47 ％"}, {9, "55～70％"}};
  for (const auto& [n, t] : cases) EXPECT_EQ(text(QStringLiteral("FPanel_YSB") + QString::number(n)), QString::fromUtf8(t));
  EXPECT_EQ(text(QStringLiteral("FLabel4")), QStringLiteral("全日总能量："));
  EXPECT_EQ(text(QStringLiteral("FPanel_QRZNL2")), QStringLiteral("2015 (Kcal)"));
  EXPECT_FALSE(area->findChild<QLabel*>(QStringLiteral("Label15"))->isVisibleTo(area.get()));
  EXPECT_EQ(area->findChild<QLabel*>(QStringLiteral("FPanel_YT3"))->toolTip(),
            results::kCarbShareHint);
  // Clearing the page empties the day's figures; the recommended range stays.
  area->ClearResultPanels();
  for (int n : {1, 2, 4, 5, 7, 8}) EXPECT_EQ(text(QStringLiteral("FPanel_YSB") + QString::number(n)), QString()) << n;
  EXPECT_EQ(text(QStringLiteral("FPanel_YSB9")), QStringLiteral("55～70％"));
  EXPECT_FALSE(area->findChild<QLabel*>(QStringLiteral("Label15"))->isVisibleTo(area.get()));
}

TEST_F(ResultsPagesTest, ExtraMealsOnlyRefuseTheMealEnergyPage) {
  db::Table& foods = dm->day.foods;
  foods.setFiltered(false);
  for (foods.first(); !foods.eof(); foods.next()) {
    foods.edit();
    foods.setValue(QStringLiteral("餐别"), kLunchExtra);
    foods.post();
  }
  area->notebook()->setCurrentIndex(MealEnergyPageIndex);
  EXPECT_FALSE(area->ShowResultsPage(MealEnergyPageIndex, 1, 0));
  ASSERT_EQ(dialogs->messages().size(), 1);
  EXPECT_EQ(dialogs->messages().front(), kNoMainMealsMessage);
  EXPECT_EQ(dialogs->calls().back().messageButtons, ui::MsgButtons::Yes);
  EXPECT_EQ(text(QStringLiteral("FPanel_YNB1")), QString());
}

// ---- food sources and pagoda ------------------------------------------------------------

namespace {

// The legend's swatch: a colour in the chart's top rows, right of the middle,
// where no bar reaches.
bool legendShows(results::BarChart* chart, const QColor& colour) {
  chart->resize(760, 260);
  const QImage image = chart->grab().toImage();
  for (int y = 0; y < 22; ++y)
    for (int x = image.width() / 2; x < image.width(); ++x)
      if (image.pixelColor(x, y) == colour) return true;
  return false;
}

}  // namespace

TEST_F(ResultsPagesTest, FoodSourcePageSharesAndStoredKeys) {
  showPage(FoodSourcePageIndex);
  EXPECT_EQ(text(QStringLiteral("Panel_T4")), QStringLiteral("周日营养素食物来源"));
  const auto& series = area->foodSourcePage()->chart()->series();
  ASSERT_EQ(series.size(), 2u);
  // Energy: animal 150 + 400 + 135 = 685 of 2015; protein: 40.5 of 71.5.
  EXPECT_DOUBLE_EQ(series[0].bars[0].value, 66);
  EXPECT_DOUBLE_EQ(series[1].bars[0].value, 34);
  EXPECT_DOUBLE_EQ(series[0].bars[1].value, 43);
  EXPECT_DOUBLE_EQ(series[1].bars[1].value, 57);
  EXPECT_EQ(series[1].bars[0].colour, (Rgb{243, 90, 73}));
  EXPECT_EQ(zelk::ReadOptionInt(ctx, QStringLiteral("SWLY"), QStringLiteral("D0"), -1), 34);
  EXPECT_EQ(zelk::ReadOptionInt(ctx, QStringLiteral("SWLY"), QStringLiteral("Z1"), -1), 43);
  EXPECT_EQ(area->findChild<QLabel*>(QStringLiteral("Label7"))->text(), QStringLiteral("植物性食物(%)"));
  // The two bars of a nutrient are told apart by the legend, on screen and
  // so in the chart the report prints.
  EXPECT_EQ(series[0].legend, QStringLiteral("植物性食物"));
  EXPECT_EQ(series[1].legend, QStringLiteral("动物性食物"));
  EXPECT_TRUE(legendShows(area->foodSourcePage()->chart(), QColor(243, 90, 73)));
}

TEST_F(ResultsPagesTest, PagodaPageGroupsAndChart) {
  showPage(PagodaPageIndex);
  EXPECT_EQ(text(QStringLiteral("Panel_T5")), QStringLiteral("周日各类食物摄入量与膳食宝塔的比较"));
  const std::pair<int, const char*> cases[] = {{1, "350"}, {2, "300"}, {3, "200"}, {4, "100"}, {5, "0"},
                                               {6, "100"}, {7, "250"}, {8, "0"},   {9, "20"},  {10, "0"}};
  for (const auto& [g, t] : cases) EXPECT_EQ(text(QStringLiteral("FPanel_BTL") + QString::number(g)), QString::fromUtf8(t));
  EXPECT_EQ(text(QStringLiteral("FPanel_BTJ10")), QStringLiteral("＜6"));
  area->FlatSpeedButton1Click(PagodaChart);
  const auto& series = area->pagodaPage()->chart()->series();
  ASSERT_EQ(series.size(), 2u);
  EXPECT_EQ(series[0].bars[0].label, QStringLiteral("谷薯类/2\n(250-400克)"));
  EXPECT_DOUBLE_EQ(series[0].bars[0].value, 175);  // half scale
  EXPECT_DOUBLE_EQ(series[1].bars[0].value, 163);
  EXPECT_EQ(series[0].legend, QStringLiteral("实际平均摄入量"));
  EXPECT_EQ(series[1].legend, QStringLiteral("建议平均摄入量"));
  EXPECT_TRUE(legendShows(area->pagodaPage()->chart(), QColor(241, 175, 109)));
  EXPECT_EQ(area->lastResultsTab(), 0);
}

TEST_F(ResultsPagesTest, PagodaRefusedForChildrenReturnsToTheLastTab) {
  writeSettings(QStringLiteral("Working\\Zelk0.ini"), QStringLiteral("Kcal"), 12);
  showPage(PercentPageIndex);
  area->tabSet()->setCurrentIndex(PagodaPageIndex);
  QCoreApplication::processEvents();
  ASSERT_EQ(dialogs->messages().size(), 1);
  EXPECT_EQ(dialogs->messages().front(), kPagodaRefusedMessage);
  EXPECT_EQ(area->visiblePage(), PercentPageIndex);
  EXPECT_EQ(area->tabSet()->currentIndex(), PercentPageIndex);
  // The page it went back to shows this day.
  EXPECT_EQ(text(QStringLiteral("Label_YB1")), QStringLiteral("91.6"));
}

// ---- views, filters, summary, label mode ----------------------------------------------

TEST_F(ResultsPagesTest, MealViewSumsTheMealAndKeepsItsFilter) {
  ctx.meal = kBreakfast;
  zelk::RefilterDayTables(dm->day, 0, 0);
  area->RefreshResults(1, 0);  // the intake page, visible
  EXPECT_EQ(text(QStringLiteral("FPanel_Y2")), QStringLiteral("750"));
  EXPECT_EQ(text(QStringLiteral("FPanel_Y3")), QStringLiteral("28"));
  // The day grids show the breakfast again.
  EXPECT_TRUE(dm->day.foods.filtered());
  EXPECT_EQ(dm->day.foods.recordCount(), 2);
  EXPECT_EQ(dm->flags.refresh, 0);
  // Changing the results tab shows the whole day.
  area->tTabSet_ShowClick(MacroEnergyPageIndex);
  EXPECT_EQ(ctx.meal, QStringLiteral("全日"));
  EXPECT_EQ(text(QStringLiteral("FPanel_YSB1")), QStringLiteral("71.5 g"));
  EXPECT_EQ(host.focused, 1);
  EXPECT_GE(host.categories, 1);
}

TEST_F(ResultsPagesTest, EngineErrorEndsTheRefreshWithFlagAndFiltersRestored) {
  ctx.meal = kBreakfast;
  zelk::RefilterDayTables(dm->day, 0, 0);
  // A pending edit whose post fails: the first table step of the refresh
  // runs into the engine error.
  db::Table& foods = dm->day.foods;
  bool failing = true;
  foods.beforePost = [&failing](db::Table&) {
    if (failing) throw db::Error(QStringLiteral("写入失败"));
  };
  foods.first();
  foods.edit();
  foods.setValue(QStringLiteral("BH"), QStringLiteral("9"));
  area->notebook()->setCurrentIndex(MealEnergyPageIndex);
  EXPECT_FALSE(area->ShowResultsPage(MealEnergyPageIndex, 1, 0));
  EXPECT_EQ(dm->flags.refresh, 0);
  EXPECT_TRUE(dialogs->messages().contains(QStringLiteral("写入失败")));
  failing = false;
  foods.cancel();
  // The day grids are on the breakfast again.
  EXPECT_TRUE(foods.filtered());
  EXPECT_EQ(foods.recordCount(), 2);
  EXPECT_TRUE(dm->day.dishes.filtered());
}

TEST_F(ResultsPagesTest, CategoryPageGetsTheTotalWeight) {
  view.optionsPage = false;
  area->RefreshResults(1, 0);
  // 200 + 100 + 100 + 300 + 250 + 150 + 20 + 200 g.
  ASSERT_TRUE(host.weights.weightUnit);
  EXPECT_EQ(evaluation::WeightUnitCaption(*host.weights.weightUnit), QStringLiteral("( 单位：g )"));
  EXPECT_EQ(host.weights.allFoodsText, QStringLiteral("1320"));
  EXPECT_EQ(panelText(QStringLiteral("Label_SWZL")), QStringLiteral("1320"));
  EXPECT_EQ(host.weights.categoryText, QString());

  // A category button pressed: the category's total goes into Label_FLZL
  // (the category filter stays on while summing: the cereals, 350 g).
  host.allFoods = false;
  dm->day.foods.applyFilter(db::Filter::equals(QStringLiteral("类别"), QStringLiteral("谷类")));
  area->RefreshResults(1, 0);
  EXPECT_EQ(host.weights.categoryText, QStringLiteral("350"));
  EXPECT_EQ(panelText(QStringLiteral("Label_FLZL")), QStringLiteral("350"));
  EXPECT_EQ(host.weights.allFoodsText, QStringLiteral("1320"));  // as it was
  EXPECT_TRUE(dm->day.foods.filtered());
}

TEST_F(ResultsPagesTest, SummaryAveragesTheDays) {
  zelk::AppContext& st = ctx;
  createWith(layouts::Layout::DayDish, QStringLiteral("Working"), QStringLiteral("Zelk7_M.dat"), dayDishes());
  createWith(layouts::Layout::DayFood, QStringLiteral("Working"), QStringLiteral("Zelk7_s.dat"), dayFoods());
  writeSettings(QStringLiteral("Working\\Zelk7.ini"), QStringLiteral("Kcal"), 30);
  ctx.ini.writeString(app.file(QStringLiteral("Working\\Zelk7.ini")), QStringLiteral("ZElkOption"),
                      QStringLiteral("Works"), QStringLiteral("2"));
  ASSERT_TRUE(zelk::OpenTableFile(dm->day.summaryDishes, QStringLiteral("Working\\"),
                                  QStringLiteral("Zelk7_M.dat"), false));
  ASSERT_TRUE(zelk::OpenTableFile(dm->day.summaryFoods, QStringLiteral("Working\\"),
                                  QStringLiteral("Zelk7_s.dat"), false));
  st.currentTab = 7;
  showPage(IntakePageIndex);
  EXPECT_EQ(text(QStringLiteral("Panel_T0")), QStringLiteral("平均每人每日营养素摄入量"));
  EXPECT_EQ(text(QStringLiteral("FPanel_Y2")), QStringLiteral("1008"));  // 2015 / 2 to even
  EXPECT_EQ(text(QStringLiteral("FPanel_Y3")), QStringLiteral("35.8"));  // 35.75
  showPage(MealEnergyPageIndex);
  EXPECT_EQ(text(QStringLiteral("FLabel3")), QStringLiteral("平均每日能量："));
  EXPECT_EQ(text(QStringLiteral("FPanel_YNB1")), QStringLiteral("375 (Kcal)"));
  EXPECT_EQ(text(QStringLiteral("FPanel_YNB2")), QStringLiteral("37 ％"));
}

TEST_F(ResultsPagesTest, LabelModeHasTwoTabs) {
  area->setLabelMode(true);
  ASSERT_EQ(area->tabSet()->count(), 2);
  EXPECT_EQ(area->tabSet()->tabText(0), QStringLiteral("营养素摄入量"));
  EXPECT_EQ(area->tabSet()->tabText(1), QStringLiteral("摄入量占参考值%"));
  area->setLabelMode(false);
  ASSERT_EQ(area->tabSet()->count(), 6);
  EXPECT_EQ(area->tabSet()->tabText(5), QStringLiteral("宝塔/食物摄入量"));
}

TEST_F(ResultsPagesTest, HooksRefreshTheVisiblePage) {
  area->notebook()->setCurrentIndex(IntakePageIndex);
  calc::refreshResults(dm->flags.refresh, area->hooks(), 1, 0);
  EXPECT_EQ(text(QStringLiteral("FPanel_Y2")), QStringLiteral("2015"));
  EXPECT_EQ(text(QStringLiteral("FPanel_YC2")), QStringLiteral("2200"));
  area->ClearResultPanels();
  EXPECT_EQ(text(QStringLiteral("FPanel_Y2")), QString());
  EXPECT_EQ(dm->flags.refresh, 0);
}

TEST_F(ResultsPagesTest, NotesAndHints) {
  EXPECT_EQ(cellTip(area.get(), QStringLiteral("Label_Y7")), results::kGapHint);
  EXPECT_EQ(cellTip(area.get(), QStringLiteral("Label_Y8")), results::kVitaminAHint);
  EXPECT_EQ(cellTip(area.get(), QStringLiteral("Label_Y10")), results::kVitaminEHint);
  area->show();
  clickCell(area.get(), QStringLiteral("Label_Y7"));
  clickCell(area.get(), QStringLiteral("Label_Y9"));
  clickCell(area.get(), QStringLiteral("Label_Y8"));
  ASSERT_EQ(dialogs->messages().size(), 2);
  EXPECT_EQ(dialogs->messages()[0], results::gapNote());
  EXPECT_EQ(dialogs->messages()[1], results::vitaminDNote());
}

// Only the page shown is built at the start; another is built when the
// notebook first shows it, with the area's titles and zoom state.
TEST_F(ResultsPagesTest, APageIsBuiltWhenFirstShownInTheAreasState) {
  EXPECT_TRUE(area->pageBuilt(IntakePageIndex));
  for (int i = PercentPageIndex; i < ResultsPageCount; ++i) EXPECT_FALSE(area->pageBuilt(i)) << i;
  EXPECT_EQ(area->findChild<QLabel*>(QStringLiteral("FPanel_YSB1")), nullptr);
  area->ToolbarButtonClick();
  QCoreApplication::processEvents();
  ASSERT_TRUE(area->enlarged());
  area->notebook()->setCurrentIndex(MacroEnergyPageIndex);
  ASSERT_TRUE(area->pageBuilt(MacroEnergyPageIndex));
  EXPECT_EQ(text(QStringLiteral("Panel_T3")), model().pageTitles[MacroEnergyPageIndex]);
  // Rows of the enlarged page: 41 high instead of 29.
  EXPECT_EQ(area->findChild<QLabel*>(QStringLiteral("FPanel_YSB1"))->height(), 41);
  EXPECT_FALSE(area->pageBuilt(PagodaPageIndex));
}

TEST_F(ResultsPagesTest, ZoomChangesTheWantedHeight) {
  int asked = 0;
  QObject::connect(area.get(), &results::ResultsArea::wantedHeightChanged, [&](int h) { asked = h; });
  auto* button = area->findChild<QToolButton*>(QStringLiteral("ToolbarButton"));
  EXPECT_EQ(button->toolTip(), QStringLiteral("窗口扩大"));
  area->ToolbarButtonClick();
  QCoreApplication::processEvents();
  EXPECT_EQ(asked, results::ResultsArea::kEnlargedHeight);
  EXPECT_TRUE(area->enlarged());
  EXPECT_EQ(button->toolTip(), QStringLiteral("窗口还原"));
  area->ToolbarButtonClick();
  QCoreApplication::processEvents();
  EXPECT_EQ(asked, results::ResultsArea::kReducedHeight);

  // A tab clicked before the enlarged layout ran keeps the area enlarged and
  // lays the new page out enlarged (rows 33 high instead of 25).
  area->ToolbarButtonClick();
  area->tTabSet_ShowClick(IntakePageIndex);
  QCoreApplication::processEvents();
  EXPECT_TRUE(area->enlarged());
  EXPECT_EQ(asked, results::ResultsArea::kEnlargedHeight);
  EXPECT_EQ(cellRect(area.get(), QStringLiteral("FPanel_Y2")).height(), 33);
  area->ToolbarButtonClick();
  area->tTabSet_ShowClick(IntakePageIndex);
  QCoreApplication::processEvents();
  EXPECT_FALSE(area->enlarged());
  EXPECT_EQ(cellRect(area.get(), QStringLiteral("FPanel_Y2")).height(), 25);
}

}  // namespace

// ---- the day record window on the built-in data ---------------------------------
//
// A known day typed into the window's day tables with foods of the built-in
// food table; every page is shown through its tab and its panels are checked
// against figures worked out here from the food table's values per 100 g, the
// published reference rows of data/dri.csv (the workspace's person is a woman
// of 18, light activity) and the rules of the pages.

namespace {

QString dataFile(const QString& name) {
  return sourceDataDir() + QLatin1Char('/') + name;
}

// Rounded half to even as a decimal figure: the binary noise of the sums is
// taken off first, so 3.45 is a tie and goes to 3.4.
double roundTo(double x, int decimals) {
  const long double scale = decimals == 0 ? 1.0L : decimals == 1 ? 10.0L : 100.0L;
  const long double scaled = std::nearbyintl(static_cast<long double>(x) * scale * 1e6L) / 1e6L;
  return static_cast<double>(std::nearbyintl(scaled) / scale);
}
QString shortest(double v) { return QString::number(v, 'g', 12); }

// Decimals a day food row keeps, and decimals the intake page shows.
int rowDecimals(int k) {
  switch (k) {
    case Energy: case Cholesterol: case VitaminA: case Calcium: case Magnesium: return 0;
    case VitaminE: case VitaminK: case VitaminB1: case VitaminB2: case VitaminB6: case VitaminB12:
    case Niacin: case Zinc: case Selenium: case Copper: case Manganese: return 2;
    default: return 1;
  }
}
int pageDecimals(int k) {
  switch (k) {
    case Energy: case Cholesterol: case VitaminA: case Calcium: case Sodium: case Magnesium: case Iron: return 0;
    case VitaminE: case VitaminK: case VitaminB1: case VitaminB2: case VitaminB6: case VitaminB12:
    case Niacin: case Zinc: case Selenium: case Copper: case Manganese: return 2;
    default: return 1;
  }
}

struct Entry {
  const char* meal;
  const char* dish;
  const char* food;
  double amount;
};

// The sample day: one diner, grams, net weight, kilocalories. Whole hundreds
// of grams keep every row value a plain multiple of the table's figure.
const Entry kSampleDay[] = {
    {"早餐", "米饭", "稻米（代表值）", 200},
    {"早餐", "煮鸡蛋", "鸡蛋（代表值）", 100},
    {"早餐", "豆浆", "豆浆", 300},
    {"午餐", "红烧鱼", "草鱼", 200},
    {"午餐", "红烧鱼", "花生油", 100},
    {"午餐", "炒白菜", "大白菜（代表值）", 300},
    {"晚餐", "馒头", "馒头（代表值）", 100},
    {"晚餐", "炒肉片", "猪肉（代表值，fat30g）", 100},
    {"晚餐", "冲奶粉", "全脂奶粉（代表值）", 100},
    {"晚餐", "苹果", "苹果（代表值）", 200},
};

struct ExpectedRow {
  QString meal;
  QString category;
  QString name;
  double amount = 0;
  std::array<double, kCount> values{};
  std::array<bool, kCount> has{};  // the food table has a value (a marker counts)
};

}  // namespace

class ResultsWindowTest : public ::testing::Test {
 protected:
  TempAppDir app;
  zelk::AppContext ctx{app.path()};
  ui::ScriptedDialogsScope dialogs;
  zelk::DialogPrompter prompter{*dialogs};
  std::unique_ptr<DataModule> dm;
  std::unique_ptr<DayWindow> window;
  std::vector<ExpectedRow> rows;
  std::array<double, kCount> total{};
  std::array<int, kCount> valued{};  // rows with a value, per nutrient
  builtin::Csv dri;
  QStringList driRow;  // group "18"

  // The figures the window's results area shows, and one of their texts.
  ResultsModel& model() const { return window->results()->model(); }
  QString panelText(const QString& component) const {
    return evaluation::panelText(model(), component);
  }

  void SetUp() override {
    ASSERT_TRUE(testsupport::LayOutBuiltInAppFolder(app.path()));
    QString error;
    auto csv = builtin::readCsv(dataFile(QStringLiteral("dri.csv")), &error);
    ASSERT_TRUE(csv) << error.toStdString();
    dri = *csv;
    for (const QStringList& r : dri.rows)
      if (r.value(0) == QStringLiteral("18")) driRow = r;
    ASSERT_FALSE(driRow.isEmpty());

    // The day's carbohydrate as the food table gives it.
    ASSERT_TRUE(ctx.ini.writeString(zelk::OptionsIniPath(ctx), QStringLiteral("修正碳水化合物"),
                                    QStringLiteral("Int"), QStringLiteral("0")));
    beforeWindow();
    dm = std::make_unique<DataModule>(ctx, prompter);
    window = std::make_unique<DayWindow>(ctx, *dm, *dialogs, QStringList{});
    ASSERT_TRUE(window->created());
    window->resize(1280, 860);
    window->show();
    window->FormActivate();
    QCoreApplication::processEvents();
    const QString ini = zelk::WorkspaceIniPath(ctx);
    ASSERT_EQ(zelk::ReadEnergyUnit(ctx.ini, ini), QStringLiteral("Kcal"));
    ASSERT_EQ(zelk::ReadWeightUnit(ctx.ini, ini), QStringLiteral("g"));
    ASSERT_EQ(ctx.ini.readString(ini, QStringLiteral("就餐人数"), QStringLiteral("Int"),
                                 QStringLiteral("1")),
              QStringLiteral("1"));
    enterSampleDay();
  }

  void TearDown() override {
    EXPECT_EQ(dm->flags.refresh, 0);
    window.reset();
    dm.reset();
  }

  // Settings of the program before the window starts.
  virtual void beforeWindow() {}

  double driCell(const char* column) const {
    const int c = dri.column(QString::fromUtf8(column));
    return c < 0 ? 0 : driRow.value(c).toDouble();
  }

  // Row values worked out from the food table: amount × value per 100 g,
  // markers count nothing, empty cells stay empty, each value kept with its
  // row decimals (the carbohydrate correction is off for this day).
  ExpectedRow expectedRow(const Entry& e) {
    ExpectedRow r;
    r.meal = QString::fromUtf8(e.meal);
    r.name = QString::fromUtf8(e.food);
    r.amount = e.amount;
    db::Table comp;
    comp.bind(inApp(QStringLiteral("Temp_")), QStringLiteral("FoodCompTab.dat"));
    comp.open();
    comp.applyFilter(db::Filter::equals(QStringLiteral("食物名称"), r.name));
    EXPECT_FALSE(comp.isEmpty()) << e.food;
    if (comp.isEmpty()) return r;
    r.category = comp.field(QStringLiteral("类别3")).asString();
    std::array<double, kCount> raw{};
    for (int k = 0; k < kCount; ++k) {
      const db::Field f = comp.field(foodField(k));
      r.has[k] = !f.isNull();
      double v = f.isNull() ? 0 : f.asFloat();
      if (v < 1e-9) v = 0;
      raw[k] = e.amount * v / 100;
      r.values[k] = roundTo(raw[k], rowDecimals(k));
    }
    comp.close();
    return r;
  }

  void enterSampleDay() {
    db::Table& dishes = dm->day.dishes;
    db::Table& foods = dm->day.foods;
    QSet<QString> links;
    for (const Entry& e : kSampleDay) {
      const ExpectedRow r = expectedRow(e);
      const QString link = r.meal + QString::fromUtf8(e.dish);
      if (!links.contains(link)) {
        links.insert(link);
        dishes.append();
        dishes.setValue(QStringLiteral("餐别"), r.meal);
        dishes.setValue(QStringLiteral("关联"), link);
        dishes.setValue(QStringLiteral("饭菜名称"), QString::fromUtf8(e.dish));
        if (dishes.state() != db::State::Browse) dishes.post();
      }
      {
        // Written as a whole row; the rows are computed together below.
        zelk::FlagGuard held(dm->flags.bulkWrite);
        foods.append();
        foods.setValue(QStringLiteral("Name"), r.name);
        foods.setValue(QStringLiteral("类别"), r.category);
        foods.setValue(QStringLiteral("餐别"), r.meal);
        foods.setValue(QStringLiteral("关联"), link);
        foods.setValue(QStringLiteral("用量"), e.amount);
        foods.post();
      }
      rows.push_back(r);
      for (int k = 0; k < kCount; ++k) {
        total[k] += r.values[k];
        valued[k] += r.has[k] ? 1 : 0;
      }
    }
    {
      // Every row computed from the food table as an entered amount is.
      zelk::FlagGuard bulk(dm->flags.bulkRecompute);
      const bool filtered = foods.filtered();
      foods.setFiltered(false);
      for (foods.first(); !foods.eof(); foods.next()) ASSERT_TRUE(dm->recalcFoodRow(foods, QStringLiteral("g")));
      foods.setFiltered(filtered);
    }
    // The rows hold what was worked out above.
    const bool wasFiltered = foods.filtered();
    foods.setFiltered(false);
    ASSERT_EQ(foods.recordCount(), int(rows.size()));
    int i = 0;
    for (foods.first(); !foods.eof(); foods.next(), ++i) {
      SCOPED_TRACE(rows[size_t(i)].name.toStdString());
      ASSERT_EQ(foods.field(QStringLiteral("Name")).asString(), rows[size_t(i)].name);
      for (int k = 0; k < kCount; ++k) {
        EXPECT_NEAR(foods.field(dayField(k)).asFloat(), rows[size_t(i)].values[k], 1e-9) << name(k).toStdString();
        // What the food table lacks the row lacks: empty, not 0.
        EXPECT_EQ(foods.field(dayField(k)).isNull(), !rows[size_t(i)].has[k]) << name(k).toStdString();
      }
    }
    foods.setFiltered(wasFiltered);
  }

  // A food of the user's own at breakfast: 200 g, 50 kcal and 120 μg folate.
  void addUserFoodWithFolate() {
    db::Table& foods = dm->day.foods;
    zelk::FlagGuard held(dm->flags.bulkWrite);
    foods.append();
    foods.setValue(QStringLiteral("Name"), QStringLiteral("自制菠菜汁"));
    foods.setValue(QStringLiteral("类别"), QStringLiteral("蔬菜类"));
    foods.setValue(QStringLiteral("餐别"), QStringLiteral("早餐"));
    foods.setValue(QStringLiteral("关联"), QStringLiteral("早餐豆浆"));
    foods.setValue(QStringLiteral("用量"), 200.0);
    foods.setValue(dayField(Energy), 50.0);
    foods.setValue(dayField(Folate), 120.0);
    foods.post();
  }

  QString text(const QString& component) const {
    const std::optional<QString> shown = shownText(window->results(), component);
    if (!shown) {
      ADD_FAILURE() << "no panel " << component.toStdString();
      return QStringLiteral("<none>");
    }
    EXPECT_EQ(*shown, panelText(component)) << component.toStdString();
    return *shown;
  }

  void clickTab(int page) {
    QTabBar* tabs = window->results()->tabSet();
    if (tabs->currentIndex() == page) window->results()->tTabSet_ShowClick(page);  // a click on the shown tab
    else tabs->setCurrentIndex(page);
    QCoreApplication::processEvents();
    ASSERT_EQ(window->results()->visiblePage(), page);
  }

  // The person's reference of nutrient k as the reference row gives it for a
  // woman of 18 with light activity (0: none).
  double reference(int k) const {
    const double energy = driCell("energy_female_light");
    switch (k) {
      case Energy: return energy;
      case Protein: return driCell("protein_female");
      case Fat: return roundTo(energy * 0.25 / 9, 1);
      case Carbohydrate: return roundTo(energy * 0.58 / 4, 1);
      case DietaryFibre: return driCell("dietary_fiber_AI_low");
      case Cholesterol: return 300;
      case VitaminA: return driCell("vitamin_A_female");
      case VitaminD: return driCell("vitamin_D");
      case VitaminE: return driCell("vitamin_E");
      case VitaminK: return driCell("vitamin_K");
      case VitaminB1: return driCell("vitamin_B1_female");
      case VitaminB2: return driCell("vitamin_B2_female");
      case VitaminB6: return driCell("vitamin_B6");
      case VitaminB12: return driCell("vitamin_B12");
      case VitaminC: return driCell("vitamin_C");
      case PantothenicAcid: return driCell("pantothenic_acid");
      case Folate: return driCell("folate");
      case Niacin: return driCell("niacin_female");
      case Calcium: return driCell("calcium");
      case Phosphorus: return driCell("phosphorus");
      case Potassium: return driCell("potassium");
      case Sodium: return driCell("sodium");
      case Magnesium: return driCell("magnesium");
      case Chlorine: return driCell("chlorine");
      case Iron: return driCell("iron_female");
      case Iodine: return driCell("iodine");
      case Zinc: return driCell("zinc_female");
      case Selenium: return driCell("selenium");
      case Copper: return driCell("copper");
      case Fluorine: return driCell("fluorine");
      case Chromium: return driCell("chromium_female");
      case Manganese: return driCell("manganese_female");
      case Molybdenum: return driCell("molybdenum");
      case Nicotinamide: return driCell("nicotinamide_UL");
      case Choline: return driCell("choline_female");
      case Biotin: return driCell("biotin");
      default: return 0;  // water, soy isoflavones
    }
  }

  // The upper level of the row, "" where the page keeps "－".
  QString upperLevel(int k) const {
    static const std::map<int, const char*> kColumns{
        {VitaminA, "vitamin_A_UL"},   {VitaminD, "vitamin_D_UL"},     {VitaminE, "vitamin_E_UL"},
        {VitaminB6, "vitamin_B6_UL"}, {VitaminC, "vitamin_C_UL"},     {Folate, "folate_UL"},
        {Niacin, "niacin_UL"},        {Calcium, "calcium_UL"},        {Phosphorus, "phosphorus_UL"},
        {Iron, "iron_UL"},            {Iodine, "iodine_UL"},          {Zinc, "zinc_UL"},
        {Selenium, "selenium_UL"},    {Copper, "copper_UL"},          {Fluorine, "fluorine_UL"},
        {Manganese, "manganese_UL"},  {Molybdenum, "molybdenum_UL"},  {Nicotinamide, "nicotinamide_UL"},
        {Choline, "choline_UL"}};
    const auto it = kColumns.find(k);
    if (it == kColumns.end()) return QString();
    const int c = dri.column(QString::fromUtf8(it->second));
    const QString cell = driRow.value(c);
    return cell.isEmpty() ? QString() : shortest(cell.toDouble());
  }

  // "－" where no food of the day has a value.
  QString intakeText(int k) const {
    return valued[k] == 0 ? QStringLiteral("－") : shortest(roundTo(total[k], pageDecimals(k)));
  }

  double mealEnergy(const char* meal) const {
    double e = 0;
    for (const ExpectedRow& r : rows)
      if (r.meal == QString::fromUtf8(meal)) e += r.values[Energy];
    return e;
  }
};

TEST_F(ResultsWindowTest, IntakePageOfTheSampleDay) {
  clickTab(IntakePageIndex);
  EXPECT_EQ(text(QStringLiteral("Panel_T0")),
            zelk::TabCaption(ctx.labelMode, 0) + QStringLiteral("每人每日营养素摄入量"));
  // Nutrients whose reference 0 reads "－"; the others show "0".
  const std::set<int> dashedAtZero{Carbohydrate, DietaryFibre, Cholesterol, VitaminD, VitaminE, VitaminK,
                                   VitaminB12, PantothenicAcid, Folate, Niacin, Chlorine, Iodine, Selenium,
                                   Fluorine, Chromium, Molybdenum, Nicotinamide, Choline, Biotin, SoyIsoflavones};
  for (int k = 0; k < kCount; ++k) {
    SCOPED_TRACE(name(k).toStdString());
    const QString n = QString::number(k + 1);
    EXPECT_EQ(text(QStringLiteral("FPanel_Y") + n), intakeText(k));
    QString ref = k == Water ? QStringLiteral("－") : shortest(reference(k));
    if (k != Water && reference(k) == 0) ref = dashedAtZero.count(k) ? QStringLiteral("－") : QStringLiteral("0");
    EXPECT_EQ(text(QStringLiteral("FPanel_YC") + n), ref);
    const QString ul = upperLevel(k);
    EXPECT_EQ(text(QStringLiteral("FPanel_YU") + n), ul.isEmpty() ? QStringLiteral("－") : ul);
  }
  // The built-in table has no vitamin D or folate values: unknown, not a zero
  // intake; energy, protein, calcium and the others have their figures.
  EXPECT_EQ(text(QStringLiteral("FPanel_Y9")), QStringLiteral("－"));
  EXPECT_EQ(text(QStringLiteral("FPanel_Y18")), QStringLiteral("－"));
  for (int k : {Energy, Protein, Fat, Calcium, Iron}) {
    EXPECT_GT(valued[k], 0) << name(k).toStdString();
    EXPECT_EQ(text(QStringLiteral("FPanel_Y") + QString::number(k + 1)), intakeText(k));
    EXPECT_NE(intakeText(k), QStringLiteral("－"));
  }
  // A few figures spelled out: the fluorine level in its row, chlorine none.
  EXPECT_EQ(text(QStringLiteral("FPanel_YU31")), QStringLiteral("3.5"));
  EXPECT_EQ(text(QStringLiteral("FPanel_YU25")), QStringLiteral("－"));
  EXPECT_EQ(text(QStringLiteral("FPanel_YC2")), QStringLiteral("1700"));
  EXPECT_EQ(text(QStringLiteral("FPanel_YC4")), QStringLiteral("47.2"));  // 1700 × 0.25 / 9
  EXPECT_EQ(cellText(window->results(), QStringLiteral("Label_Y7")), QStringLiteral("胆固醇 (mg)"));
  EXPECT_TRUE(dialogs->calls().empty()) << dialogs->messages().join(QLatin1Char('|')).toStdString();
}

TEST_F(ResultsWindowTest, PercentPageOfTheSampleDay) {
  clickTab(PercentPageIndex);
  EXPECT_EQ(text(QStringLiteral("Panel_T1")),
            zelk::TabCaption(ctx.labelMode, 0) + QStringLiteral("营养素摄入量占参考值的百分比"));
  std::array<double, kCount> percent{};
  int above = 0, below = 0, within = 0;
  for (int n = 1; n < kCount; ++n) {
    SCOPED_TRACE(name(n).toStdString());
    const QString s = QString::number(n);
    const double ref = reference(n);
    // No food with a value: "－" and no mark, whatever the reference.
    if (valued[n] == 0) {
      EXPECT_EQ(text(QStringLiteral("Label_YB") + s), QStringLiteral("－"));
      EXPECT_EQ(text(QStringLiteral("FPanel_J") + s), QString());
      EXPECT_DOUBLE_EQ(model().percents.percents[size_t(n)], 0);
      continue;
    }
    if (ref <= 0) {
      EXPECT_EQ(text(QStringLiteral("Label_YB") + s), QString());
      EXPECT_EQ(text(QStringLiteral("FPanel_J") + s), QString());
      continue;
    }
    double p = std::nearbyint(total[n] / ref * 1000) / 10;
    if (p < 0) p = 0;
    percent[size_t(n)] = p;
    const double upper = n <= Carbohydrate ? 110 : 120;
    const double lower = n <= Carbohydrate ? 90 : 80;
    const char* mark = p > upper ? "↑" : p < lower ? "↓" : "√";
    (p > upper ? above : p < lower ? below : within)++;
    EXPECT_EQ(text(QStringLiteral("Label_YB") + s), shortest(p));
    EXPECT_EQ(text(QStringLiteral("FPanel_J") + s), QString::fromUtf8(mark));
    EXPECT_DOUBLE_EQ(model().percents.percents[size_t(n)], p);
  }
  // The sample day has figures on both sides of the bands.
  EXPECT_GT(above, 0);
  EXPECT_GT(below, 0);
  EXPECT_GT(within, 0);

  window->results()->findChild<QToolButton*>(QStringLiteral("FlatSpeedButton5"))->click();
  QCoreApplication::processEvents();
  for (int n = 1; n < kCount; ++n) {
    if (reference(n) <= 0) continue;
    SCOPED_TRACE(name(n).toStdString());
    const QString s = QString::number(n);
    if (valued[n] == 0) {
      EXPECT_EQ(text(QStringLiteral("Label_2YB") + s), QStringLiteral("－"));
      EXPECT_EQ(text(QStringLiteral("Label_RNI") + s), shortest(reference(n)));
      EXPECT_EQ(text(QStringLiteral("FLabel_BFB") + s), QStringLiteral("－"));
      EXPECT_EQ(text(QStringLiteral("FPane2_J") + s), QString());
      continue;
    }
    EXPECT_EQ(text(QStringLiteral("Label_2YB") + s), intakeText(n));
    EXPECT_EQ(text(QStringLiteral("Label_RNI") + s), shortest(reference(n)));
    EXPECT_EQ(text(QStringLiteral("FLabel_BFB") + s), shortest(percent[size_t(n)]));
    const double upper = n <= Carbohydrate ? 110 : 120, lower = n <= Carbohydrate ? 90 : 80;
    const double p = percent[size_t(n)];
    EXPECT_EQ(text(QStringLiteral("FPane2_J") + s), QString::fromUtf8(p > upper ? "↑" : p < lower ? "↓" : "√"));
  }

  window->results()->findChild<QToolButton*>(QStringLiteral("FlatSpeedButton4"))->click();
  QCoreApplication::processEvents();
  const int barSlots[23] = {1, 2, 3, 4, 7, 8, 9, 11, 12, 13, 14, 15, 17, 18, 19, 20, 21, 22, 23, 25, 26, 27, 28};
  const auto& bars = window->results()->percentPage()->chart()->series().at(0).bars;
  ASSERT_EQ(bars.size(), 23u);
  for (int i = 0; i < 23; ++i) {
    EXPECT_DOUBLE_EQ(bars[size_t(i)].value, percent[size_t(barSlots[i])]) << i;
    EXPECT_EQ(bars[size_t(i)].known, valued[size_t(barSlots[i])] > 0) << i;  // no bar without data
  }
  // The built-in foods give no vitamin D and no folate.
  EXPECT_FALSE(bars[5].known);
  EXPECT_FALSE(bars[12].known);
}

// A food of the user's own with a folate value in the same day: folate is
// now the sum of what is known, and its hint names the foods without a value.
TEST_F(ResultsWindowTest, AUserFoodWithFolateMakesFolateAPartialSum) {
  addUserFoodWithFolate();
  const int lacking = int(rows.size());  // every food of the sample day
  clickTab(IntakePageIndex);
  EXPECT_EQ(text(QStringLiteral("FPanel_Y18")), QStringLiteral("120"));
  const QString folateTip = cellTip(window->results(), QStringLiteral("FPanel_Y18"));
  EXPECT_EQ(folateTip, results::LackingDataHint(lacking));
  EXPECT_EQ(folateTip, QStringLiteral("%1 种食物没有此营养素的数据，显示的是其余食物的合计").arg(lacking));
  EXPECT_EQ(text(QStringLiteral("FPanel_Y9")), QStringLiteral("－"));  // vitamin D still unknown
  EXPECT_EQ(cellTip(window->results(), QStringLiteral("FPanel_Y9")), QString());
  EXPECT_EQ(model().totals.coverage(Folate), calc::Coverage::Partial);

  clickTab(PercentPageIndex);
  const double p = std::nearbyint(120 / reference(Folate) * 1000) / 10;
  EXPECT_EQ(text(QStringLiteral("Label_YB17")), shortest(p));
  EXPECT_EQ(text(QStringLiteral("FPanel_J17")), QString::fromUtf8(p > 120 ? "↑" : p < 80 ? "↓" : "√"));
  EXPECT_EQ(window->results()->findChild<QLabel*>(QStringLiteral("Label_YB17"))->toolTip(),
            results::LackingDataHint(lacking));
  EXPECT_EQ(text(QStringLiteral("Label_YB8")), QStringLiteral("－"));
  EXPECT_EQ(text(QStringLiteral("FPanel_J8")), QString());
  EXPECT_TRUE(dialogs->calls().empty()) << dialogs->messages().join(QLatin1Char('|')).toStdString();
}

TEST_F(ResultsWindowTest, EnergyPagesOfTheSampleDay) {
  const double day = std::nearbyint(mealEnergy("早餐") + mealEnergy("午餐") + mealEnergy("晚餐"));
  const QString ini = zelk::WorkspaceIniPath(ctx);
  clickTab(MealEnergyPageIndex);
  EXPECT_EQ(text(QStringLiteral("Panel_T2")),
            zelk::TabCaption(ctx.labelMode, 0) + QStringLiteral("三餐能量占全日能量百分比"));
  EXPECT_EQ(text(QStringLiteral("FLabel3")), QStringLiteral("全日总能量："));
  EXPECT_EQ(text(QStringLiteral("FLabel_QRZNL1")), shortest(day) + QStringLiteral(" (Kcal)"));
  struct Meal { const char* meal; int first; const char* key; const char* fallback; };
  for (const Meal& m : {Meal{"早餐", 1, "EditBF", "25～30"}, Meal{"午餐", 7, "EditLC", "40"},
                        Meal{"晚餐", 13, "EditSP", "30～35"}}) {
    SCOPED_TRACE(m.meal);
    const double e = std::nearbyint(mealEnergy(m.meal));
    EXPECT_EQ(text(QStringLiteral("FPanel_YNB") + QString::number(m.first)), shortest(e) + QStringLiteral(" (Kcal)"));
    EXPECT_EQ(text(QStringLiteral("FPanel_YNB") + QString::number(m.first + 1)),
              shortest(std::nearbyint(e / day * 100)) + QStringLiteral(" ％"));
    const QString share = ctx.ini.readString(
        ini, QStringLiteral("三餐能量比"), QString::fromUtf8(m.key), QString::fromUtf8(m.fallback));
    EXPECT_EQ(text(QStringLiteral("FPanel_YNB") + QString::number(m.first + 2)), share + QStringLiteral(" ％"));
  }
  for (int n : {4, 5, 10, 11, 16, 17}) EXPECT_EQ(text(QStringLiteral("FPanel_YNB") + QString::number(n)), QString());

  clickTab(MacroEnergyPageIndex);
  EXPECT_EQ(text(QStringLiteral("Panel_T3")),
            zelk::TabCaption(ctx.labelMode, 0) + QStringLiteral("三大营养素供能百分比"));
  const double protein = roundTo(total[Protein], 1), fat = roundTo(total[Fat], 1), carb = roundTo(total[Carbohydrate], 1);
  const double p = std::nearbyint(protein * 4 / day * 100), f = std::nearbyint(fat * 9 / day * 100),
               c = std::nearbyint(carb * 4 / day * 100);
  EXPECT_EQ(text(QStringLiteral("FPanel_YSB1")), shortest(protein) + QStringLiteral(" g"));
  EXPECT_EQ(text(QStringLiteral("FPanel_YSB2")), shortest(p) + QStringLiteral(" ％"));
  EXPECT_EQ(text(QStringLiteral("FPanel_YSB3")), QStringLiteral("10～15％"));
  EXPECT_EQ(text(QStringLiteral("FPanel_YSB4")), shortest(fat) + QStringLiteral(" g"));
  EXPECT_EQ(text(QStringLiteral("FPanel_YSB5")), shortest(f) + QStringLiteral(" ％"));
  EXPECT_EQ(text(QStringLiteral("FPanel_YSB6")), QStringLiteral("20～30％"));
  EXPECT_EQ(text(QStringLiteral("FPanel_YSB7")), shortest(carb) + QStringLiteral(" g"));
  const bool remainder = 100 - (p + f) < c;
  EXPECT_EQ(text(QStringLiteral("FPanel_YSB8")), shortest(remainder ? 100 - (p + f) : c) + QStringLiteral(" ％"));
  EXPECT_EQ(window->results()->findChild<QLabel*>(QStringLiteral("Label15"))->isVisibleTo(window->results()), remainder);
  const int band =
      ctx.ini
          .readString(ini, QStringLiteral("年龄段"), QStringLiteral("Int"), QStringLiteral("111"))
          .toInt();
  EXPECT_EQ(text(QStringLiteral("FPanel_YSB9")),
            band < 7 ? QStringLiteral("50～60％") : band < 18 ? QStringLiteral("55～65％") : QStringLiteral("55～70％"));
  EXPECT_EQ(text(QStringLiteral("FLabel4")), QStringLiteral("全日总能量："));
  EXPECT_EQ(text(QStringLiteral("FPanel_QRZNL2")), shortest(day) + QStringLiteral(" (Kcal)"));
}

TEST_F(ResultsWindowTest, FoodSourcesAndPagodaOfTheSampleDay) {
  clickTab(FoodSourcePageIndex);
  EXPECT_EQ(text(QStringLiteral("Panel_T4")),
            zelk::TabCaption(ctx.labelMode, 0) + QStringLiteral("营养素食物来源"));
  // Meat, fish, eggs, milk and milk powder are the animal foods.
  const QSet<QString> animal{QStringLiteral("畜禽肉类"), QStringLiteral("鱼虾类"), QStringLiteral("蛋类"),
                             QStringLiteral("奶类"), QStringLiteral("奶粉")};
  const int nine[9] = {Energy, Protein, Fat, VitaminA, VitaminB1, VitaminB2, Calcium, Iron, Zinc};
  const auto& series = window->results()->foodSourcePage()->chart()->series();
  ASSERT_EQ(series.size(), 2u);
  for (int i = 0; i < 9; ++i) {
    const int k = nine[i];
    SCOPED_TRACE(name(k).toStdString());
    double fromAnimals = 0, fromPlants = 0;
    for (const ExpectedRow& r : rows) (animal.contains(r.category) ? fromAnimals : fromPlants) += r.values[k];
    ASSERT_GT(total[k], 0);
    const double plantShare = std::nearbyint(fromPlants / total[k] * 100);
    const double animalShare = std::nearbyint(fromAnimals / total[k] * 100);
    EXPECT_DOUBLE_EQ(series[0].bars[size_t(i)].value, plantShare);
    EXPECT_DOUBLE_EQ(series[1].bars[size_t(i)].value, animalShare);
    EXPECT_EQ(zelk::ReadOptionInt(ctx, QStringLiteral("SWLY"),
                                  QStringLiteral("Z") + QString::number(i), -1),
              int(plantShare));
    EXPECT_EQ(zelk::ReadOptionInt(ctx, QStringLiteral("SWLY"),
                                  QStringLiteral("D") + QString::number(i), -1),
              int(animalShare));
  }

  clickTab(PagodaPageIndex);
  EXPECT_EQ(text(QStringLiteral("Panel_T5")), zelk::TabCaption(ctx.labelMode, 0) +
                                                  QStringLiteral("各类食物摄入量与膳食宝塔的比较"));
  std::array<double, 10> groups{};
  for (const ExpectedRow& r : rows) {
    const QString& c = r.category;
    if (c == QStringLiteral("谷类") || c == QStringLiteral("薯类") || c == QStringLiteral("杂豆类")) groups[0] += r.amount;
    else if (c == QStringLiteral("蔬菜类")) groups[1] += r.amount;
    else if (c == QStringLiteral("水果类")) groups[2] += r.amount;
    else if (c == QStringLiteral("畜禽肉类")) groups[3] += r.amount;
    else if (c == QStringLiteral("鱼虾类")) groups[4] += r.amount;
    else if (c == QStringLiteral("蛋类")) groups[5] += r.amount;
    else if (c == QStringLiteral("奶类")) groups[6] += r.amount;
    else if (c == QStringLiteral("奶粉")) groups[6] += r.amount * 3.5714;
    else if (c == QStringLiteral("大豆类")) groups[7] += r.name.contains(QStringLiteral("豆浆")) ? r.amount / 14 : r.amount;
    else if (c == QStringLiteral("坚果类")) groups[7] += r.amount;
    else if (c == QStringLiteral("油脂类")) groups[8] += r.amount;
    else if (c == QStringLiteral("盐类")) groups[9] += r.amount;
  }
  // Every group but salt has food on the sample day.
  for (int g = 0; g < 9; ++g) EXPECT_GT(groups[size_t(g)], 0) << g;
  for (int g = 0; g < 10; ++g)
    EXPECT_EQ(text(QStringLiteral("FPanel_BTL") + QString::number(g + 1)), shortest(roundTo(groups[size_t(g)], 1))) << g;
  EXPECT_EQ(text(QStringLiteral("FPanel_BTL7")), QStringLiteral("357.1"));  // 100 g milk powder × 3.5714
  EXPECT_EQ(text(QStringLiteral("FPanel_BTL8")), QStringLiteral("21.4"));   // 300 g soy milk / 14
  window->results()->findChild<QToolButton*>(QStringLiteral("FlatSpeedButton2"))->click();
  QCoreApplication::processEvents();
  const auto& pagoda = window->results()->pagodaPage()->chart()->series();
  ASSERT_EQ(pagoda.size(), 2u);
  const double guide[10] = {163, 200, 138, 58, 58, 45, 300, 30, 28, 6};
  for (int g = 0; g < 10; ++g) {
    const double a = roundTo(groups[size_t(g)], 1);
    EXPECT_DOUBLE_EQ(pagoda[0].bars[size_t(g)].value, std::nearbyint(g < 3 ? a / 2 : a)) << g;
    EXPECT_DOUBLE_EQ(pagoda[1].bars[size_t(g)].value, guide[g]) << g;
  }
  EXPECT_TRUE(dialogs->calls().empty()) << dialogs->messages().join(QLatin1Char('|')).toStdString();
}

// Screenshots of the window on every results page of the sample day, taken
// only when asked for (ZELK_RESULTS_SCREENSHOTS names the folder; run under a
// real X server).
TEST_F(ResultsWindowTest, Screenshots) {
  const QString folder = qEnvironmentVariable("ZELK_RESULTS_SCREENSHOTS");
  if (folder.isEmpty()) GTEST_SKIP() << "no screenshot folder";
  // ZELK_RESULTS_WIDTH widens the window, so that no page needs its scroll box.
  if (const int width = qEnvironmentVariableIntValue("ZELK_RESULTS_WIDTH"); width > 0) window->resize(width, 860);
  ASSERT_TRUE(QTest::qWaitForWindowExposed(window.get()));
  auto shoot = [&](const QString& file) {
    QTest::qWait(300);
    const QPixmap shot = window->screen()->grabWindow(window->winId());
    ASSERT_TRUE(shot.save(QDir(folder).filePath(file)));
  };
  for (int page = 0; page < ResultsPageCount; ++page) {
    clickTab(page);
    shoot(QStringLiteral("results-page%1.png").arg(page));
  }
  clickTab(PercentPageIndex);
  window->results()->findChild<QToolButton*>(QStringLiteral("FlatSpeedButton4"))->click();
  shoot(QStringLiteral("results-page1-chart.png"));
  window->results()->findChild<QToolButton*>(QStringLiteral("FlatSpeedButton5"))->click();
  shoot(QStringLiteral("results-page1-details.png"));
  window->results()->findChild<QToolButton*>(QStringLiteral("FlatSpeedButton3"))->click();
  clickTab(PagodaPageIndex);
  window->results()->findChild<QToolButton*>(QStringLiteral("FlatSpeedButton2"))->click();
  shoot(QStringLiteral("results-page5-chart.png"));
  // Every page again in the enlarged area.
  window->results()->findChild<QToolButton*>(QStringLiteral("FlatSpeedButton1"))->click();
  window->results()->ToolbarButtonClick();
  for (int page = 0; page < ResultsPageCount; ++page) {
    clickTab(page);
    shoot(QStringLiteral("results-page%1-enlarged.png").arg(page));
  }
  window->results()->findChild<QToolButton*>(QStringLiteral("FlatSpeedButton3"))->click();

  // With a food of the user's own folate is a partial sum: its hint under
  // the mouse on the intake and the percent page.
  addUserFoodWithFolate();
  for (const auto& [page, panel] : {std::pair{int(IntakePageIndex), "FPanel_Y18"}, std::pair{int(PercentPageIndex), "Label_YB17"}}) {
    clickTab(page);
    auto* label = window->results()->findChild<QLabel*>(QString::fromLatin1(panel));
    ASSERT_TRUE(label);
    ASSERT_FALSE(label->toolTip().isEmpty());
    QTest::mouseMove(label);
    QToolTip::showText(label->mapToGlobal(label->rect().center()), label->toolTip(), label);
    shoot(QStringLiteral("results-page%1-hint.png").arg(page));
    QToolTip::hideText();
  }
}

// The nutrition-label mode: one product tab, two results pages, and the
// person of the label values (the label's 8400 kJ in the day's kilocalories).
class ResultsLabelModeTest : public ResultsWindowTest {
 protected:
  void beforeWindow() override {
    ASSERT_TRUE(ctx.ini.writeString(zelk::OptionsIniPath(ctx), QStringLiteral("参考摄入量方式"),
                                    QStringLiteral("Int"), QStringLiteral("4")));
  }
};

TEST_F(ResultsLabelModeTest, IntakeAndPercentPagesOfTheProduct) {
  ASSERT_TRUE(ctx.labelMode);
  QTabBar* tabs = window->results()->tabSet();
  ASSERT_EQ(tabs->count(), 2);
  EXPECT_EQ(tabs->tabText(1), QStringLiteral("摄入量占参考值%"));
  clickTab(IntakePageIndex);
  EXPECT_EQ(text(QStringLiteral("Panel_T0")), QStringLiteral("产品名称每人每日营养素摄入量"));
  EXPECT_EQ(text(QStringLiteral("FPanel_Y2")), intakeText(Energy));
  EXPECT_EQ(text(QStringLiteral("FPanel_Y3")), intakeText(Protein));
  // The label's reference values: 8400 kJ are 2008 kcal, protein 60 g,
  // vitamin C 100 mg, calcium 800 mg, iron 15 mg.
  EXPECT_EQ(text(QStringLiteral("FPanel_YC2")), QStringLiteral("2008"));
  EXPECT_EQ(text(QStringLiteral("FPanel_YC3")), QStringLiteral("60"));
  EXPECT_EQ(text(QStringLiteral("FPanel_YC16")), QStringLiteral("100"));
  EXPECT_EQ(text(QStringLiteral("FPanel_YC20")), QStringLiteral("800"));
  EXPECT_EQ(text(QStringLiteral("FPanel_YC26")), QStringLiteral("15"));
  EXPECT_EQ(text(QStringLiteral("FPanel_YU20")), upperLevel(Calcium));

  clickTab(PercentPageIndex);
  EXPECT_EQ(text(QStringLiteral("Panel_T1")), QStringLiteral("产品名称营养素摄入量占参考值的百分比"));
  const double p = std::nearbyint(total[Energy] / 2008 * 1000) / 10;
  EXPECT_EQ(text(QStringLiteral("Label_YB1")), shortest(p));
  EXPECT_EQ(text(QStringLiteral("FPanel_J1")), QString::fromUtf8(p > 110 ? "↑" : p < 90 ? "↓" : "√"));
  const double c = std::nearbyint(total[VitaminC] / 100 * 1000) / 10;
  EXPECT_EQ(text(QStringLiteral("Label_YB15")), shortest(c));
}
