// The results pages on a known day: the figures and texts of every page
// (intake with reference and upper levels, percent with marks, meal and
// macronutrient energy, food sources, pagoda) against hand-computed values,
// the summary and label-mode forms, the refusals, the filters and busy flag
// after a refresh, the notes, and the chart picture. The day's tables are
// built in a temporary application folder.
#include "core/ZelkState.h"
#include "core/datamodule/DayGridView.h"
#include "core/datamodule/DayTableOps.h"
#include "core/datamodule/TDataModule1.h"
#include "core/evaluation/ResultsFill.h"
#include "core/settings/Settings.h"
#include "core/tables/Nutrients.h"
#include "core/tables/TableLayouts.h"
#include "daywindow/results/ResultsArea.h"
#include "daywindow/results/ResultsNotes.h"
#include "platform/dialogs/ScriptedDialogs.h"
#include "platform/ini/IniFile.h"
#include "platform/os/WinPath.h"
#include "platform/table/Table.h"
#include "tests/support/TempAppDir.h"

#include <QApplication>
#include <QDir>
#include <QImage>
#include <QLabel>
#include <QMouseEvent>
#include <QScreen>
#include <QStackedWidget>
#include <QTabBar>
#include <QTest>
#include <QToolButton>
#include <gtest/gtest.h>

#include <map>
#include <memory>

using namespace evaluation;
using namespace nutrients;

namespace {

const QString kBreakfast = QStringLiteral("早餐");
const QString kLunch = QStringLiteral("午餐");
const QString kSupper = QStringLiteral("晚餐");
const QString kLunchExtra = QStringLiteral("午加餐");

using Row = std::map<QString, QVariant>;

void createWith(layouts::Layout layout, const QString& folder, const QString& file, const std::vector<Row>& rows) {
  QString error;
  ASSERT_TRUE(layouts::createTable(layout, folder, file, &error)) << error.toStdString();
  db::Table t;
  t.bind(folder, file);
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
  std::array<bool, 3> extraMealsShown() const override { return extras; }
  void focusEntryGrid() override { ++focused; }
  void collectDayCategories() override { ++categories; }
  void showCategoryWeights(const CategoryWeights& w) override { weights = w; }
};

class ResultsPagesTest : public ::testing::Test {
 protected:
  TempAppDir app;
  ui::ScriptedDialogsScope dialogs;
  std::unique_ptr<TDataModule1> dm;
  View view;
  Host host;
  std::unique_ptr<results::ResultsArea> area;

  void SetUp() override {
    zelk::state() = zelk::ZelkState{};
    evaluation::results() = ResultsModel{};
    zelk::ZelkState& st = zelk::state();
    st.appDir = app.path();
    st.workMode = zelk::IngredientListMode;
    st.captions.mealCaption = QStringLiteral("全日");
    st.captions.energyColumnTitle = QStringLiteral("能量(Kcal)");
    st.captions.energyResultCaption1 = QStringLiteral("能 量 (Kcal)");
    st.captions.energyResultCaption2 = QStringLiteral("能 量(Kcal)");
    st.captions.recommendedMealShares = {QStringLiteral("25～30 ％"), QStringLiteral("40 ％"), QStringLiteral("30～35 ％")};
    for (const char* d : {"Working", "Temp_", "SdbFile"}) app.mkdir(QString::fromUtf8(d));
    writeSettings(QStringLiteral("Working\\Zelk0.ini"), QStringLiteral("Kcal"), 30);
    createWith(layouts::Layout::DayDish, QStringLiteral("Working"), QStringLiteral("Zelk0_M.dat"), dayDishes());
    createWith(layouts::Layout::DayFood, QStringLiteral("Working"), QStringLiteral("Zelk0_s.dat"), dayFoods());
    createPerson();
    createDri();

    dm = std::make_unique<TDataModule1>();
    dm->setView(&view);
    ASSERT_TRUE(zelk::OpenTableFile(dm->DBTable_MCY0, QStringLiteral("Working\\"), QStringLiteral("Zelk0_M.dat"), false));
    ASSERT_TRUE(zelk::OpenTableFile(dm->DBTable_CY0, QStringLiteral("Working\\"), QStringLiteral("Zelk0_s.dat"), false));
    ASSERT_TRUE(zelk::OpenTableFile(dm->DBTable_Ry, QStringLiteral("SdbFile\\"), QStringLiteral("RyRNI.dat"), false));
    ASSERT_TRUE(zelk::OpenTableFile(dm->DBTable_RNI, QStringLiteral("Temp_\\"), QStringLiteral("Dri.dat"), false));
    dm->DBTable_Ry.first();
    dm->DBTable_RNI.first();
    area = std::make_unique<results::ResultsArea>(dm.get(), &host);
    area->resize(1900, results::ResultsArea::kReducedHeight);
  }

