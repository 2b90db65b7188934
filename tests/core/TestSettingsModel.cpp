// The settings window's model over an installed application folder: what
// it loads, the rules between the person controls, the live intakes, the
// questions before hand edits are replaced, and what OK, cancel and a
// refused OK write.
#include "core/workspace/Workspace.h"
#include "core/ciphers/ScrambledNames.h"
#include "core/dayfiles/DayFiles.h"
#include "core/intake/IntakeTables.h"
#include "core/settingswindow/SettingsModel.h"
#include "core/workspace/MainWindowView.h"
#include "daywindow/DayCaptions.h"
#include "daywindow/ExtraMealLook.h"
#include "daywindow/results/ResultsCaptions.h"
#include "daywindow/settings/SettingsCaptions.h"
#include "platform/os/WinPath.h"
#include "platform/table/Table.h"
#include "tests/core/SettingsWindowFixture.h"
#include "tests/support/TestContext.h"

#include <QDir>
#include <QFile>

using swtest::SettingsWindowTest;
using zelk::SettingsModel;
using zelk::SettingsPage;
using namespace nutrients;

using namespace settingscaptions;

namespace {

// Collects what the model tells the main window through its hooks, so tests can check which calls
// came and in what order. autoUpdate is optional so that a hook that was not called differs from
// one called with false.
struct HookLog {
  QStringList calls;
  QList<QList<int>> recomputed;
  QList<daywindow::ExtraMealLook> meals;  // in the window's words
  QList<zelk::DayTabsLayout> tabs;
  std::optional<bool> autoUpdate;
};

// The hooks hold a reference to the log, which therefore has to outlive the model. With
// recomputeThroughModule true, recomputeDays stays unset and the model recomputes through the data
// module, so tests can read the results from the day tables. With false, the model hands over the
// list of days and the tables stay as they were.
zelk::SettingsWindowHooks recordingHooks(HookLog& log, bool recomputeThroughModule = true) {
  zelk::SettingsWindowHooks h;
  h.applyDayTabs = [&log](const zelk::DayTabsLayout& l) { log.tabs << l; };
  h.showReferenceValues = [&log] { log.calls << QStringLiteral("reference"); };
  if (!recomputeThroughModule)
    h.recomputeDays = [&log](const QList<int>& tabs) { log.recomputed << tabs; };
  h.refreshWholeDay = [&log] { log.calls << QStringLiteral("wholeDay"); };
  h.switchWorkMode = [&log] { log.calls << QStringLiteral("switchMode"); };
  h.setExtraMeal = [&log](const zelk::ExtraMealSwitch& e) {
    log.meals << daywindow::LookOfSwitch(e);
  };
  h.setAutoUpdate = [&log](bool on) { log.autoUpdate = on; };
  h.restoreMeal = [&log](const QString& meal) { log.calls << QStringLiteral("meal:") + meal; };
  return h;
}

}  // namespace

class SettingsModelTest : public SettingsWindowTest {
 protected:
  // Declared before the model, so it is destroyed after it; the model's hooks write into this
  // object.
  HookLog log;
  std::unique_ptr<SettingsModel> model;

  // Builds a new model as if the window were opened again, with menuTag choosing the page, for
  // instance 5 for the system options. The log is not cleared, so entries of several openings in
  // one test add up.
  void open(int menuTag = 0, bool recomputeThroughModule = true) {
    model = std::make_unique<SettingsModel>(ctx, dm->prompter(), dm.get(),
                                            recordingHooks(log, recomputeThroughModule));
    model->create();
    model->show(menuTag);
  }
};

// Changes something on several pages, including a hand-edited intake and another method, and then
// cancels. The snapshot must be identical afterwards, so no setter may write to disk before OK.
TEST_F(SettingsModelTest, CancelWritesNothing) {
  makeDay(0, 1);
  selectTab(0);
  const QByteArray before = snapshot();
  open(3);
  model->setWeightUnit(2);
  model->setEnergyUnit(1);
  model->setDriDiners(4);
  model->setMealRatio(0, QStringLiteral("20"));
  model->setExtraMeal(1, true);
  model->setSaveMode(1);
  model->setAutoUpdate(false);
  model->toggleEditing();
  model->setIntakeText(Protein, QStringLiteral("70"));
  model->changePage(SettingsPage::Person);
  model->setMethod(3);
  model->changePage(SettingsPage::System);
  model->cancel();
  model->close();
  EXPECT_EQ(snapshot(), before);
  EXPECT_TRUE(log.recomputed.isEmpty());
  EXPECT_FALSE(log.calls.contains(QStringLiteral("switchMode")));
  // Cancelling still restores the meal that was shown, so the call log is not empty; what must be
  // missing is a recomputation or a switch of the work mode.
  EXPECT_TRUE(log.calls.contains(QStringLiteral("meal:早餐")));
  EXPECT_TRUE(dialogs->calls().empty());
}

