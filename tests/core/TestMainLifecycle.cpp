// The main window's life without its widgets: the start-up sequence on an
// application folder laid out from the built-in data, the close questions
// with scripted answers, the restart, the geometry and the settings check.
#include "core/appfolder/AppFolder.h"
#include "core/datamodule/DataModule.h"
#include "core/settings/Settings.h"
#include "core/tables/TableLayouts.h"
#include "core/workspace/MainLifecycle.h"
#include "daywindow/DayCaptions.h"
#include "platform/dialogs/ScriptedDialogs.h"
#include "platform/ini/IniFile.h"
#include "platform/instance/RunOnce.h"
#include "platform/os/WinPath.h"
#include "platform/registry/Registry.h"
#include "platform/table/Table.h"
#include "tests/core/LifecycleRig.h"
#include "tests/support/TempAppDir.h"
#include "tests/support/TestContext.h"

#include <QDateTime>
#include <QDir>
#include <QDirIterator>
#include <QFile>
#include <QFileInfo>
#include <QTemporaryDir>
#include <QThread>
#include <gtest/gtest.h>

#include <deque>
#include <fcntl.h>
#include <memory>
#include <sys/file.h>
#include <unistd.h>

using zelk::CloseAction;
using zelk::SaveResult;

namespace {

const QString kOption = QStringLiteral("Option");
const QString kZElk = QStringLiteral("ZElkOption");

class MainLifecycleTest : public LifecycleTest {
 protected:
  // A person table of the older layout (no 钼) with the record "Names".
  void oldPersonTable() {
    db::FieldDefs fields = layouts::personFields();
    // Taking one field out of the current list leaves the rest of the layout as it is, so the
    // missing 钼 is the one difference in the fields by which a start can recognise the older
    // table.
    std::erase_if(fields, [](const db::FieldDef& f) { return f.name == QStringLiteral("钼"); });
    db::Table t;
    t.bind(inApp(QStringLiteral("SdbFile\\")), QStringLiteral("RyRNI.dat"));
    t.createTable(fields);
    t.open();
    t.append();
    t.setValue(QStringLiteral("Name"), QStringLiteral("Names"));
    t.post();
    // Closed again so that the start opens the file by itself and does not share it with this
    // handle.
    t.close();
  }
};

TEST_F(MainLifecycleTest, StartRestoresTheBaseDataAndOpensDayZero) {
  // These leftovers have to be gone after the start, while FoodCompTab.dat and DriTable.dat have
  // to be present in the same Temp_ folder. Clearing must therefore come before the start lays
  // down its own tables; the other way round it would take them along.
  ASSERT_TRUE(app().write(QStringLiteral("Temp_/left.txt"), "x"));
  // The staging folders of an open that was killed, one with a subfolder.
  ASSERT_TRUE(app().write(QStringLiteral("Temp_/RestoreAb12Cd/zelk_m.dat"), "x"));
  ASSERT_TRUE(app().write(QStringLiteral("Temp_/RestoreXy34Zw/deeper/zelk.ini"), "x"));
  ASSERT_TRUE(app().write(QStringLiteral("UpDate/Skins/skin.txt"), "x"));
  ASSERT_TRUE(app().write(QStringLiteral("UpDate/UpTemp/part.txt"), "x"));
  // With the button file deleted, the check for it below passes only if the start puts it back. In
  // an untouched folder it would pass even if the start did nothing.
  ASSERT_TRUE(QFile::remove(app().file(QStringLiteral("CYLib/CyButton.lbs"))));
  removeOpt(kOption, QStringLiteral("DataServer"));

  // The path is just a string here: the test does not create the file, and expects the path back
  // unchanged in weekFilePath.
  ASSERT_TRUE(life().FormCreate({QStringLiteral("/home/u/week.Zlk")}));
  const zelk::AppContext& st = ctx();

  EXPECT_FALSE(exists("Temp_/left.txt"));
  EXPECT_TRUE(QDir(app().file(QStringLiteral("Temp_"))).entryList({QStringLiteral("Restore*")}, QDir::Dirs).isEmpty());
  EXPECT_FALSE(exists("UpDate/Skins"));
  EXPECT_FALSE(exists("UpDate/UpTemp"));
  EXPECT_TRUE(exists("Temp_/FoodCompTab.dat"));
  EXPECT_TRUE(exists("Temp_/DriTable.dat"));
  EXPECT_TRUE(exists("Working/Zelk0_s.dat"));
  EXPECT_TRUE(exists("Working/Zelk0_M.dat"));
  EXPECT_TRUE(exists("CYLib/CyButton.lbs"));

  ASSERT_TRUE(dm().personTables.persons.isOpen());
  EXPECT_EQ(dm().personTables.persons.field(QStringLiteral("Name")).asString(),
            QStringLiteral("Names"));
  EXPECT_TRUE(dm().personTables.referenceIntakes.isOpen());
  EXPECT_GT(dm().personTables.referenceIntakes.recNo(), 0);
  EXPECT_TRUE(dm().foods.composition.isOpen());
  EXPECT_EQ(st.foodTableFile, QStringLiteral("Temp_\\FoodCompTab.dat"));
  // A lower bound instead of an exact count lets the built-in food data change a little without
  // breaking the test.
  EXPECT_GT(dm().foods.names.size(), 1600);
  EXPECT_TRUE(dm().day.dishes.isOpen());
  EXPECT_TRUE(dm().day.foods.isOpen());

  EXPECT_EQ(st.weekFilePath, QStringLiteral("/home/u/week.Zlk"));
  EXPECT_EQ(st.currentTab, 0);
  EXPECT_EQ(st.dishCategory, 16);
  EXPECT_EQ(st.workMode, zelk::RecipeMode);
  EXPECT_EQ(opt(kZElk, QStringLiteral("Dialog0")), QStringLiteral("1"));
  EXPECT_EQ(opt(kOption, QStringLiteral("DataServer")), QStringLiteral("1"));
  // The expected caption is put together from versionText, so a new version number needs no change
  // here.
  EXPECT_EQ(st.baseCaption, QStringLiteral("Zelkor ") + st.versionText);
  EXPECT_EQ(DayCaptions::of(st.shown).windowCaption, st.baseCaption);
  // A panel without a value keeps its label and ends at the colon. That holds for the weight
  // basis, which is not known yet, and for the file path in panel 4, which stays blank at this
  // point although weekFilePath is already set.
  EXPECT_EQ(DayCaptions::of(st.shown).statusPanels[0], QStringLiteral(" 重量属性:"));
  EXPECT_EQ(DayCaptions::of(st.shown).statusPanels[2], QStringLiteral("保存模式: 当日数据"));
  EXPECT_EQ(DayCaptions::of(st.shown).statusPanels[3], QStringLiteral(" 自动升级: 关闭"));
  EXPECT_EQ(DayCaptions::of(st.shown).statusPanels[4], QStringLiteral(" 文件路径:"));
  EXPECT_EQ(DayCaptions::of(st.shown).otherModeSaveItem, QStringLiteral("保存一周数据"));

  // Each call is looked up by itself, so the loop fixes which calls the start makes and with what
  // arguments, but not their order.
  for (const char* call : {"bindDay", "tab:0", "saveMenus:0", "center", "initWorkMode", "meal:早餐",
                           "updateTimer:0", "size:1000x730"})
    EXPECT_TRUE(view().called(QString::fromUtf8(call))) << call;
  // Asserted, not merely expected, because the indexed reads that follow would run past the end of
  // a shorter list.
  ASSERT_EQ(view().switches.size(), 3);
  // The installed Options.ini shows the lunch and supper extra meals.
  EXPECT_FALSE(view().switches[0].shown);
  // The hint names what a click would do, so it is the opposite of the present state: a hidden
  // extra meal offers 增添, a shown one offers 取消.
  EXPECT_EQ(view().switches[0].hint, QStringLiteral("点击增添早加餐按钮"));
  EXPECT_TRUE(view().switches[2].shown);
  EXPECT_EQ(view().switches[2].hint, QStringLiteral("点击取消晚加餐按钮"));
}

// Before the first settings window the day's titles and diners are those a
// new day takes, not a fixed unit.
TEST_F(MainLifecycleTest, StartShowsTheUnitsANewDayTakes) {
  // A null weight, energy or diners stands for a setting that is absent. The last three members
  // are the texts expected on screen; energyTitle also supplies the unit for a second caption.
  struct Case { const char* weight; const char* energy; const char* diners; const char* amountTitle; const char* energyTitle; const char* dinersPanel; };
  const Case cases[] = {{nullptr, nullptr, nullptr, "用量(g)", "能量(Kcal)", " 就餐人数: 1"},
                        {"kg", "kJ", "3", "用量(kg)", "能量(kJ)", " 就餐人数: 3"},
                        {"斤", "Mj", "2", "用量(斤)", "能量(Mj)", " 就餐人数: 2"}};
  for (const Case& c : cases) {
    SCOPED_TRACE(c.energyTitle);
    restart();
    // A null value removes the key instead of writing an empty string, so the first case tests an
    // absent setting and not a blank one. The diners cannot go through this helper because their
    // value is kept under the key Int, not Name.
    auto put = [this](const char* section, const char* value) {
      if (value) setOpt(QString::fromUtf8(section), QStringLiteral("Name"), QString::fromUtf8(value));
      else removeOpt(QString::fromUtf8(section), QStringLiteral("Name"));
    };
    put("重量单位", c.weight);
    put("能量单位", c.energy);
    if (c.diners) setOpt(QStringLiteral("就餐人数"), QStringLiteral("Int"), QString::fromUtf8(c.diners));
    else removeOpt(QStringLiteral("就餐人数"), QStringLiteral("Int"));
    // The settings have to be in place by now, since the titles are checked right after
    // FormCreate, with no further event in between.
    ASSERT_TRUE(life().FormCreate({}));
    const DayCaptions captions = DayCaptions::of(ctx().shown);
    EXPECT_EQ(captions.amountColumnTitle, QString::fromUtf8(c.amountTitle));
    EXPECT_EQ(captions.energyColumnTitle, QString::fromUtf8(c.energyTitle));
    // The second caption writes 能 量 with a space, so only the unit can be taken over from the
    // title. For 能量(Kcal), mid(3) skips two characters and the bracket and leaves "Kcal)", which
    // gives 能 量(Kcal).
    EXPECT_EQ(captions.energyResultCaption2, QStringLiteral("能 量(") + QString::fromUtf8(c.energyTitle).mid(3));
    EXPECT_EQ(captions.statusPanels[1], QString::fromUtf8(c.dinersPanel));
    // The weight basis waits for the day's settings.
    EXPECT_EQ(captions.statusPanels[0], QStringLiteral(" 重量属性:"));
  }
}

TEST_F(MainLifecycleTest, ExtraMealsAndAutomaticUpdateFromOptions) {
  // The key numbers run one ahead of the list: JC2 decides switches[1] and JC3 decides
  // switches[2]. Setting JC3 to 0 turns round the installed state, in which the supper extra meal
  // is shown, so the test cannot pass on the installed values alone.
  setOpt(kZElk, QStringLiteral("JC2"), QStringLiteral("1"));
  setOpt(kZElk, QStringLiteral("JC3"), QStringLiteral("0"));
  setOpt(kOption, QStringLiteral("UpData"), QStringLiteral("1"));
  ASSERT_TRUE(life().FormCreate({}));
  ASSERT_EQ(view().switches.size(), 3);
  EXPECT_TRUE(view().switches[1].shown);
  // The panel width follows the switch: 480 for a shown extra meal and 0 for a hidden one.
  EXPECT_EQ(view().switches[1].panelWidth, 480);
  EXPECT_EQ(view().switches[1].caption, QStringLiteral("－"));
  EXPECT_EQ(view().switches[1].hint, QStringLiteral("点击取消午加餐按钮"));
  EXPECT_FALSE(view().switches[2].shown);
  EXPECT_EQ(view().switches[2].panelWidth, 0);
  EXPECT_EQ(view().switches[2].hint, QStringLiteral("点击增添晚加餐按钮"));
  // The one setting UpData has to arrive in two places, the timer of the view and the text of
  // status panel 3. With the installed options the first test expects updateTimer:0 and 关闭
  // instead.
  EXPECT_TRUE(view().called(QStringLiteral("updateTimer:1")));
  EXPECT_EQ(DayCaptions::of(ctx().shown).statusPanels[3], QStringLiteral(" 自动升级: 打开"));
}

TEST_F(MainLifecycleTest, BaseDataUpgradeIsAnnouncedOnlyForAnOlderPersonTable) {
  messagesExpected = true;
  struct Case {
    bool oldLayout;
    const char* reset;
    const char* message;  // null: none
  };
  // The layout decides whether there is a message, and Reset decides which. An older table with an
  // empty Reset gets the announcement of an upgrade; with 88 it gets the text about finishing the
  // remaining part. A Reset of 88 over a current table says nothing and the start goes on as
  // usual.
  const Case cases[] = {{false, "", nullptr},
                        {false, "88", nullptr},
                        {true, "", "基础数据升级，点击[OK]更新数据。"},
                        {true, "88", "点击[OK]按钮，继续完成本次升级的剩余部分。"}};
  for (const Case& c : cases) {
    SCOPED_TRACE(std::string(c.oldLayout ? "old" : "current") + " reset=" + c.reset);
    restart();
    // The checks below compare the whole list of messages, so nothing from the round before may be
    // left in it.
    dialogs().clear();
    // The older table and the Reset key must be in place after restart() and before FormCreate,
    // because FormCreate is what reacts to them.
    if (c.oldLayout) oldPersonTable();
    setOpt(kOption, QStringLiteral("Reset"), QString::fromUtf8(c.reset));
    int updateWindows = 0;
    life().hooks.showUpdateWindow = [&updateWindows] { ++updateWindows; };
    if (c.message) dialogs().answer(ui::MsgResult::Ok);

    ASSERT_TRUE(life().FormCreate({}));
    if (c.message) {
      EXPECT_EQ(dialogs().messages(), QStringList{QString::fromUtf8(c.message)});
      EXPECT_EQ(updateWindows, 1);
      // In the upgrade branch the start hands over to the update window without loading the foods,
      // so an empty name list shows which way it went.
      EXPECT_TRUE(dm().foods.names.isEmpty());
      // The flag in the context is 88 even where the stored Reset was empty, and it outlives the
      // stored key: Reset is already cleared after FormCreate, while restartFlag stays until
      // FormShow.
      EXPECT_EQ(ctx().restartFlag, QStringLiteral("88"));
    } else {
      EXPECT_TRUE(dialogs().calls().empty());
      EXPECT_EQ(updateWindows, 0);
      EXPECT_FALSE(dm().foods.names.isEmpty());
    }
    // A pending restart is cleared at creation and again at the first show.
    EXPECT_EQ(opt(kOption, QStringLiteral("Reset")), QString());
    EXPECT_TRUE(life().FormShow());
    EXPECT_TRUE(ctx().restartFlag.isEmpty());
    EXPECT_EQ(opt(kOption, QStringLiteral("Reset")), QString());
  }
}

TEST_F(MainLifecycleTest, FirstShowOpensTheCommandLineFileAndStartsTheFocusTimer) {
  QStringList opened;
  life().hooks.openCommandLineFile = [&opened](const QString& p) { opened << p; };
  // Two paths are passed so that the test can show that the first is opened and the second is left
  // alone.
  ASSERT_TRUE(life().FormCreate({QStringLiteral("/tmp/a.Zlk"), QStringLiteral("/tmp/b.Zlk")}));
  EXPECT_TRUE(life().FormShow());
  EXPECT_EQ(opened, QStringList{QStringLiteral("/tmp/a.Zlk")});
  EXPECT_TRUE(view().called(QStringLiteral("focusTimer")));
}

TEST_F(MainLifecycleTest, WindowGeometryIsCentredOrRestoredAndWrittenBack) {
  ASSERT_TRUE(life().FormCreate({}));
  EXPECT_TRUE(view().called(QStringLiteral("center")));

  restart();
  // Window set to 1 selects the stored geometry instead of centring. With the five stored values
  // removed, the start has to fall back on its defaults: position 1,1, size 973 by 730 and a
  // results height of 236. Values left in the file would hide those defaults.
  setOpt(kOption, QStringLiteral("Window"), QStringLiteral("1"));
  for (const char* key : {"Top", "Left", "Width", "Height", "Splitter"})
    removeOpt(QStringLiteral("Windows"), QString::fromLatin1(key));
  ASSERT_TRUE(life().FormCreate({}));
  EXPECT_FALSE(view().called(QStringLiteral("center")));
  EXPECT_TRUE(view().called(QStringLiteral("geometry:1,1,973,730")));
  EXPECT_TRUE(view().called(QStringLiteral("resultsHeight:236")));

  // QRect takes left before top, so 40 is the left edge and 30 the top. The numbers all differ,
  // which makes a mix-up between two keys show.
  view().geometry = QRect(40, 30, 1000, 720);
  view().resultsHeight = 320;
  // The work mode is written together with the geometry: IngredientListMode is expected as 0 under
  // MDBase.
  ctx().workMode = zelk::IngredientListMode;
  life().WriteWindowGeometry();
  const QString w = QStringLiteral("Windows");
  EXPECT_EQ(opt(w, QStringLiteral("Top")), QStringLiteral("30"));
  EXPECT_EQ(opt(w, QStringLiteral("Left")), QStringLiteral("40"));
  EXPECT_EQ(opt(w, QStringLiteral("Width")), QStringLiteral("1000"));
  EXPECT_EQ(opt(w, QStringLiteral("Height")), QStringLiteral("720"));
  EXPECT_EQ(opt(w, QStringLiteral("Splitter")), QStringLiteral("320"));
  EXPECT_EQ(opt(QStringLiteral("MDbBox"), QStringLiteral("MDBase")), QStringLiteral("0"));
}

TEST_F(MainLifecycleTest, ActivationWritesDefaultSettingsWhileTheWorkspaceHasNone) {
  struct Case {
    const char* windowsOnOff;
    const char* saveMode;
    bool settingsWindow;  // a settings window exists
    bool panelHasValue;
    int windowOpens;
    int inisWritten;
  };
  // Defaults are written when there is no settings window to ask the user, or when WindowsOnOff is
  // 0. Save mode 0 then writes one ini file and save mode 1 all seven, for days 0 to 6. With a
  // settings window and WindowsOnOff at 1 the window opens once and nothing is written. A panel
  // that already has a value suppresses both, as the last case shows with 0 and 0.
  const Case cases[] = {{"1", "0", false, false, 0, 1}, {"1", "1", false, false, 0, 7},
                        {"0", "0", true, false, 0, 1},  {"1", "0", true, false, 1, 0},
                        {"1", "0", true, true, 0, 0}};
  for (const Case& c : cases) {
    SCOPED_TRACE(std::string("on/off ") + c.windowsOnOff + " mode " + c.saveMode +
                 (c.settingsWindow ? " window" : "") + (c.panelHasValue ? " set" : ""));
    restart();
    setOpt(kOption, QStringLiteral("WindowsOnOff"), QString::fromLatin1(c.windowsOnOff));
    setOpt(kOption, QStringLiteral("SaveDefault"), QString::fromLatin1(c.saveMode));
    int opens = 0;
    // Leaving the hook unset is how a case says that no settings window exists; activation then
    // has to write the defaults itself.
    if (c.settingsWindow)
      life().hooks.openSettingsWindow = [&opens](int page) {
        EXPECT_EQ(page, 1);
        ++opens;
      };
    ASSERT_TRUE(life().FormCreate({}));
    // Must come after FormCreate, which leaves the weight basis blank, and before FormActivate,
    // which takes a value here as a sign that the workspace already has settings.
    if (c.panelHasValue) ctx().shown.weightBasis.show(QStringLiteral("净重"));
    EXPECT_TRUE(life().FormActivate());
    EXPECT_EQ(opens, c.windowOpens);
    int written = 0;
    // Counting the files instead of naming them lets one number cover both save modes: 1 for a
    // single day, 7 for the week.
    for (int n = 0; n <= 6; ++n)
      if (QFileInfo::exists(app().file(QStringLiteral("Working/Zelk%1.ini").arg(n)))) ++written;
    EXPECT_EQ(written, c.inisWritten);
    if (c.inisWritten > 0) {
      EXPECT_EQ(DayCaptions::of(ctx().shown).statusPanels[0], QStringLiteral(" 重量属性: 净重"));
    }
  }
}

TEST_F(MainLifecycleTest, AnEngineErrorOfAWindowEventComesBackAsItsOutcome) {
  messagesExpected = true;
  const QString broken = QStringLiteral("磁盘已满");
  // The text is compared too, so that a failure with some other cause does not pass for the one
  // thrown here.
  const auto failsWith = [&broken](const zelk::Outcome& o) { return !o.ok() && o.failure().text == broken; };
  ASSERT_TRUE(life().FormCreate({}));
  setOpt(kOption, QStringLiteral("WindowsOnOff"), QStringLiteral("1"));
  // The settings window that an activation or a tab change opens fails.
  life().hooks.openSettingsWindow = [&broken](int) { throw db::Error(broken); };
  EXPECT_TRUE(failsWith(life().FormActivate()));
  EXPECT_TRUE(failsWith(life().workspace().TabControl1Change(2)));
  // The failure does not undo the tab change: the new tab is already current when the settings
  // window fails to open.
  EXPECT_EQ(ctx().currentTab, 2);
  // A save of the close that fails keeps the window, with the failure.
  zelk::WriteSaveAlter(ctx(), QStringLiteral("1"), 2);
  // Button 0 is the one that saves, so the close goes on to the saveDay hook, which throws.
  dialogs().answer(0);
  life().hooks.saveDay = [&broken](int, bool) -> SaveResult { throw db::Error(broken); };
  const zelk::CloseResult closed = life().FormClose();
  EXPECT_EQ(closed.action, CloseAction::None);
  EXPECT_TRUE(failsWith(closed.outcome));
  EXPECT_EQ(questions(), QStringList{QStringLiteral("  周二数据已更改，要保存吗？")});
  // A throw in the middle of the close must still give up the busy state. While it is set,
  // FormClose merely notes the request and returns None, so the window could not be closed any
  // more.
  EXPECT_FALSE(life().busy());
}

// One way through the close, with its script and its expected end. The answers are button indexes
// in the order of the questions, and -1 is a dialog closed without a button. For a day, 0 saves, 1
// saves this and the remaining days, 2 does not save and 3 cancels. For the week, 0 saves, 1 does
// not save and 2 cancels.
struct CloseCase {
  const char* name;
  int saveMode;
  // Counts in week mode, where 1 brings up the question even with nothing changed. In day mode the
  // questions still come day by day.
  int weekOption;
  // With 1, day mode asks one question for the whole file group and not one per changed day, and
  // the save is asked for as 7. Without a changed day there is no question.
  int weekGroup;
  QList<int> changedDays;  // 10 for the week flag
  QList<int> answers;
  // Results of the save step in the order of its calls. The list is shorter than the questions
  // wherever an answer leads to no save.
  QList<SaveResult> saves;
  bool closes;
  QStringList questions;
  // Day numbers handed to the save step, in order. The whole week is 7 here, whereas its changed
  // flag is number 10.
  QList<int> saved;
  // Days still marked as changed after the attempt. An answer of not saving takes the mark away
  // only if the close goes through: with the save of day 2 cancelled and day 5 not to be saved,
  // both stay marked; with day 2 saved and day 5 not, neither does.
  QList<int> stillChanged;
};

const QString kDay2 = QStringLiteral("  周二数据已更改，要保存吗？");
const QString kDay5 = QStringLiteral("  周五数据已更改，要保存吗？");
const QString kWeek = QStringLiteral("  数据已更改，要保存吗？");
const QString kGroup = QStringLiteral("  数据文件组有更改，要保存吗？");
const auto S = SaveResult::Saved;
const auto C = SaveResult::Cancelled;
const auto F = SaveResult::Failed;

TEST_F(MainLifecycleTest, CloseAsksToSaveAndStaysOpenUnlessEverythingWasSettled) {
  messagesExpected = true;
  // A save that fails or is cancelled keeps the window open but does not cut the questions short:
  // in "an earlier save failed" day 2 returns F, day 5 is still asked about and saved, and the
  // close is refused with day 2 marked. A cancel stops at once, so only kDay2 is asked and both
  // days stay marked. Answer 1 asks once and saves both days; if the second fails, day 5 alone
  // stays marked.
  const CloseCase cases[] = {
      {"save both", 0, 0, 0, {2, 5}, {0, 0}, {S, S}, true, {kDay2, kDay5}, {2, 5}, {}},
      {"save all at the first", 0, 0, 0, {2, 5}, {1}, {S, S}, true, {kDay2}, {2, 5}, {}},
      {"an earlier save failed", 0, 0, 0, {2, 5}, {0, 0}, {F, S}, false, {kDay2, kDay5}, {2, 5}, {2}},
      {"cancelled, then not saved", 0, 0, 0, {2, 5}, {0, 2}, {C}, false, {kDay2, kDay5}, {2}, {2, 5}},
      {"saved, then not saved", 0, 0, 0, {2, 5}, {0, 2}, {S}, true, {kDay2, kDay5}, {2}, {}},
      {"not saved", 0, 0, 0, {2, 5}, {2, 2}, {}, true, {kDay2, kDay5}, {}, {}},
      {"cancel", 0, 0, 0, {2, 5}, {3}, {}, false, {kDay2}, {}, {2, 5}},
      {"closed without a button", 0, 0, 0, {2, 5}, {-1}, {}, false, {kDay2}, {}, {2, 5}},
      {"save all, one fails", 0, 0, 0, {2, 5}, {1}, {S, F}, false, {kDay2}, {2, 5}, {5}},
      {"week option still asks per day", 0, 1, 0, {2, 5}, {2, 2}, {}, true, {kDay2, kDay5}, {}, {}},
      {"nothing changed", 0, 0, 0, {}, {}, {}, true, {}, {}, {}},
      {"week saved", 1, 0, 0, {10}, {0}, {S}, true, {kWeek}, {7}, {}},
      {"week save cancelled", 1, 0, 0, {10}, {0}, {C}, false, {kWeek}, {7}, {10}},
      {"week not saved", 1, 0, 0, {10}, {1}, {}, true, {kWeek}, {}, {}},
      {"week cancel", 1, 0, 0, {10}, {2}, {}, false, {kWeek}, {}, {10}},
      {"week closed without a button", 1, 0, 0, {10}, {-1}, {}, false, {kWeek}, {}, {10}},
      {"week unchanged", 1, 0, 0, {}, {}, {}, true, {}, {}, {}},
      {"week unchanged, week option", 1, 1, 0, {}, {1}, {}, true, {kWeek}, {}, {}},
      {"week group saved", 0, 0, 1, {3}, {0}, {S}, true, {kGroup}, {7}, {}},
      {"week group failed", 0, 0, 1, {3}, {0}, {F}, false, {kGroup}, {7}, {3}},
      {"week group unchanged", 0, 0, 1, {}, {}, {}, true, {}, {}, {}},
  };
  for (const CloseCase& c : cases) {
    SCOPED_TRACE(c.name);
    restart();
    setOpt(kOption, QStringLiteral("SaveDefault"), QString::number(c.saveMode));
    ASSERT_TRUE(life().FormCreate({}));
    ctx().weekGroupLoaded = c.weekGroup;
    setOpt(kOption, QStringLiteral("Week"), QString::number(c.weekOption));
    for (int n : c.changedDays) zelk::WriteSaveAlter(ctx(), QStringLiteral("1"), n);
    // Read before the geometry changes, so that a refused close can be shown to have written
    // nothing. A close that goes through stores the new top, 9.
    const QString topBefore = opt(QStringLiteral("Windows"), QStringLiteral("Top"));
    view().geometry = QRect(7, 9, 990, 700);
    for (int a : c.answers) dialogs().answer(a);
    rig->saveResults.assign(c.saves.begin(), c.saves.end());

    const CloseAction action = life().FormClose();

    EXPECT_EQ(action == CloseAction::Free, c.closes);
    EXPECT_EQ(questions(), c.questions);
    EXPECT_EQ(dialogs().unexpectedCalls(), 0);
    EXPECT_EQ(rig->savedDays, c.saved);
    // Days 0 to 6 and the week flag 10 are read in rising order, the order used in the table,
    // because QList compares element by element.
    QList<int> changed;
    for (int n : {0, 1, 2, 3, 4, 5, 6, 10})
      if (zelk::ReadSaveAlter(ctx(), n) == 1) changed << n;
    EXPECT_EQ(changed, c.stillChanged);
    for (const ui::DialogCall& call : dialogs().calls()) EXPECT_EQ(call.title, QStringLiteral("退出提示"));
    // The folders go with the window. After a refused close the user works on with the tables in
    // them, so they have to stay, and the day's dishes table has to be open still.
    EXPECT_EQ(exists("Working"), !c.closes);
    EXPECT_EQ(exists("Temp_"), !c.closes);
    if (c.closes) {
      EXPECT_EQ(opt(QStringLiteral("Windows"), QStringLiteral("Top")), QStringLiteral("9"));
      // Week returns to 0 with a completed close, also in the cases that set it to 1, so the
      // choice is not carried over to the next start.
      EXPECT_EQ(opt(kOption, QStringLiteral("Week")), QStringLiteral("0"));
      EXPECT_TRUE(dm().foods.names.isEmpty());
    } else {
      EXPECT_EQ(opt(QStringLiteral("Windows"), QStringLiteral("Top")), topBefore);
      EXPECT_TRUE(dm().day.dishes.isOpen());
    }
  }
}

TEST_F(MainLifecycleTest, CloseDuringTheUpdateCheckAsksOnlyWhetherToGoOn) {
  messagesExpected = true;
  struct Case {
    int answer;
    bool closes;
  };
  // The answers follow the order of the buttons: 0 leaves later, 1 goes on leaving, 2 cancels and
  // -1 is a dialog closed without a button. Only 1 closes the window.
  for (const Case& c : {Case{0, false}, Case{1, true}, Case{2, false}, Case{-1, false}}) {
    SCOPED_TRACE(c.answer);
    restart();
    ASSERT_TRUE(life().FormCreate({}));
    // Day 2 is marked as changed, yet one dialog is all that may appear and nothing is saved, even
    // when the answer is to go on. The question about the update check takes the place of the save
    // questions.
    zelk::WriteSaveAlter(ctx(), QStringLiteral("1"), 2);
    ctx().updateCheckRunning = true;
    const QString topBefore = opt(QStringLiteral("Windows"), QStringLiteral("Top"));
    dialogs().answer(c.answer);
    EXPECT_EQ(life().FormClose() == CloseAction::Free, c.closes);
    ASSERT_EQ(dialogs().calls().size(), 1u);
    EXPECT_EQ(dialogs().calls()[0].buttons,
              (QStringList{QStringLiteral("稍后退出"), QStringLiteral("继续退出"), QStringLiteral("取消")}));
    EXPECT_EQ(questions(), QStringList{QStringLiteral("  正在升级验证中，建议稍后再退出。")});
    EXPECT_TRUE(rig->savedDays.isEmpty());
    // Top is expected unchanged for answer 1 as well, although an ordinary close would write the
    // geometry.
    EXPECT_EQ(opt(QStringLiteral("Windows"), QStringLiteral("Top")), topBefore);
    EXPECT_EQ(exists("Working"), !c.closes);
  }
}

TEST_F(MainLifecycleTest, RestartReleasesTheGuardBeforeStartingAndKeepsTheWorkspace) {
  QTemporaryDir runtime;
  const QByteArray previous = qgetenv("XDG_RUNTIME_DIR");
  // Must come before guard.open() and InstanceLockPath(), so that both work in the temporary
  // folder and the lock of a running program cannot make alreadyRunning() true. The variable
  // belongs to the whole process, which is why its former value is kept and put back at the end.
  qputenv("XDG_RUNTIME_DIR", QFile::encodeName(runtime.path()));
  runonce::InstanceGuard guard;
  guard.open();
  ASSERT_FALSE(guard.alreadyRunning());
  const QByteArray lockPath = QFile::encodeName(runonce::InstanceLockPath());

  ASSERT_TRUE(life().FormCreate({}));
  zelk::WriteSaveAlter(ctx(), QStringLiteral("1"), 2);  // no question for it
  // A pending Reset of 88 turns the close into a restart: FormClose starts the program again and
  // skips the save questions, although day 2 is marked as changed.
  setOpt(kOption, QStringLiteral("Reset"), QStringLiteral("88"));
  QStringList started;
  bool guardFree = false;
  // Probes the lock at the moment the new program would start. A flock lock belongs to the open
  // file description, so a second open in this same process conflicts with the guard just as
  // another process would. LOCK_NB makes a held lock fail at once instead of hanging the test, and
  // if the file cannot be opened guardFree stays false.
  life().hooks.startProgram = [&](const QString& program) {
    started << program;
    const int fd = ::open(lockPath.constData(), O_RDWR | O_CLOEXEC);
    guardFree = fd >= 0 && ::flock(fd, LOCK_EX | LOCK_NB) == 0;
    if (fd >= 0) ::close(fd);
    return true;
  };
  // FormClose has to call this before startProgram. In the reverse order the probe would meet the
  // held lock and guardFree would stay false.
  life().hooks.releaseInstanceGuard = [&guard] { guard.release(); };

  EXPECT_EQ(life().FormClose(), CloseAction::Free);
  EXPECT_EQ(started, QStringList{app().path() + QStringLiteral("ZELK")});
  EXPECT_TRUE(guardFree) << "the successor would find the guard still held";
  EXPECT_FALSE(exists("Temp_"));
  // A plain close removes Working as well. A restart keeps it, so the day tables, including the
  // unsaved change of day 2, are there for the program that starts next.
  EXPECT_TRUE(exists("Working/Zelk0_s.dat"));
  EXPECT_TRUE(rig->savedDays.isEmpty());
  EXPECT_FALSE(dm().day.dishes.isOpen());

  guard.close();
  // qgetenv returns an empty array for an unset variable and for an empty one, so both are put
  // back as unset.
  if (previous.isEmpty())
    qunsetenv("XDG_RUNTIME_DIR");
  else
    qputenv("XDG_RUNTIME_DIR", previous);
}

}  // namespace