  void TearDown() override {
    EXPECT_EQ(zelk::state().flags.refresh, 0);
    area.reset();
    dm.reset();
    zelk::state() = zelk::ZelkState{};
  }

  void writeSettings(const QString& relative, const QString& energyUnit, int ageBand) {
    const QString path = app.file(relative);
    ini::writeString(path, QStringLiteral("重量单位"), QStringLiteral("Name"), QStringLiteral("g"));
    ini::writeString(path, QStringLiteral("能量单位"), QStringLiteral("Name"), energyUnit);
    ini::writeString(path, QStringLiteral("就餐人数"), QStringLiteral("Int"), QStringLiteral("1"));
    ini::writeString(path, QStringLiteral("年龄段"), QStringLiteral("Int"), QString::number(ageBand));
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
    auto* l = area->findChild<QLabel*>(name);
    if (!l) {
      ADD_FAILURE() << "no panel " << name.toStdString();
      return QStringLiteral("<none>");
    }
    // The readers of the panels read the model: both say the same.
    EXPECT_EQ(l->text(), panelText(name)) << name.toStdString();
    return l->text();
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
      {Folate, "0", "－", "－"},           // reference 0 of folate: "－"
      {Calcium, "480", "800", "2000"},
      {Chlorine, "0", "－", "－"},         // chlorine keeps "－" beside fluorine's level
      {Iron, "7", "15", "42"},
      {Zinc, "6.33", "12.5", "－"},
      {Fluorine, "0", "－", "3.5"},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(name(c.k).toStdString());
    const QString n = QString::number(c.k + 1);
    EXPECT_EQ(text(QStringLiteral("FPanel_Y") + n), QString::fromUtf8(c.intake));
    EXPECT_EQ(text(QStringLiteral("FPanel_YC") + n), QString::fromUtf8(c.reference));
    EXPECT_EQ(text(QStringLiteral("FPanel_YU") + n), QString::fromUtf8(c.upper));
  }
  EXPECT_EQ(area->findChild<QLabel*>(QStringLiteral("Label_Y2"))->text(), QStringLiteral("能 量 (Kcal)"));
  EXPECT_EQ(area->findChild<QLabel*>(QStringLiteral("Label_Y7"))->text(), QStringLiteral("胆固醇 (mg)"));
  EXPECT_EQ(area->findChild<QLabel*>(QStringLiteral("FPanel_T0P4"))->text(), QStringLiteral("最高耐受量(UL)"));
  // The shared totals hold the same figures.
  EXPECT_DOUBLE_EQ(zelk::state().intakeTotals[Energy], 2015);
  EXPECT_TRUE(dialogs->calls().empty());
  // The whole day is shown: the whole-day button was pressed.
  EXPECT_TRUE(view.calls.contains(QStringLiteral("meal:全日")));
}

TEST_F(ResultsPagesTest, MissingPersonTableLeavesEveryReferenceDashed) {
  dm->DBTable_Ry.close();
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
  db::Table& foods = dm->DBTable_CY0;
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
      {Carbohydrate, "", ""},  // no reference: the labels stay empty
      {Folate, "", ""},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(name(c.n).toStdString());
    const QString n = QString::number(c.n);
    EXPECT_EQ(text(QStringLiteral("Label_YB") + n), QString::fromUtf8(c.percent));
    EXPECT_EQ(text(QStringLiteral("FPanel_J") + n), QString::fromUtf8(c.mark));
  }
  EXPECT_DOUBLE_EQ(zelk::state().referencePercents[Fat], 130);