// Follows one OK through everything it touches: the workspace file of the day, the program-wide
// keys in Options.ini, the captions, the person record and the recomputed food rows.
TEST_F(SettingsModelTest, OkWritesTheDaySettingsAndTheSystemOptions) {
  makeDay(0, 1);
  selectTab(0);
  const QByteArray optionsBefore = swtest::SettingsWindowTest::bytes(options());
  open();
  model->setWeightUnit(1);
  model->setEnergyUnit(1);
  model->setWeightBasis(1);
  model->setMealRatio(1, QStringLiteral("35～40"));
  model->setMethod(2);
  model->setDriDiners(3);
  model->setCorrection(2);
  ASSERT_EQ(model->confirm(), SettingsModel::Outcome::Closed);

  const QString ws = workspace(0);
  EXPECT_EQ(key(ws, "重量单位", "Name"), QStringLiteral("kg"));
  EXPECT_EQ(key(ws, "重量单位", "Int"), QStringLiteral("1"));
  EXPECT_EQ(key(ws, "能量单位", "Name"), QStringLiteral("kJ"));
  EXPECT_EQ(key(ws, "重量属性", "Name"), QStringLiteral("毛重"));
  EXPECT_EQ(key(ws, "三餐能量比", "EditLC"), QStringLiteral("35～40"));
  EXPECT_EQ(key(ws, "就餐人数", "Int"), QStringLiteral("3"));
  EXPECT_EQ(key(ws, "年龄段", "Name"), QStringLiteral("18～"));
  EXPECT_EQ(key(ws, "参考摄入量方式", "Int"), QStringLiteral("2"));
  EXPECT_EQ(key(ws, "修正碳水化合物", "Int"), QStringLiteral("2"));
  EXPECT_EQ(key(ws, "Option", "AutoRNI"), QStringLiteral("1"));
  EXPECT_EQ(key(ws, "ZElkOption", "alter"), QStringLiteral("1"));
  // The day has food rows: Options.ini gets only the program-wide keys.
  EXPECT_EQ(key(options(), "重量单位", "Name"), QStringLiteral("g"));
  EXPECT_EQ(key(options(), "修正碳水化合物", "Int"), QStringLiteral("2"));
  // Shows that Options.ini was really written, so the unit still being g above is a choice and not
  // a write that did not happen.
  EXPECT_NE(swtest::SettingsWindowTest::bytes(options()), optionsBefore);

  const DayCaptions c = DayCaptions::of(ctx.shown);
  EXPECT_EQ(c.amountColumnTitle, QStringLiteral("用量(kg)"));
  EXPECT_EQ(c.energyColumnTitle, QStringLiteral("能量(kJ)"));
  EXPECT_EQ(c.energyResultCaption1, QStringLiteral("能 量 (kJ)"));
  EXPECT_EQ(c.energyResultCaption2, QStringLiteral("能 量(kJ)"));
  EXPECT_EQ(c.statusPanels[0], QStringLiteral(" 重量属性: 毛重"));
  EXPECT_EQ(c.statusPanels[1], QStringLiteral(" 就餐人数: 3"));
  EXPECT_EQ(ctx.recommendedShares[1], QStringLiteral("35～40 ％"));
  EXPECT_TRUE(log.calls.contains(QStringLiteral("reference")));
  EXPECT_TRUE(log.calls.contains(QStringLiteral("wholeDay")));
  // The person record holds the DRI person and the day was recomputed for
  // three diners and kilograms.
  EXPECT_EQ(record(QStringLiteral("Names"), QStringLiteral("人数")), QStringLiteral("3"));
  // The rice row is worth 346 kcal for one diner in grams. Kilojoules multiply by 4.184, kilograms
  // by 1000 and three diners divide by 3, which gives about 482554.7. The tolerance of 1 allows
  // for rounding.
  EXPECT_NEAR(riceEnergy(0), 346 * 4.184 * 1000 / 3, 1);
  EXPECT_EQ(zelk::ReadSaveAlter(ctx, 0), 1);
}

// Opens on the first page and confirms without touching anything. The person and system pages are
// not visited, so OK must write back what was loaded and not the initial state of their controls.
TEST_F(SettingsModelTest, OpeningOnTheFirstPageAndOkKeepsPersonAndSystemOptions) {
  makeDay(0, 1);
  selectTab(0);
  open(0);
  const QStringList fields{QStringLiteral("人数"), QStringLiteral("性别"), QStringLiteral("年龄"),
                           QStringLiteral("劳动强度")};
  QStringList before;
  for (const QString& f : fields) before << record(QStringLiteral("Names"), f);
  const char* const systemKeys[] = {"Window", "WindowsOnOff", "SaveDefault", "SWCBCheck", "UpData", "DataServer"};
  QStringList systemBefore;
  for (const char* k : systemKeys) systemBefore << key(options(), "Option", k);
  ASSERT_EQ(model->confirm(), SettingsModel::Outcome::Closed);
  QStringList after;
  for (const QString& f : fields) after << record(QStringLiteral("Names"), f);
  EXPECT_EQ(after, before);
  QStringList systemAfter;
  for (const char* k : systemKeys) systemAfter << key(options(), "Option", k);
  EXPECT_EQ(systemAfter, systemBefore);
}

// Week mode is stored in Options.ini before the window opens, because the model loads it then. The
// day is made without food rows, and in that case the day settings go to Options.ini too, as
// defaults.
TEST_F(SettingsModelTest, WeekModeWritesEveryDayAndOptionsForAnEmptyDay) {
  ctx.ini.writeString(options(), QStringLiteral("Option"), QStringLiteral("SaveDefault"),
                      QStringLiteral("1"));
  makeDay(3, 1, false);
  selectTab(3);
  open();
  model->setWeightUnit(3);
  ASSERT_EQ(model->confirm(), SettingsModel::Outcome::Closed);
  // Only day 3 was made, but in week mode OK writes the settings file of each of the seven days.
  for (int n = 0; n <= 6; ++n) EXPECT_EQ(key(workspace(n), "重量单位", "Name"), QStringLiteral("斤")) << n;
  EXPECT_EQ(key(options(), "重量单位", "Name"), QStringLiteral("斤"));
  EXPECT_EQ(DayCaptions::of(ctx.shown).statusPanels[2], QStringLiteral("保存模式: 一周数据"));
}

// Four days differ in what they need: 0 and 2 change from one diner to two, 4 already has two, and
// 5 has no food rows. The energy stored by the fixture is 1, so a day left alone can be recognised
// by it.
TEST_F(SettingsModelTest, WeekModeRecomputesEveryDayWhoseSettingsChanged) {
  ctx.ini.writeString(options(), QStringLiteral("Option"), QStringLiteral("SaveDefault"),
                      QStringLiteral("1"));
  makeDay(0, 1);
  makeDay(2, 1);
  makeDay(4, 2);  // already at two diners
  makeDay(5, 1, false);
  selectTab(0);
  open();
  model->setDriDiners(2);
  ASSERT_EQ(model->confirm(), SettingsModel::Outcome::Closed);
  // The 346 kcal of the rice row shared by two diners.
  EXPECT_DOUBLE_EQ(riceEnergy(0), 173);
  EXPECT_DOUBLE_EQ(riceEnergy(2), 173);
  EXPECT_DOUBLE_EQ(riceEnergy(4), 1);  // unchanged settings: left alone
  // Recomputing the other days must not leave the program on one of them: the current tab and the
  // open food table are those of day 0 again.
  EXPECT_EQ(ctx.currentTab, 0);
  EXPECT_EQ(dm->day.foods.tableName(), QStringLiteral("Zelk0_s.dat"));
  EXPECT_EQ(zelk::ReadSaveAlter(ctx, 10), 1);
}

TEST_F(SettingsModelTest, TheMainWindowCanRecomputeTheDaysItself) {
  ctx.ini.writeString(options(), QStringLiteral("Option"), QStringLiteral("SaveDefault"),
                      QStringLiteral("1"));
  makeDay(1, 1);
  makeDay(2, 1);
  selectTab(1);
  open(0, false);
  model->setWeightBasis(1);
  ASSERT_EQ(model->confirm(), SettingsModel::Outcome::Closed);
  ASSERT_EQ(log.recomputed.size(), 1);
  // One call carries the whole list, holding the two days that exist and whose weight basis
  // changed.
  EXPECT_EQ(log.recomputed.first(), (QList<int>{1, 2}));
}

