// The week workspace after a start on the built-in data: day tables made on
// a tab change, the summary pair, failed opens, the caption and file-path
// text, the day counts, clearing a tab and the scratch tables.
#include "core/settings/Settings.h"
#include "core/tables/TableLayouts.h"
#include "core/workspace/Workspace.h"
#include "daywindow/DayCaptions.h"
#include "platform/table/Table.h"
#include "tests/core/LifecycleRig.h"
#include "tests/support/TestContext.h"

#include <QDir>
#include <QFile>
#include <QFileInfo>

namespace {

// Relative to the application folder and in Windows form. The workspace takes it as it is, while
// the tests turn it into a real path with inApp.
const QString kWorking = QStringLiteral("Working\\");

// Each test begins with a started application on tab 0. Settings are read at the start, so a test
// that needs others calls restart, then setOpt, then start, in that order.
class WorkspaceTest : public LifecycleTest {
 protected:
  void SetUp() override {
    LifecycleTest::SetUp();
    start();
  }
  void start() {
    ASSERT_TRUE(life().FormCreate({}));
    // Drops the view calls made by the start itself, so a test sees those caused by its own
    // actions.
    view().calls.clear();
  }
  zelk::Workspace& ws() { return life().workspace(); }

  // Day n with a dish and its food (or the dish only).
  void fillDay(int n, bool withFood = true) {
    const QString name = QStringLiteral("Zelk%1").arg(n);
    ASSERT_TRUE(layouts::createTable(layouts::Layout::DayDish, inApp(kWorking), name + QStringLiteral("_M.dat")));
    ASSERT_TRUE(layouts::createTable(layouts::Layout::DayFood, inApp(kWorking), name + QStringLiteral("_s.dat")));
    db::Table dishes;
    dishes.bind(inApp(kWorking), name + QStringLiteral("_M.dat"));
    dishes.open();
    dishes.append();
    dishes.setValue(QStringLiteral("饭菜名称"), QStringLiteral("米饭"));
    dishes.setValue(QStringLiteral("餐别"), QStringLiteral("早餐"));
    // The link is the meal followed by the dish name, and the food row below carries the same text
    // to belong to this dish.
    dishes.setValue(QStringLiteral("关联"), QStringLiteral("早餐米饭"));
    dishes.post();
    if (!withFood) return;
    db::Table foods;
    foods.bind(inApp(kWorking), name + QStringLiteral("_s.dat"));
    foods.open();
    foods.append();
    foods.setValue(QStringLiteral("Name"), QStringLiteral("小麦"));
    foods.setValue(QStringLiteral("用量"), 100.0);
    foods.setValue(QStringLiteral("餐别"), QStringLiteral("早餐"));
    foods.setValue(QStringLiteral("关联"), QStringLiteral("早餐米饭"));
    foods.post();
  }
  // Opens the file with a table of its own, so the count comes from the file and not from what the
  // data module has bound.
  int rowsOf(const QString& file) {
    db::Table t;
    t.bind(inApp(kWorking), file);
    t.open();
    return t.recordCount();
  }
};

TEST_F(WorkspaceTest, TabChangeCreatesTheDaysTablesAndAsksForSettings) {
  // The file must be missing beforehand, otherwise finding it later would not show that the tab
  // change made it.
  ASSERT_FALSE(exists("Working/Zelk3_s.dat"));
  EXPECT_TRUE(ws().TabControl1Change(3));

  EXPECT_EQ(ctx().currentTab, 3);
  ASSERT_TRUE(exists("Working/Zelk3_s.dat"));
  ASSERT_TRUE(exists("Working/Zelk3_M.dat"));
  EXPECT_EQ(dm().day.foods.fieldDefs(), layouts::dayFoodFields());
  EXPECT_EQ(dm().day.dishes.fieldDefs(), layouts::dayDishFields());
  EXPECT_TRUE(dm().day.foods.filePath().endsWith(QStringLiteral("Working/Zelk3_s.dat")));
  for (const char* call : {"applyWorkMode", "clearResults", "bindDay", "clearCharts", "focus"})
    EXPECT_TRUE(view().called(QString::fromUtf8(call))) << call;
  EXPECT_FALSE(view().called(QStringLiteral("wholeDay")));
  // An empty day asks for a file name at its next save.
  EXPECT_EQ(opt(QStringLiteral("ZElkOption"), QStringLiteral("Dialog3")), QStringLiteral("1"));
  EXPECT_EQ(view().titles[0], QStringLiteral(" 周三每人每日营养素摄入量"));
  // No settings file yet: with no settings window the defaults are written.
  EXPECT_TRUE(exists("Working/Zelk3.ini"));
  EXPECT_EQ(DayCaptions::of(ctx().shown).statusPanels[0], QStringLiteral(" 重量属性: 净重"));
}

TEST_F(WorkspaceTest, DayWithDishesShowsTheWholeDay) {
  fillDay(4);
  EXPECT_TRUE(ws().TabControl1Change(4));
  EXPECT_TRUE(view().called(QStringLiteral("wholeDay")));
  EXPECT_FALSE(view().called(QStringLiteral("clearCharts")));
  // The row written by fillDay is still there: a tab change makes missing tables but does not
  // replace existing ones.
  EXPECT_EQ(dm().day.dishes.recordCount(), 1);
}

TEST_F(WorkspaceTest, SummaryTabBindsTheZelk7FilesAlsoInLabelMode) {
  restart();
  // Written between restart and start, as the start turns the value 4 into label mode.
  setOpt(QStringLiteral("参考摄入量方式"), QStringLiteral("Int"), QStringLiteral("4"));
  start();
  EXPECT_TRUE(ctx().labelMode);
  // In label mode the tables of tab 0 start with Yybq. The summary tab keeps the Zelk prefix even
  // so, which the checks below tell apart by file name.
  EXPECT_TRUE(exists("Working/Yybq0_s.dat"));
  EXPECT_TRUE(ws().TabControl1Change(7));
  EXPECT_TRUE(exists("Working/Zelk7_M.dat"));
  EXPECT_TRUE(exists("Working/Zelk7_s.dat"));
  EXPECT_FALSE(exists("Working/Yybq7_M.dat"));
  EXPECT_TRUE(dm().day.summaryDishes.isOpen());
  for (const char* call : {"bindSummary", "listMode", "entryControls:0", "refresh:11", "clearCharts"})
    EXPECT_TRUE(view().called(QString::fromUtf8(call))) << call;
  EXPECT_EQ(ctx().meal, QStringLiteral("全日"));
  EXPECT_EQ(view().titles[0], QStringLiteral("平均每人每日营养素摄入量"));
}

TEST_F(WorkspaceTest, AFileThatWillNotOpenIsReportedWithItsCode) {
  messagesExpected = true;
  // Day 4 gets a damaged food table and day 5 a damaged dish table. In the codes that follow, the
  // last digit is 1 for the first and 2 for the second, and the extra leading zero comes from the
  // open that also makes missing tables.
  ASSERT_TRUE(app().write(QStringLiteral("Working/Zelk4_s.dat"), "not a table"));
  ASSERT_TRUE(app().write(QStringLiteral("Working/Zelk5_M.dat"), "not a table"));
  const zelk::Outcome day = ws().OpenDayTables(kWorking, QStringLiteral("Zelk4"));
  EXPECT_FALSE(day.ok());
  EXPECT_EQ(day.texts(), QStringList{QStringLiteral("打开文件错误 Error: 00301")});
  const zelk::Outcome existing = ws().OpenExistingDayTables(kWorking, QStringLiteral("Zelk5"));
  EXPECT_FALSE(existing.ok());
  EXPECT_EQ(existing.texts(), QStringList{QStringLiteral("打开文件错误 Error: 0302")});
  // The day checks count such a day out and say why.
  const zelk::Result<bool> has = ws().DayHasData(5);
  // The result carries a usable answer and a message together, so a damaged day counts as empty
  // without the reason being lost.
  EXPECT_FALSE(has.value());
  EXPECT_EQ(has.outcome().texts(), QStringList{QStringLiteral("打开文件错误 Error: 0302")});
  const zelk::Result<int> counted = ws().CountDaysWithData();
  EXPECT_EQ(counted.value(), 0);
  // Two days are damaged, yet one message comes back, that of day 4.
  EXPECT_EQ(counted.outcome().texts(), QStringList{QStringLiteral("打开文件错误 Error: 0301")});
  // These calls hand their messages to the caller and show nothing themselves.
  EXPECT_TRUE(dialogs().calls().empty());
  // Missing files are skipped without being made.
  dialogs().clear();
  EXPECT_TRUE(ws().OpenExistingDayTables(kWorking, QStringLiteral("Zelk6")));
  EXPECT_FALSE(exists("Working/Zelk6_s.dat"));
  EXPECT_TRUE(dialogs().calls().empty());
}

TEST_F(WorkspaceTest, ATabWhoseTableWillNotOpenIsShownBeforeTheSettingsCheck) {
  messagesExpected = true;
  ASSERT_TRUE(app().write(QStringLiteral("Working/Zelk4_s.dat"), "not a table"));
  ctx().currentTab = 4;
  const zelk::Outcome shown = ws().ShowDayTab(0);
  EXPECT_TRUE(shown.ok());  // the tab is shown without the table
  EXPECT_EQ(shown.texts(), QStringList{QStringLiteral("打开文件错误 Error: 00301")});
  EXPECT_TRUE(dialogs().calls().empty());

  // Stays at -1 if the settings check never runs, so that failure differs from a check that ran
  // before the message, which would give 0.
  qsizetype shownBeforeTheCheck = -1;
  // Notes how many messages had been shown at the moment of the check. The 1 expected below proves
  // the order and not just that both happened.
  ws().openSettingsIfUnset = [&] { shownBeforeTheCheck = dialogs().messages().size(); };
  EXPECT_TRUE(ws().TabControl1Change(4));
  // The tab change shows the message itself, whereas ShowDayTab above returned it in its outcome.
  EXPECT_EQ(dialogs().messages(), QStringList{QStringLiteral("打开文件错误 Error: 00301")});
  EXPECT_EQ(shownBeforeTheCheck, 1);
}

TEST_F(WorkspaceTest, CaptionAndPathPanelFollowTheTabsFile) {
  zelk::AppContext& st = ctx();
  ws().ShowFileCaption();
  EXPECT_EQ(DayCaptions::of(st.shown).windowCaption, st.baseCaption);
  EXPECT_EQ(DayCaptions::of(st.shown).statusPanels[4], QStringLiteral(" 文件路径:"));

  // Paths are kept without an extension, and the panel adds it by mode: .Zlk for a day and .Ybq in
  // label mode, as the next checks show.
  st.dayFilePaths[0] = QStringLiteral("/home/u/UserFile/午餐食谱");
  ws().ShowFileCaption();
  EXPECT_EQ(DayCaptions::of(st.shown).windowCaption, QStringLiteral("午餐食谱"));
  EXPECT_EQ(DayCaptions::of(st.shown).statusPanels[4],
            QStringLiteral(" 文件路径: /home/u/UserFile/午餐食谱.Zlk"));
  st.labelMode = true;
  ws().ShowFileCaption();
  EXPECT_EQ(DayCaptions::of(st.shown).statusPanels[4],
            QStringLiteral(" 文件路径: /home/u/UserFile/午餐食谱.Ybq"));

  // An empty path restores the caption and names no file: the panel never
  // keeps another file's path.
  st.dayFilePaths[0].clear();
  ws().ShowFileCaption();
  EXPECT_EQ(DayCaptions::of(st.shown).windowCaption, st.baseCaption);
  EXPECT_EQ(DayCaptions::of(st.shown).statusPanels[4], QStringLiteral(" 文件路径:"));

  // A file on disk is named as the disk spells it, folder and extension.
  st.labelMode = false;
  ASSERT_TRUE(app().write(QStringLiteral("Mixed Case/Day One.ZLK"), "x"));
  // Lower case and without an extension, while the file on disk is Day One.ZLK. The panel must
  // show the spelling found on disk and not the stored one.
  st.dayFilePaths[0] = app().file(QStringLiteral("mixed case/day one"));
  ws().ShowFileCaption();
  EXPECT_EQ(DayCaptions::of(st.shown).statusPanels[4],
            QStringLiteral(" 文件路径: ") + app().file(QStringLiteral("Mixed Case/Day One.ZLK")));
}

TEST_F(WorkspaceTest, DaysWithDataAndChangeFlags) {
  fillDay(1);
  fillDay(3);
  // Day 2 has a dish but no food, which separates the two measures: DayHasData says no, while the
  // count by dishes includes it and gives 3.
  fillDay(2, false);
  EXPECT_TRUE(ws().DayHasData(1).value());
  EXPECT_FALSE(ws().DayHasData(2).value());
  EXPECT_FALSE(ws().DayHasData(6).value());
  // Asking about a day without files must not create them.
  EXPECT_FALSE(exists("Working/Zelk6_M.dat"));
  EXPECT_TRUE(ws().DayHasRows(3).value());
  // Counted by their dishes; the current tab is bound again afterwards.
  EXPECT_EQ(ws().CountDaysWithData().value(), 3);
  // Counting goes through the other days' tables, so this checks that tab 0 is bound again at the
  // end.
  EXPECT_TRUE(dm().day.dishes.filePath().endsWith(QStringLiteral("Working/Zelk0_M.dat")));

  EXPECT_FALSE(ws().AnyDayChanged());
  zelk::WriteSaveAlter(ctx(), QStringLiteral("1"), 4);
  EXPECT_TRUE(ws().AnyDayChanged());
  // In this mode the flag of day 4, still set, no longer counts and the one at index 10 decides.
  ctx().saveMode = 1;
  EXPECT_FALSE(ws().AnyDayChanged());
  zelk::WriteSaveAlter(ctx(), QStringLiteral("1"), 10);
  EXPECT_TRUE(ws().AnyDayChanged());
}

TEST_F(WorkspaceTest, ClearingATabAsksFirstAndKeepsTheFileOnDisk) {
  messagesExpected = true;
  struct Case {
    int tab;
    bool fromFile;
    bool labelMode;
    int saveMode;
    const char* question;
  };
  // The question depends on the case: the second line appears when the tab has a file path, tab 7
  // is called the week, and label mode asks about the product list instead.
  const Case cases[] = {
      {2, false, false, 0, "要清除周二工作区全部食物吗？\n"},
      {2, true, false, 1, "要清除周二工作区全部食物吗？\n（不删除对应的磁盘文件）"},
      {7, true, false, 0, "要清除周工作区全部食物吗？\n（不删除对应的磁盘文件）"},
      {0, false, true, 0, "要清空产品名称列表吗？\n"},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.question);
    restart();
    if (c.labelMode) setOpt(QStringLiteral("参考摄入量方式"), QStringLiteral("Int"), QStringLiteral("4"));
    setOpt(QStringLiteral("Option"), QStringLiteral("SaveDefault"), QString::number(c.saveMode));
    start();
    const QString name = (c.labelMode ? QStringLiteral("Yybq") : QStringLiteral("Zelk")) + QString::number(c.tab);
    // Label mode gets no rows, so the check after the answer No, which expects one dish, is left
    // out for it as well.
    if (!c.labelMode) {
      fillDay(c.tab);
    }
    zelk::AppContext& st = ctx();
    st.currentTab = c.tab;
    ASSERT_TRUE(c.tab == 7 ? ws().OpenSummaryTables(kWorking, QStringLiteral("Zelk7"))
                           : ws().OpenDayTables(kWorking, name));
    const QString saved = app().path() + QStringLiteral("UserFile/day");
    ASSERT_TRUE(app().write(QStringLiteral("UserFile/day.zlk"), "archive"));
    if (c.fromFile) st.dayFilePaths[size_t(c.tab)] = saved;
    // Marks the tab as changed so that the effect of clearing on the flag can be seen afterwards.
    zelk::WriteSaveAlter(ctx(), QStringLiteral("1"), c.tab);

    dialogs().answer(ui::MsgResult::No);
    // Answering No must leave the tables as they were, which the row count below confirms. The
    // same tab is then cleared with Yes.
    EXPECT_FALSE(ws().deleteAll());
    ASSERT_EQ(dialogs().messages(), QStringList{QString::fromUtf8(c.question)});
    if (!c.labelMode) {
      EXPECT_EQ(rowsOf(name + QStringLiteral("_M.dat")), 1);
    }

    dialogs().answer(ui::MsgResult::Yes);
    EXPECT_TRUE(ws().deleteAll());
    EXPECT_EQ(rowsOf(name + QStringLiteral("_M.dat")), 0);
    EXPECT_EQ(rowsOf(name + QStringLiteral("_s.dat")), 0);
    EXPECT_TRUE(st.dayFilePaths[size_t(c.tab)].isEmpty());
    EXPECT_TRUE(QFileInfo::exists(saved + QStringLiteral(".zlk")));
    // With save mode 1 clearing is itself a change to be saved, so the flag at index 10 is set.
    // Otherwise the tab's own flag drops from 1 to 0, as an empty tab has nothing left to save.
    if (c.saveMode == 1) {
      EXPECT_EQ(zelk::ReadSaveAlter(ctx(), 10), 1);
    } else {
      EXPECT_EQ(zelk::ReadSaveAlter(ctx(), c.tab), 0);
    }
    // Emptying must leave the tables open again for further work on the tab.
    EXPECT_TRUE((c.tab == 7 ? dm().day.summaryDishes : dm().day.dishes).isOpen());
    EXPECT_EQ(view().closeRequests, 0);
  }
}