// An Options.ini the start cannot use is said once, replaced by the
// template (the damaged one kept as Options.ini.bad), and the close then
// finds no day changed.
TEST_F(MainLifecycleTest, AnUnusableOptionsFileIsSaidOnceAndRenewed) {
  messagesExpected = true;
  // Asked for again at each use, so the path follows the context in force after restart().
  const auto opts = [this] { return ctx().appFile(QStringLiteral("Options.ini")); };
  struct Case {
    const char* name;
    std::function<bool()> spoil;  // false: the case cannot be made here
    bool keptBad;
  };
  static const char kGarbage[] = "\x01\xfe\x00 no settings";
  // A missing file is the one case with nothing to set aside, so no .bad is expected. An empty
  // file, and even a folder of that name, must be moved out of the way and kept.
  const Case cases[] = {
      {"missing", [&] { return QFile::remove(opts()); }, false},
      {"empty", [this] { return app().write(QStringLiteral("Options.ini"), QByteArray()); }, true},
      {"garbage",
       [this] {
         // The bytes hold a zero in the middle, so the length has to be given: built from the
         // pointer alone, the array would end after two bytes. sizeof also counts the zero that
         // closes the literal, hence the 1 taken off.
         return app().write(QStringLiteral("Options.ini"),
                            QByteArray(kGarbage, sizeof kGarbage - 1));
       },
       true},
      {"folder",
       [&] { return QFile::remove(opts()) && QDir().mkpath(opts() + QStringLiteral("/sub")); },
       true},
      {"unreadable",
       [&] {
         QFile::setPermissions(opts(), QFileDevice::Permissions());
         // Removing the permissions has no effect for a user such as root, so only a trial open
         // tells whether the file has really become unreadable.
         return !QFile(opts()).open(QIODevice::ReadOnly);
       },
       true},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.name);
    restart();
    if (!c.spoil()) {
      QFile::setPermissions(opts(), QFile::ReadOwner | QFile::WriteOwner);
      continue;  // this user reads every file
    }
    ASSERT_TRUE(life().FormCreate({}));
    const QStringList shown = dialogs().messages();
    ASSERT_EQ(shown.size(), 1) << shown.join('|').toStdString();
    EXPECT_TRUE(shown[0].startsWith(QStringLiteral("设置文件 Options.ini"))) << shown[0].toStdString();
    EXPECT_EQ(shown[0].contains(QStringLiteral("Options.ini.bad")), c.keptBad);
    EXPECT_EQ(QFileInfo::exists(opts() + QStringLiteral(".bad")), c.keptBad);
    EXPECT_TRUE(QFileInfo(opts()).isFile());
    // A day flag that reads 0 shows the template's contents in use, and flags at 0 are why the
    // close below has nothing to ask.
    EXPECT_EQ(opt(kZElk, QStringLiteral("SaveAlter3")), QStringLiteral("0"));
    // Drops the message of the start, so that what follows shows only what the close says.
    dialogs().clear();
    EXPECT_EQ(life().FormClose(), CloseAction::Free);
    EXPECT_TRUE(questions().isEmpty()) << questions().join('|').toStdString();
    QFile::setPermissions(opts() + QStringLiteral(".bad"), QFile::ReadOwner | QFile::WriteOwner);
  }
}