// The hook throws in both rounds. Without a recomputeFailed hook the error text comes back with
// the result of confirm; with one, the hook receives it and the result carries no text, so the
// user is told once.
TEST_F(SettingsModelTest, ARecomputationThatFailsIsToldAndTheWindowStillCloses) {
  makeDay(0, 1);
  selectTab(0);
  for (const bool windowHears : {false, true}) {
    SCOPED_TRACE(windowHears);
    // Assigning in place keeps the object at the same address, so references held by hooks stay
    // valid.
    log = {};
    zelk::SettingsWindowHooks h = recordingHooks(log);
    h.recomputeDays = [](const QList<int>&) { throw db::Error(QStringLiteral("磁盘已满")); };
    if (windowHears)
      h.recomputeFailed = [this](const zelk::Outcome& failed) {
        log.calls << QStringLiteral("failed:") + failed.texts().join(QLatin1Char('|'));
      };
    model = std::make_unique<SettingsModel>(ctx, dm->prompter(), dm.get(), std::move(h));
    model->create();
    model->show(0);
    // The number differs between the rounds because the first OK has already stored 2. With the
    // same value again nothing would have changed, and the days would not be recomputed.
    model->setDriDiners(windowHears ? 3 : 2);
    const SettingsModel::Confirmed confirmed = model->confirm();
    EXPECT_EQ(confirmed, SettingsModel::Outcome::Closed);
    if (windowHears) {
      EXPECT_TRUE(confirmed.said.texts().isEmpty());
      // Before the day is shown again.
      ASSERT_GE(log.calls.size(), 2);
      EXPECT_EQ(log.calls.indexOf(QStringLiteral("failed:磁盘已满")) + 1,
                log.calls.indexOf(QStringLiteral("wholeDay")));
    } else {
      EXPECT_EQ(confirmed.said.texts(), QStringList{QStringLiteral("磁盘已满")});
      // The message is a notice and not a refusal: the settings are already written, so the
      // outcome stays OK and the window closes.
      EXPECT_TRUE(confirmed.said.ok());
    }
  }
}

TEST_F(SettingsModelTest, DayModeRecomputesTheCurrentDayOnly) {
  makeDay(0, 1);
  makeDay(2, 1);
  selectTab(0);
  open(0, false);
  model->setDriDiners(2);
  ASSERT_EQ(model->confirm(), SettingsModel::Outcome::Closed);
  ASSERT_EQ(log.recomputed.size(), 1);
  EXPECT_EQ(log.recomputed.first(), QList<int>{0});
  // In day mode the other day keeps its own number of diners, although it exists and differs.
  EXPECT_EQ(key(workspace(2), "就餐人数", "Int"), QStringLiteral("1"));
}

// A height of 125 cm at age 20 raises the question about an implausible person. 返回 must leave the
// files and the hooks untouched and the window open, so the same model can be confirmed again with
// the other answer.
TEST_F(SettingsModelTest, ReturnAfterTheImplausiblePersonWritesNothing) {
  makeDay(0, 1);
  selectTab(0);
  open();
  model->setMethod(1);
  model->setSex(QStringLiteral("女"));
  model->setAge(20);
  model->setHeight(125);
  const QByteArray before = snapshot();
  // The number is the position in the button list checked below: 0 is 确定, 1 is 返回.
  dialogs->answer(1);  // 返回
  EXPECT_EQ(model->confirm(), SettingsModel::Outcome::StaysOpen);
  ASSERT_EQ(dialogs->calls().size(), 1u);
  EXPECT_EQ(dialogs->calls()[0].text, SettingsModel::kImplausibleMessage);
  EXPECT_EQ(dialogs->calls()[0].buttons, (QStringList{QStringLiteral("确定"), QStringLiteral("返回")}));
  EXPECT_EQ(snapshot(), before);
  EXPECT_FALSE(log.calls.contains(QStringLiteral("reference")));

  dialogs->answer(0);  // 确定
  EXPECT_EQ(model->confirm(), SettingsModel::Outcome::Closed);
  EXPECT_EQ(key(workspace(0), "身高", "Int"), QStringLiteral("125"));
  EXPECT_EQ(record(QStringLiteral("Names"), QStringLiteral("年龄")), QStringLiteral("20"));
}

TEST_F(SettingsModelTest, AFailedWriteIsReportedAndTheWindowStaysOpen) {
  makeDay(0, 1);
  selectTab(0);
  QFile::remove(workspace(0));
  // A folder cannot be opened for writing as a file, so this makes the save fail without depending
  // on access rights.
  QDir().mkpath(workspace(0));  // a folder where the settings file belongs
  const QString protein = record(QStringLiteral("Names"), QStringLiteral("#2"));
  open();
  model->setDriDiners(5);
  const SettingsModel::Confirmed confirmed = model->confirm();
  EXPECT_EQ(confirmed, SettingsModel::Outcome::StaysOpen);
  // The message may arrive as a dialog or with the result; joining both lists checks that it is
  // told once, whichever way it takes.
  const QStringList messages = dialogs->messages() + confirmed.said.texts();
  ASSERT_EQ(messages.size(), 1);
  EXPECT_TRUE(messages.first().startsWith(QStringLiteral("设置文件写入失败")));
  // The settings file is written before the person record, so when it fails the record still holds
  // the old diners and protein, and no hook has run.
  EXPECT_EQ(record(QStringLiteral("Names"), QStringLiteral("人数")), QStringLiteral("1"));
  EXPECT_EQ(record(QStringLiteral("Names"), QStringLiteral("#2")), protein);
  EXPECT_TRUE(log.calls.isEmpty());
}