TEST_F(WorkspaceTest, ATableThatWillNotEmptyKeepsTheUnsavedWeek) {
  messagesExpected = true;
  fillDay(2);
  // The second day stands for the rest of the week, which has to survive the failure on day 2.
  fillDay(5);
  ctx().currentTab = 2;
  // The good dish table is swapped for unreadable bytes while day 2 is the current tab, so
  // emptying it fails after the user has agreed.
  ASSERT_TRUE(QFile::remove(app().file(QStringLiteral("Working/Zelk2_M.dat"))));
  ASSERT_TRUE(app().write(QStringLiteral("Working/Zelk2_M.dat"), "damaged"));
  dialogs().answer(ui::MsgResult::Yes);
  EXPECT_FALSE(ws().deleteAll());
  EXPECT_EQ(dialogs().messages().last(), QStringLiteral("数据错误 Error: 00203，程序结束运行"));
  EXPECT_EQ(view().closeRequests, 1);

  // The close that follows asks nothing and leaves Working\ for the next start.
  zelk::WriteSaveAlter(ctx(), QStringLiteral("1"), 5);
  const int before = int(dialogs().calls().size());
  EXPECT_EQ(life().FormClose(), zelk::CloseAction::Free);
  EXPECT_EQ(int(dialogs().calls().size()), before);
  EXPECT_TRUE(exists("Working/Zelk5_M.dat"));
  EXPECT_EQ(rowsOf(QStringLiteral("Zelk5_s.dat")), 1);
  // The scratch folder is removed as usual, although Working is kept.
  EXPECT_FALSE(exists("Temp_"));
}