// A user food library of the settings that cannot be read is named once at
// start; the start goes on with the built-in foods.
TEST_F(MainLifecycleTest, ADamagedUserFoodLibraryIsNamedOnceAndTheBuiltInFoodsStay) {
  messagesExpected = true;
  // Wrong contents and no contents both have to count as damage. An empty file is not treated like
  // a missing one, about which the start says nothing, as the end of this test checks.
  for (const QByteArray& bytes : {QByteArray("not a library"), QByteArray()}) {
    restart();
    const QString library = app().file(QStringLiteral("UserFile/mine.Cfk"));
    ASSERT_TRUE(app().write(QStringLiteral("UserFile/mine.Cfk"), bytes));
    setOpt(QStringLiteral("SWCFPath"), QStringLiteral("path"), library);
    ASSERT_TRUE(life().FormCreate({}));
    const QStringList shown = dialogs().messages();
    ASSERT_EQ(shown.size(), 1) << shown.join('|').toStdString();
    EXPECT_TRUE(shown[0].startsWith(QStringLiteral("用户食物库文件不能打开："))) << shown[0].toStdString();
    EXPECT_TRUE(shown[0].contains(QDir::toNativeSeparators(library))) << shown[0].toStdString();
    EXPECT_TRUE(shown[0].contains(QStringLiteral("数据错误，打开文件失败."))) << shown[0].toStdString();
    EXPECT_TRUE(dm().foods.composition.isOpen());
    // The built-in foods are loaded in full despite the failed library, so the usual lower bound
    // holds.
    EXPECT_GT(dm().foods.composition.recordCount(), 1600);
    dialogs().clear();
    EXPECT_EQ(life().FormClose(), CloseAction::Free);
  }
  // A library named that is not there says nothing.
  restart();
  setOpt(QStringLiteral("SWCFPath"), QStringLiteral("path"), app().file(QStringLiteral("UserFile/gone.Cfk")));
  ASSERT_TRUE(life().FormCreate({}));
  EXPECT_TRUE(dialogs().messages().isEmpty()) << dialogs().messages().join('|').toStdString();
}