// Confirms once while the edit is still open and once after ending it; both must store the typed
// 70 and turn automatic computation off in the workspace file.
TEST_F(SettingsModelTest, HandEditsAreKeptByOkAndByEndingTheEdit) {
  makeDay(0, 1);
  selectTab(0);
  for (bool endFirst : {false, true}) {
    SCOPED_TRACE(endFirst);
    open(3);
    EXPECT_EQ(IntakeNote(model->intakes().noteMethod),
              QStringLiteral("注："));  // opened on the page: the note keeps its caption
    model->toggleEditing();
    EXPECT_EQ(EditButtonCaption(model->intakes().editButton), QStringLiteral("结束修改"));
    EXPECT_FALSE(model->intakes().autoCompute);
    model->setIntakeText(Protein, QStringLiteral("70"));
    if (endFirst) model->toggleEditing();
    // Ending the edit alone does not store anything: the record changes with OK.
    EXPECT_EQ(record(QStringLiteral("Names"), QStringLiteral("#2")) == QStringLiteral("70"), false);
    ASSERT_EQ(model->confirm(), SettingsModel::Outcome::Closed);
    EXPECT_EQ(record(QStringLiteral("Names"), QStringLiteral("#2")), QStringLiteral("70"));
    EXPECT_EQ(key(workspace(0), "Option", "AutoRNI"), QStringLiteral("0"));
    // Puts another value back, so that the 70 found in the second round must have been written in
    // that round.
    setRecord(QStringLiteral("Names"), nutrients::personField(Protein), 65);
  }
}

// Refetching while hand edits exist asks first. Cancelling keeps the typed value and the edit
// open; agreeing brings back the computed value and ends the edit.
TEST_F(SettingsModelTest, RefetchAsksBeforeReplacingHandEdits) {
  open(3);
  const QString computed = model->intakes().fields[Protein];
  ASSERT_FALSE(computed.isEmpty());
  model->toggleEditing();
  model->setIntakeText(Protein, QStringLiteral("70"));
  dialogs->answer(1);  // 取消
  model->refetch();
  ASSERT_EQ(dialogs->calls().size(), 1u);
  EXPECT_EQ(dialogs->calls()[0].buttons, (QStringList{QStringLiteral("重新获取"), QStringLiteral("取消")}));
  EXPECT_EQ(model->intakes().fields[Protein], QStringLiteral("70"));
  EXPECT_TRUE(model->intakes().editing);
  dialogs->answer(0);
  model->refetch();
  EXPECT_EQ(model->intakes().fields[Protein], computed);
  EXPECT_FALSE(model->intakes().editing);
  EXPECT_EQ(EditButtonCaption(model->intakes().editButton), QStringLiteral("修 改"));
}

TEST_F(SettingsModelTest, AutomaticComputationAsksOnlyAfterHandEdits) {
  open(3);
  // Automatic computation starts switched on, so it is turned off first to make the next call a
  // real change.
  model->setAutoCompute(false);
  model->setAutoCompute(true);  // nothing edited: no question
  EXPECT_TRUE(dialogs->calls().empty());
  EXPECT_TRUE(model->intakes().autoCompute);

  model->toggleEditing();
  model->setIntakeText(Energy, QStringLiteral("1800"));
  dialogs->answer(1);  // 放弃
  model->setAutoCompute(true);
  // Declining leaves automatic computation off and keeps 1800, but the edit is ended. The hand
  // edit is still remembered, so the next attempt asks again even though the fields are no longer
  // open for editing.
  EXPECT_FALSE(model->intakes().autoCompute);
  EXPECT_FALSE(model->intakes().editing);
  EXPECT_EQ(model->intakes().fields[Energy], QStringLiteral("1800"));
  dialogs->answer(0);  // 确定
  model->setAutoCompute(true);
  EXPECT_TRUE(model->intakes().autoCompute);
  EXPECT_NE(model->intakes().fields[Energy], QStringLiteral("1800"));
  EXPECT_EQ(dialogs->calls().size(), 2u);
}

TEST_F(SettingsModelTest, FatAndCarbohydratePanelsSplitTheEnergy) {
  open(3);
  // The panels compute a value only while automatic computation is off; toggleEditing turns it off
  // on the next line.
  model->referencePanelClicked(Fat);  // automatic computation on: nothing
  model->toggleEditing();
  model->setIntakeText(Energy, QStringLiteral("2000"));
  model->setIntakeText(Fat, QString());
  model->referencePanelClicked(Fat);
  model->referencePanelClicked(Carbohydrate);
  // At 9 kcal per gram 55.6 g of fat is 500 kcal, a quarter of 2000, and at 4 kcal per gram 290 g
  // of carbohydrate is 1160 kcal, 58 % of it.
  EXPECT_EQ(model->intakes().fields[Fat], QStringLiteral("55.6"));
  EXPECT_EQ(model->intakes().fields[Carbohydrate], QStringLiteral("290"));
  // With no energy value there is nothing to split, so the click must leave the typed 1 alone
  // instead of replacing it with 0 or an empty field.
  model->setIntakeText(Energy, intake::kNoValue);
  model->setIntakeText(Fat, QStringLiteral("1"));
  model->referencePanelClicked(Fat);
  EXPECT_EQ(model->intakes().fields[Fat], QStringLiteral("1"));
}

// The day's file describes a school lunch with band text 12～15岁 and age 14. Loading and confirming
// without a change must write back exactly these values, not a number derived anew from the band.
TEST_F(SettingsModelTest, SchoolLunchKeepsTheDaysBandAndDiners) {
  makeDay(0, 30);
  selectTab(0);
  ctx.ini.writeString(workspace(0), QStringLiteral("参考摄入量方式"), QStringLiteral("Int"),
                      QStringLiteral("3"));
  ctx.ini.writeString(workspace(0), QStringLiteral("年龄段"), QStringLiteral("Name"),
                      QStringLiteral("12～15岁"));
  ctx.ini.writeString(workspace(0), QStringLiteral("年龄段"), QStringLiteral("Int"),
                      QStringLiteral("14"));
  open();
  EXPECT_EQ(model->schoolLunch().band, 2);
  EXPECT_EQ(model->schoolLunch().diners, 30);
  ASSERT_EQ(model->confirm(), SettingsModel::Outcome::Closed);
  EXPECT_EQ(key(workspace(0), "年龄段", "Name"), QStringLiteral("12～15岁"));
  EXPECT_EQ(key(workspace(0), "年龄段", "Int"), QStringLiteral("14"));
  EXPECT_EQ(key(workspace(0), "就餐人数", "Int"), QStringLiteral("30"));
  EXPECT_EQ(record(QStringLiteral("XSYY"), QStringLiteral("年龄")), QStringLiteral("14"));
  // The energy stored for band 2. It goes to the record XSYY, which is kept apart from the person
  // record Names.
  EXPECT_EQ(record(QStringLiteral("XSYY"), QStringLiteral("#1")), QStringLiteral("930"));
}