TEST_F(WorkspaceTest, ScratchAndSummaryEngineErrorsAreReportedWhereTheyHappen) {
  messagesExpected = true;
  ASSERT_TRUE(ws().OpenScratchTables(QStringLiteral("Temp_\\"), QStringLiteral("Zelk")));
  EXPECT_TRUE(exists("Temp_/Zelk_M.dat"));
  EXPECT_EQ(dm().day.scratchDishes.fieldDefs(), layouts::scratchDayDishFields());
  // Emptying leaves the scratch tables open, so they can be filled again at once.
  EXPECT_TRUE(ws().EmptyScratchTables());
  EXPECT_TRUE(dm().day.scratchFoods.isOpen());
  EXPECT_TRUE(dialogs().calls().empty());

  // The summary's folder is a file: creating its tables fails in the engine.
  ws().CloseDayTables();
  ASSERT_TRUE(QDir(app().file(QStringLiteral("Working"))).removeRecursively());
  // A plain file takes the folder's name, so no table can be created below it.
  ASSERT_TRUE(app().write(QStringLiteral("Working"), "file"));
  const zelk::Outcome summary = ws().OpenSummaryTables(kWorking, QStringLiteral("Zelk7"));
  EXPECT_FALSE(summary.ok());
  EXPECT_FALSE(dm().day.summaryDishes.isOpen());
  ASSERT_EQ(summary.texts().size(), 2);
  EXPECT_FALSE(summary.texts().first().isEmpty());
  EXPECT_TRUE(dialogs().calls().empty());

  // The scratch files are gone: emptying them fails in the engine.
  dialogs().clear();
  ws().CloseDayTables();
  ASSERT_TRUE(QDir(app().file(QStringLiteral("Temp_"))).removeRecursively());
  const zelk::Outcome emptied = ws().EmptyScratchTables();
  EXPECT_FALSE(emptied);
  EXPECT_FALSE(dm().day.scratchDishes.isOpen());
  // The failure must be told once, either in a dialog or in the outcome. Counting both together
  // catches silence as well as a double report.
  EXPECT_EQ(dialogs().messages().size() + emptied.texts().size(), 1);
}

}  // namespace