// A damaged table of SdbFile\ or CYLib\ is named at start and laid out
// again: a built-in one from the data the program carries, one the user
// fills empty; the damaged file stays as <name>.bad.
TEST_F(MainLifecycleTest, DamagedApplicationTablesAreNamedAndRestoredAtStart) {
  messagesExpected = true;
  struct Case {
    const char* file;
    bool truncate;  // else garbage
  };
  // FoodYYcf.dat comes twice, once cut short and once overwritten, so that both kinds of damage
  // are tried on the same table.
  const Case cases[] = {{"SdbFile/FoodYYcf.dat", true}, {"SdbFile/FoodYYcf.dat", false},
                        {"SdbFile/RyRNI.dat", false},   {"SdbFile/SWLBLast.dat", true},
                        {"CYLib/CYBaseM.dat", false},   {"SdbFile/Foodrank.dat", true}};
  for (const Case& c : cases) {
    SCOPED_TRACE(std::string(c.file) + (c.truncate ? " truncated" : " garbage"));
    restart();
    const QString path = app().file(QString::fromUtf8(c.file));
    QByteArray bytes = readAll(path);
    ASSERT_FALSE(bytes.isEmpty());
    // The table has to be whole before it is spoiled; otherwise the damage found at the start
    // would say nothing about the spoiling.
    ASSERT_TRUE(db::Table::verifyFile(path));
    // A cut keeps half the file if that half is over 4096 bytes, else the first 2048 bytes: 20000
    // bytes become 10000, while 6000 bytes, whose half is 3000, become 2048. Garbage keeps the
    // full size, so the length alone does not give the damage away.
    bytes = c.truncate ? bytes.left(bytes.size() / 2 > 4096 ? bytes.size() / 2 : 2048)
                       : QByteArray(int(bytes.size()), '\x5a');
    ASSERT_TRUE(app().write(QString::fromUtf8(c.file), bytes));
    ASSERT_FALSE(db::Table::verifyFile(path));

    ASSERT_TRUE(life().FormCreate({}));
    const QString shown = dialogs().messages().join('|');
    EXPECT_EQ(dialogs().messages().size(), 1) << shown.toStdString();
    // The message names the table with backslashes, so SdbFile/FoodYYcf.dat is looked for as
    // SdbFile\FoodYYcf.dat.
    EXPECT_TRUE(shown.contains(QString::fromUtf8(c.file).replace('/', '\\'))) << shown.toStdString();
    EXPECT_FALSE(shown.contains(QStringLiteral("无法重新建立"))) << shown.toStdString();
    QString error;
    EXPECT_TRUE(db::Table::verifyFile(path, &error)) << error.toStdString();
    // The damaged file is kept byte for byte, so whatever can still be read from it is not lost
    // when the table is laid out again.
    EXPECT_EQ(readAll(path + QStringLiteral(".bad")), bytes);
    // The person table came back whole: no base-data upgrade is announced.
    EXPECT_TRUE(dm().personTables.persons.isOpen());
    EXPECT_GT(dm().foods.names.size(), 1600);
  }
  // A second start finds everything whole and says nothing.
  restart();
  ASSERT_TRUE(life().FormCreate({}));
  EXPECT_TRUE(dialogs().messages().isEmpty()) << dialogs().messages().join('|').toStdString();
}