// No day file is made here, so band and diners are taken from the record XSYY: age 10 falls in
// band 1. The method in Options.ini must be set before opening, as it decides which kind of person
// is loaded.
TEST_F(SettingsModelTest, SchoolLunchOfAnEmptyDayComesFromItsRecord) {
  setRecord(QStringLiteral("XSYY"), QStringLiteral("年龄"), QStringLiteral("10"));
  setRecord(QStringLiteral("XSYY"), QStringLiteral("人数"), 45);
  ctx.ini.writeString(options(), QStringLiteral("参考摄入量方式"), QStringLiteral("Int"),
                      QStringLiteral("3"));
  open();
  EXPECT_EQ(model->schoolLunch().band, 1);
  EXPECT_EQ(model->schoolLunch().diners, 45);
}

// Each method keeps its intakes in a record of its own: school lunch in XSYY, the label in YYBQ.
// The energy in Names is remembered first to show that neither OK overwrites it.
TEST_F(SettingsModelTest, SchoolLunchAndLabelIntakesGoToTheirOwnRecords) {
  const QString namesEnergy = record(QStringLiteral("Names"), QStringLiteral("#1"));
  open();
  model->setMethod(3);
  model->setSchoolBand(0);
  ASSERT_EQ(model->confirm(), SettingsModel::Outcome::Closed);
  EXPECT_EQ(record(QStringLiteral("XSYY"), QStringLiteral("#1")), QStringLiteral("700"));
  EXPECT_EQ(record(QStringLiteral("XSYY"), QStringLiteral("#2")), QStringLiteral("24"));

  open();
  model->setMethod(4);
  ASSERT_EQ(model->confirm(), SettingsModel::Outcome::Closed);
  // 8400 / 4.184 is 2007.6, stored as 2008 kcal.
  EXPECT_EQ(record(QStringLiteral("YYBQ"), QStringLiteral("#1")), QStringLiteral("2008"));  // 8400 kJ
  EXPECT_EQ(record(QStringLiteral("YYBQ"), QStringLiteral("#2")), QStringLiteral("60"));
  EXPECT_EQ(record(QStringLiteral("Names"), QStringLiteral("#1")), namesEnergy);
  // The persons table also has to stand on the label record after OK, since the day is compared
  // with the record it stands on.
  EXPECT_EQ(dm->personTables.persons.field(QStringLiteral("Name")).asString(),
            QStringLiteral("YYBQ"));
}

TEST_F(SettingsModelTest, RecordAgesChooseTheirBand) {
  struct Case { const char* age; int band; };
  // A band runs from its starting age up to the start of the next one. The ages 11, 12 and 13
  // therefore share band 12, captioned 11～, while 15 is already in band 13; 0.5 is the exact start
  // of band 1.
  const Case cases[] = {{"0", 0},   {"0.5", 1},  {"5", 6},   {"11", 12}, {"12", 12}, {"13", 12},
                        {"15", 13}, {"30", 14},  {"55", 15}, {"70", 16}, {"90", 17}};
  for (const Case& c : cases) {
    setRecord(QStringLiteral("Names"), QStringLiteral("年龄"), QString::fromUtf8(c.age));
    open();
    EXPECT_EQ(model->dri().band, c.band) << c.age;
    EXPECT_EQ(intake::driBandCaption(model->dri().band),
              intake::driBandCaption(c.band));
  }
  EXPECT_EQ(intake::driBandCaption(12), QStringLiteral("11～"));
}

// Band 1 starts at half a year, where the intakes depend on body weight. Zero, a negative weight
// and an empty field are refused with the same message and write nothing.
TEST_F(SettingsModelTest, InfantWeightMustBeAboveZero) {
  makeDay(0, 1);
  selectTab(0);
  open();
  model->setBand(1);
  const QByteArray before = snapshot();
  for (std::optional<double> w : {std::optional<double>(0), std::optional<double>(-2), std::optional<double>()}) {
    // The dialogs are cleared in each round so that the messages compared below belong to this
    // weight alone.
    dialogs->clear();
    model->setInfantWeight(w);
    const SettingsModel::Confirmed confirmed = model->confirm();
    EXPECT_EQ(confirmed, SettingsModel::Outcome::StaysOpen);
    EXPECT_EQ(dialogs->messages() + confirmed.said.texts(),
              QStringList{SettingsModel::kInfantWeightMessage});
    EXPECT_EQ(snapshot(), before);
  }
  dialogs->clear();
  model->setInfantWeight(7.5);
  ASSERT_EQ(model->confirm(), SettingsModel::Outcome::Closed);
  EXPECT_EQ(key(workspace(0), "小于1岁体重", "Float"), QStringLiteral("7.5"));
  // The starting age is stored as the number 0.5, not rounded to a whole year.
  EXPECT_EQ(key(workspace(0), "年龄段", "Int"), QStringLiteral("0.5"));
  EXPECT_EQ(key(workspace(0), "年龄段", "Name"), QStringLiteral("0.5～"));
}

// A line break would end the value in the middle of the file, and the emoji has no GBK code, so
// neither could be read back as typed. The ratio -1 marks the case that tests the input method
// name instead of a meal.
TEST_F(SettingsModelTest, FreeTextThatAnIniFileCannotHoldIsRefused) {
  open();
  const QByteArray before = snapshot();
  struct Case { int ratio; QString text; };
  const Case cases[] = {{0, QStringLiteral("25\n30")}, {2, QStringLiteral("30\r")}, {1, QStringLiteral("40😀")},
                        {-1, QStringLiteral("输入法\n")}};
  for (const Case& c : cases) {
    dialogs->clear();
    // Resets both kinds of text, so the one fault in the form is the one of this case and exactly
    // one message can follow.
    model->restoreDefaultRatios();
    model->setImeName(QString());
    if (c.ratio >= 0) model->setMealRatio(c.ratio, c.text);
    else model->setImeName(c.text);
    const SettingsModel::Confirmed confirmed = model->confirm();
    EXPECT_EQ(confirmed, SettingsModel::Outcome::StaysOpen) << c.text.toStdString();
    const QStringList messages = dialogs->messages() + confirmed.said.texts();
    ASSERT_EQ(messages.size(), 1);
    EXPECT_TRUE(messages.first().contains(QStringLiteral("无法保存的字符")));
    EXPECT_EQ(snapshot(), before);
  }
}