  // Detailed sub-page: intake as the intake page shows it, reference, percent, mark.
  area->FlatSpeedButton3Click(PercentDetails);
  EXPECT_EQ(text(QStringLiteral("Panel_2YB1")), QStringLiteral("能量(Kcal)"));
  EXPECT_EQ(text(QStringLiteral("Label_2YB27")), QStringLiteral("6.33"));
  EXPECT_EQ(text(QStringLiteral("Label_RNI27")), QStringLiteral("12.5"));
  EXPECT_EQ(text(QStringLiteral("FLabel_BFB27")), QStringLiteral("50.7"));
  EXPECT_EQ(text(QStringLiteral("FPane2_J3")), QStringLiteral("↑"));
  EXPECT_EQ(area->findChild<QLabel*>(QStringLiteral("FPane2_J3"))->styleSheet().contains(QStringLiteral("#e20707")), true);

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
  QImage picture(winpath::resolve(QStringLiteral("Temp_\\Chart.bmp")));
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
  EXPECT_EQ(area->findChild<QLabel*>(QStringLiteral("FPanel_YT3"))->toolTip(), kCarbShareHint);
}

TEST_F(ResultsPagesTest, ExtraMealsOnlyRefuseTheMealEnergyPage) {
  db::Table& foods = dm->DBTable_CY0;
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
  EXPECT_EQ(text(QStringLiteral("FPanel_YNB1")), QString());
}

// ---- food sources and pagoda ------------------------------------------------------------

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
  EXPECT_EQ(zelk::ReadOptionInt(QStringLiteral("SWLY"), QStringLiteral("D0"), -1), 34);
  EXPECT_EQ(zelk::ReadOptionInt(QStringLiteral("SWLY"), QStringLiteral("Z1"), -1), 43);
  EXPECT_EQ(area->findChild<QLabel*>(QStringLiteral("Label7"))->text(), QStringLiteral("植物性食物(%)"));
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
  EXPECT_EQ(zelk::state().lastResultsTab, 0);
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
  zelk::state().captions.mealCaption = kBreakfast;
  zelk::RefilterDayTables(*dm, 0, 0);
  area->RefreshResults(1, 0);  // the intake page, visible
  EXPECT_EQ(text(QStringLiteral("FPanel_Y2")), QStringLiteral("750"));
  EXPECT_EQ(text(QStringLiteral("FPanel_Y3")), QStringLiteral("28"));
  // The day grids show the breakfast again.
  EXPECT_TRUE(dm->DBTable_CY0.filtered());
  EXPECT_EQ(dm->DBTable_CY0.recordCount(), 2);
  EXPECT_EQ(zelk::state().flags.refresh, 0);
  // Changing the results tab shows the whole day.
  area->tTabSet_ShowClick(MacroEnergyPageIndex);
  EXPECT_EQ(zelk::state().captions.mealCaption, QStringLiteral("全日"));
  EXPECT_EQ(text(QStringLiteral("FPanel_YSB1")), QStringLiteral("71.5 g"));
  EXPECT_EQ(host.focused, 1);
  EXPECT_GE(host.categories, 1);
}

TEST_F(ResultsPagesTest, EngineErrorEndsTheRefreshWithFlagAndFiltersRestored) {
  zelk::state().captions.mealCaption = kBreakfast;
  zelk::RefilterDayTables(*dm, 0, 0);
  // A pending edit whose post fails: the first table step of the refresh
  // runs into the engine error.
  db::Table& foods = dm->DBTable_CY0;
  bool failing = true;
  foods.beforePost = [&failing](db::Table&) {
    if (failing) throw db::Error(QStringLiteral("写入失败"));
  };
  foods.first();
  foods.edit();
  foods.setValue(QStringLiteral("BH"), QStringLiteral("9"));
  area->notebook()->setCurrentIndex(MealEnergyPageIndex);
  EXPECT_FALSE(area->ShowResultsPage(MealEnergyPageIndex, 1, 0));
  EXPECT_EQ(zelk::state().flags.refresh, 0);
  EXPECT_TRUE(dialogs->messages().contains(QStringLiteral("写入失败")));
  failing = false;
  foods.cancel();
  // The day grids are on the breakfast again.
  EXPECT_TRUE(foods.filtered());
  EXPECT_EQ(foods.recordCount(), 2);
  EXPECT_TRUE(dm->DBTable_MCY0.filtered());
}

TEST_F(ResultsPagesTest, CategoryPageGetsTheTotalWeight) {
  view.optionsPage = false;
  area->RefreshResults(1, 0);
  // 200 + 100 + 100 + 300 + 250 + 150 + 20 + 200 g.
  EXPECT_EQ(host.weights.unitCaption, QStringLiteral("( 单位：g )"));
  EXPECT_EQ(host.weights.allFoodsText, QStringLiteral("1320"));
  EXPECT_EQ(panelText(QStringLiteral("Label_SWZL")), QStringLiteral("1320"));
}