// A table found whole is not read through again while its file stays the
// same; a file written since (here garbage of the same size over a table the
// user fills) is checked, named and laid out again, and a file written in
// the last moments is checked at every start until it has settled.
TEST_F(MainLifecycleTest, ATableWrittenSinceItsLastWholeCheckIsCheckedAgain) {
  // The record is a single registry string with its entries separated by spaces. Skipping empty
  // parts turns an empty string into an empty list; without that it would count as one entry.
  const auto recorded = [] {
    return reg::readString(reg::Root::CurrentUser, QStringLiteral("Software\\ZELKOR\\Tables"),
                           QStringLiteral("Checked"))
        .split(QLatin1Char(' '), Qt::SkipEmptyParts);
  };
  // The folder was laid out a moment ago, however long a loaded machine
  // took over it: every file of it is fresh.
  for (QDirIterator it(app().path(), QDir::Files, QDirIterator::Subdirectories); it.hasNext();) {
    QFile f(it.next());
    // QFile::setFileTime works only on an open file, so each one is opened first.
    ASSERT_TRUE(f.open(QIODevice::ReadWrite));
    ASSERT_TRUE(f.setFileTime(QDateTime::currentDateTime(), QFileDevice::FileModificationTime));
  }
  EXPECT_TRUE(zelk::CheckAppTables(ctx(), {}).damaged.isEmpty());
  EXPECT_TRUE(recorded().isEmpty());  // every file of the new folder is fresh

  // The wait has to outlast the time during which a file counts as fresh. Otherwise the next check
  // would again leave the tables out, and the record would stay empty.
  QThread::msleep(2100);
  EXPECT_TRUE(zelk::CheckAppTables(ctx(), {}).damaged.isEmpty());
  const QStringList whole = recorded();
  EXPECT_GE(whole.size(), 10);

  const QString rank = QStringLiteral("SdbFile/Foodrank.dat");
  // The size equals that of the file already recorded, so a check that went by size alone would
  // miss the change.
  const QByteArray garbage(int(QFileInfo(app().file(rank)).size()), '\x5a');
  ASSERT_TRUE(app().write(rank, garbage));
  const zelk::AppTableCheck check = zelk::CheckAppTables(ctx(), {});
  EXPECT_EQ(check.damaged, QStringList{QStringLiteral("SdbFile\\Foodrank.dat")});
  EXPECT_TRUE(check.unrepaired.isEmpty());
  EXPECT_TRUE(db::Table::verifyFile(app().file(rank)));
  // The table laid out again is fresh: left out of the record for now.
  EXPECT_EQ(recorded().size(), whole.size() - 1);
  EXPECT_TRUE(zelk::CheckAppTables(ctx(), {}).damaged.isEmpty());
}