TEST_F(SettingsModelTest, MealRatiosMustBeAShareOrARangeOfShares) {
  struct Case { const char* text; bool valid; };
  // A valid text is one plain number from 0 to 100, or two joined by the full-width ～ with the
  // lower first; blanks around the numbers are allowed. The ASCII ~, full-width digits, exponents
  // and a missing end are refused, as is 40～30.
  const Case cases[] = {{"40", true},        {"25～30", true},   {"30～35 ", true},  {" 0 ～ 100", true},
                        {"12.5", true},      {"100", true},      {"30～35xl", false}, {"", false},
                        {"abc", false},      {"101", false},     {"-5", false},       {"30～", false},
                        {"～30", false},     {"40～30", false},  {"1～2～3", false},  {"30~35", false},
                        {"３０", false},     {"1e2", false},     {"30 35", false}};
  for (const Case& c : cases) EXPECT_EQ(SettingsModel::mealRatioValid(QString::fromUtf8(c.text)), c.valid) << c.text;

  // Refused by OK, naming the meal: nothing is written, the window stays.
  makeDay(0, 1);
  selectTab(0);
  open();
  const QByteArray before = snapshot();
  model->setMealRatio(2, QStringLiteral("30～35xl"));
  const SettingsModel::Confirmed confirmed = model->confirm();
  EXPECT_EQ(confirmed, SettingsModel::Outcome::StaysOpen);
  const QStringList messages = dialogs->messages() + confirmed.said.texts();
  ASSERT_EQ(messages.size(), 1);
  EXPECT_TRUE(messages.first().contains(QStringLiteral("“晚餐”")))
      << messages.first().toStdString();
  EXPECT_EQ(snapshot(), before);
  dialogs->clear();
  // The same model is corrected and confirmed, so a refusal must leave it usable. Ratio 2 is
  // dinner, stored under EditSP.
  model->setMealRatio(2, QStringLiteral("30～35"));
  ASSERT_EQ(model->confirm(), SettingsModel::Outcome::Closed);
  EXPECT_EQ(key(workspace(0), "三餐能量比", "EditSP"), QStringLiteral("30～35"));
}

// The fields form a ring. If the next field depends on the current one alone, coming back to
// Energy after 37 steps means a cycle length that divides 37, a prime. Since the lowest and
// highest fields seen differ, the length is not 1, so each field is visited once.
TEST_F(SettingsModelTest, EnterReachesEveryIntakeFieldInOrder) {
  QList<int> seen;
  int k = Energy;
  for (int i = 0; i < kTargetCount; ++i) {
    seen << k;
    k = SettingsModel::nextIntakeField(k);
  }
  EXPECT_EQ(k, Energy);
  std::sort(seen.begin(), seen.end());
  EXPECT_EQ(seen.size(), 37);
  EXPECT_EQ(seen.first(), 1);
  EXPECT_EQ(seen.last(), 37);
  EXPECT_EQ(SettingsModel::nextIntakeField(Fat), Carbohydrate);
  QList<int> hw;
  for (int f = 0, i = 0; i < 6; ++i, f = SettingsModel::nextHeightWeightField(f)) hw << f;
  // Five fields, 0 to 4, and the sixth step is back at the first.
  EXPECT_EQ(hw, (QList<int>{0, 1, 2, 3, 4, 0}));
}

TEST_F(SettingsModelTest, AgeBandAndPregnancyRules) {
  open(2);
  model->setDriActivity(intake::kHeavy);
  model->setBand(16);  // 65～
  // Heavy activity is not offered from 65 on, so the choice made before falls back to moderate
  // instead of staying on a disabled control.
  EXPECT_EQ(model->dri().activity, intake::kModerate);
  EXPECT_FALSE(model->driActivityEnabled(intake::kHeavy));
  EXPECT_TRUE(model->driActivityEnabled(intake::kLight));
  model->setBand(6);  // 5～
  EXPECT_EQ(model->dri().activity, intake::kModerate);
  EXPECT_FALSE(model->driActivityEnabled(intake::kLight));
  model->setPregnancyGroup(true);
  // Choosing the pregnancy group from the band 5～ moves the person to the adult band 14 and to
  // female, and opens heavy activity again. The order matters: band 6 is set first so that the
  // jump can be seen.
  EXPECT_EQ(model->dri().band, 14);
  EXPECT_FALSE(model->dri().male);
  EXPECT_FALSE(model->driMaleEnabled());
  EXPECT_TRUE(model->driActivityEnabled(intake::kHeavy));
  model->setStage(intake::kMiddle);
  EXPECT_EQ(model->person().method, intake::Method::Dri);
  // The table row follows from the stage: middle gives row 25. Lactation clears pregnancy,
  // disables the stage and gives row 27.
  EXPECT_EQ(intake::selectDriRow(model->person()).row, 25);
  model->setLactating(true);
  EXPECT_FALSE(model->dri().pregnant);
  EXPECT_FALSE(model->stageEnabled());
  EXPECT_EQ(intake::selectDriRow(model->person()).row, 27);
  // Going back to a child's band leaves the pregnancy group by itself, and the sex can be chosen
  // again.
  model->setBand(6);
  EXPECT_FALSE(model->dri().pregnancyGroup);
  EXPECT_TRUE(model->driMaleEnabled());
  EXPECT_FALSE(model->driShowsInfantWeight());
  model->setBand(0);
  EXPECT_TRUE(model->driShowsInfantWeight());
  EXPECT_EQ(model->dri().infantWeight, std::optional<double>(6));  // Options.ini of the installation
}

TEST_F(SettingsModelTest, AgeRulesOfTheHeightAndWeightPage) {
  open(2);
  model->setMethod(1);
  // At 10 the height and weight are not used and their fields are closed. At 15 they open, but the
  // BMI is still withheld, so its text is empty and the evaluation shows a dash. At 30 everything
  // is computed.
  model->setAge(10);
  EXPECT_FALSE(model->bodyFieldsEnabled());
  EXPECT_FALSE(model->bmiEnabled());
  const QString energy10 = model->intakes().fields[Energy];
  EXPECT_FALSE(energy10.isEmpty());  // from the growth table
  model->setAge(15);
  EXPECT_TRUE(model->bodyFieldsEnabled());
  EXPECT_FALSE(model->bmiEnabled());
  EXPECT_TRUE(model->heightWeight().bmi.isEmpty());
  EXPECT_EQ(model->heightWeight().evaluation, QStringLiteral("-"));
  model->setSex(intake::kMale);
  model->setAge(30);
  model->setHeight(170);
  model->setWeight(65);
  model->setHwActivity(intake::kLight);
  EXPECT_EQ(model->intakes().fields[Energy], QStringLiteral("2390"));
  EXPECT_EQ(model->intakes().fields[Protein], QStringLiteral("89.6"));
  // 65 / 1.7² is 22.49, shown as 22.5. The protein of 89.6 g above is 15 % of 2390 kcal at 4 kcal
  // per gram.
  EXPECT_EQ(model->heightWeight().bmi, QStringLiteral("22.5"));
  EXPECT_EQ(model->heightWeight().evaluation, QStringLiteral("体重正常"));
  EXPECT_EQ(model->heightWeight().standardWeight, QStringLiteral("65"));
  EXPECT_TRUE(model->intakes().noteVisible);
}