TEST_F(ResultsPagesTest, SummaryAveragesTheDays) {
  zelk::ZelkState& st = zelk::state();
  createWith(layouts::Layout::DayDish, QStringLiteral("Working"), QStringLiteral("Zelk7_M.dat"), dayDishes());
  createWith(layouts::Layout::DayFood, QStringLiteral("Working"), QStringLiteral("Zelk7_s.dat"), dayFoods());
  writeSettings(QStringLiteral("Working\\Zelk7.ini"), QStringLiteral("Kcal"), 30);
  ini::writeString(app.file(QStringLiteral("Working\\Zelk7.ini")), QStringLiteral("ZElkOption"), QStringLiteral("Works"),
                   QStringLiteral("2"));
  ASSERT_TRUE(zelk::OpenTableFile(dm->DBTable_MCY7, QStringLiteral("Working\\"), QStringLiteral("Zelk7_M.dat"), false));
  ASSERT_TRUE(zelk::OpenTableFile(dm->DBTable_CY7, QStringLiteral("Working\\"), QStringLiteral("Zelk7_s.dat"), false));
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
  calc::refreshResults(area->hooks(), 1, 0);
  EXPECT_EQ(text(QStringLiteral("FPanel_Y2")), QStringLiteral("2015"));
  EXPECT_EQ(text(QStringLiteral("FPanel_YC2")), QStringLiteral("2200"));
  area->ClearResultPanels();
  EXPECT_EQ(text(QStringLiteral("FPanel_Y2")), QString());
  EXPECT_EQ(zelk::state().flags.refresh, 0);
}

TEST_F(ResultsPagesTest, NotesAndHints) {
  auto* cholesterol = area->findChild<QLabel*>(QStringLiteral("Label_Y7"));
  EXPECT_EQ(cholesterol->toolTip(), results::kGapHint);
  EXPECT_EQ(area->findChild<QLabel*>(QStringLiteral("Label_Y8"))->toolTip(), results::kVitaminAHint);
  EXPECT_EQ(area->findChild<QLabel*>(QStringLiteral("Label_Y10"))->toolTip(), results::kVitaminEHint);
  area->show();
  QTest::mouseClick(cholesterol, Qt::LeftButton);
  QTest::mouseClick(area->findChild<QLabel*>(QStringLiteral("Label_Y9")), Qt::LeftButton);
  QTest::mouseClick(area->findChild<QLabel*>(QStringLiteral("Label_Y8")), Qt::LeftButton);
  ASSERT_EQ(dialogs->messages().size(), 2);
  EXPECT_EQ(dialogs->messages()[0], results::gapNote());
  EXPECT_EQ(dialogs->messages()[1], results::vitaminDNote());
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
}

// Screenshots of every page on the sample day, taken only when asked for
// (ZELK_RESULTS_SCREENSHOTS names the folder; run under a real X server).
TEST_F(ResultsPagesTest, Screenshots) {
  const QString folder = qEnvironmentVariable("ZELK_RESULTS_SCREENSHOTS");
  if (folder.isEmpty()) GTEST_SKIP() << "no screenshot folder";
  area->setWindowTitle(QStringLiteral("Zelkor"));
  area->resize(qEnvironmentVariableIntValue("ZELK_RESULTS_WIDTH") > 0 ? qEnvironmentVariableIntValue("ZELK_RESULTS_WIDTH")
                                                                       : 1900,
               results::ResultsArea::kEnlargedHeight);
  area->show();
  ASSERT_TRUE(QTest::qWaitForWindowExposed(area.get()));
  auto shoot = [&](const QString& file) {
    QTest::qWait(200);
    QScreen* screen = area->screen();
    const QPixmap shot = screen->grabWindow(area->winId());
    ASSERT_TRUE(shot.save(QDir(folder).filePath(file)));
  };
  for (int page = 0; page < ResultsPageCount; ++page) {
    area->tTabSet_ShowClick(page);
    QTest::qWait(50);
    shoot(QStringLiteral("results-page%1.png").arg(page));
  }
  area->tTabSet_ShowClick(PercentPageIndex);
  area->FlatSpeedButton3Click(PercentChart);
  shoot(QStringLiteral("results-page1-chart.png"));
  area->FlatSpeedButton3Click(PercentDetails);
  shoot(QStringLiteral("results-page1-details.png"));
  area->tTabSet_ShowClick(PagodaPageIndex);
  area->FlatSpeedButton1Click(PagodaChart);
  shoot(QStringLiteral("results-page5-chart.png"));
}

}  // namespace