// A close asked for during a long operation runs when it ends; one asked
// for while the close itself runs (its save questions) is dropped; no long
// operation starts inside another.
TEST_F(MainLifecycleTest, ACloseDuringALongOperationWaitsForItsEnd) {
  messagesExpected = true;
  ASSERT_TRUE(life().FormCreate({}));
  {
    // The guard's lifetime is the long operation: it ends with this block, and its destructor then
    // deals with the close that was put off.
    const zelk::BusyGuard saving(life());
    ASSERT_TRUE(bool(saving));
    // The second guard is refused, and its destruction at the end of this line must not release
    // the state held by the first. The FormClose that follows shows this by still returning None.
    EXPECT_FALSE(bool(zelk::BusyGuard(life())));
    EXPECT_EQ(life().FormClose(), CloseAction::None);
    EXPECT_TRUE(life().closePending());
    EXPECT_TRUE(exists("Working"));
    EXPECT_EQ(view().closeRequests, 0);
  }
  // The end of the operation asks the view once to close; it does not close the workspace itself,
  // which is why the second half of the test still finds it open.
  EXPECT_EQ(view().closeRequests, 1);
  EXPECT_FALSE(life().closePending());
  EXPECT_FALSE(life().busy());

  // The save at close lets a second close through: it changes nothing.
  zelk::WriteSaveAlter(ctx(), QStringLiteral("1"), 2);
  dialogs().answer(0);  // "保存"
  // Begins as Free, the opposite of what is expected, so the later check for None also proves that
  // the nested close was really called.
  CloseAction inner = CloseAction::Free;
  // Calls FormClose from within the save of the outer close, as a second click would. The inner
  // call has to return without touching the workspace, because the outer one is still saving from
  // it.
  life().hooks.saveDay = [&](int, bool) {
    inner = life().FormClose();
    EXPECT_TRUE(exists("Working"));
    return SaveResult::Saved;
  };
  EXPECT_EQ(life().FormClose(), CloseAction::Free);
  EXPECT_EQ(inner, CloseAction::None);
  EXPECT_EQ(questions().size(), 1) << questions().join('|').toStdString();
  // The inner close is dropped and not put off: nothing is pending, and the number of close
  // requests is still the 1 from the first half.
  EXPECT_FALSE(life().closePending());
  EXPECT_EQ(view().closeRequests, 1);
  EXPECT_FALSE(exists("Working"));
}