// Goes into label mode and out again through two openings. Each OK sends one layout to the main
// window, and since the log is not cleared the second is found at index 1.
TEST_F(SettingsModelTest, LabelMethodTurnsTheDayTabsIntoOneProductTab) {
  open();
  model->setMethod(4);
  EXPECT_FALSE(model->pageVisible(SettingsPage::Person));
  EXPECT_FALSE(model->pageVisible(SettingsPage::Correction));
  ASSERT_EQ(model->confirm(), SettingsModel::Outcome::Closed);
  ASSERT_EQ(log.tabs.size(), 1);
  EXPECT_TRUE(log.tabs[0].labelMode);
  EXPECT_EQ(zelk::TabCaption(log.tabs[0].labelMode, 0), QStringLiteral("产品名称"));
  EXPECT_FALSE(log.tabs[0].leftPagesVisible);
  EXPECT_TRUE(ctx.labelMode);
  // The context is already in label mode here, so the path leads to the label's own settings file;
  // the day's Zelk0.ini is not the one asked.
  EXPECT_EQ(key(zelk::WorkspaceIniPath(ctx, 0), "参考摄入量方式", "Int"), QStringLiteral("4"));
  EXPECT_TRUE(zelk::WorkspaceIniPath(ctx, 0).endsWith(QStringLiteral("Yybq0.ini")));

  open();
  // Saving a whole week has no meaning for the single product tab, so the choice is closed when
  // the window opens in label mode.
  EXPECT_FALSE(model->weekModeEnabled());
  model->setMethod(2);
  ASSERT_EQ(model->confirm(), SettingsModel::Outcome::Closed);
  ASSERT_EQ(log.tabs.size(), 2);
  EXPECT_FALSE(log.tabs[1].labelMode);
  EXPECT_TRUE(log.tabs[1].leftPagesVisible);
  EXPECT_EQ(zelk::TabCaption(log.tabs[1].labelMode, 6), QStringLiteral(" 周六"));
  EXPECT_FALSE(ctx.labelMode);
}

TEST_F(SettingsModelTest, ExtraMealsReachOptionsEveryDayFileAndTheMainWindow) {
  makeDay(0, 1);
  makeDay(3, 1);
  selectTab(0);
  open();
  model->setExtraMeal(2, false);
  model->setExtraMeal(3, true);
  ASSERT_EQ(model->confirm(), SettingsModel::Outcome::Closed);
  // The extra meals apply to the whole program: even in day mode they are written to Options.ini
  // and to each day file that exists, not just to the current day.
  for (const QString& f : {options(), workspace(0), workspace(3)}) {
    EXPECT_EQ(key(f, "ZElkOption", "JC2"), QStringLiteral("0"));
    EXPECT_EQ(key(f, "ZElkOption", "JC3"), QStringLiteral("1"));
  }
  // A day without a settings file does not get one merely for this.
  EXPECT_FALSE(QFileInfo::exists(workspace(1)));
  // The main window hears of all three extra meals, including the first, which was not changed. A
  // hidden meal shows ＋ with a narrow panel, a shown one － with a wide panel.
  ASSERT_EQ(log.meals.size(), 3);
  EXPECT_EQ(log.meals[1].panelWidth, 256);
  EXPECT_EQ(log.meals[1].caption, QStringLiteral("＋"));
  EXPECT_EQ(log.meals[1].hint, QStringLiteral("点击增添午加餐按钮"));
  EXPECT_EQ(log.meals[2].panelWidth, 470);
  EXPECT_EQ(log.meals[2].caption, QStringLiteral("－"));
  EXPECT_EQ(log.meals[0].panelWidth, 260);
}

TEST_F(SettingsModelTest, SystemOptions) {
  // The option is stored as on before opening, so that switching it off is a real change that has
  // to reach the file, the hook and the status panel.
  ctx.ini.writeString(options(), QStringLiteral("Option"), QStringLiteral("UpData"),
                      QStringLiteral("1"));
  open(5);
  EXPECT_EQ(model->page(), SettingsPage::System);
  EXPECT_TRUE(model->system().autoUpdate);
  model->setAutoUpdate(false);
  model->setRememberWindow(true);
  model->setAutoOpen(false);
  model->setCheckMeals(false);
  model->setImeName(QStringLiteral("fcitx"), 0);
  ASSERT_EQ(model->confirm(), SettingsModel::Outcome::Closed);
  const QString o = options();
  EXPECT_EQ(key(o, "Option", "UpData"), QStringLiteral("0"));
  EXPECT_EQ(key(o, "Option", "Window"), QStringLiteral("1"));
  EXPECT_EQ(key(o, "Option", "WindowsOnOff"), QStringLiteral("0"));
  EXPECT_EQ(key(o, "Option", "SWCBCheck"), QStringLiteral("0"));
  EXPECT_EQ(key(o, "IME", "Name"), QStringLiteral("fcitx"));
  EXPECT_EQ(key(o, "IME", "Ime"), QStringLiteral("0"));
  EXPECT_EQ(log.autoUpdate, std::optional<bool>(false));
  EXPECT_EQ(DayCaptions::of(ctx.shown).statusPanels[3], QStringLiteral(" 自动升级: 关闭"));
}

TEST_F(SettingsModelTest, WorkModeIsSwitchedByOkOnly) {
  open();
  model->setRecipeMode(false);
  model->cancel();
  EXPECT_FALSE(log.calls.contains(QStringLiteral("switchMode")));
  // Cancel dropped the first choice, so a new window starts from the stored mode and the same
  // setter is once more a change, which this time OK carries out.
  open();
  model->setRecipeMode(false);
  ASSERT_EQ(model->confirm(), SettingsModel::Outcome::Closed);
  EXPECT_TRUE(log.calls.contains(QStringLiteral("switchMode")));
}

