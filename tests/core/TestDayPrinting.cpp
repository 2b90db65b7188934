// The print options without their window and the facts the day reports
// print: the file name and date of the headers, the titles by tab, the
// energy unit, the intake list's rows read whatever the filter, the steps
// each choice asks of the results area (again before every report), the
// close, and the signature's checks and storage.
#include "core/evaluation/ShownTexts.h"
#include "core/ciphers/ScrambledNames.h"
#include "core/ciphers/StringCiphers.h"
#include "core/printing/PrintOptions.h"
#include "core/printing/ReportFacts.h"
#include "core/printing/Signature.h"
#include "core/settings/Settings.h"
#include "core/workspace/MainWindowView.h"
#include "tests/core/DataModuleFixture.h"

#include <gtest/gtest.h>

using namespace zelk::printing;

namespace {

TEST(ReportFacts, FileNameOfTheTab) {
  zelk::AppContext ctx;
  // The second case stores this same text as its entry, and the expected name is empty because the
  // entry equals the caption. Change the two strings together, or the entry will be taken for a
  // path.
  ctx.baseCaption = QStringLiteral("Zelkor 3.0.0.1");
  struct Case {
    int tab;
    QString entry;
    QString name;
  };
  const Case cases[] = {
      {0, QString(), QString()},                         // never saved
      {0, QStringLiteral("Zelkor 3.0.0.1"), QString()},  // the program's caption
      {7, QStringLiteral("3日汇总结果"), QString()},     // the summary's caption
      {2, QStringLiteral("/home/u/UserFile/Data_202435"), QStringLiteral("Data_202435")},
      {2, QStringLiteral("/home/u/UserFile/周二.Zlk"), QStringLiteral("周二")},
      {0, QStringLiteral("/home/u/Czlk0"), QStringLiteral("无名")},   // the old default name
      {1, QStringLiteral("/home/u/Czlk0"), QStringLiteral("Czlk0")},  // another tab's default
  };
  for (const Case& c : cases) {
    // Each case writes just its own tab's slot, and a later case for the same tab overwrites it.
    // The last two entries are the same path with different results: /home/u/Czlk0 is the unnamed
    // default in slot 0 but an ordinary name in slot 1.
    ctx.dayFilePaths[size_t(c.tab)] = c.entry;
    EXPECT_EQ(ReportFileName(ctx, c.tab), c.name) << c.entry.toStdString();
  }
}

TEST(ReportFacts, DateUnitAndTitles) {
  // Month and day carry no leading zeros: 5 March prints as 3月5日, not 03月05日.
  EXPECT_EQ(MealDateText(QDate(2024, 3, 5)), QStringLiteral("2024年3月5日"));
  EXPECT_EQ(MealDateText(QDate(2026, 12, 16)), QStringLiteral("2026年12月16日"));
  EXPECT_EQ(EnergyUnitHeader(QStringLiteral("Kcal")), QStringLiteral("(Kcal)"));
  EXPECT_EQ(EnergyUnitHeader(QStringLiteral("kJ")), QStringLiteral("(kJ)"));
  EXPECT_EQ(EnergyUnitHeader(QStringLiteral("Mj")), QStringLiteral("(Mj)"));
  // A unit text may have Chinese after the Latin unit. The header drops it, so Kcal千卡 gives the
  // same (Kcal) as the plain text.
  EXPECT_EQ(EnergyUnitHeader(QStringLiteral("Kcal千卡")), QStringLiteral("(Kcal)"));

  zelk::AppContext ctx;
  ctx.currentTab = 0;
  // Tabs of a single day start the title with a space and the weekday, tab 0 being Sunday and tab
  // 3 Wednesday. The summary on tab 7 has neither.
  EXPECT_EQ(ReportTitle(DayReport::IntakeList, ctx), QStringLiteral(" 周日营养素摄入量"));
  ctx.currentTab = 3;
  EXPECT_EQ(ReportTitle(DayReport::FoodSources, ctx), QStringLiteral(" 周三营养素的食物来源"));
  ctx.currentTab = 7;
  EXPECT_EQ(ReportTitle(DayReport::IntakeList, ctx), QStringLiteral("汇总平均每日营养素摄入量"));
  EXPECT_EQ(ReportTitle(DayReport::ReferencePercent, ctx),
            QStringLiteral("汇总平均每日营养素摄入量占参考摄入量的百分比(％)"));
  EXPECT_EQ(ReportTitle(DayReport::FoodSources, ctx),
            QStringLiteral("汇总平均每日营养素的食物来源"));
  EXPECT_EQ(ReportTitle(DayReport::FoodGroups, ctx),
            QStringLiteral("汇总平均每日各类食物摄入量与膳食指南建议量的比较"));
  ctx.currentTab = 0;
  // Label mode takes precedence over the weekday: tab 0 is current again, yet the title speaks of
  // the product. It is set last because the context is shared by the checks above, which expect it
  // off.
  ctx.labelMode = true;
  EXPECT_EQ(ReportTitle(DayReport::ReferencePercent, ctx),
            QStringLiteral("产品名称营养素摄入量占参考摄入量的百分比(％)"));
}

TEST(ReportFacts, ValuesOfTheResultsModel) {
  evaluation::ResultsModel m;
  m.intakeTexts[2] = QStringLiteral("1234");   // energy
  m.intakeTexts[28] = QStringLiteral("8.12");  // zinc
  // The reference and its percent are paired by index. Index 1 comes out as the first row of the
  // first column, with 95.5 printed as it stands.
  m.percents.nutrients[1].hasValue = true;
  m.percents.percents[1] = 95.5;
  m.percents.nutrients[28].hasValue = false;  // selenium: no reference
  m.pagoda.amountTexts[0] = QStringLiteral("300");
  m.intakeTexts[1] = QStringLiteral("1234");
  const IntakeListSummary s = ReadIntakeListSummary(m, false);
  EXPECT_EQ(s.caption, QStringLiteral("营养素汇总"));
  // The expected total is taken from the panel text rather than written out here, so the printed
  // list and the results area have to agree on the figure.
  EXPECT_EQ(s.totals[0], evaluation::panelText(m, QStringLiteral("FPanel_Y2")));
  EXPECT_EQ(ReadIntakeListSummary(m, true).caption, QStringLiteral("营养素平均值"));

  const auto columns = ReferencePercentColumns(m);
  ASSERT_EQ(columns[0].size(), 5u);
  ASSERT_EQ(columns[4].size(), 3u);
  EXPECT_EQ(columns[0][0].name, QStringLiteral("能量"));
  EXPECT_EQ(columns[0][0].value, QStringLiteral("95.5"));
  EXPECT_EQ(columns[2][2].name, QStringLiteral("叶  酸"));
  EXPECT_EQ(columns[4][2].name, QStringLiteral("硒"));
  // A nutrient without a reference prints a full-width dash, so it cannot be mistaken for a share
  // of 0.
  EXPECT_EQ(columns[4][2].value, QStringLiteral("－"));

  const auto groups = FoodGroupValues(m);
  EXPECT_EQ(groups[0].name, QStringLiteral("谷类"));
  EXPECT_EQ(groups[0].actual, QStringLiteral("300"));
  // The two sources count differently: the model's amounts start at 0 while the guide texts start
  // at 1, so group 0 pairs amountTexts[0] with guide 1.
  EXPECT_EQ(groups[0].recommended, evaluation::foodGroupGuide(1));
  EXPECT_EQ(groups[9].name, QStringLiteral("盐类"));
}

class DayPrintingTest : public dmtest::DataModuleTest {};

TEST_F(DayPrintingTest, FoodSourceValuesDefaultToZero) {
  // Nothing has been stored yet, so this pass shows that a missing option reads as the text 0 and
  // not as an empty cell.
  for (const SourceValue& v : ReadFoodSourceValues(ctx)) {
    EXPECT_EQ(v.plant, QStringLiteral("0"));
    EXPECT_EQ(v.animal, QStringLiteral("0"));
  }
  // The digit in the key is the index of the nutrient, Z holds its plant share and D its animal
  // share. Z8 and D8 thus land in values[8], and the unequal 37 and 63 would expose a swap.
  ASSERT_TRUE(zelk::WriteOptionString(ctx, QStringLiteral("SWLY"), QStringLiteral("Z8"),
                                      QStringLiteral("37")));
  ASSERT_TRUE(zelk::WriteOptionString(ctx, QStringLiteral("SWLY"), QStringLiteral("D8"),
                                      QStringLiteral("63")));
  const auto values = ReadFoodSourceValues(ctx);
  EXPECT_EQ(values[8].name, QStringLiteral("锌"));
  EXPECT_EQ(values[8].plant, QStringLiteral("37"));
  EXPECT_EQ(values[8].animal, QStringLiteral("63"));
}

TEST_F(DayPrintingTest, IntakeRowsAreEveryRowWhateverTheFilter) {
  db::Table& foods = dm->day.foods;
  const int all = foods.recordCount();
  ASSERT_GT(all, 1);
  foods.applyFilter(db::Filter::equals(dmtest::kMeal, dmtest::kLunch));
  const int shown = foods.recordCount();
  // The filter must really hide rows here; otherwise a reader that respected the filter would pass
  // the test too.
  ASSERT_LT(shown, all);
  const std::vector<IntakeListRow> rows = ReadIntakeListRows(foods);
  ASSERT_EQ(int(rows.size()), all);
  // Reading past the filter must not disturb the caller: the filter is still on afterwards and the
  // table still counts the same shown rows.
  EXPECT_TRUE(foods.filtered());
  EXPECT_EQ(foods.recordCount(), shown);
  // The rows read are compared with the unfiltered table in its own order, so the filter comes off
  // before the cursor goes to the start. One next() for each row keeps the two in step.
  foods.setFiltered(false);
  foods.first();
  for (const IntakeListRow& row : rows) {
    EXPECT_EQ(row.meal, foods.field(dmtest::kMeal).asString());
    EXPECT_EQ(row.cells[0], foods.field(QStringLiteral("Name")).asString());
    EXPECT_EQ(row.cells[1], foods.field(dmtest::kAmount).asString());
    EXPECT_EQ(row.cells[2], foods.field(QStringLiteral("Y02")).asString());
    foods.next();
  }
}

// The results area as the print options drive it.
struct RecordingResults : zelk::ResultsView {
  // The overrides that act add a short token here, so a test can compare a whole sequence, order
  // included: computeResultsPage(0, 3) leaves compute0/3. The plain getters leave no token.
  QStringList calls;
  int height = 321;
  bool chartSaves = true;
  void showResultsPage(int page) override { calls << QStringLiteral("show%1").arg(page); }
  void zoomResults(bool enlarge) override {
    calls << (enlarge ? QStringLiteral("in") : QStringLiteral("out"));
  }
  int resultsAreaHeight() const override { return height; }
  // Only the request is recorded; height keeps the value the test gave it, so a later read does
  // not see the requested one.
  void setResultsAreaHeight(int h) override { calls << QStringLiteral("height%1").arg(h); }
  // This fixed answer is the 3 at the end of expected steps such as compute0/3 and pagoda/3.
  int resultsDays() override { return 3; }
  bool computeResultsPage(int page, int days) override {
    calls << QStringLiteral("compute%1/%2").arg(page).arg(days);
    return true;
  }
  void showReferenceValues() override { calls << QStringLiteral("references"); }
  void showResultsSubPage(int page, int sub) override {
    calls << QStringLiteral("sub%1.%2").arg(page).arg(sub);
  }
  void fillPagoda(int days) override { calls << QStringLiteral("pagoda/%1").arg(days); }
  bool saveChartPicture() override {
    calls << QStringLiteral("chart");
    return chartSaves;
  }
  evaluation::ResultsModel model;
  evaluation::ResultsModel* resultsModel() override { return &model; }
};

struct RecordingMeals : zelk::MealsView {
  QStringList calls;
  void selectMeal(const QString& meal) override { calls << meal; }
  void collectDayCategories() override { calls << QStringLiteral("categories"); }
};

class PrintOptionsTest : public dmtest::DataModuleTest {
 protected:
  RecordingResults results;
  RecordingMeals meals;
  // The first part is null: the print options are driven here with just the meals and results
  // views.
  zelk::MainWindowView views{zelk::MainWindowView::Parts{nullptr, &meals, &results}};
};

TEST_F(PrintOptionsTest, EachChoiceSwitchesRecomputesAndSavesItsChart) {
  PrintOptions options(dm->day, dm->context(), views);
  ASSERT_TRUE(options.open(PrintKind::Print).ok());
  EXPECT_EQ(meals.calls, (QStringList{QStringLiteral("categories"), QStringLiteral("全日")}));
  struct Case {
    PrintChoice choice;
    QStringList steps;
  };
  // The zoom comes first for each choice, and the three with a chart save it last, after the page
  // has been filled. The food groups fill the pagoda instead of computing a page.
  const Case cases[] = {
      {PrintChoice::IntakeList, {"in", "show0", "compute0/3"}},
      {PrintChoice::ReferencePercent,
       {"in", "references", "show1", "sub1.1", "compute1/3", "chart"}},
      {PrintChoice::FoodSources, {"in", "show4", "compute4/3", "chart"}},
      {PrintChoice::FoodGroups, {"in", "show5", "pagoda/3", "chart"}},
  };
  for (const Case& c : cases) {
    results.calls.clear();
    EXPECT_TRUE(options.choose(c.choice).ok());
    EXPECT_EQ(options.choice(), c.choice);
    EXPECT_EQ(results.calls, c.steps) << int(c.choice);
    // A print or preview runs the checked choice's steps again first.
    if (c.choice == PrintChoice::IntakeList) continue;
    // The intake list is left out of this repeat because its preparation runs other steps than its
    // choice does; the next test lists them.
    results.calls.clear();
    EXPECT_TRUE(options.prepareReport().ok());
    EXPECT_EQ(results.calls, c.steps) << int(c.choice);
  }
  // Whatever disables the food table's controls during these steps must have enabled them again by
  // the time they return.
  EXPECT_FALSE(dm->day.foods.controlsDisabled());
}

TEST_F(PrintOptionsTest, TheIntakeListComputesTheEnergySharesOfThisTabFirst) {
  PrintOptions options(dm->day, dm->context(), views);
  ASSERT_TRUE(options.open(PrintKind::Preview).ok());
  // The recording view's compute leaves the model alone, so this stale share can vanish only if
  // the preparation clears it itself. Otherwise a report could show the share of another day.
  results.model.macroEnergy.proteinShareText = QStringLiteral("99.9％");  // another day's
  results.calls.clear();
  EXPECT_TRUE(options.prepareReport().ok());
  // No choice was made after opening, so the intake list is the one prepared. Page 2 is computed
  // before page 0, and the zoom comes last, not first as when the choice is made.
  EXPECT_EQ(results.calls, (QStringList{"compute2/3", "show0", "compute0/3", "in"}));
  EXPECT_TRUE(evaluation::panelText(results.model, QStringLiteral("FPanel_YSB2")).isEmpty());
}

TEST_F(PrintOptionsTest, AChartThatCannotBeSavedIsAPlainMessage) {
  PrintOptions options(dm->day, dm->context(), views);
  ASSERT_TRUE(options.open(PrintKind::Print).ok());
  results.chartSaves = false;
  const zelk::Outcome done = options.choose(PrintChoice::FoodGroups);
  ASSERT_FALSE(done.ok());
  EXPECT_EQ(done.failure().text, kChartNotSaved);
  // Preparing repeats the steps of the choice and meets the same failed save, so it fails as well.
  EXPECT_FALSE(options.prepareReport().ok());
}

TEST_F(PrintOptionsTest, CloseReducesTheAreaAndGivesBackItsStoredHeight) {
  PrintOptions options(dm->day, dm->context(), views);
  results.height = 333;
  ASSERT_TRUE(options.open(PrintKind::Print).ok());
  ASSERT_TRUE(options.activate().ok());
  // The height differs now from the 333 in force at opening. Close must ask for 333, which shows
  // that it uses the remembered height and not the current one.
  results.height = 350;
  results.calls.clear();
  meals.calls.clear();
  options.close();
  EXPECT_EQ(results.calls, (QStringList{"out", "height333"}));
  EXPECT_EQ(meals.calls, QStringList{QStringLiteral("全日")});
  EXPECT_FALSE(options.isOpen());
  results.calls.clear();
  options.close();  // a second close does nothing
  EXPECT_TRUE(results.calls.isEmpty());
}

TEST_F(PrintOptionsTest, MethodThreeOffersOnlyTheFirstTwoChoices) {
  PrintOptions options(dm->day, dm->context(), views);
  ASSERT_TRUE(options.open(PrintKind::Print).ok());
  ASSERT_TRUE(options.activate().ok());
  EXPECT_TRUE(options.sourceChoicesOffered());
  // Pick a choice that method three withdraws, so that the next activate has something to fall
  // back from.
  ASSERT_TRUE(options.choose(PrintChoice::FoodSources).ok());
  ASSERT_TRUE(
      zelk::WriteOptionInt(ctx, QStringLiteral("参考摄入量方式"), QStringLiteral("Int"), 3));
  // The method is read again on activation, so a setting changed while the options are open takes
  // effect here: the food sources are withdrawn and the choice returns to the intake list.
  ASSERT_TRUE(options.activate().ok());
  EXPECT_FALSE(options.sourceChoicesOffered());
  EXPECT_EQ(options.choice(), PrintChoice::IntakeList);
  EXPECT_FALSE(options.choose(PrintChoice::FoodGroups).ok());
  // A refused choice leaves the earlier one in place.
  EXPECT_EQ(options.choice(), PrintChoice::IntakeList);
}

TEST_F(PrintOptionsTest, AnEmptyDayIsRefused) {
  // With a filter on, the table could look empty while hidden rows remained, and the loop below
  // would stop too early.
  dm->day.foods.setFiltered(false);
  while (!dm->day.foods.isEmpty()) {
    dm->day.foods.first();
    dm->day.foods.deleteRecord();
  }
  PrintOptions options(dm->day, dm->context(), views);
  const zelk::Outcome print = options.open(PrintKind::Print);
  ASSERT_FALSE(print.ok());
  EXPECT_EQ(print.failure().text, QStringLiteral("没有数据可打印"));
  const zelk::Outcome preview = options.open(PrintKind::Preview);
  ASSERT_FALSE(preview.ok());
  EXPECT_EQ(preview.failure().text, QStringLiteral("没有数据可预览"));
  EXPECT_FALSE(options.isOpen());
}

TEST_F(DayPrintingTest, SignatureLimitIsFortyFourGbkBytes) {
  messagesExpected = true;
  // GBK stores this character in two bytes, so 22 of them make exactly 44 and pass, while 23 make
  // 46 and fail. Letters take one byte each: 44 pass, 45 do not.
  const QString twentyTwo(22, QChar(0x4E2D));  // 中
  EXPECT_TRUE(SignatureWarning(twentyTwo).isEmpty());
  EXPECT_TRUE(SignatureWarning(QString(44, QLatin1Char('a'))).isEmpty());
  EXPECT_EQ(SignatureWarning(twentyTwo + QChar(0x4E2D)), kSignatureTooLong);
  EXPECT_EQ(SignatureWarning(QString(45, QLatin1Char('a'))), kSignatureTooLong);

  ASSERT_TRUE(SaveSignature(ctx, dm->prompter(), twentyTwo).ok());
  EXPECT_EQ(zelk::ReadSignature(ctx), twentyTwo);
  const zelk::Outcome tooLong = SaveSignature(ctx, dm->prompter(), twentyTwo + QStringLiteral("文"));
  ASSERT_FALSE(tooLong.ok());
  EXPECT_EQ(tooLong.failure().text, kSignatureTooLong);
  // The refused text of 46 bytes must not reach the storage; the signature saved before it is
  // still there.
  EXPECT_EQ(zelk::ReadSignature(ctx), twentyTwo);
}

TEST_F(DayPrintingTest, SignatureWithACharacterGbkLacksIsRefused) {
  messagesExpected = true;
  ASSERT_TRUE(zelk::WriteSignature(ctx, QStringLiteral("营养中心")));
  // The emoji has no GBK code. The four characters before it take just 8 bytes, so the refusal is
  // about the character and not the length.
  const QString text = QStringLiteral("营养中心") + QString::fromUcs4(U"\U0001F600");
  EXPECT_EQ(SignatureWarning(text), kSignatureNotGbk);
  const zelk::Outcome refused = SaveSignature(ctx, dm->prompter(), text);
  ASSERT_FALSE(refused.ok());
  EXPECT_EQ(refused.failure().kind, zelk::FailureKind::Warning);
  EXPECT_EQ(refused.failure().text, kSignatureNotGbk);
  EXPECT_EQ(ReportSignature(ctx), QStringLiteral("营养中心"));
}

TEST_F(DayPrintingTest, ClearingTheSignatureNeedsContinue) {
  messagesExpected = true;
  ASSERT_TRUE(zelk::WriteSignature(ctx, QStringLiteral("营养中心")));
  // The answer is the position of the button, 0 to continue and 1 to give up, and it has to be set
  // before the save asks its question.
  dialogs->answer(1);  // 放弃
  const zelk::Outcome kept = SaveSignature(ctx, dm->prompter(), QString());
  ASSERT_FALSE(kept.ok());
  // Giving up is reported as a failure without text: the save did not happen, but there is no
  // message to show.
  EXPECT_TRUE(kept.failure().text.isEmpty());
  EXPECT_EQ(ReportSignature(ctx), QStringLiteral("营养中心"));
  ASSERT_EQ(dialogs->calls().size(), 1u);
  EXPECT_EQ(dialogs->calls()[0].title, QStringLiteral("签名修改确认"));
  EXPECT_EQ(dialogs->calls()[0].buttons,
            (QStringList{QStringLiteral("继续"), QStringLiteral("放弃")}));
  dialogs->answer(0);  // 继续
  ASSERT_TRUE(SaveSignature(ctx, dm->prompter(), QString()).ok());
  EXPECT_EQ(ReportSignature(ctx), QString());
  // A stored text that does not decode is no signature.
  ASSERT_TRUE(zelk::WriteOptionString(ctx, QStringLiteral("WordDot"), QStringLiteral("Footer"),
                                      QStringLiteral("ABC")));
  EXPECT_EQ(ReportSignature(ctx), QString());
}

}  // namespace