TEST_F(SettingsModelTest, IntakePageFollowsTheEnergyUnit) {
  open(3);
  const double kcal = model->intakes().fields[Energy].toDouble();
  // Ensures that a real value was computed; an empty field would read as 0 and the comparison
  // after the conversion would prove nothing.
  ASSERT_GT(kcal, 1000);
  model->setEnergyUnit(1);
  EXPECT_EQ(EnergyFieldCaption(model->energyUnitText()), QStringLiteral("能量(kJ)"));
  // Leaving the page and coming back makes the model fill it again, now in kilojoules: 2000 kcal
  // would show as 8368. The tolerance allows for the rounding of the displayed text.
  model->changePage(SettingsPage::Calculation);
  model->changePage(SettingsPage::Intakes);
  EXPECT_NEAR(model->intakes().fields[Energy].toDouble(), kcal * 4.184, 1);
  EXPECT_EQ(IntakeNote(model->intakes().noteMethod),
            QStringLiteral("以上数据来自中国营养学会最新发布的 2023版DRIs"));
}

// The built-in reference table is the 2023 revision of the DRIs: the texts
// name that one.
TEST_F(SettingsModelTest, TheDriTextsNameTheRevisionShipped) {
  open();
  model->setMethod(2);
  EXPECT_EQ(MethodDescription(model->calculation().method),
            QStringLiteral("  按照中国营养学会2023版《中国居民膳食营养素参考摄入量》DRIs"));
  model->changePage(SettingsPage::Intakes);
  const QString note = IntakeNote(model->intakes().noteMethod);
  EXPECT_TRUE(note.contains(QStringLiteral("2023版"))) << note.toStdString();
  EXPECT_FALSE(note.contains(QStringLiteral("2013")));
}

TEST_F(SettingsModelTest, WithoutTheReferenceTableOkKeepsTheStoredIntakes) {
  makeDay(0, 1);
  selectTab(0);
  open();
  // Removed after the window has loaded, so the loss is met during OK. OK must refuse as a whole
  // rather than store empty or partial intakes over the existing ones.
  QFile::remove(ctx.appFile(QStringLiteral("Temp_\\") + zelk::scrambled::DriTableFile()));
  const QByteArray before = snapshot();
  EXPECT_EQ(model->confirm(), SettingsModel::Outcome::StaysOpen);
  EXPECT_EQ(dialogs->messages(), QStringList{intake::kDriTableMissingMessage});
  EXPECT_EQ(snapshot(), before);
}

TEST_F(SettingsModelTest, AnImplausibleEstimateAsksAlsoWithoutAutomaticComputation) {
  open();
  model->setMethod(1);
  model->setSex(QStringLiteral("女"));
  model->setAge(20);
  model->setHeight(125);
  model->setAutoCompute(false);
  // With automatic computation off the estimate is made on request. The question at OK depends on
  // whether that estimate was plausible, not on how it was started.
  model->computeStandardWeight();
  EXPECT_FALSE(model->plausible());
  dialogs->answer(1);  // 返回
  EXPECT_EQ(model->confirm(), SettingsModel::Outcome::StaysOpen);
  ASSERT_EQ(dialogs->calls().size(), 1u);
  EXPECT_EQ(dialogs->calls()[0].text, SettingsModel::kImplausibleMessage);
}

// Unlike the other methods, school lunch has fixed values per band, so switching automatic
// computation on replaces the typed 70 at once and brings back 24 without a dialog.
TEST_F(SettingsModelTest, SchoolLunchHandEditsGiveWayToAutomaticComputationWithoutAQuestion) {
  open(3);
  model->setMethod(3);
  model->changePage(SettingsPage::Intakes);
  const QString computed = model->intakes().fields[Protein];
  ASSERT_EQ(computed, QStringLiteral("24"));
  model->toggleEditing();
  model->setIntakeText(Protein, QStringLiteral("70"));
  model->setAutoCompute(true);
  EXPECT_TRUE(dialogs->calls().empty());
  EXPECT_TRUE(model->intakes().autoCompute);
  EXPECT_EQ(model->intakes().fields[Protein], computed);
}

// A day opened from a file, replacing or appended, is set against the
// person of its own settings, not against the one set last on an empty tab.
TEST_F(SettingsModelTest, AnOpenedDayIsComparedWithThePersonOfItsOwnSettings) {
  zelk::MainWindowView view;
  zelk::Workspace ws{ctx, *dm, view};
  zelk::DayFiles files{ctx, *dm, ws, view};
  // Reads the energy from whichever record the persons table currently stands on, which is the one
  // the day is compared with.
  auto energyTarget = [&] { return intake::readPersonTargets(dm->personTables.persons)[Energy]; };
  makeDay(0, 1);
  selectTab(0);
  open();
  model->setMethod(2);
  model->setDriMale(false);
  ASSERT_EQ(model->confirm(), SettingsModel::Outcome::Closed);
  // Remembers the record and energy of the adult whose day is saved next; the loop must arrive at
  // both again from the saved file alone.
  const QString adult = dm->personTables.persons.field(QStringLiteral("Name")).asString();
  const auto adultEnergy = energyTarget();
  ASSERT_TRUE(adultEnergy);
  const QString path = QDir(app.path()).filePath(QStringLiteral("UserFile/adult"));
  dialogs->answer(path);
  ASSERT_EQ(files.SaveDay(0, true), zelk::SaveResult::Saved);

  for (const QString& how : {zelk::kOpenReplace, zelk::kOpenAppend}) {
    SCOPED_TRACE(how.toStdString());
    // The tables of the day opened before must be closed before tab 1 is prepared and selected
    // anew.
    ws.CloseDayTables();
    makeDay(1, 1, false);
    selectTab(1);
    open();
    model->setMethod(3);
    // Puts the persons table on the school lunch record first. The check below makes sure of it,
    // since without this detour the adult would still be selected and the test would pass without
    // any switch.
    model->setSchoolBand(2);
    ASSERT_EQ(model->confirm(), SettingsModel::Outcome::Closed);
    ASSERT_EQ(dm->personTables.persons.field(QStringLiteral("Name")).asString(),
              QStringLiteral("XSYY"));
    model.reset();

    // The path was given without an extension when saving, and the file is found under .Zlk. Both
    // ways of opening must restore the adult's record and energy target.
    ASSERT_TRUE(files.OpenDataFile(path + QStringLiteral(".Zlk"), how, false));
    EXPECT_EQ(dm->personTables.persons.field(QStringLiteral("Name")).asString(), adult);
    EXPECT_EQ(energyTarget(), adultEnergy);
    // Removes the school lunch settings of tab 1, so the second round starts without what the
    // first one left behind.
    QFile::remove(workspace(1));
  }
}
